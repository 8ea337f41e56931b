/*
 * Encrypts byte arrays into a self-describing envelope with AES-256-GCM and opens such envelopes
 * again. Each envelope carries its own salt, nonce and iteration count, so decryption needs only
 * the secret and the data. Both directions derive the key from the secret with PBKDF2, feed the
 * header to the cipher as authenticated data, then process the content. Without an explicit
 * secret, the one from the user settings is used, or a built-in one when that setting is missing
 * or malformed. The iteration count and the derivation counter are process-wide atomics, and key
 * and secret buffers are wiped when their holders leave scope.
 */
#include "core/uFileEncryption.h"

#include "base/uLog.h"
#include "platform/uSettingsStore.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>

namespace {

// Envelope layout: signature at 0..3, version at 4, little-endian iterations at 5..8, salt at
// 9..24, nonce at 25..36, tag at 37..52, ciphertext from 53. Envelopes already written depend on
// these offsets, so moving one makes them unreadable.
constexpr char Signature[4] = {'Q', 'i', 'r', 'E'};
constexpr quint8 FormatVersion = 1;
constexpr int OffVersion = 4;
constexpr int OffIterations = 5;
constexpr int OffSalt = 9;
constexpr int OffNonce = 25;
constexpr int OffTag = 37;
constexpr int OffCipher = 53;

// The built-in file secret is kept as two halves that are combined in memory
// for one operation only, so the secret never appears whole in the binary.
constexpr std::array<quint8, 32> SecretPartA = {
    0x33, 0xf3, 0x69, 0x12, 0xfa, 0x58, 0xf0, 0x31, 0x6b, 0x89, 0x8e, 0x02, 0x6b, 0xed, 0xee, 0x43,
    0xdd, 0x3b, 0x07, 0x5a, 0xfb, 0x81, 0x2d, 0xcd, 0x7c, 0x94, 0x0e, 0x23, 0xd3, 0xd5, 0xb6, 0xd9};
// Must stay as long as the other half, since FileSecret XORs them byte by byte. Changing a byte in
// either half changes the built-in secret, and envelopes made with it no longer open.
constexpr std::array<quint8, 32> SecretPartB = {
    0x6b, 0xa0, 0x3c, 0x57, 0xa9, 0x0b, 0xa5, 0x74, 0x3c, 0xdc, 0xdb, 0x47, 0x3c, 0xb8, 0xbb, 0x06,
    0x8a, 0x6e, 0x52, 0x1f, 0xac, 0xd4, 0x78, 0x88, 0x2b, 0xc1, 0x5b, 0x66, 0x84, 0x80, 0xe3, 0x9c};


// Used only for new envelopes; Decrypt takes the count from the header, so changing this leaves
// existing envelopes readable.
std::atomic<quint32> GIterations{TFileEncryption::DefaultIterations};
std::atomic<quint64> GEnvelopeKeys{0};

// Reports the oldest entry of OpenSSL's error queue and drops the rest, so a later failure does
// not report a stale code. With an empty queue the code shows as 0x00000000.
[[noreturn]] void RaiseCrypto(const char* step)
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    throw EFileEncryption(QStringLiteral("Błąd szyfrowania (%1), kod 0x%2.")
                              .arg(QString::fromLatin1(step))
                              .arg(quint32(code), 8, 16, QLatin1Char('0')));
}

// A key buffer that is wiped when it goes out of scope, also on an exception.
struct TWipedKey {
    std::array<unsigned char, TFileEncryption::KeySize> Bytes{};
    ~TWipedKey() { OPENSSL_cleanse(Bytes.data(), Bytes.size()); }
};

// Takes over a byte array and wipes it on scope exit, also when an exception passes through.
struct TWipedBytes {
    QByteArray Bytes;
    ~TWipedBytes() { TFileEncryption::SecureWipe(Bytes); }
};

struct TCipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using TCipherCtx = std::unique_ptr<EVP_CIPHER_CTX, TCipherCtxFree>;

// Writes the lowest byte first whatever the machine's byte order: 0x00010203 becomes 03 02 01 00.
void PutLe32(char* p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xff);
}

