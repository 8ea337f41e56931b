/*
 * Keeps the service's login and passwords per NIP in a protected registry value, and turns one
 * SOAP call into e-ZLA documents. Download checks its input, builds the envelope with RequestXml,
 * hands it to FTransport and gives the answer to ParseResponse. Documents then reads the ZIP
 * archives of the result. A caller looks at the result's code before it counts on reports, because
 * a refusal by ZUS comes back as a code, while transport trouble, a SOAP fault or unreadable XML
 * raises EEzlaServiceError. The host, technical account and namespace come from the user settings,
 * with built-in values for the first and last.
 */
#include "ezla/uEzlaService.h"

#include "base/uJsonText.h"
#include "ezla/uEzlaFiles.h"
#include "ezla/uEzlaXml.h"
#include "platform/uHttpClient.h"
#include "platform/uSettingsStore.h"
#include "users/uWindowsDataProtection.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QString SettingsKey = QStringLiteral("Software\\Qir Software\\Pelvo i Place\\Raporty e-ZLA");
// Bound into the protection with the NIP: a value copied under another NIP's
// name does not open. Must never change, or stored settings stop opening.
const QByteArray EntropyText = QByteArrayLiteral("Pelvo i Place - raporty ZLA");
// Stops the build when an edit or another source encoding changes the byte length of the entropy
// text; a change that keeps 27 bytes passes unnoticed.
static_assert(sizeof("Pelvo i Place - raporty ZLA") - 1 == 27);

const QString EndpointPath = QStringLiteral(
    "/ws/zus.channel.platnikRaportyZla:wsdlPlatnikRaportyZla/"
    "zus_channel_platnikRaportyZla_wsdlPlatnikRaportyZla_Port");
constexpr int Port = 8500;

QString NipDigits(const QString& nip) { return EzlaDigitsOnly(nip); }

// The digits of the NIP serve both as the name of the value and as the tail of its entropy, so
// load, save and clear must all come through here. A NIP typed with dashes and one typed without
// reach the same value.
TProtectedRegistryValue StoredValue(const QString& nip)
{
    const QString digits = NipDigits(nip);
    return TProtectedRegistryValue::Make(SettingsKey, digits, EntropyText + digits.toUtf8());
}

// The ampersand must go first: replaced later, it would also hit the entities just written and
// turn &lt; into &amp;lt;. In the right order a<b&c becomes a&lt;b&amp;c.
QString XmlEscaped(const QString& text)
{
    QString out = text;
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    out.replace(u'"', QStringLiteral("&quot;"));
    out.replace(u'\'', QStringLiteral("&apos;"));
    return out;
}

