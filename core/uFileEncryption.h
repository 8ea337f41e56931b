#pragma once
// Authenticated encryption of byte buffers (the connections file is kept in
// this envelope), and the key derivation and random source that password
// hashes and sign-in tokens use. Stateless; any thread may call it.
//
// Envelope layout, integers little-endian:
//   0  4  signature "QirE"
//   4  1  format version, 1
//   5  4  PBKDF2 iteration count (written as 600000; 100000..10000000 accepted)
//   9  16 salt, random per envelope
//   25 12 nonce, random per envelope
//   37 16 AES-GCM tag
//   53 n  ciphertext, as long as the plaintext
// Cipher: AES-256-GCM; key = PBKDF2-HMAC-SHA-256(secret, salt, iterations), 32
// bytes; the 37 header bytes are the additional authenticated data.
//
// Every failure raises EFileEncryption with a Polish message; nothing is
// returned half done. A wrong secret and a damaged or altered envelope cannot
// be told apart. Derived keys and in-memory copies of the file secret are
// wiped as soon as an operation ends, also after a failure.

#include "base/uException.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class EFileEncryption : public Exception { using Exception::Exception; };

class TFileEncryption {
public:
    static constexpr int HeaderSize = 37;
    static constexpr int TagSize = 16;
    static constexpr int EnvelopeOverhead = HeaderSize + TagSize;  // 53
    static constexpr int SaltSize = 16;
    static constexpr int NonceSize = 12;
    static constexpr int KeySize = 32;
    static constexpr quint32 DefaultIterations = 600000;
    static constexpr quint32 MinIterations = 100000;
    static constexpr quint32 MaxIterations = 10000000;

    // The iteration count written into new envelopes: DefaultIterations. A
    // test whose subject is not the count may lower it, never below
    // MinIterations (readers refuse fewer); ERangeError outside
    // MinIterations..MaxIterations.
    static quint32 Iterations();
    static void SetIterations(quint32 iterations);

    // True when the buffer is at least 53 bytes long and begins with "QirE".
    static bool IsEncrypted(const QByteArray& data);

    // Envelope made with the file secret (see FileSecretSettingKey).
    static QByteArray Encrypt(const QByteArray& plain);
    // Envelope made with the given secret (non-empty).
    static QByteArray Encrypt(const QByteArray& plain, const QByteArray& secret);

    // Plaintext of an envelope made with the file secret / the given secret.
    static QByteArray Decrypt(const QByteArray& envelope);
    static QByteArray Decrypt(const QByteArray& envelope, const QByteArray& secret);

    // `count` bytes from the cryptographic random generator (OpenSSL
    // RAND_bytes); an empty array for a count below 1.
    static QByteArray RandomBytes(int count);

    // PBKDF2 with HMAC-SHA-256 (RFC 8018): `keySize` bytes derived from the
    // secret, the salt (may be empty) and the iteration count. Refuses an empty
    // secret, zero iterations and a key size below 1.
    static QByteArray Pbkdf2Sha256(const QByteArray& secret, const QByteArray& salt,
                                   quint32 iterations, int keySize);

    // The per-user setting that may replace the built-in file secret: 64
    // hexadecimal digits under this key of Platform::UserSettings(). Without
    // it (or when it is malformed, which is logged) the built-in default
    // serves, the same for every installation, so that the files of the
    // sibling program stay readable.
    static QString FileSecretSettingKey();

    // A fingerprint of the file secret in force (SHA-256 of it): tells
    // whether the secret changed without revealing it.
    static QByteArray FileSecretFingerprint();

    // How many envelope keys this process has derived (each one costs the
    // envelope's iteration count); for the start's bookkeeping and the tests.
    static quint64 EnvelopeKeyDerivations();

    // Overwrites the buffer's bytes with zeros (in place, not optimised away).
    static void SecureWipe(QByteArray& data);

private:
    // The 32-byte file secret, assembled for one operation; the caller wipes it.
    static QByteArray FileSecret();
};
