/*
 * Computes digests with OpenSSL and turns bytes into the text forms used around them. Both digest
 * helpers go through HashBytes, which throws EKsefCrypto when a step fails. CryptoErrorText builds
 * the message from OpenSSL's error queue of the calling thread, so it has to run on the same
 * thread as the failed call.
 */
#include "platform/uKsefCrypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>

QByteArray HashBytes(const char* algorithm, int length, const QByteArray& data)
{
    EVP_MD* md = EVP_MD_fetch(nullptr, algorithm, nullptr);
    if (!md)
        throw EKsefCrypto(CryptoErrorText(QStringLiteral("otwarcie algorytmu skrótu %1").arg(QLatin1String(algorithm))));
    QByteArray digest(length, '\0');
    unsigned int written = 0;
    const int ok = EVP_Digest(data.constData(), size_t(data.size()), reinterpret_cast<unsigned char*>(digest.data()),
                              &written, md, nullptr);
    // Freed before the result is checked, so the throw below does not leak the algorithm.
    EVP_MD_free(md);
    if (ok != 1 || int(written) != length)
        throw EKsefCrypto(CryptoErrorText(QStringLiteral("obliczenie skrótu %1").arg(QLatin1String(algorithm))));
    return digest;
}

QByteArray Sha256Bytes(const QByteArray& data) { return HashBytes("SHA256", 32, data); }

QByteArray Sha1Bytes(const QByteArray& data) { return HashBytes("SHA1", 20, data); }

QString Base64Text(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

QString HexText(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()).toUpper(); }

QString CryptoErrorText(const QString& context)
{
    unsigned long code = 0, last = 0;
    while ((code = ERR_get_error()) != 0)
        last = code;
    // An empty queue leaves the code at 0, shown as 0x00000000, and the text then ends with a
    // period instead of a reason.
    QString text = QStringLiteral("Błąd kryptograficzny (%1), kod 0x%2").arg(context).arg(qulonglong(last), 8, 16, QLatin1Char('0'));
    char buffer[256] = {};
    if (last != 0) {
        ERR_error_string_n(last, buffer, sizeof buffer);
        const QString reason = QString::fromUtf8(buffer).trimmed();
        if (!reason.isEmpty())
            return text + QStringLiteral(": ") + reason;
    }
    return text + QLatin1Char('.');
}
