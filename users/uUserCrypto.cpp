#include "users/uUserCrypto.h"

#include "core/uException.h"

#include <QCryptographicHash>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace UserCrypto {

QByteArray RandomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
        throw Exception(QStringLiteral("Nie można pobrać losowych bajtów z generatora systemu."));
    return out;
}

QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int keySize)
{
    QByteArray key(keySize, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), keySize, reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw Exception(QStringLiteral("Nie można wyprowadzić klucza z hasła (PBKDF2)."));
    return key;
}

QString Sha256Hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QString RandomHex(int byteCount)
{
    return QString::fromLatin1(RandomBytes(byteCount).toHex());
}

void Wipe(QByteArray& data)
{
    if (!data.isEmpty())
        OPENSSL_cleanse(data.data(), static_cast<size_t>(data.size()));
}

}  // namespace UserCrypto
