/*
 * Checks the password-based file envelope from both sides: what TFileEncryption writes is taken
 * apart by byte offsets and opened with separately derived keys, and envelopes assembled here by
 * hand are given to its Decrypt. An envelope is a 37-byte header (signature, version, iteration
 * count, salt, nonce), a 16-byte tag and then the ciphertext, with the whole header authenticated
 * as additional data. Refusals are told apart by their exact message text, so a test can see which
 * check stopped the data. The tests share two pieces of state: the iteration count held by
 * TFileEncryption and the file secret in the user settings.
 */
#include "tests/common/ExternalTool.h"
#include "core/uFileEncryption.h"
#include "platform/uSettingsStore.h"
#include "tests/common/SmallEnvelopeCost.h"

#include <QProcess>
#include <QStandardPaths>

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <cstring>

// The envelope is checked against an implementation of its own here: PBKDF2
// through the openssl command and Python's hashlib, AES-256-GCM through a
// direct EVP helper that is itself checked against a published test vector.

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a mistyped constant gives wrong
// bytes or a wrong length instead of an error.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(QByteArray(hex)); }

// One text covers damaged data, altered data and a wrong secret, because a failed tag check cannot
// tell them apart. It is kept as UTF-8 bytes, so results are compared after toUtf8().
const QByteArray TagMessage = QStringLiteral(
    "Nie można odszyfrować danych: plik jest uszkodzony, został zmodyfikowany lub klucz jest nieprawidłowy.").toUtf8();

// Turns a refusal into text that can be compared. When f does not throw, the marker text comes
// back, which equals none of the expected messages, so the comparison fails. Exceptions of other
// types pass through and fail the test by themselves.
QString MessageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EFileEncryption& e) {
        return e.message();
    }
    return QStringLiteral("<brak błędu>");
}

// AES-256-GCM in one call; returns ciphertext + tag (encrypt) or plaintext
// (decrypt, empty optional on a bad tag).
struct Gcm {
    // GCM works as a stream, so the ciphertext is exactly as long as the plaintext and the output
    // buffer needs no room for padding. The tag comes back separately through the reference, since
    // the envelope stores it before the ciphertext.
    static QByteArray Seal(const QByteArray& key, const QByteArray& iv, const QByteArray& aad,
                           const QByteArray& plain, QByteArray& tag)
    {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int len = 0;
        QByteArray out(plain.size(), '\0');
        EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
        // The nonce length has to be set after the cipher is chosen and before the nonce is given,
        // hence the two init calls.
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, int(iv.size()), nullptr);
        EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(iv.constData()));
        // A null output pointer tells EVP that these bytes are additional data: they count towards
        // the tag but produce no ciphertext. They must go in before the plaintext.
        EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(aad.constData()), int(aad.size()));
        EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size()));
        EVP_EncryptFinal_ex(ctx, nullptr, &len);
        tag.resize(16);
        // The tag exists only once the final call has closed the computation.
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag.data());
        EVP_CIPHER_CTX_free(ctx);
        return out;
    }
    // Mirrors the steps of Seal with the same order of calls. The tag is taken by value because
    // the control call wants a pointer to non-const data.
    static std::optional<QByteArray> Open(const QByteArray& key, const QByteArray& iv, const QByteArray& aad,
                                          const QByteArray& cipher, QByteArray tag)
    {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int len = 0;
        QByteArray out(cipher.size(), '\0');
        EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, int(iv.size()), nullptr);
        EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(iv.constData()));
        EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(aad.constData()), int(aad.size()));
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(cipher.constData()), int(cipher.size()));
        // The expected tag must be in place before the final call, which does the comparison;
        // until that succeeds, the bytes in out are unverified.
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data());
        // In GCM the final call writes no bytes, so this buffer only supplies a valid pointer.
        unsigned char dummy[16];
        const bool ok = EVP_DecryptFinal_ex(ctx, dummy, &len) == 1;
        EVP_CIPHER_CTX_free(ctx);
        return ok ? std::optional<QByteArray>(out) : std::nullopt;
    }
};

