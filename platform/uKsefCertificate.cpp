/*
 * Keeps the user's list of signing certificates and signs data with them. A PKCS#12 file is opened
 * once with its password when it is registered; the settings then hold its path and a copy of the
 * certificate under the SHA-1 thumbprint, so listing needs no password. The list joins these
 * entries with the certificates of tokens, and the thumbprint is the key by which certificates are
 * looked up and remembered. A signer takes its certificate from that list when it is made, and
 * asks for the password at each signature made from a file. OpenSSL failures surface as exceptions
 * with Polish messages.
 */
#include "platform/uKsefCertificate.h"

#include "base/uDateTexts.h"
#include "platform/uKsefPkcs11.h"
#include "platform/uSettingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTimeZone>

#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <memory>

namespace {

// Each registered certificate is a subgroup named by its thumbprint, with the values "Plik" (path)
// and "Certyfikat" (base64 of the DER).
const QString RegistryGroup = QStringLiteral("Podpis/Certyfikaty");
const QString LastKey = QStringLiteral("Podpis/OstatniCertyfikat");

// The free function is a template argument, so the deleter holds no state. unique_ptr skips it for
// a null pointer.
template <typename T, void (*Free)(T*)>
struct TDeleter {
    void operator()(T* p) const { Free(p); }
};
using X509Ptr = std::unique_ptr<X509, TDeleter<X509, X509_free>>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, TDeleter<EVP_PKEY, EVP_PKEY_free>>;
using Pkcs12Ptr = std::unique_ptr<PKCS12, TDeleter<PKCS12, PKCS12_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, TDeleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using BnPtr = std::unique_ptr<BIGNUM, TDeleter<BIGNUM, BN_free>>;
using SigPtr = std::unique_ptr<ECDSA_SIG, TDeleter<ECDSA_SIG, ECDSA_SIG_free>>;

// Frees the certificates in the stack as well as the stack itself; a null stack is accepted.
void FreeX509Stack(STACK_OF(X509)* s) { sk_X509_pop_free(s, X509_free); }

// Writes the whole name in the RFC 2253 manner: reversed order, short field names, special
// characters escaped. Clearing ASN1_STRFLGS_ESC_MSB keeps Polish letters readable: "ł" stays as it
// is instead of becoming "\C5\82".
QString NameText(const X509_NAME* name)
{
    if (!name)
        return {};
    BIO* bio = BIO_new(BIO_s_mem());
    const unsigned long flags = (XN_FLAG_SEP_CPLUS_SPC | XN_FLAG_DN_REV | ASN1_STRFLGS_RFC2253 | XN_FLAG_FN_SN) &
                                ~ASN1_STRFLGS_ESC_MSB;
    X509_NAME_print_ex(bio, name, 0, flags);
    char* data = nullptr;
    // The pointer leads into the BIO's own memory, so the text must be copied out before BIO_free.
    const long length = BIO_get_mem_data(bio, &data);
    const QString text = QString::fromUtf8(data, length);
    BIO_free(bio);
    return text;
}

// The simple display name: the common name, else the organisation, else the
// first component.
QString SimpleName(const X509_NAME* name)
{
    if (!name)
        return {};
    for (int nid : {NID_commonName, NID_organizationName}) {
        // Searching from -1 starts before the first entry, so with several common names the first
        // one is taken.
        const int index = X509_NAME_get_index_by_NID(name, nid, -1);
        if (index >= 0) {
            unsigned char* utf8 = nullptr;
            const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
            // A negative length means the entry could not be converted and no buffer was made; the
            // loop then tries the next kind of name.
            if (length >= 0) {
                const QString text = QString::fromUtf8(reinterpret_cast<const char*>(utf8), length);
                OPENSSL_free(utf8);
                return text;
            }
        }
    }
    return NameText(name);
}

// Reads the time as UTC. The tm structure counts years from 1900 and months from 0, so tm_year 126
// with tm_mon 0 is January 2026. A missing or unreadable time gives an invalid QDateTime, which
// IsCertificateExpired does not count as expired.
QDateTime AsnTime(const ASN1_TIME* time)
{
    struct tm t {};
    if (!time || ASN1_TIME_to_tm(time, &t) != 1)
        return {};
    return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec),
                     QTimeZone::utc());
}

