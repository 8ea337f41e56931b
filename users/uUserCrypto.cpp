/*
 * Encodes raw bytes as text: toHex yields two characters per byte, so a SHA-256 digest becomes 64
 * characters.
 */
#include "users/uUserCrypto.h"

#include "core/uFileEncryption.h"

#include <QCryptographicHash>

namespace UserCrypto {

QString Sha256Hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QString RandomHex(int byteCount)
{
    return QString::fromLatin1(TFileEncryption::RandomBytes(byteCount).toHex());
}

}  // namespace UserCrypto