quint32 GetLe32(const char* p)
{
    quint32 v = 0;
    // Goes from the highest byte down. The quint8 cast matters where char is signed: without it a
    // byte such as 0xC0 would be sign-extended and overwrite the upper bits.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(p[i]);
    return v;
}

void DeriveKey(const QByteArray& secret, const char* salt, quint32 iterations, TWipedKey& key)
{
    // Counted before the derivation runs, so a derivation that throws is counted too.
    GEnvelopeKeys.fetch_add(1);
    QByteArray derived = TFileEncryption::Pbkdf2Sha256(secret, QByteArray(salt, TFileEncryption::SaltSize),
                                                       iterations, TFileEncryption::KeySize);
    std::memcpy(key.Bytes.data(), derived.constData(), key.Bytes.size());
    TFileEncryption::SecureWipe(derived);
}

TCipherCtx NewGcm(bool encrypt, const TWipedKey& key, const char* nonce)
{
    TCipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        RaiseCrypto("EVP_CIPHER_CTX_new");
    const auto init = encrypt ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
    const char* step = encrypt ? "EVP_EncryptInit_ex" : "EVP_DecryptInit_ex";
    // Initialisation takes two calls: the cipher is chosen first, without key or nonce, because
    // the nonce length can only be set on a context that already knows its cipher.
    if (init(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1)
        RaiseCrypto(step);
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, TFileEncryption::NonceSize, nullptr) != 1)
        RaiseCrypto("EVP_CTRL_GCM_SET_IVLEN");
    // The null cipher argument keeps the one chosen above and adds only key and nonce.
    if (init(ctx.get(), nullptr, nullptr, key.Bytes.data(), reinterpret_cast<const unsigned char*>(nonce)) != 1)
        RaiseCrypto(step);
    return ctx;
}

const unsigned char* U(const char* p) { return reinterpret_cast<const unsigned char*>(p); }
unsigned char* U(char* p) { return reinterpret_cast<unsigned char*>(p); }

}  // namespace

quint32 TFileEncryption::Iterations()
{
    return GIterations.load();
}

// Throws ERangeError and keeps the old count when the value is out of range. Decrypt checks
// headers against the same limits, so narrowing them would lock out envelopes written with a count
// now outside.
void TFileEncryption::SetIterations(quint32 iterations)
{
    if (iterations < MinIterations || iterations > MaxIterations)
        throw ERangeError(QStringLiteral("Liczba iteracji PBKDF2 koperty musi być w zakresie %1..%2 (podano %3).")
                              .arg(MinIterations)
                              .arg(MaxIterations)
                              .arg(iterations));
    GIterations.store(iterations);
}

// Looks at length and signature only; version, iterations and tag are left to Decrypt. An envelope
// of empty content is exactly EnvelopeOverhead long and passes.
bool TFileEncryption::IsEncrypted(const QByteArray& data)
{
    return data.size() >= EnvelopeOverhead && std::memcmp(data.constData(), Signature, 4) == 0;
}

QByteArray TFileEncryption::Encrypt(const QByteArray& plain)
{
    TWipedBytes secret{FileSecret()};
    return Encrypt(plain, secret.Bytes);
}

QByteArray TFileEncryption::Decrypt(const QByteArray& envelope)
{
    TWipedBytes secret{FileSecret()};
    return Decrypt(envelope, secret.Bytes);
}

QByteArray TFileEncryption::Encrypt(const QByteArray& plain, const QByteArray& secret)
{
    // A fresh salt gives each envelope its own key, and GCM must never see the same nonce twice
    // under one key. Encrypting the same content twice therefore gives different envelopes.
    const QByteArray salt = RandomBytes(SaltSize);
    const QByteArray nonce = RandomBytes(NonceSize);
    const quint32 iterations = Iterations();

    QByteArray out(EnvelopeOverhead + plain.size(), Qt::Uninitialized);
    char* p = out.data();
    std::memcpy(p, Signature, 4);
    p[OffVersion] = char(FormatVersion);
    PutLe32(p + OffIterations, iterations);
    std::memcpy(p + OffSalt, salt.constData(), SaltSize);
    std::memcpy(p + OffNonce, nonce.constData(), NonceSize);

    TWipedKey key;
    DeriveKey(secret, p + OffSalt, iterations, key);
    TCipherCtx ctx = NewGcm(true, key, p + OffNonce);
    int len = 0;
    // A null output buffer makes this additional authenticated data: the header stays readable but
    // is covered by the tag. It must come before any content and match the call in Decrypt.
    if (EVP_EncryptUpdate(ctx.get(), nullptr, &len, U(p), HeaderSize) != 1)
        RaiseCrypto("EVP_EncryptUpdate");
    if (!plain.isEmpty()
        && EVP_EncryptUpdate(ctx.get(), U(p + OffCipher), &len, U(plain.constData()), int(plain.size())) != 1)
        RaiseCrypto("EVP_EncryptUpdate");
    int finalLen = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), U(p + OffCipher + len), &finalLen) != 1)
        RaiseCrypto("EVP_EncryptFinal_ex");
    // The tag exists only after the final step, which is why it is written into its gap before the
    // ciphertext last.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, p + OffTag) != 1)
        RaiseCrypto("EVP_CTRL_GCM_GET_TAG");
    return out;
}