// A null key and key types other than RSA and EC give kkaUnknown, which registration and listing
// of files turn away.
TKsefKeyAlgorithm KeyAlgorithmOf(const EVP_PKEY* key)
{
    if (!key)
        return kkaUnknown;
    switch (EVP_PKEY_get_base_id(key)) {
    case EVP_PKEY_RSA: return kkaRsa;
    case EVP_PKEY_EC: return kkaEcdsa;
    default: return kkaUnknown;
    }
}

QByteArray DerOf(X509* certificate)
{
    // With a null output pointer i2d_X509 allocates the buffer itself, so it has to go back
    // through OPENSSL_free.
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate, &der);
    if (length <= 0)
        return {};
    QByteArray bytes(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    return bytes;
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EKsefCertificate(QStringLiteral("Nie można odczytać pliku certyfikatu %1: %2").arg(path, f.errorString()));
    return f.readAll();
}

// Owns both objects and can be moved but not copied; either member may be null until OpenPkcs12
// has checked them.
struct TOpenedKey {
    X509Ptr Certificate;
    PkeyPtr Key;
};

// The certificate and key of a PKCS#12 file. A wrong password is told
// apart from a damaged file.
TOpenedKey OpenPkcs12(const QString& path, const QString& password)
{
    const QByteArray bytes = ReadFile(path);
    // d2i_PKCS12 moves the pointer it is given, hence a separate variable.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    Pkcs12Ptr p12(d2i_PKCS12(nullptr, &p, long(bytes.size())));
    if (!p12) {
        ERR_clear_error();
        throw EKsefCertificate(
            QStringLiteral("Plik %1 nie jest plikiem certyfikatu z kluczem prywatnym (PKCS#12: .p12, .pfx).").arg(path));
    }
    QByteArray secret = password.toUtf8();
    // Checking the MAC before parsing is what lets a wrong password have its own message. The
    // UTF-8 copy of the password is overwritten both here and after the parse.
    if (PKCS12_verify_mac(p12.get(), secret.constData(), int(secret.size())) != 1) {
        secret.fill('\0');
        ERR_clear_error();
        throw EKsefCertificate(QStringLiteral("Nieprawidłowe hasło do pliku certyfikatu %1.").arg(path));
    }
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    STACK_OF(X509)* chain = nullptr;
    const int parsed = PKCS12_parse(p12.get(), secret.constData(), &key, &certificate, &chain);
    secret.fill('\0');
    FreeX509Stack(chain);
    // Ownership is taken before the result is checked, so the exceptions below release whatever
    // the parse had already handed out.
    TOpenedKey opened{X509Ptr(certificate), PkeyPtr(key)};
    if (parsed != 1 || !opened.Certificate || !opened.Key) {
        ERR_clear_error();
        throw EKsefCertificate(
            QStringLiteral("Plik %1 nie zawiera certyfikatu z jego kluczem prywatnym.").arg(path));
    }
    // Compares the public key in the certificate with the private key; a mismatched pair would
    // yield signatures that the certificate cannot verify.
    if (X509_check_private_key(opened.Certificate.get(), opened.Key.get()) != 1) {
        ERR_clear_error();
        throw EKsefCertificate(QStringLiteral("Klucz prywatny w pliku %1 nie pasuje do certyfikatu.").arg(path));
    }
    return opened;
}

// ECDSA gives a DER sequence of r and s; the signature carries them bare,
// each padded to the curve's size.
QByteArray RawEcdsa(const QByteArray& der, int fieldBytes)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    SigPtr sig(d2i_ECDSA_SIG(nullptr, &p, long(der.size())));
    if (!sig)
        throw EKsefCrypto(CryptoErrorText(QStringLiteral("odczyt podpisu ECDSA")));
    // Holds r in the first half and s in the second. For a 256-bit curve fieldBytes is 32, so the
    // result is 64 bytes.
    QByteArray raw(2 * fieldBytes, '\0');
    const BIGNUM* r = ECDSA_SIG_get0_r(sig.get());
    const BIGNUM* s = ECDSA_SIG_get0_s(sig.get());
    // A BIGNUM drops leading zeros, so an r of 31 bytes gets one zero byte in front. A number too
    // large for its half gives -1 and ends in the exception.
    if (BN_bn2binpad(r, reinterpret_cast<unsigned char*>(raw.data()), fieldBytes) != fieldBytes ||
        BN_bn2binpad(s, reinterpret_cast<unsigned char*>(raw.data()) + fieldBytes, fieldBytes) != fieldBytes)
        throw EKsefCrypto(CryptoErrorText(QStringLiteral("zapis podpisu ECDSA")));
    return raw;
}

