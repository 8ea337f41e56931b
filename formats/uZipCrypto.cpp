/*
 * Decrypts a stored ZIP entry and hands back its still compressed bytes with the method and CRC
 * rule for decompression. The entry's method selects the path. The AES path derives keys from
 * password and salt, compares the verifier, then the authentication code, and only then decrypts.
 * The traditional path runs a header through a key state that carries straight on into the data,
 * so no byte may be skipped or repeated. Failures leave as exceptions, so secrets sit in wiping
 * holders or are wiped by hand before each exit.
 */
#include "formats/uZipCrypto.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr quint16 MethodWinZipAes = 99;
constexpr quint16 FlagDataDescriptor = 0x0008;
constexpr quint16 AesVendorAe2 = 2;
constexpr int Pbkdf2Iterations = 1000;
constexpr int AesBlockSize = 16;
constexpr int AesVerifierSize = 2;
constexpr int AesCodeSize = 10;
constexpr int TraditionalHeaderSize = 12;
// Counter blocks are encrypted this many at a time: the keystream of a large
// entry never has to exist whole.
constexpr qsizetype CounterBlocksPerCall = 4096;

const unsigned char* U(const char* p) { return reinterpret_cast<const unsigned char*>(p); }
unsigned char* U(char* p) { return reinterpret_cast<unsigned char*>(p); }

// OpenSSL's own error code stands in for a status code of the platform.
[[noreturn]] void RaiseCryptoError(const char* step)
{
    // Takes the oldest queued code and drops the rest, so that a later failure does not report a
    // stale one. An empty queue shows as 00000000.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    throw EZipReaderError(QStringLiteral("Błąd odszyfrowania archiwum ZIP (%1), kod 0x%2.")
                              .arg(QString::fromLatin1(step), QStringLiteral("%1").arg(quint32(code), 8, 16,
                                                                                       QLatin1Char('0'))));
}

// A buffer of secret bytes that is wiped when it goes out of scope, also on
// an exception.
struct TSecret {
    // Must not share its buffer with another QByteArray: data() would detach, and the wipe would
    // reach only the new copy.
    QByteArray Bytes;
    ~TSecret() { OPENSSL_cleanse(Bytes.data(), size_t(Bytes.size())); }
};

struct TCipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

[[noreturn]] void RaiseWrongPassword(const TZipEntry& entry)
{
    throw EZipPasswordError(QStringLiteral("Nieprawidłowe hasło do pliku %1 w archiwum ZIP.").arg(entry.Name));
}

TZipDecrypted DecryptAes(const TZipEntry& entry, QByteArrayView stored, QByteArrayView password)
{
    if (entry.AesStrength < 1 || entry.AesStrength > 3)
        throw EZipReaderError(QStringLiteral("Plik %1: nieznany rodzaj szyfrowania AES.").arg(entry.Name));
    // Strength 1 gives a 16-byte key and an 8-byte salt, strength 3 a 32-byte key and a 16-byte
    // salt.
    const int keySize = 8 + 8 * entry.AesStrength;
    const int saltSize = 4 + 4 * entry.AesStrength;
    if (stored.size() < saltSize + AesVerifierSize + AesCodeSize)
        RaiseZipDamaged();

    // One derivation yields the encryption key, the authentication key and the verifier in that
    // order: 32 + 32 + 2 = 66 bytes for strength 3.
    const TSecret derived{Pbkdf2HmacSha1(password, stored.first(saltSize), 2 * keySize + AesVerifierSize)};
    // Two bytes let about one wrong password in 65536 through; the authentication code below then
    // fails, and the error speaks of damage instead of a password.
    if (std::memcmp(derived.Bytes.constData() + 2 * keySize, stored.data() + saltSize, AesVerifierSize) != 0)
        RaiseWrongPassword(entry);

    // The layout is salt, verifier, encrypted bytes, code. For strength 3 and 128 stored bytes the
    // encrypted part starts at 18 and is 128 - 16 - 2 - 10 = 100 long.
    const QByteArrayView cipher =
        stored.sliced(saltSize + AesVerifierSize, stored.size() - saltSize - AesVerifierSize - AesCodeSize);
    // The code covers the encrypted bytes: altered data are refused before
    // anything is decrypted.
    const QByteArray code = HmacSha1(cipher, QByteArrayView(derived.Bytes).sliced(keySize, keySize));
    // Only the first 10 of the 20 HMAC bytes are stored, so only those are compared, in constant
    // time.
    if (CRYPTO_memcmp(code.constData(), stored.data() + stored.size() - AesCodeSize, AesCodeSize) != 0)
        throw EZipReaderError(
            QStringLiteral("Plik %1 w archiwum ZIP jest uszkodzony albo zmieniony (kod uwierzytelnienia AES).")
                .arg(entry.Name));

    TZipDecrypted result;
    result.Data = AesCtrCrypt(QByteArrayView(derived.Bytes).first(keySize), cipher);
    // The entry's own Method is just the AES marker here; the real compression method is in
    // AesMethod.
    result.Method = entry.AesMethod;
    // AE-2 leaves the CRC field empty: the authentication code stands for it.
    result.CheckCrc = entry.AesVendor != AesVendorAe2;
    return result;
}

