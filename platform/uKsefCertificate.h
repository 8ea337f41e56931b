#pragma once
// The certificates with which the user signs tax forms, and the signer over
// their private keys.
//
// The program's certificate store is the list of PKCS#12 files (.p12, .pfx)
// the user registered: the user's settings keep each file's path and its
// certificate (public data only). The private key stays in its file,
// protected by the file's password, which is asked at every signing and
// never kept, logged or shown. The certificate used last is remembered.

#include "base/uException.h"
#include "platform/uKsefCrypto.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class EKsefCertificate : public Exception { using Exception::Exception; };
// The user cancelled the password or PIN question.
class EKsefCancelled : public EKsefCertificate { using EKsefCertificate::EKsefCertificate; };

enum TKsefKeyAlgorithm { kkaUnknown, kkaRsa, kkaEcdsa };

struct TKsefCertificateInfo {
    QByteArray Der;
    QString Subject;  // X.500 string, components in reverse order (CN first)
    QString Issuer;
    QString DisplayName;
    QString IssuerDisplayName;
    QString SerialNumber;     // unsigned decimal
    QString SerialNumberHex;  // big-endian bytes, upper case
    QDateTime NotBefore;      // UTC
    QDateTime NotAfter;       // UTC
    TKsefKeyAlgorithm KeyAlgorithm = kkaUnknown;
    QString Thumbprint;         // SHA-1 of Der, 40 upper-case hex digits
    QString Sha256Fingerprint;  // 64 upper-case hex digits
    bool HasPrivateKey = false;
    QString KeyFile;  // the registered PKCS#12 file
    // A certificate on a card or USB token (platform/uKsefPkcs11.h): the
    // token's label and serial number and the CKA_ID of its key pair; all
    // empty for a file.
    QString TokenLabel;
    QString TokenSerial;
    QByteArray TokenObjectId;
};

using TKsefCertificates = QList<TKsefCertificateInfo>;

// Signs the SHA-256 digest of data with a certificate's key: RSA PKCS #1
// v1.5, or ECDSA returned as r followed by s (each of the curve's size).
class IKsefSigner {
public:
    virtual ~IKsefSigner() = default;
    virtual TKsefCertificateInfo Certificate() const = 0;
    virtual QByteArray SignSha256(const QByteArray& data) = 0;
};
using IKsefSignerPtr = std::shared_ptr<IKsefSigner>;

// Asks for the password of a certificate's file, or the PIN of its card or
// token (IsTokenCertificate tells them apart); false when the user cancels.
using TKsefPasswordFunc = std::function<bool(const TKsefCertificateInfo& certificate, QString& password)>;

// The description of a DER certificate; EKsefCertificate when it is not one.
TKsefCertificateInfo CertificateInfo(const QByteArray& der);

// Opens the PKCS#12 file with the password, checks that it holds a
// certificate with its RSA or ECDSA private key, and registers it (again: a
// file of the same certificate replaces the earlier path).
TKsefCertificateInfo RegisterCertificateFile(const QString& path, const QString& password);
void UnregisterCertificate(const QString& thumbprint);
// The registered certificates whose files still exist, in registration
// order, then those of the cards and tokens present (a certificate already
// listed from a file is not repeated). Expired ones are listed too (and shown
// so).
TKsefCertificates ListSigningCertificates();
// "name (wystawca: issuer, ważny do date)", with " - WYGASŁ" appended when
// the certificate is no longer valid at `now`.
QString CertificateDisplayText(const TKsefCertificateInfo& certificate, const QDateTime& now = QDateTime::currentDateTimeUtc());
bool IsCertificateExpired(const TKsefCertificateInfo& certificate, const QDateTime& now = QDateTime::currentDateTimeUtc());

QString NormalizeThumbprint(const QString& text);
int IndexOfThumbprint(const TKsefCertificates& certificates, const QString& thumbprint);
QString LastCertificateThumbprint();
void SaveLastCertificate(const QString& thumbprint);
int DefaultCertificateIndex(const TKsefCertificates& certificates, int fallback);

// A signer over a registered certificate or one on a token; the password or
// PIN is asked at each signature.
class TKsefStoreSigner : public IKsefSigner {
public:
    TKsefStoreSigner(const QString& thumbprint, TKsefPasswordFunc askPassword);
    TKsefCertificateInfo Certificate() const override { return FInfo; }
    QByteArray SignSha256(const QByteArray& data) override;

private:
    TKsefCertificateInfo FInfo;
    TKsefPasswordFunc FAskPassword;
};