// Hashes the data with SHA-256 and signs the hash in one step, so callers pass the data itself and
// not its hash. RSA signatures are returned as they come; ECDSA ones are converted by RawEcdsa.
QByteArray SignWith(EVP_PKEY* key, TKsefKeyAlgorithm algorithm, const QByteArray& data)
{
    MdCtxPtr ctx(EVP_MD_CTX_new());
    EVP_PKEY_CTX* pctx = nullptr;
    if (!ctx || EVP_DigestSignInit(ctx.get(), &pctx, EVP_sha256(), nullptr, key) != 1)
        throw EKsefCrypto(CryptoErrorText(QStringLiteral("przygotowanie podpisu")));
    if (algorithm == kkaRsa && EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1)
        throw EKsefCrypto(CryptoErrorText(QStringLiteral("ustawienie dopełnienia PKCS #1")));
    size_t length = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(data.constData());
    // The first call, without an output buffer, only asks for the largest possible length.
    if (EVP_DigestSign(ctx.get(), nullptr, &length, in, size_t(data.size())) != 1)
        throw EKsefCrypto(CryptoErrorText(QStringLiteral("podpis skrótu")));
    QByteArray signature(qsizetype(length), '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, in,
                       size_t(data.size())) != 1)
        throw EKsefCrypto(CryptoErrorText(QStringLiteral("podpis skrótu")));
    // A DER-encoded ECDSA signature varies in length, so the second call may write less than the
    // first one announced; the unused tail must go.
    signature.truncate(qsizetype(length));
    // Rounds the curve's bits up to whole bytes: 256 bits give 32, and 521 bits give (521 + 7) / 8
    // = 66.
    if (algorithm == kkaEcdsa)
        return RawEcdsa(signature, (EVP_PKEY_get_bits(key) + 7) / 8);
    return signature;
}

}  // namespace

// Describes a certificate from its DER bytes alone. HasPrivateKey and KeyFile are left for the
// caller, since the certificate says nothing about where its key is.
TKsefCertificateInfo CertificateInfo(const QByteArray& der)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    X509Ptr certificate(d2i_X509(nullptr, &p, long(der.size())));
    if (!certificate) {
        ERR_clear_error();
        throw EKsefCertificate(QStringLiteral("Dane nie są certyfikatem X.509."));
    }
    TKsefCertificateInfo info;
    info.Der = der;
    info.Subject = NameText(X509_get_subject_name(certificate.get()));
    info.Issuer = NameText(X509_get_issuer_name(certificate.get()));
    info.DisplayName = SimpleName(X509_get_subject_name(certificate.get()));
    info.IssuerDisplayName = SimpleName(X509_get_issuer_name(certificate.get()));
    const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate.get());
    BnPtr bn(ASN1_INTEGER_to_BN(serial, nullptr));
    if (bn) {
        char* dec = BN_bn2dec(bn.get());
        info.SerialNumber = QString::fromLatin1(dec);
        OPENSSL_free(dec);
    }
    // The same serial number again as raw bytes: 4096 is "4096" in decimal, and the bytes 10 00
    // here. A zero with no content bytes is written as "00".
    const QByteArray serialBytes(reinterpret_cast<const char*>(ASN1_STRING_get0_data(serial)), ASN1_STRING_length(serial));
    info.SerialNumberHex = serialBytes.isEmpty() ? QStringLiteral("00") : HexText(serialBytes);
    info.NotBefore = AsnTime(X509_get0_notBefore(certificate.get()));
    info.NotAfter = AsnTime(X509_get0_notAfter(certificate.get()));
    info.KeyAlgorithm = KeyAlgorithmOf(X509_get0_pubkey(certificate.get()));
    // This SHA-1 text identifies the certificate throughout: it names the settings group and is
    // what IndexOfThumbprint compares.
    info.Thumbprint = HexText(Sha1Bytes(der));
    info.Sha256Fingerprint = HexText(Sha256Bytes(der));
    return info;
}

