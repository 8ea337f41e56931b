#pragma once
// The few cryptographic primitives the users module needs, over OpenSSL 3.

#include <QByteArray>
#include <QString>

namespace UserCrypto {

// Cryptographically strong random bytes; raises on failure of the source.
QByteArray RandomBytes(int count);
// PBKDF2 with HMAC-SHA-256.
QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int keySize);
// SHA-256 digest as lower-case hexadecimal text.
QString Sha256Hex(const QByteArray& data);
// Lower-case hexadecimal text of random bytes.
QString RandomHex(int byteCount);
// Overwrites the buffer with zeros in a way the compiler keeps.
void Wipe(QByteArray& data);

}  // namespace UserCrypto