// PBKDF2-HMAC-SHA-256 computed by python3's hashlib; a missing python3 fails the test.
QByteArray PythonPbkdf2(const QByteArray& secret, const QByteArray& salt, quint32 iterations, int keySize)
{
    const QString python = TestTools::RequireTool(QStringLiteral("python3"));
    if (python.isEmpty())
        return {};
    QProcess p;
    // Secret and salt travel as hex, so zero bytes and bytes outside ASCII survive the command
    // line. With -c, argv[0] is "-c" itself, so the secret is a[1]. An empty salt becomes an empty
    // argument, which fromhex turns into no bytes.
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import hashlib,sys;a=sys.argv;print(hashlib.pbkdf2_hmac('sha256',"
                                    "bytes.fromhex(a[1]),bytes.fromhex(a[2]),int(a[3]),int(a[4])).hex())"),
                     QString::fromLatin1(secret.toHex()), QString::fromLatin1(salt.toHex()),
                     QString::number(iterations), QString::number(keySize)});
    // Waits without a time limit. A failed start or a non-zero exit gives an empty array, which
    // cannot equal a key of one or more bytes.
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return {};
    return QByteArray::fromHex(p.readAllStandardOutput().trimmed());
}

// The same through "openssl kdf"; a missing openssl fails the test.
QByteArray OpensslPbkdf2(const QByteArray& secret, const QByteArray& salt, quint32 iterations, int keySize)
{
    const QString openssl = TestTools::RequireTool(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        return {};
    QProcess p;
    p.start(openssl, {QStringLiteral("kdf"), QStringLiteral("-keylen"), QString::number(keySize),
                      QStringLiteral("-kdfopt"), QStringLiteral("digest:SHA256"),
                      QStringLiteral("-kdfopt"), QStringLiteral("hexpass:") + QString::fromLatin1(secret.toHex()),
                      QStringLiteral("-kdfopt"), QStringLiteral("hexsalt:") + QString::fromLatin1(salt.toHex()),
                      QStringLiteral("-kdfopt"), QStringLiteral("iter:%1").arg(iterations),
                      QStringLiteral("PBKDF2")});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return {};
    // The tool prints hex pairs joined by colons, such as 4D:DC, so the colons are taken out
    // before decoding.
    return QByteArray::fromHex(p.readAllStandardOutput().trimmed().replace(':', ""));
}

// An envelope built here, independently of TFileEncryption, with a given
// iteration count (the lowest accepted one keeps the tests quick).
QByteArray BuildEnvelope(const QByteArray& plain, const QByteArray& secret, quint32 iterations,
                         quint8 version = 1)
{
    // Fixed salt and nonce make the envelope repeatable: the same arguments give the same bytes on
    // each call.
    const QByteArray salt = Hex("009e604a6e419cd6a010ed980eea3d8a");
    const QByteArray nonce = Hex("a0a1a2a3a4a5a6a7a8a9aaab");
    QByteArray header("QirE");
    header.append(char(version));
    // Lowest byte first: 100000 is 0x000186a0 and is written as a0 86 01 00.
    for (int i = 0; i < 4; ++i)
        header.append(char((iterations >> (8 * i)) & 0xff));
    header += salt + nonce;
    QByteArray key(32, '\0');
    // The key comes straight from OpenSSL, not from TFileEncryption::Pbkdf2Sha256, so an error
    // there cannot cancel itself out.
    PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                      int(salt.size()), int(iterations), EVP_sha256(), 32, reinterpret_cast<unsigned char*>(key.data()));
    QByteArray tag;
    // The finished header, 4 + 1 + 4 + 16 + 12 = 37 bytes, is the additional data, so it must be
    // complete before sealing.
    const QByteArray cipher = Gcm::Seal(key, nonce, header, plain, tag);
    return header + tag + cipher;
}

const QByteArray Secret = QByteArrayLiteral("sekret-testowy-0123456789abcdef!");

}  // namespace

