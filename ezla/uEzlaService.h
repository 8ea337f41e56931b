#pragma once
// The ZUS e-ZLA report service: the payer's credentials remembered per
// company (protected for the current user on this computer, never in the
// database) and the client of the service's one operation, which hands out
// the password-protected ZIP reports generated since a given day.
//
// Two sets of credentials must not be confused: the HTTP Basic authorisation
// uses the service's technical account, the same for every payer (an
// installation setting, below), while the request body carries the payer's
// own e-mail address and service password from the report schedule in eZUS.

#include "ezla/uEzla.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <functional>

struct TEzlaServiceSettings {
    QString Login;        // the e-mail address of the report schedule in eZUS
    QString Password;     // the service password of that schedule
    QString ZipPassword;  // empty: the same as Password
    QDate LastDownload;
};

struct TEzlaServiceSettingsHelper {
    static bool HasCredentials(const TEzlaServiceSettings& settings);
    static QString EffectiveZipPassword(const TEzlaServiceSettings& settings);
};

// False (and empty settings) when none are stored for the NIP or they can no
// longer be opened.
bool LoadEzlaServiceSettings(const QString& nip, TEzlaServiceSettings& settings);
// Raises EWindowsDataProtection when the value cannot be protected or written.
void SaveEzlaServiceSettings(const QString& nip, const TEzlaServiceSettings& settings);
void ClearEzlaServiceSettings(const QString& nip);
// The JSON text stored for the settings (plain ASCII).
QByteArray EzlaServiceSettingsJson(const TEzlaServiceSettings& settings);

// ---- The installation's settings of the service ---------------------------
inline constexpr char16_t EzlaServiceHostSetting[] = u"RaportyEzla/Host";
inline constexpr char16_t EzlaServiceAccountSetting[] = u"RaportyEzla/KontoTechniczne";
inline constexpr char16_t EzlaServiceNamespaceSetting[] = u"RaportyEzla/PrzestrzenNazw";
// The target namespace the service's interface publishes; the setting above
// overrides it only should ZUS ever change it.
inline constexpr char16_t EzlaServiceDefaultNamespace[] =
    u"http://zus/zus.channel.platnikRaportyZla:wsdlPlatnikRaportyZla";
QString EzlaServiceHost();
// The technical account (its user name is its password); empty when the
// installation has none.
QString EzlaServiceAccount();
QString EzlaServiceNamespace();

struct TEzlaServiceReport {
    QDate GeneratedOn;
    QByteArray Content;  // the report's ZIP archive
};

struct TEzlaServiceResult {
    int Code = 0;  // -1 when "kod" is missing or not a number
    QString CodeText;
    QString Description;
    QList<TEzlaServiceReport> Reports;
};

// The whole HTTP exchange: URL, SOAP action, body, out status; the answer's
// body as text.
using TEzlaSoapTransport =
    std::function<QString(const QString& url, const QString& action, const QString& body, int& status)>;

class TEzlaService {
public:
    static constexpr int DaysBack = 30;
    static constexpr int ConnectTimeoutMs = 15000;
    static constexpr int ResponseTimeoutMs = 180000;
    // The reports of a large payer come as one archive; a bigger answer is
    // refused rather than held in memory.
    static constexpr qint64 MaxAnswerBytes = 64 * 1024 * 1024;

    // An empty transport means the HTTPS transport of the installation's
    // host and technical account.
    explicit TEzlaService(TEzlaSoapTransport transport = {});

    QString Url() const { return FUrl; }
    void SetUrl(const QString& url) { FUrl = url; }

    static QString SoapAction();
    // PobierzRaporty with login, haslo, nip and dataOd, in the order of the
    // service's published interface (a sequence: another order is a fault).
    static QString RequestXml(const TEzlaServiceSettings& settings, const QString& nip, const QDate& from);
    static TEzlaServiceResult ParseResponse(const QString& xml);
    static QDate EarliestFrom(const QDateTime& today);
    static QString CodeMessage(const TEzlaServiceResult& result);
    static TEzlaDocuments Documents(const TEzlaServiceResult& result, const QString& zipPassword);

    // One call of the service; a result with a non-zero code is returned, not
    // raised. Every failure raises EEzlaServiceError.
    TEzlaServiceResult Download(const TEzlaServiceSettings& settings, const QString& nip, const QDate& from) const;

private:
    TEzlaSoapTransport FTransport;
    QString FUrl;
};

// The HTTPS transport: POST with the SOAP headers and the Basic authorisation
// of the technical account. Nothing of the request (its Authorization header,
// its body with the payer's password) is ever logged.
// Certificates besides the system's may be trusted (tests trust their own).
TEzlaSoapTransport EzlaHttpsTransport(const QString& account, const QList<QSslCertificate>& extraCa = {});
