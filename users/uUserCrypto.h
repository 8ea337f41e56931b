#pragma once
// Hexadecimal helpers of sign-in tokens and lock names. Random bytes and key
// derivation are TFileEncryption's (core/uFileEncryption.h).

#include <QByteArray>
#include <QString>

namespace UserCrypto {

// SHA-256 digest as lower-case hexadecimal text.
QString Sha256Hex(const QByteArray& data);
// Lower-case hexadecimal text of `byteCount` cryptographically random bytes.
QString RandomHex(int byteCount);

}  // namespace UserCrypto
