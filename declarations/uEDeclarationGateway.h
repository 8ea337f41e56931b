#pragma once
// The Ministry of Finance e-Declarations gateway: the XAdES-BES enveloping
// signature of a tax form, and the client of the gateway's three operations
// (sending a signed document, sending an unsigned one with authorising data,
// asking for the state and the official receipt, UPO, of a document sent).
//
// The gateway's hosts are installation settings (a proxy or a new address);
// TLS certificates and host names are verified as standard. The namespaces
// of the requests are the interface's fixed identifiers, not addresses: they
// never follow the hosts.

#include "base/uException.h"
#include "declarations/uEDeclarationStatus.h"
#include "declarations/uJpkGateway.h"
#include "platform/uHttpClient.h"
#include "platform/uKsefCertificate.h"

#include <QDateTime>
#include <QSslCertificate>
#include <QString>

#include <functional>
#include <memory>

class EEDeclarationError : public Exception {
public:
    using Exception::Exception;
    static EEDeclarationError CreateStatus(const QString& message, int status)
    {
        EEDeclarationError e(message);
        e.FStatus = status;
        return e;
    }
    // No readable answer came after the request left: the gateway may hold
    // the document. `referenceId` is a reference number that did arrive.
    static EEDeclarationError CreateUncertain(const QString& message, const QString& referenceId = QString())
    {
        EEDeclarationError e(message);
        e.FUncertain = true;
        e.FReferenceId = referenceId;
        return e;
    }
    int Status() const { return FStatus; }
    bool Uncertain() const { return FUncertain; }
    const QString& ReferenceId() const { return FReferenceId; }

protected:
    bool FUncertain = false;
    QString FReferenceId;

private:
    int FStatus = 0;
};
// No answer came from the gateway.
class EEDeclarationConnectionError : public EEDeclarationError {
public:
    using EEDeclarationError::EEDeclarationError;
    EEDeclarationConnectionError(const QString& message, bool uncertain, const QString& referenceId)
        : EEDeclarationError(message)
    {
        FUncertain = uncertain;
        FReferenceId = referenceId;
    }
};

// ---- Signature ----------------------------------------------------------

QString ExclusiveC14n(const QString& form);
// <ds:Object xmlns:ds="..." Id="Dokument"> + the canonical form + </ds:Object>
QString CanonicalObject(const QString& form);
// The signed document; the signing time is UTC. Errors of the signer (a
// cancelled password, a wrong one) reach the caller unchanged.
QString SignXades(const QString& form, IKsefSigner* signer, const QDateTime& signingTimeUtc);

// ---- Gateway ------------------------------------------------------------

enum TEDeclarationEnvironment { edeTest, edeProduction };

// The namespace of the gateway's GateService.xsd, the same for both gateways.
inline constexpr char16_t EDeclarationGatewayNamespace[] = u"https://bramka.e-deklaracje.mf.gov.pl/xsd";

inline constexpr char16_t EDeclarationProductionHostSetting[] = u"EDeklaracje/BramkaProdukcyjna";
inline constexpr char16_t EDeclarationTestHostSetting[] = u"EDeklaracje/BramkaTestowa";

struct TEDeclarationEnvironmentHelper {
    static QString Code(TEDeclarationEnvironment environment);
    static QString Caption(TEDeclarationEnvironment environment);
    static QString Url(TEDeclarationEnvironment environment);
    static QString Host(TEDeclarationEnvironment environment);
    static TEDeclarationEnvironment FromCode(const QString& code);
};

struct TEDeclarationResult {
    QString ReferenceId;
    int Status = 0;
    QString Description;
    QString Upo;

    bool IsAccepted() const { return EDeclarationStatusAccepted(Status); }
    bool IsRejected() const { return EDeclarationStatusRejected(Status); }
    bool IsInProgress() const { return EDeclarationStatusInProgress(Status); }
};