// Opening the file proves that the password fits and that the key belongs to the certificate
// before anything is stored. Neither the password nor the key goes into the settings. Registering
// the same certificate from another path overwrites its entry, because the group is named by the
// thumbprint.
TKsefCertificateInfo RegisterCertificateFile(const QString& path, const QString& password)
{
    // The path is stored in absolute form, so it still works when the program later runs from
    // another working directory.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    TOpenedKey opened = OpenPkcs12(absolute, password);
    TKsefCertificateInfo info = CertificateInfo(DerOf(opened.Certificate.get()));
    if (info.KeyAlgorithm == kkaUnknown || KeyAlgorithmOf(opened.Key.get()) != info.KeyAlgorithm)
        throw EKsefCertificate(QStringLiteral("Nieobsługiwany algorytm klucza certyfikatu - wymagany RSA lub ECDSA."));
    info.HasPrivateKey = true;
    info.KeyFile = absolute;
    auto settings = Platform::UserSettings();
    settings->beginGroup(RegistryGroup + QLatin1Char('/') + info.Thumbprint);
    settings->setValue(QStringLiteral("Plik"), absolute);
    settings->setValue(QStringLiteral("Certyfikat"), QString::fromLatin1(info.Der.toBase64()));
    settings->endGroup();
    return info;
}

void UnregisterCertificate(const QString& thumbprint)
{
    const QString normalized = NormalizeThumbprint(thumbprint);
    // Without a thumbprint the key would name the whole group instead of one entry.
    if (normalized.isEmpty())
        return;
    Platform::UserSettings()->remove(RegistryGroup + QLatin1Char('/') + normalized);
}

// Builds the list anew from the settings and the tokens on each call, so indexes into an earlier
// list may no longer fit.
TKsefCertificates ListSigningCertificates()
{
    TKsefCertificates list;
    auto settings = Platform::UserSettings();
    settings->beginGroup(RegistryGroup);
    for (const QString& group : settings->childGroups()) {
        const QString file = settings->value(group + QStringLiteral("/Plik")).toString();
        const QByteArray der = QByteArray::fromBase64(settings->value(group + QStringLiteral("/Certyfikat")).toString().toLatin1());
        // An entry whose file is gone is hidden but stays in the settings, so it shows again once
        // the file is back.
        if (file.isEmpty() || !QFileInfo::exists(file))
            continue;
        try {
            TKsefCertificateInfo info = CertificateInfo(der);
            // The thumbprint is recomputed from the stored certificate and must match the group's
            // name; an altered or misplaced entry is left out.
            if (info.KeyAlgorithm == kkaUnknown || info.Thumbprint != NormalizeThumbprint(group))
                continue;
            info.HasPrivateKey = true;
            info.KeyFile = file;
            list.append(info);
        } catch (const EKsefCertificate&) {
            // A damaged entry of the settings is passed over; registering the
            // file again repairs it.
        }
    }
    // A certificate present both as a file and on a token is listed once, as the file.
    QSet<QString> files;
    for (const TKsefCertificateInfo& info : list)
        files.insert(info.Thumbprint);
    for (const TKsefCertificateInfo& info : ListTokenCertificates())
        if (!files.contains(info.Thumbprint))
            list.append(info);
    return list;
}

// Compares moments in time, so the two values may be in different time zones. A certificate is
// still valid at the exact moment of NotAfter.
bool IsCertificateExpired(const TKsefCertificateInfo& certificate, const QDateTime& now)
{
    return certificate.NotAfter.isValid() && certificate.NotAfter < now;
}

QString CertificateDisplayText(const TKsefCertificateInfo& certificate, const QDateTime& now)
{
    // The date is shown in local time: an end at 23:30 UTC on 31 May reads as 1 June where the
    // clock is two hours ahead.
    QString text = QStringLiteral("%1 (wystawca: %2, ważny do %3)")
                       .arg(certificate.DisplayName, certificate.IssuerDisplayName,
                            FormatAppDate(certificate.NotAfter.toLocalTime().date()));
    if (IsCertificateExpired(certificate, now))
        text += QStringLiteral(" - WYGASŁ");
    return text;
}

// Reduces a typed or pasted thumbprint to uppercase hexadecimal digits: "ab:cd 12" becomes
// "ABCD12". The length is not checked here; callers that need a full SHA-1 test for 40 characters.
QString NormalizeThumbprint(const QString& text)
{
    QString out;
    for (QChar c : text.toUpper())
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))
            out.append(c);
    return out;
}

// Only the searched thumbprint is normalized, so those in the list must already be uppercase
// without separators. Gives -1 when nothing matches.
int IndexOfThumbprint(const TKsefCertificates& certificates, const QString& thumbprint)
{
    const QString normalized = NormalizeThumbprint(thumbprint);
    for (int i = 0; i < certificates.size(); ++i)
        if (certificates.at(i).Thumbprint == normalized)
            return i;
    return -1;
}