TZipDecrypted DecryptTraditional(const TZipEntry& entry, QByteArrayView stored, QByteArrayView password)
{
    if (stored.size() < TraditionalHeaderSize)
        RaiseZipDamaged();
    TZipCryptoKeys keys;
    keys.Init(password);
    // All twelve header bytes must pass through the keys to bring them to the state the data start
    // from, though only the last is compared. One byte lets about one wrong password in 256
    // through; CheckCrc therefore keeps its default of true.
    quint8 last = 0;
    for (int i = 0; i < TraditionalHeaderSize; ++i)
        last = keys.DecryptByte(quint8(stored[i]));
    // Writers that stream (flag bit 3) know no CRC when they write the
    // header, so they check against the time field instead.
    const quint8 check = (entry.Flags & FlagDataDescriptor) ? quint8(entry.ModTime >> 8) : quint8(entry.Crc >> 24);
    if (last != check) {
        // TZipCryptoKeys has no wiping destructor, so both ways out after Init clear it
        // explicitly.
        OPENSSL_cleanse(&keys, sizeof keys);
        RaiseWrongPassword(entry);
    }

    TZipDecrypted result;
    result.Data = QByteArray(stored.size() - TraditionalHeaderSize, Qt::Uninitialized);
    const char* in = stored.data() + TraditionalHeaderSize;
    char* out = result.Data.data();
    for (qsizetype i = 0; i < result.Data.size(); ++i)
        out[i] = char(keys.DecryptByte(quint8(in[i])));
    OPENSSL_cleanse(&keys, sizeof keys);
    result.Method = entry.Method;
    return result;
}

}  // namespace

void TZipCryptoKeys::Init(QByteArrayView password)
{
    Key0 = 0x12345678;
    Key1 = 0x23456789;
    Key2 = 0x34567890;
    for (const char c : password)
        Update(quint8(c));
}

// The order matters: Key1 takes the low byte of the new Key0, and Key2 the top byte of the new
// Key1. The unsigned arithmetic wraps at 32 bits on purpose.
void TZipCryptoKeys::Update(quint8 b)
{
    Key0 = Crc32Step(Key0, b);
    Key1 = (Key1 + (Key0 & 0xFF)) * 134775813u + 1;
    Key2 = Crc32Step(Key2, quint8(Key1 >> 24));
}

quint8 TZipCryptoKeys::DecryptByte(quint8 x)
{
    // Only bits 8 to 15 of the product are used. They depend on the low 16 bits of t alone, so the
    // full 32-bit key can go in unmasked.
    const quint32 t = Key2 | 2;
    const quint8 k = quint8(((t * (t ^ 1)) >> 8) & 0xFF);
    const quint8 p = x ^ k;
    // The keys advance with the plain byte, not the encrypted one, and only after k has been taken
    // from the old state.
    Update(p);
    return p;
}

