#include "messages/uSignedToken.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QStringList>

#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <cstring>
#include <memory>

namespace {

constexpr int CoordinateSize = 32;

// The code of the library's last error as eight upper-case hexadecimal
// digits; the error queue of the thread is emptied, so that a later call on
// this pool thread does not report a stale error.
QString TakeErrorCode()
{
    const auto code = quint32(ERR_peek_last_error() & 0xFFFFFFFFu);
    ERR_clear_error();
    return QStringLiteral("%1").arg(code, 8, 16, QChar(u'0')).toUpper();
}

[[noreturn]] void RaiseLibraryError(const QString& operation)
{
    const QString code = TakeErrorCode();
    throw ESignedTokenError(QStringLiteral("Błąd podpisu cyfrowego (%1), kod 0x%2.").arg(operation, code));
}

struct TPkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct TPkeyCtxFree {
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
};
struct TMdCtxFree {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
struct TEcdsaSigFree {
    void operator()(ECDSA_SIG* p) const { ECDSA_SIG_free(p); }
};
using TPkey = std::unique_ptr<EVP_PKEY, TPkeyFree>;

const unsigned char* Bytes(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

// The key as an uncompressed P-256 point. The library refuses coordinates
// that are not below the field prime or not a point of the curve.
TPkey ImportPublicKey(const QByteArray& publicKey)
{
    unsigned char point[1 + TSignedToken::PublicKeySize];
    point[0] = 0x04;
    std::memcpy(point + 1, publicKey.constData(), size_t(TSignedToken::PublicKeySize));
    char group[] = "prime256v1";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
        OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point),
        OSSL_PARAM_construct_end(),
    };
    std::unique_ptr<EVP_PKEY_CTX, TPkeyCtxFree> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    if (!ctx)
        RaiseLibraryError(QStringLiteral("EVP_PKEY_CTX_new_from_name EC"));
    if (EVP_PKEY_fromdata_init(ctx.get()) != 1)
        RaiseLibraryError(QStringLiteral("EVP_PKEY_fromdata_init"));
    EVP_PKEY* key = nullptr;
    if (EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, const_cast<OSSL_PARAM*>(params)) != 1 || !key) {
        EVP_PKEY_free(key);
        const QString code = TakeErrorCode();
        throw ESignedTokenError(
            QStringLiteral("Nieprawidłowy klucz podpisu (punkt spoza krzywej P-256), kod 0x%1.").arg(code));
    }
    return TPkey(key);
}

// r then s (32 bytes each) as the DER sequence the library verifies.
QByteArray RawSignatureToDer(const QByteArray& signature)
{
    std::unique_ptr<ECDSA_SIG, TEcdsaSigFree> sig(ECDSA_SIG_new());
    if (!sig)
        RaiseLibraryError(QStringLiteral("ECDSA_SIG_new"));
    BIGNUM* r = BN_bin2bn(Bytes(signature), CoordinateSize, nullptr);
    BIGNUM* s = BN_bin2bn(Bytes(signature) + CoordinateSize, CoordinateSize, nullptr);
    if (!r || !s || ECDSA_SIG_set0(sig.get(), r, s) != 1) {
        BN_free(r);
        BN_free(s);
        RaiseLibraryError(QStringLiteral("ECDSA_SIG_set0"));
    }
    unsigned char* der = nullptr;
    const int length = i2d_ECDSA_SIG(sig.get(), &der);
    if (length <= 0)
        RaiseLibraryError(QStringLiteral("i2d_ECDSA_SIG"));
    QByteArray result(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    return result;
}

// Characters with a code of 32 or less (spaces, tabs, line breaks, other
// control characters) removed from both ends.
QString TrimControl(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 32)
        ++first;
    while (last > first && text[last - 1].unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

bool IsBase64UrlCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-'
           || u == u'_';
}

}  // namespace

void TSignedToken::CheckPublicKeyLength(const QByteArray& publicKey)
{
    if (publicKey.size() != PublicKeySize)
        throw ESignedTokenError(QStringLiteral("Nieprawidłowa długość klucza publicznego: %1 (oczekiwano %2 bajtów).")
                                    .arg(publicKey.size())
                                    .arg(PublicKeySize));
}

bool TSignedToken::TryBase64UrlDecode(const QString& text, QByteArray& data)
{
    data.clear();
    if (text.size() % 4 == 1)
        return false;
    QByteArray standard;
    standard.reserve(text.size() + 2);
    for (QChar c : text) {
        if (!IsBase64UrlCharacter(c))
            return false;
        const char a = char(c.unicode());
        standard.append(a == '-' ? '+' : a == '_' ? '/' : a);
    }
    while (standard.size() % 4 != 0)
        standard.append('=');
    auto decoded = QByteArray::fromBase64Encoding(
        standard, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return false;
    data = std::move(decoded.decoded);
    return true;
}

bool TSignedToken::SplitToken(const QString& token, QString& header, QString& payload, QString& signature)
{
    const QStringList parts = TrimControl(token).split(u'.', Qt::KeepEmptyParts);
    if (parts.size() != 3)
        return false;
    header = parts[0];
    payload = parts[1];
    signature = parts[2];
    return true;
}

bool TSignedToken::HeaderNamesEs256(const QByteArray& header)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(header);
    if (utf8.hasError())
        return false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    // Only "alg" is read; a type or a key identifier beside it is allowed.
    return doc.object().value(QStringLiteral("alg")).toString() == QStringLiteral("ES256");
}

bool TSignedToken::VerifyToken(const QString& token, const QByteArray& publicKey, QByteArray& payload)
{
    payload.clear();
    CheckPublicKeyLength(publicKey);
    QString headerText, payloadText, signatureText;
    if (!SplitToken(token, headerText, payloadText, signatureText))
        return false;
    QByteArray header, body, signature;
    if (!TryBase64UrlDecode(headerText, header) || !TryBase64UrlDecode(payloadText, body)
        || !TryBase64UrlDecode(signatureText, signature))
        return false;
    if (!HeaderNamesEs256(header))
        return false;
    // The signature covers the base64url texts as they stood in the token,
    // not a re-encoding of the decoded bytes.
    const QByteArray signingInput = headerText.toLatin1() + '.' + payloadText.toLatin1();
    if (!Verify(signingInput, signature, publicKey))
        return false;
    payload = body;
    return true;
}

bool TSignedToken::Verify(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey)
{
    CheckPublicKeyLength(publicKey);
    if (signature.size() != SignatureSize)
        return false;
    const TPkey key = ImportPublicKey(publicKey);
    const QByteArray der = RawSignatureToDer(signature);
    std::unique_ptr<EVP_MD_CTX, TMdCtxFree> md(EVP_MD_CTX_new());
    if (!md)
        RaiseLibraryError(QStringLiteral("EVP_MD_CTX_new"));
    if (EVP_DigestVerifyInit_ex(md.get(), nullptr, "SHA256", nullptr, nullptr, key.get(), nullptr) != 1)
        RaiseLibraryError(QStringLiteral("EVP_DigestVerifyInit_ex SHA256"));
    const int result =
        EVP_DigestVerify(md.get(), Bytes(der), size_t(der.size()), Bytes(data), size_t(data.size()));
    if (result == 1)
        return true;
    if (result == 0) {
        // A signature that does not hold (r or s out of range included)
        // leaves its reason on the error queue; it is no failure.
        ERR_clear_error();
        return false;
    }
    RaiseLibraryError(QStringLiteral("EVP_DigestVerify"));
}