// With whole set, a time behind the date makes the text unreadable; without it the rest is
// ignored, so 2024-05-06T10:15:00 gives 2024-05-06. A date of the right shape that is not in the
// calendar, such as 2024-02-30, comes back as a null date, the same as no match.
QDate DateAtStart(const QString& text, bool whole)
{
    static const QRegularExpression wholeDate(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    static const QRegularExpression leadingDate(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"));
    const QRegularExpressionMatch m = (whole ? wholeDate : leadingDate).match(text);
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return date.isValid() ? date : QDate();
}

// A setting of nothing but spaces counts as absent and yields the built-in value.
QString SettingText(const char16_t* key, const QString& builtIn)
{
    const QString value = Platform::UserSettings()->value(QString::fromUtf16(key)).toString().trimmed();
    return value.isEmpty() ? builtIn : value;
}

}  // namespace

// The login is trimmed because it is also sent and stored trimmed. The password is taken as it
// stands, since a space may belong to it.
bool TEzlaServiceSettingsHelper::HasCredentials(const TEzlaServiceSettings& settings)
{
    return !settings.Login.trimmed().isEmpty() && !settings.Password.isEmpty();
}

QString TEzlaServiceSettingsHelper::EffectiveZipPassword(const TEzlaServiceSettings& settings)
{
    return settings.ZipPassword.isEmpty() ? settings.Password : settings.ZipPassword;
}

// A ZIP password equal to the service password is stored as empty, so after loading
// EffectiveZipPassword falls back to Password and follows a later change of it. An invalid
// LastDownload leaves its key out, and loading then yields a null date again.
QByteArray EzlaServiceSettingsJson(const TEzlaServiceSettings& settings)
{
    QByteArray json("{\"login\":");
    AppendAsciiJsonString(json, settings.Login.trimmed());
    json += ",\"haslo\":";
    AppendAsciiJsonString(json, settings.Password);
    json += ",\"hasloZip\":";
    AppendAsciiJsonString(json, settings.ZipPassword == settings.Password ? QString() : settings.ZipPassword);
    if (settings.LastDownload.isValid()) {
        json += ",\"ostatniePobranie\":";
        AppendAsciiJsonString(json, settings.LastDownload.toString(QStringLiteral("yyyy-MM-dd")));
    }
    json += '}';
    return json;
}

bool LoadEzlaServiceSettings(const QString& nip, TEzlaServiceSettings& settings)
{
    // Cleared before anything can fail, so a false result leaves no settings of another company in
    // the caller's variable.
    settings = {};
    QString text;
    if (!StoredValue(nip).LoadText(text))
        return false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    // A missing key, or one that is not a string, reads as empty text here, so it does not fail
    // the load; HasCredentials is what tells whether the login and password are there.
    settings.Login = o.value(QStringLiteral("login")).toString();
    settings.Password = o.value(QStringLiteral("haslo")).toString();
    settings.ZipPassword = o.value(QStringLiteral("hasloZip")).toString();
    settings.LastDownload = DateAtStart(o.value(QStringLiteral("ostatniePobranie")).toString(), true);
    return true;
}

void SaveEzlaServiceSettings(const QString& nip, const TEzlaServiceSettings& settings)
{
    // Latin-1 loses nothing because the JSON text is plain ASCII.
    StoredValue(nip).SaveText(QString::fromLatin1(EzlaServiceSettingsJson(settings)));
}

void ClearEzlaServiceSettings(const QString& nip)
{
    const TProtectedRegistryValue value = StoredValue(nip);
    // Clearing a NIP without stored settings does nothing.
    if (value.Exists())
        value.Clear();
}

QString EzlaServiceHost() { return SettingText(EzlaServiceHostSetting, QStringLiteral("pue.zus.pl")); }

QString EzlaServiceAccount() { return SettingText(EzlaServiceAccountSetting, QString()); }

QString EzlaServiceNamespace()
{
    return SettingText(EzlaServiceNamespaceSetting, QString::fromUtf16(EzlaServiceDefaultNamespace));
}

// The URL is put together once, from the host setting at construction. A later change of that
// setting does not reach an existing object; SetUrl does.
TEzlaService::TEzlaService(TEzlaSoapTransport transport)
    : FTransport(std::move(transport)),
      FUrl(QStringLiteral("https://%1:%2%3").arg(EzlaServiceHost()).arg(Port).arg(EndpointPath))
{
    // Tests the member, not the parameter, which has been moved from by now.
    if (!FTransport)
        FTransport = EzlaHttpsTransport(EzlaServiceAccount());
}

QString TEzlaService::SoapAction()
{
    return QStringLiteral("zus_channel_platnikRaportyZla_wsdlPlatnikRaportyZla_Binder_pobierzRaporty");
}

QString TEzlaService::RequestXml(const TEzlaServiceSettings& settings, const QString& nip, const QDate& from)
{
    // The placeholders are numbered by argument, not by place: %2 is the date although it stands
    // last. All arguments go into one arg call, which fills them in a single pass; with chained
    // calls a password containing %5 would have the NIP put inside it.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:zus=\"%1\">"
               "<soapenv:Header/><soapenv:Body><zus:PobierzRaporty>"
               "<login>%3</login><haslo>%4</haslo><nip>%5</nip><dataOd>%2</dataOd>"
               "</zus:PobierzRaporty></soapenv:Body></soapenv:Envelope>")
        .arg(XmlEscaped(EzlaServiceNamespace()), from.toString(QStringLiteral("yyyy-MM-dd")),
             XmlEscaped(settings.Login.trimmed()), XmlEscaped(settings.Password), NipDigits(nip));
}