QByteArray TFileEncryption::Decrypt(const QByteArray& envelope, const QByteArray& secret)
{
    if (!IsEncrypted(envelope))
        throw EFileEncryption(QStringLiteral("Dane nie są zaszyfrowane lub mają nieprawidłowy format."));
    const char* p = envelope.constData();
    const int version = quint8(p[OffVersion]);
    if (version != FormatVersion)
        throw EFileEncryption(QStringLiteral("Nieobsługiwana wersja formatu szyfrowania: %1.").arg(version));
    const quint32 iterations = GetLe32(p + OffIterations);
    // Checked before the key is derived, because the header is not yet authenticated and its count
    // decides how long the derivation runs.
    if (iterations < MinIterations || iterations > MaxIterations)
        throw EFileEncryption(QStringLiteral("Nieprawidłowy nagłówek danych zaszyfrowanych."));

    TWipedKey key;
    DeriveKey(secret, p + OffSalt, iterations, key);
    TCipherCtx ctx = NewGcm(false, key, p + OffNonce);
    const int cipherSize = int(envelope.size()) - EnvelopeOverhead;
    TWipedBytes plain{QByteArray(cipherSize, Qt::Uninitialized)};
    int len = 0;
    if (EVP_DecryptUpdate(ctx.get(), nullptr, &len, U(p), HeaderSize) != 1)
        RaiseCrypto("EVP_DecryptUpdate");
    if (cipherSize > 0
        && EVP_DecryptUpdate(ctx.get(), U(plain.Bytes.data()), &len, U(p + OffCipher), cipherSize) != 1)
        RaiseCrypto("EVP_DecryptUpdate");
    // Copied because the control call takes a non-const pointer while the envelope is const.
    unsigned char tag[TagSize];
    std::memcpy(tag, p + OffTag, TagSize);
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag) != 1)
        RaiseCrypto("EVP_CTRL_GCM_SET_TAG");
    int finalLen = 0;
    // This is where the tag is checked. Until it succeeds the decrypted bytes are unverified and
    // must not leave the function; on failure the holder wipes them. A wrong secret ends here as
    // well, as it cannot be told apart from altered data.
    if (EVP_DecryptFinal_ex(ctx.get(), U(plain.Bytes.data()) + len, &finalLen) != 1) {
        ERR_clear_error();
        throw EFileEncryption(QStringLiteral(
            "Nie można odszyfrować danych: plik jest uszkodzony, został zmodyfikowany lub klucz jest nieprawidłowy."));
    }
    QByteArray result = plain.Bytes;
    result.detach();  // the working buffer is wiped; the caller keeps its own copy
    return result;
}

QByteArray TFileEncryption::RandomBytes(int count)
{
    if (count < 1)
        return {};
    QByteArray out(count, Qt::Uninitialized);
    if (RAND_bytes(U(out.data()), count) != 1)
        RaiseCrypto("RAND_bytes");
    return out;
}