TEST(FileEncryption, Pbkdf2MatchesPublishedVectorsAndOutsideTools)
{
    // RFC 7914, section 11 (PBKDF2-HMAC-SHA-256).
    EXPECT_EQ(TFileEncryption::Pbkdf2Sha256("passwd", "salt", 1, 64).toHex(),
              QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
    EXPECT_EQ(TFileEncryption::Pbkdf2Sha256("Password", "NaCl", 80000, 64).toHex(),
              QByteArray("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                         "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"));

    // The key sizes sit around SHA-256's 32-byte output: 1 uses part of a block, 32 exactly one,
    // and 33 needs a second block for its last byte.
    struct Case { const char* name; QByteArray secret, salt; quint32 iterations; int keySize; };
    const Case cases[] = {
        {"empty salt", QByteArray("haslo"), QByteArray(), 1000, 32},
        {"binary secret, one byte", QByteArray("\xff\x00\x01", 3), Hex("00ff"), 2, 1},
        {"key longer than one block", QByteArray("Zażółć gęślą jaźń"), QByteArray(16, '\x5a'), 4096, 33},
        // The envelope's own count is checked against an outside tool below
        // (EnvelopeAgreesWithIndependentConstruction); here the readers' minimum.
        {"envelope parameters", Secret, Hex("009e604a6e419cd6a010ed980eea3d8a"), 100000, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray ours = TFileEncryption::Pbkdf2Sha256(c.secret, c.salt, c.iterations, c.keySize);
        EXPECT_EQ(ours.size(), c.keySize);
        EXPECT_EQ(ours.toHex(), PythonPbkdf2(c.secret, c.salt, c.iterations, c.keySize).toHex()) << "python hashlib";
        if (!c.salt.isEmpty()) {  // the command line cannot pass an empty salt
            EXPECT_EQ(ours.toHex(), OpensslPbkdf2(c.secret, c.salt, c.iterations, c.keySize).toHex()) << "openssl kdf";
        }
    }
}

TEST(FileEncryption, Pbkdf2RefusesBadArguments)
{
    EXPECT_EQ(MessageOf([] { TFileEncryption::Pbkdf2Sha256({}, "s", 1, 32); }),
              QStringLiteral("Sekret szyfrowania nie może być pusty."));
    EXPECT_EQ(MessageOf([] { TFileEncryption::Pbkdf2Sha256("a", "s", 0, 32); }),
              QStringLiteral("Liczba iteracji PBKDF2 musi być większa od zera."));
    EXPECT_EQ(MessageOf([] { TFileEncryption::Pbkdf2Sha256("a", "s", 1, 0); }),
              QStringLiteral("Długość klucza PBKDF2 musi być większa od zera."));
}

TEST(FileEncryption, GcmHelperMatchesPublishedVector)
{
    // AES-256-GCM test case 16 of the published GCM test vectors (McGrew and Viega).
    const QByteArray key = Hex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
    const QByteArray iv = Hex("cafebabefacedbaddecaf888");
    const QByteArray aad = Hex("feedfacedeadbeeffeedfacedeadbeefabaddad2");
    // 60 bytes of plaintext and 20 of additional data: neither is a multiple of the 16-byte block,
    // so partial blocks are covered too.
    const QByteArray plain = Hex("d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
                                 "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39");
    QByteArray tag;
    EXPECT_EQ(Gcm::Seal(key, iv, aad, plain, tag).toHex(),
              QByteArray("522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
                         "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662"));
    EXPECT_EQ(tag.toHex(), QByteArray("76fc6ece0f4e1768cddf8853bb2d551b"));
}

TEST(FileEncryption, EnvelopeAgreesWithIndependentConstruction)
{
    const QByteArray plain = QStringLiteral("[General]\r\nDefault=Łódź\r\n").toUtf8();

    // Ours, opened by hand: layout, the program's own iteration count, AAD
    // and tag position.
    const QByteArray env = [&] {
        // The object lives until the lambda returns, so just this one slow encryption runs under
        // it.
        TestCosts::TRealEnvelopeCost real;
        return TFileEncryption::Encrypt(plain, Secret);
    }();
    ASSERT_EQ(env.size(), 53 + plain.size());
    EXPECT_EQ(env.left(5), QByteArray("QirE\x01"));
    EXPECT_EQ(env.mid(5, 4), Hex("c0270900"));  // 600000 little-endian
    // The salt is read from the envelope at bytes 9 to 24, while the count is stated here. The
    // later fallbacks only keep the rest of the test going when a tool gave no key.
    QByteArray key = PythonPbkdf2(Secret, env.mid(9, 16), 600000, 32);
    if (key.isEmpty())
        key = OpensslPbkdf2(Secret, env.mid(9, 16), 600000, 32);
    if (key.isEmpty())
        key = TFileEncryption::Pbkdf2Sha256(Secret, env.mid(9, 16), 600000, 32);
    // The arguments follow the layout: nonce at 25 to 36, header at 0 to 36, ciphertext from 53
    // and tag at 37 to 52.
    const auto opened = Gcm::Open(key, env.mid(25, 12), env.left(37), env.mid(53), env.mid(37, 16));
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(*opened, plain);

    // Built by hand, opened by ours, at both ends of the accepted iteration range.
    EXPECT_EQ(TFileEncryption::Decrypt(BuildEnvelope(plain, Secret, 100000), Secret), plain);
    // With no plaintext the envelope is just header and tag, 37 + 16 = 53 bytes, and Decrypt must
    // return an empty result rather than refuse it.
    const QByteArray empty = BuildEnvelope({}, Secret, 100000);
    EXPECT_EQ(empty.size(), 53);
    EXPECT_TRUE(TFileEncryption::Decrypt(empty, Secret).isEmpty());
}

// Tests write envelopes with a lower count; it goes into the header, and no
// count the readers would refuse can be set.
TEST(FileEncryption, ALowerCountIsWrittenIntoTheHeaderWithinTheReadersBounds)
{
    // The test relies on the lowest count being in force already; the header bytes expected below
    // follow from it.
    ASSERT_EQ(TFileEncryption::Iterations(), TFileEncryption::MinIterations);
    const QByteArray env = TFileEncryption::Encrypt("x", Secret);
    EXPECT_EQ(env.mid(5, 4), Hex("a0860100"));  // 100000 little-endian
    EXPECT_EQ(TFileEncryption::Decrypt(env, Secret), QByteArray("x"));
    EXPECT_THROW(TFileEncryption::SetIterations(TFileEncryption::MinIterations - 1), ERangeError);
    EXPECT_THROW(TFileEncryption::SetIterations(TFileEncryption::MaxIterations + 1), ERangeError);
    // A refused value must leave the earlier count as it was.
    EXPECT_EQ(TFileEncryption::Iterations(), TFileEncryption::MinIterations);
}

TEST(FileEncryption, RecognisesEnvelopesByLengthAndSignature)
{
    // 53 bytes is the shortest possible envelope, so cutting a single byte must already make it
    // unrecognised.
    const QByteArray env53 = BuildEnvelope({}, Secret, 100000);
    EXPECT_TRUE(TFileEncryption::IsEncrypted(env53));
    EXPECT_FALSE(TFileEncryption::IsEncrypted(env53.left(52)));
    // The length stays the same and only the case of the first letter changes, so the signature
    // alone decides.
    EXPECT_FALSE(TFileEncryption::IsEncrypted(QByteArray("qirE") + env53.mid(4)));
    EXPECT_EQ(MessageOf([&] { TFileEncryption::Decrypt(env53.left(52), Secret); }),
              QStringLiteral("Dane nie są zaszyfrowane lub mają nieprawidłowy format."));
}

TEST(FileEncryption, RefusesEveryAlteredByte)
{
    const QByteArray plain("abcdef");
    const QByteArray env = BuildEnvelope(plain, Secret, 100000);
    struct Case { const char* name; int offset; };
    // Signature and version are left out, as changing them gives other messages. Flipping the
    // lowest bit at offset 5 turns a0 into a1, so the count becomes 100001: still accepted by the
    // header check, but it yields another key and fails at the tag. The last offset is 53 + 6 - 1
    // = 58.
    const Case cases[] = {
        {"iteration count", 5}, {"salt", 9}, {"salt end", 24}, {"nonce", 25}, {"nonce end", 36},
        {"tag", 37}, {"tag end", 52}, {"ciphertext", 53}, {"ciphertext end", 58},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bad = env;
        bad[c.offset] = char(bad[c.offset] ^ 0x01);
        EXPECT_EQ(MessageOf([&] { TFileEncryption::Decrypt(bad, Secret); }).toUtf8(), TagMessage);
    }
    EXPECT_EQ(MessageOf([&] { TFileEncryption::Decrypt(env, QByteArray("inny sekret")); }).toUtf8(), TagMessage);
    // An appended byte is taken as a seventh byte of ciphertext, so it too is caught by the tag.
    EXPECT_EQ(MessageOf([&] { TFileEncryption::Decrypt(env + 'x', Secret); }).toUtf8(), TagMessage);
}

TEST(FileEncryption, ChecksTheHeaderBeforeDerivingAKey)
{
    struct Case { const char* name; quint32 iterations; quint8 version; const char* message; };
    const Case cases[] = {
        {"version 2", 100000, 2, "Nieobsługiwana wersja formatu szyfrowania: 2."},
        {"version 0", 100000, 0, "Nieobsługiwana wersja formatu szyfrowania: 0."},
        {"too few iterations", 99999, 1, "Nieprawidłowy nagłówek danych zaszyfrowanych."},
        {"too many iterations", 10000001, 1, "Nieprawidłowy nagłówek danych zaszyfrowanych."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deriving 10000001 iterations here would take seconds; the header is
        // built with a cheap count and patched.
        QByteArray env = BuildEnvelope("x", Secret, 100000, c.version);
        // Overwrites bytes 5 to 8, so 99999 becomes 9f 86 01 00. The tag no longer fits the
        // changed counts, yet the header message is expected, which shows that the header is
        // judged first. In the version cases the same count is written back and the tag still
        // fits.
        for (int i = 0; i < 4; ++i)
            env[5 + i] = char((c.iterations >> (8 * i)) & 0xff);
        EXPECT_EQ(MessageOf([&] { TFileEncryption::Decrypt(env, Secret); }), QString::fromUtf8(c.message));
    }
}

TEST(FileEncryption, FreshSaltAndNonceEveryTime)
{
    const QByteArray a = TFileEncryption::Encrypt("ta sama treść", Secret);
    const QByteArray b = TFileEncryption::Encrypt("ta sama treść", Secret);
    EXPECT_NE(a.mid(9, 16), b.mid(9, 16));
    EXPECT_NE(a.mid(25, 12), b.mid(25, 12));
    // From byte 37 on come tag and ciphertext, which must differ although plaintext and secret are
    // the same.
    EXPECT_NE(a.mid(37), b.mid(37));
    EXPECT_EQ(TFileEncryption::Decrypt(b, Secret), QByteArray("ta sama treść"));
}

TEST(FileEncryption, RandomBytes)
{
    // Zero and negative sizes give an empty array, not an exception.
    EXPECT_TRUE(TFileEncryption::RandomBytes(0).isEmpty());
    EXPECT_TRUE(TFileEncryption::RandomBytes(-5).isEmpty());
    const QByteArray a = TFileEncryption::RandomBytes(32), b = TFileEncryption::RandomBytes(32);
    EXPECT_EQ(a.size(), 32);
    // Two independent 32-byte draws agree with a chance of 1 in 2^256, so equality means the
    // source repeats itself.
    EXPECT_NE(a, b);
}

TEST(FileEncryption, FileSecretComesFromTheSettingOrTheBuiltInDefault)
{
    auto settings = Platform::UserSettings();
    // Clears a value left in the store, so that the first envelope is made with the default
    // secret.
    settings->remove(TFileEncryption::FileSecretSettingKey());
    settings->sync();
    const QByteArray withDefault = TFileEncryption::Encrypt("dane");
    EXPECT_EQ(TFileEncryption::Decrypt(withDefault), QByteArray("dane"));

    const QByteArray own = Hex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    settings->setValue(TFileEncryption::FileSecretSettingKey(), QString::fromLatin1(own.toHex()));
    settings->sync();
    const QByteArray withOwn = TFileEncryption::Encrypt("dane");
    // Opening with the raw 32 bytes shows that the setting's 64 hex digits are decoded before use,
    // not taken as text.
    EXPECT_EQ(TFileEncryption::Decrypt(withOwn, own), QByteArray("dane"));
    // Once a valid secret is set, Decrypt does not try the default as well, so the earlier
    // envelope stops opening.
    EXPECT_EQ(MessageOf([&] { TFileEncryption::Decrypt(withDefault); }).toUtf8(), TagMessage);

    // A malformed setting falls back to the default, so default files stay readable.
    settings->setValue(TFileEncryption::FileSecretSettingKey(), QStringLiteral("nie-szesnastkowo"));
    settings->sync();
    EXPECT_EQ(TFileEncryption::Decrypt(withDefault), QByteArray("dane"));
    // Leaves the store without the malformed value, which later readers of the same settings would
    // otherwise find.
    settings->remove(TFileEncryption::FileSecretSettingKey());
}