TEzlaServiceResult TEzlaService::ParseResponse(const QString& xml)
{
    TEzlaServiceResult result;
    TEzlaElement root;
    QString reason;
    if (!TryLoadEzlaXml(xml, root, reason))
        throw EEzlaServiceError(QStringLiteral("Usługa ZUS zwróciła odpowiedź, która nie jest poprawnym XML: %1").arg(reason));
    // Looked for before the response element, so that the service's own reason is reported instead
    // of a missing result. The search goes by local name, whatever the namespace prefix.
    if (const TEzlaElement* fault = EzlaFindFirst(root, QStringLiteral("Fault")))
        throw EEzlaServiceError(
            QStringLiteral("Usługa ZUS zwróciła błąd: %1").arg(EzlaChildText(fault, QStringLiteral("faultstring"))));
    const TEzlaElement* response = EzlaFindFirst(root, QStringLiteral("PobierzRaportyResponse"));
    if (!response)
        throw EEzlaServiceError(QStringLiteral("Usługa ZUS zwróciła odpowiedź bez wyniku pobierania raportów."));
    result.CodeText = EzlaChildText(response, QStringLiteral("kod"));
    bool ok = false;
    result.Code = result.CodeText.toInt(&ok, 10);
    // A failed toInt returns 0, which CodeMessage would report as success, hence the explicit -1.
    if (!ok)
        result.Code = -1;
    result.Description = EzlaChildText(response, QStringLiteral("opis"));
    // An answer without this element is not an error: the code and description are returned with
    // an empty report list.
    if (const TEzlaElement* reports = EzlaFindFirst(*response, QStringLiteral("raporty"))) {
        static const QRegularExpression whitespace(QStringLiteral("\\s"));
        for (const TEzlaElement& child : reports->Children) {
            if (child.LocalName.compare(QStringLiteral("raport"), Qt::CaseInsensitive) != 0)
                continue;
            TEzlaServiceReport report;
            report.GeneratedOn = DateAtStart(EzlaChildText(&child, QStringLiteral("dataWygenerowania")), false);
            // Base64 may be wrapped into lines, and the strict decoding below would refuse the
            // line breaks.
            const QString content = EzlaChildText(&child, QStringLiteral("zawartosc")).remove(whitespace);
            const auto decoded =
                QByteArray::fromBase64Encoding(content.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            // One undecodable report fails the whole answer, so the reports before it are not
            // returned either.
            if (!decoded)
                throw EEzlaServiceError(QStringLiteral("Usługa ZUS zwróciła raport w nieprawidłowym formacie (base64)."));
            report.Content = *decoded;
            result.Reports.append(report);
        }
    }
    return result;
}

// With DaysBack at 30, 31 March gives 1 March.
QDate TEzlaService::EarliestFrom(const QDateTime& today) { return today.date().addDays(-DaysBack); }

QString TEzlaService::CodeMessage(const TEzlaServiceResult& result)
{
    // Without a description the code's text stands in, so the message still says something. A code
    // of -1 ends in the default branch, which shows the text as received.
    const QString detail = result.Description.isEmpty() ? result.CodeText : result.Description;
    switch (result.Code) {
    case 0:
        return QStringLiteral("Pobrano raporty e-ZLA.");
    case 100:
        return QStringLiteral("ZUS: %1 - data od może być najwyżej %2 dni wstecz.").arg(detail).arg(DaysBack);
    case 101:
        return QStringLiteral(
                   "ZUS: %1. Sprawdź adres e-mail i hasło do usługi z harmonogramu raportu e-ZLA w eZUS (nie login i "
                   "hasło do eZUS) oraz NIP firmy; raport e-ZLA dla płatnika ustawia się w eZUS: Płatnik - e-ZLA - "
                   "raporty.")
            .arg(detail);
    case 200:
        return QStringLiteral("ZUS: %1 - usługa chwilowo niedostępna, spróbuj później.").arg(detail);
    default:
        return QStringLiteral("ZUS: kod %1 - %2").arg(result.CodeText, detail);
    }
}

// The password is used as given: the fallback to the service password belongs to
// EffectiveZipPassword, which the caller applies first. The name made up for each archive carries
// the report's day, or nothing in its place when the day was unreadable. Merging waits until all
// reports are read, so it sees the documents of every archive together.
TEzlaDocuments TEzlaService::Documents(const TEzlaServiceResult& result, const QString& zipPassword)
{
    TEzlaDocuments all;
    for (const TEzlaServiceReport& report : result.Reports) {
        const QString name = QStringLiteral("raport e-ZLA %1.zip")
                                 .arg(report.GeneratedOn.isValid()
                                          ? report.GeneratedOn.toString(QStringLiteral("yyyy-MM-dd"))
                                          : QString());
        all += ReadEzlaData(report.Content, name, zipPassword);
    }
    return MergeEzlaDocuments(all);
}

TEzlaServiceResult TEzlaService::Download(const TEzlaServiceSettings& settings, const QString& nip,
                                          const QDate& from) const
{
    // Both checks come before the transport, so incomplete settings or a NIP without ten digits
    // cause no network traffic. The start day is not checked here; CodeMessage has a text for the
    // code that refuses it.
    if (!TEzlaServiceSettingsHelper::HasCredentials(settings))
        throw EEzlaServiceError(QStringLiteral("Podaj adres e-mail i hasło do usługi z harmonogramu raportu e-ZLA w eZUS."));
    if (NipDigits(nip).size() != 10)
        throw EEzlaServiceError(QStringLiteral("Raporty e-ZLA pobiera się dla płatnika z NIP-em - uzupełnij NIP firmy."));
    // A transport that does not set the status leaves 0, which ends in the HTTP error below.
    int status = 0;
    const QString answer = FTransport(FUrl, SoapAction(), RequestXml(settings, nip, from), status);
    // SOAP 1.1 sends its faults with HTTP 500, so such an answer is parsed to get at the fault's
    // text. A 500 without one, such as a proxy's error page, is reported by its number.
    if (status == 200 || (status == 500 && answer.contains(QStringLiteral("Fault"))))
        return ParseResponse(answer);
    throw EEzlaServiceError(QStringLiteral("Usługa ZUS raportów e-ZLA odpowiedziała kodem HTTP %1%2.")
                                .arg(status)
                                .arg(status == 401 ? QStringLiteral(" (odmowa dostępu do usługi)") : QString()));
}

TEzlaSoapTransport EzlaHttpsTransport(const QString& account, const QList<QSslCertificate>& extraCa)
{
    // Captures by value, since the transport outlives this call. The account is tested on use, so
    // a service can be built in an installation that has none.
    return [account, extraCa](const QString& url, const QString& action, const QString& body, int& status) {
        if (account.isEmpty())
            throw EEzlaServiceError(QStringLiteral(
                "W ustawieniach instalacji brak konta technicznego usługi ZUS raportów e-ZLA (RaportyEzla/"
                "KontoTechniczne). Poproś administratora programu o jego uzupełnienie."));
        THttpPostRequest request;
        request.Url = url;
        // SOAP 1.1 wants the action in quotes. The account is both user name and password, so abc
        // is sent as the Base64 of abc:abc.
        request.Headers = {{"Content-Type", "text/xml; charset=utf-8"},
                           {"SOAPAction", "\"" + action.toUtf8() + "\""},
                           {"Authorization", "Basic " + (account + QLatin1Char(':') + account).toUtf8().toBase64()}};
        request.Body = body.toUtf8();
        request.ConnectTimeoutMs = TEzlaService::ConnectTimeoutMs;
        request.ResponseTimeoutMs = TEzlaService::ResponseTimeoutMs;
        request.UserAgent = "Qir Software";
        request.ExtraCaCertificates = extraCa;
        // Base64 takes four characters for three bytes, so 64 MiB of answer holds less than 48 MiB
        // of archives.
        request.MaxAnswerBytes = TEzlaService::MaxAnswerBytes;
        try {
            const THttpPostResult result = HttpPost(request);
            status = result.Status;
            return QString::fromUtf8(result.Body);
        } catch (const EHttpTransportError& e) {
            // Stopped by the clerk: the request only fetches reports, so
            // whether it reached ZUS matters only for the message.
            if (e.Failure() == THttpFailure::hfCancelled)
                throw EEzlaServiceError(
                    e.RequestSent()
                        ? QStringLiteral("Pobieranie raportów e-ZLA przerwano po wysłaniu zapytania - usługa ZUS mogła "
                                         "je otrzymać, ale niczego w niej ani w programie to nie zmienia; pobierz "
                                         "raporty ponownie.")
                        : QStringLiteral("Pobieranie raportów e-ZLA przerwano przed połączeniem z usługą ZUS - "
                                         "zapytanie nie zostało wysłane."));
            // The address is taken from the URL in use, which SetUrl may have changed; 8500 is
            // shown when it names no port. The single port argument fills both places of %2.
            const QUrl parsed(url);
            throw EEzlaServiceError(
                QStringLiteral("Nie można połączyć się z usługą ZUS raportów e-ZLA (%1, port %2). Sprawdź połączenie "
                               "z internetem i czy zapora nie blokuje portu %2. Szczegóły: %3.")
                    .arg(parsed.host())
                    .arg(parsed.port(Port))
                    .arg(e.message()));
        }
    };
}