// Returns keySize bytes, the same for the same inputs. An empty secret, zero iterations or a key
// size below 1 raises EFileEncryption, while an empty salt is accepted.
QByteArray TFileEncryption::Pbkdf2Sha256(const QByteArray& secret, const QByteArray& salt,
                                         quint32 iterations, int keySize)
{
    if (secret.isEmpty())
        throw EFileEncryption(QStringLiteral("Sekret szyfrowania nie może być pusty."));
    if (iterations == 0)
        throw EFileEncryption(QStringLiteral("Liczba iteracji PBKDF2 musi być większa od zera."));
    if (keySize < 1)
        throw EFileEncryption(QStringLiteral("Długość klucza PBKDF2 musi być większa od zera."));

    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "PBKDF2", nullptr);
    if (!kdf)
        RaiseCrypto("EVP_KDF_fetch PBKDF2");
    EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf);
    // The context holds its own reference to the algorithm, so this one can be released at once,
    // before the null check.
    EVP_KDF_free(kdf);
    if (!ctx)
        RaiseCrypto("EVP_KDF_CTX_new");
    std::unique_ptr<EVP_KDF_CTX, void (*)(EVP_KDF_CTX*)> guard(ctx, EVP_KDF_CTX_free);

    // Gives an empty salt a non-null address, passed with length 0.
    static const unsigned char NoSalt = 0;
    char digest[] = "SHA256";
    // The parameter array stores the addresses of iter, digest and pkcs5, not their values, so
    // these locals must live until the derive call returns.
    uint64_t iter = iterations;
    int pkcs5 = 1;  // plain RFC 8018: no lower bounds on salt or iterations
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, const_cast<char*>(secret.constData()),
                                          size_t(secret.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT,
                                          salt.isEmpty() ? const_cast<unsigned char*>(&NoSalt)
                                                         : reinterpret_cast<unsigned char*>(const_cast<char*>(salt.constData())),
                                          size_t(salt.size())),
        OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_ITER, &iter),
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_int(OSSL_KDF_PARAM_PKCS5, &pkcs5),
        OSSL_PARAM_construct_end(),
    };
    QByteArray key(keySize, Qt::Uninitialized);
    if (EVP_KDF_derive(ctx, U(key.data()), size_t(keySize), params) != 1) {
        SecureWipe(key);
        RaiseCrypto("EVP_KDF_derive PBKDF2");
    }
    return key;
}

// Reads the setting on each call, so a changed secret applies from the next operation. The caller
// owns the returned bytes and has to wipe them.
QByteArray TFileEncryption::FileSecret()
{
    // A deployment may set its own secret; all installations that must read
    // the same files need the same value.
    const QString configured = Platform::UserSettings()->value(FileSecretSettingKey()).toString().trimmed();
    if (!configured.isEmpty()) {
        static const QRegularExpression hex64(QStringLiteral("^[0-9A-Fa-f]{64}$"));
        if (hex64.match(configured).hasMatch())
            return QByteArray::fromHex(configured.toLatin1());
        // Names the setting but leaves its value out of the log.
        LogWarning(QStringLiteral("Szyfrowanie: ustawienie \"%1\" nie zawiera 64 cyfr szesnastkowych; "
                                  "użyto wbudowanego sekretu pliku.")
                       .arg(FileSecretSettingKey()));
    }
    QByteArray secret(KeySize, Qt::Uninitialized);
    for (int i = 0; i < KeySize; ++i)
        secret[i] = char(SecretPartA[size_t(i)] ^ SecretPartB[size_t(i)]);
    return secret;
}

// SHA-256 of the secret currently in use; equal fingerprints on two installations mean they can
// read each other's files.
QByteArray TFileEncryption::FileSecretFingerprint()
{
    TWipedBytes secret{FileSecret()};
    return QCryptographicHash::hash(secret.Bytes, QCryptographicHash::Sha256);
}

quint64 TFileEncryption::EnvelopeKeyDerivations()
{
    return GEnvelopeKeys.load();
}

// Renaming this key would make secrets already configured go unnoticed, and the built-in one would
// be used instead.
QString TFileEncryption::FileSecretSettingKey()
{
    return QStringLiteral("Szyfrowanie/SekretPliku");
}

// Overwrites the content but keeps the size. data() detaches a shared array first, so only this
// array's own copy is wiped; another QByteArray sharing the bytes keeps them.
void TFileEncryption::SecureWipe(QByteArray& data)
{
    if (!data.isEmpty())
        OPENSSL_cleanse(data.data(), size_t(data.size()));
}