class IEDeclarationTransport {
public:
    virtual ~IEDeclarationTransport() = default;
    virtual QString Post(const QString& url, const QString& soapAction, const QString& envelope, int& httpStatus) = 0;
};
using IEDeclarationTransportPtr = std::shared_ptr<IEDeclarationTransport>;

// HTTPS through the platform's client; certificates besides the system's
// may be trusted (tests trust their own). The cancel token, when given,
// stops a call under way (the sending window's "Anuluj").
class TEDeclarationHttpTransport : public IEDeclarationTransport {
public:
    explicit TEDeclarationHttpTransport(QList<QSslCertificate> extraCa = {}, THttpCancelPtr cancel = {})
        : FExtraCa(std::move(extraCa)), FCancel(std::move(cancel))
    {
    }
    QString Post(const QString& url, const QString& soapAction, const QString& envelope, int& httpStatus) override;

    static constexpr int ConnectTimeoutMs = 30000;
    static constexpr int ResponseTimeoutMs = 120000;
    // Answers are a status and a receipt of a few kilobytes.
    static constexpr qint64 MaxAnswerBytes = 4 * 1024 * 1024;
    // Tests wait less.
    void SetTimeouts(int connectMs, int responseMs)
    {
        FConnectTimeoutMs = connectMs;
        FResponseTimeoutMs = responseMs;
    }

private:
    QList<QSslCertificate> FExtraCa;
    THttpCancelPtr FCancel;
    int FConnectTimeoutMs = ConnectTimeoutMs;
    int FResponseTimeoutMs = ResponseTimeoutMs;
};

class TEDeclarationGateway {
public:
    explicit TEDeclarationGateway(TEDeclarationEnvironment environment, IEDeclarationTransportPtr transport = {});
    TEDeclarationEnvironment Environment() const { return FEnvironment; }
    // Tests point the gateway at their own server.
    void SetUrl(const QString& url) { FUrl = url; }
    // Runs just before a document's request leaves (not before a status
    // request): the sending writes its history row there. What it raises
    // stops the sending with nothing sent.
    std::function<void()> BeforeDocumentLeaves;

    // A document signed in the program (sent as its UTF-8).
    TEDeclarationResult SendSigned(const QString& document);
    // A signed file exactly as it lies on disk: its encoding, byte-order mark
    // and line ends are part of what the signature covers.
    TEDeclarationResult SendSigned(const QByteArray& document);
    TEDeclarationResult SendWithAuthData(const QString& form, const TJpkAuthData& authData);
    TEDeclarationResult RequestUpo(const QString& referenceId);

    static QString Envelope(const QString& operation, const QString& body);
    static TEDeclarationResult ParseResponse(const QString& response);
    // The reference number of a complete refId element, also in an answer
    // cut short; empty when there is none.
    static QString ReferenceIn(const QString& response);
    // A 200 stands only with a receipt of this sending (the result's
    // reference number) that passes its check; otherwise the status becomes
    // the program's "no receipt yet" or "receipt not accepted", with a text
    // that says why, and a receipt that failed is dropped.
    static void CheckReceipt(TEDeclarationResult& result);
    static QString StatusDescription(int status);
    static QString DuplicateHint(int status, bool correction, const QString& what);
    static QString WithAuthData(const QString& xml, const TJpkAuthData& authData);

private:
    TEDeclarationResult Call(const QString& operation, const QString& body);

    TEDeclarationEnvironment FEnvironment;
    IEDeclarationTransportPtr FTransport;
    QString FUrl;
};

// The text of the first element of that name (any prefix, any attributes),
// decoded; false when there is none.
bool XmlElementText(const QString& xml, const QString& name, QString& value);
// Numeric character references (whole code points, also above U+FFFF), then
// &lt; &gt; &quot; &apos; and &amp; last.
QString DecodeXmlText(const QString& text);
QString Base64OfUtf8(const QString& text);