QByteArray Pbkdf2HmacSha1(QByteArrayView password, QByteArrayView salt, int length)
{
    QByteArray out(length, Qt::Uninitialized);
    // OpenSSL wants a valid pointer also for an empty password or salt.
    static const char empty = 0;
    if (PKCS5_PBKDF2_HMAC(password.isEmpty() ? &empty : password.data(), int(password.size()),
                          U(salt.isEmpty() ? &empty : salt.data()), int(salt.size()), Pbkdf2Iterations, EVP_sha1(),
                          length, U(out.data()))
        != 1)
        RaiseCryptoError("PKCS5_PBKDF2_HMAC SHA1");
    return out;
}

QByteArray AesCtrCrypt(QByteArrayView key, QByteArrayView data)
{
    if (data.isEmpty())
        return {};
    const EVP_CIPHER* cipher = key.size() == 16 ? EVP_aes_128_ecb()
                               : key.size() == 24 ? EVP_aes_192_ecb()
                               : key.size() == 32 ? EVP_aes_256_ecb()
                                                  : nullptr;
    if (!cipher)
        RaiseCryptoError("EVP_aes_ecb");
    std::unique_ptr<EVP_CIPHER_CTX, TCipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        RaiseCryptoError("EVP_CIPHER_CTX_new");
    if (EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, U(key.data()), nullptr) != 1)
        RaiseCryptoError("EVP_EncryptInit_ex AES-ECB");
    // The input is whole blocks; with padding on, OpenSSL would hold back or add a block.
    if (EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
        RaiseCryptoError("EVP_CIPHER_CTX_set_padding");

    QByteArray out(data.size(), Qt::Uninitialized);
    TSecret counters{QByteArray(CounterBlocksPerCall * AesBlockSize, '\0')};
    TSecret keystream{QByteArray(CounterBlocksPerCall * AesBlockSize, Qt::Uninitialized)};
    // Raised before each use, so the first block is 1, and kept across chunks so that no keystream
    // repeats.
    quint64 counter = 0;
    for (qsizetype done = 0; done < data.size();) {
        const qsizetype chunk = std::min<qsizetype>(data.size() - done, CounterBlocksPerCall * AesBlockSize);
        // Rounded up: 20 bytes need 2 blocks, and the last 12 keystream bytes go unused.
        const int blocks = int((chunk + AesBlockSize - 1) / AesBlockSize);
        unsigned char* c = U(counters.Bytes.data());
        for (int b = 0; b < blocks; ++b) {
            ++counter;
            // Lowest byte first: counter 258 is written as 2, 1, 0 and so on. Bytes 8 to 15 keep
            // the zeros from the buffer's creation.
            for (int i = 0; i < 8; ++i)
                c[b * AesBlockSize + i] = static_cast<unsigned char>(counter >> (8 * i));
        }
        int len = 0;
        if (EVP_EncryptUpdate(ctx.get(), U(keystream.Bytes.data()), &len, c, blocks * AesBlockSize) != 1)
            RaiseCryptoError("EVP_EncryptUpdate");
        const char* in = data.data() + done;
        const char* ks = keystream.Bytes.constData();
        char* o = out.data() + done;
        for (qsizetype i = 0; i < chunk; ++i)
            o[i] = char(in[i] ^ ks[i]);
        done += chunk;
    }
    return out;
}

QByteArray HmacSha1(QByteArrayView data, QByteArrayView key)
{
    static const char empty = 0;
    QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int len = 0;
    if (!HMAC(EVP_sha1(), key.isEmpty() ? &empty : key.data(), int(key.size()),
              U(data.isEmpty() ? &empty : data.data()), size_t(data.size()), U(out.data()), &len))
        RaiseCryptoError("HMAC SHA1");
    // The buffer has room for the largest digest; it is cut to the length HMAC reported.
    out.resize(len);
    return out;
}

TZipDecrypted DecryptZipEntry(const TZipEntry& entry, QByteArrayView stored, const QString& password)
{
    if (password.isEmpty())
        throw EZipPasswordError(
            QStringLiteral("Plik %1 w archiwum ZIP jest zaszyfrowany - podaj hasło.").arg(entry.Name));
    // The schemes get only a view of these bytes, so the holder must live until they return; it
    // then wipes them, also when they throw.
    const TSecret bytes{password.toUtf8()};
    if (entry.Method == MethodWinZipAes)
        return DecryptAes(entry, stored, bytes.Bytes);
    return DecryptTraditional(entry, stored, bytes.Bytes);
}