QString LastCertificateThumbprint()
{
    return NormalizeThumbprint(Platform::UserSettings()->value(LastKey).toString());
}

void SaveLastCertificate(const QString& thumbprint)
{
    const QString normalized = NormalizeThumbprint(thumbprint);
    // The cheap tests come first, because building the list reads the settings and the tokens. A
    // thumbprint that is malformed, already saved or not on the list is ignored silently.
    if (normalized.size() != 40 || normalized == LastCertificateThumbprint() ||
        IndexOfThumbprint(ListSigningCertificates(), normalized) < 0)
        return;
    Platform::UserSettings()->setValue(LastKey, normalized);
}

// Prefers the last used certificate, then the fallback if it is a valid index, else -1. With three
// certificates and the last one no longer listed, a fallback of 0 gives 0, and a fallback of 3
// gives -1.
int DefaultCertificateIndex(const TKsefCertificates& certificates, int fallback)
{
    if (certificates.isEmpty())
        return -1;
    const QString last = LastCertificateThumbprint();
    const int index = last.isEmpty() ? -1 : IndexOfThumbprint(certificates, last);
    if (index >= 0)
        return index;
    return fallback >= 0 && fallback < certificates.size() ? fallback : -1;
}

// Finds the certificate now and keeps a copy of its description, so a bad or unknown thumbprint
// fails here. The password is not asked for until SignSha256.
TKsefStoreSigner::TKsefStoreSigner(const QString& thumbprint, TKsefPasswordFunc askPassword)
    : FAskPassword(std::move(askPassword))
{
    const QString normalized = NormalizeThumbprint(thumbprint);
    if (normalized.size() != 40)
        throw EKsefCertificate(QStringLiteral("Nieprawidłowy odcisk certyfikatu (wymagane 40 znaków szesnastkowych SHA-1)."));
    const TKsefCertificates list = ListSigningCertificates();
    const int index = IndexOfThumbprint(list, normalized);
    if (index < 0)
        throw EKsefCertificate(QStringLiteral("Nie znaleziono certyfikatu z kluczem prywatnym o odcisku %1 na liście "
                                              "certyfikatów do podpisu. Dodaj jego plik (.p12, .pfx) w oknie wysyłki.")
                                   .arg(normalized));
    FInfo = list.at(index);
}

// Token certificates are signed for by the token's own code; for a file, the key is opened for
// this one signature and released on return.
QByteArray TKsefStoreSigner::SignSha256(const QByteArray& data)
{
    if (IsTokenCertificate(FInfo))
        return SignSha256OnToken(FInfo, FAskPassword, data);
    // The list is read again because the certificate may have been unregistered, or its file
    // removed, since the signer was made.
    if (IndexOfThumbprint(ListSigningCertificates(), FInfo.Thumbprint) < 0)
        throw EKsefCertificate(
            QStringLiteral("Certyfikat %1 został usunięty z listy certyfikatów do podpisu albo nie ma już jego pliku %2.")
                .arg(FInfo.DisplayName, FInfo.KeyFile));
    if (FInfo.KeyAlgorithm != kkaRsa && FInfo.KeyAlgorithm != kkaEcdsa)
        throw EKsefCertificate(QStringLiteral("Nieobsługiwany algorytm klucza certyfikatu - wymagany RSA lub ECDSA."));
    QString password;
    // A missing callback counts as a refusal. EKsefCancelled lets the caller tell this from a
    // faulty certificate.
    if (!FAskPassword || !FAskPassword(FInfo, password))
        throw EKsefCancelled(QStringLiteral("Nie podpisano dokumentu: nie podano hasła do pliku certyfikatu %1.")
                                 .arg(FInfo.DisplayName));
    TOpenedKey opened;
    // Catches everything just to overwrite the password on the failing path too, then passes the
    // same exception on.
    try {
        opened = OpenPkcs12(FInfo.KeyFile, password);
    } catch (...) {
        password.fill(u'\0');
        throw;
    }
    password.fill(u'\0');
    // The file may have been replaced under the same path since it was registered; signing with
    // its new key would not match the certificate in FInfo.
    if (HexText(Sha1Bytes(DerOf(opened.Certificate.get()))) != FInfo.Thumbprint)
        throw EKsefCertificate(QStringLiteral("Plik %1 zawiera teraz inny certyfikat niż %2 - dodaj go ponownie.")
                                   .arg(FInfo.KeyFile, FInfo.DisplayName));
    return SignWith(opened.Key.get(), FInfo.KeyAlgorithm, data);
}
