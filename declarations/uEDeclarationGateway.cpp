/*
 * Exchanges tax documents with a SOAP gateway: a document or a status question is wrapped in an
 * envelope and posted, and the answer becomes a TEDeclarationResult or an exception. Sending and
 * asking both go through Call, which gives the envelope to the transport and the answer to
 * ParseResponse; fields are found there by pattern, without an XML parser. Failures carry an
 * uncertain flag, telling whether the gateway may already hold the document, and any reference
 * number that arrived. A successful send yields the reference number that RequestUpo needs later,
 * and RequestUpo passes its result through CheckReceipt before returning it.
 */
#include "declarations/uEDeclarationGateway.h"

#include "base/uLog.h"
#include "base/uPolishText.h"
#include "declarations/uEDeclarationReceipt.h"
#include "platform/uHttpClient.h"
#include "platform/uSettingsStore.h"

#include <QRegularExpression>

namespace {

// A setting that is missing, empty or only spaces counts as not set and gives the built-in value,
// so clearing it restores the default.
QString SettingText(const char16_t* key, const QString& builtIn)
{
    const QString value = Platform::UserSettings()->value(QString::fromUtf16(key)).toString().trimmed();
    return value.isEmpty() ? builtIn : value;
}

}  // namespace

QString TEDeclarationEnvironmentHelper::Code(TEDeclarationEnvironment environment)
{
    return environment == edeProduction ? QStringLiteral("PROD") : QStringLiteral("TEST");
}

// Reads the settings on each call, but a TEDeclarationGateway takes its address once, in its
// constructor: a changed host reaches the next gateway object, not one already built.
QString TEDeclarationEnvironmentHelper::Host(TEDeclarationEnvironment environment)
{
    return environment == edeProduction
               ? SettingText(EDeclarationProductionHostSetting, QStringLiteral("bramka.e-deklaracje.mf.gov.pl"))
               : SettingText(EDeclarationTestHostSetting, QStringLiteral("test-bramka.edeklaracje.gov.pl"));
}

QString TEDeclarationEnvironmentHelper::Caption(TEDeclarationEnvironment environment)
{
    return (environment == edeProduction ? QStringLiteral("Produkcyjne (%1)") : QStringLiteral("Testowe (%1)"))
        .arg(Host(environment));
}

QString TEDeclarationEnvironmentHelper::Url(TEDeclarationEnvironment environment)
{
    return QStringLiteral("https://%1/uslugi/dokumenty").arg(Host(environment));
}

// Inverse of Code, ignoring case. An empty code means the test environment, so a missing value
// never selects production; other texts raise an exception, and spaces are not trimmed.
TEDeclarationEnvironment TEDeclarationEnvironmentHelper::FromCode(const QString& code)
{
    if (code.compare(QStringLiteral("PROD"), Qt::CaseInsensitive) == 0)
        return edeProduction;
    if (code.isEmpty() || code.compare(QStringLiteral("TEST"), Qt::CaseInsensitive) == 0)
        return edeTest;
    throw EArgumentOutOfRangeException(QStringLiteral("Nieznane środowisko bramki e-Deklaracje: %1.").arg(code));
}

// Returns the answer's body whatever its HTTP status, leaving Call to judge it. Transport failures
// become EEDeclarationConnectionError, and httpStatus is then left as the caller set it.
QString TEDeclarationHttpTransport::Post(const QString& url, const QString& soapAction, const QString& envelope,
                                         int& httpStatus)
{
    THttpPostRequest request;
    request.Url = url;
    // SOAP 1.1 expects the action as a quoted string, so the quotes are part of the header's
    // value.
    request.Headers = {{"Content-Type", "text/xml; charset=utf-8"}, {"SOAPAction", "\"" + soapAction.toUtf8() + "\""}};
    request.Body = envelope.toUtf8();
    request.ConnectTimeoutMs = FConnectTimeoutMs;
    request.ResponseTimeoutMs = FResponseTimeoutMs;
    request.MaxAnswerBytes = MaxAnswerBytes;
    request.ExtraCaCertificates = FExtraCa;
    request.Cancel = FCancel;
    try {
        const THttpPostResult result = HttpPost(request);
        httpStatus = result.Status;
        return QString::fromUtf8(result.Body);
    } catch (const EHttpTransportError& e) {
        // The connection may have broken after the reference number came through. It is found only
        // if its closing tag arrived too, so a number cut in half is never reported.
        const QString reference = TEDeclarationGateway::ReferenceIn(QString::fromUtf8(e.PartialBody()));
        // A status request changes nothing at the gateway: whether it got
        // there only tells the clerk that asking again is harmless.
        const bool statusRequest = soapAction == QStringLiteral("urn:requestUPO");
        // Must come before the RequestSent test below: a status request cancelled after leaving
        // would otherwise be reported as uncertain, as if a document might have been delivered.
        if (e.Failure() == THttpFailure::hfCancelled && statusRequest)
            throw EEDeclarationConnectionError(
                e.RequestSent() ? QStringLiteral("Pobieranie stanu przerwano po wysłaniu zapytania - bramka "
                                                 "e-Deklaracje mogła je otrzymać, ale zapytanie o stan niczego w niej "
                                                 "nie zmienia.")
                                : QStringLiteral("Pobieranie stanu przerwano przed połączeniem z bramką e-Deklaracje - "
                                                 "zapytanie nie zostało wysłane."),
                false, QString());
        if (e.Failure() == THttpFailure::hfCancelled && !e.RequestSent())
            throw EEDeclarationConnectionError(
                QStringLiteral("Wysyłkę przerwano przed połączeniem z bramką e-Deklaracje - dokument nie został wysłany."),
                false, QString());
        // Reached by a document cancelled after it left and by other failures after sending. The
        // document may have arrived, so the error is uncertain and carries the reference number,
        // if one was found.
        if (e.RequestSent())
            throw EEDeclarationConnectionError(
                QStringLiteral("Nie otrzymano pełnej odpowiedzi bramki e-Deklaracje Ministerstwa Finansów: ") +
                    e.message() + u'.',
                true, reference);
        // Nothing left the computer here, so the error is certain and sending again cannot create
        // a duplicate.
        throw EEDeclarationConnectionError(
            QStringLiteral("Brak połączenia z bramką e-Deklaracje Ministerstwa Finansów: ") + e.message() +
                QStringLiteral(". Sprawdź połączenie z internetem; przy błędzie bezpiecznego połączenia (TLS) - "
                               "ustawienia programu antywirusowego lub zapory."),
            false, QString());
    }
}

// Without a transport the gateway makes its own HTTPS one with default timeouts and no cancel
// token. A caller who needs cancelling has to pass a transport built with a token.
TEDeclarationGateway::TEDeclarationGateway(TEDeclarationEnvironment environment, IEDeclarationTransportPtr transport)
    : FEnvironment(environment),
      FTransport(transport ? std::move(transport) : std::make_shared<TEDeclarationHttpTransport>()),
      FUrl(TEDeclarationEnvironmentHelper::Url(environment))
{
}

// Operation and body go in as they are, so the caller must escape or Base64-encode values in the
// body. The body's elements use the ns prefix declared here.
QString TEDeclarationGateway::Envelope(const QString& operation, const QString& body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope "
                          "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns=\"") +
           QString::fromUtf16(EDeclarationGatewayNamespace) + QStringLiteral("\"><soapenv:Header/><soapenv:Body><ns:") +
           operation + QLatin1Char('>') + body + QStringLiteral("</ns:") + operation + QLatin1Char('>') +
           QStringLiteral("</soapenv:Body></soapenv:Envelope>");
}

// Common path of the three operations. Once the transport has returned, every failure raised here
// is uncertain, because the request may have been handled even though its answer is of no use.
TEDeclarationResult TEDeclarationGateway::Call(const QString& operation, const QString& body)
{
    int status = 0;
    // Runs before the transport is touched, so an exception from the hook leaves nothing sent.
    if (operation != QStringLiteral("requestUPO") && BeforeDocumentLeaves)
        BeforeDocumentLeaves();
    const QString answer = FTransport->Post(FUrl, QStringLiteral("urn:") + operation, Envelope(operation, body), status);
    // A web page in place of the gateway's answer, whatever its status: a
    // proxy's or a network's sign-in page stood between. The request may
    // have gone on to the gateway all the same.
    static const QRegularExpression html(QStringLiteral("^\\s*(?:<\\?xml[^>]*>\\s*)?(?:<!--.*?-->\\s*)*<(?:!DOCTYPE\\s+html|html)[\\s>]"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    // Tested before the status code, since a sign-in page often comes with code 200 and would
    // otherwise be reported as an unreadable gateway answer.
    if (html.match(answer).hasMatch())
        throw EEDeclarationError::CreateUncertain(
            QStringLiteral("Zamiast odpowiedzi bramki e-Deklaracje przyszła strona HTML (kod HTTP %1), więc między "
                           "programem a bramką może stać serwer pośredniczący (proxy) lub strona logowania sieci - "
                           "zaloguj się do sieci w przeglądarce albo poproś administratora sieci o dostęp do bramki.")
                .arg(status),
            ReferenceIn(answer));
    // An error page of a proxy or a web server may well contain the word
    // "status"; only an answer with a SOAP envelope is read as the gateway's.
    static const QRegularExpression envelope(QStringLiteral("<(?:[\\w.\\-]+:)?Envelope[\\s>/]"));
    // SOAP faults usually come with HTTP 500, so an answer that looks like the gateway's is parsed
    // despite its code, and its fault text is not lost.
    const bool soap = envelope.match(answer).hasMatch() &&
                      (answer.contains(QStringLiteral("Fault")) || answer.contains(QStringLiteral("status")));
    if (status == 200 || soap)
        return ParseResponse(answer);
    // An error page (a proxy's, a web server's) says nothing of the document.
    throw EEDeclarationError::CreateUncertain(
        QStringLiteral("Bramka e-Deklaracje odpowiedziała kodem HTTP %1.").arg(status), ReferenceIn(answer));
}

TEDeclarationResult TEDeclarationGateway::SendSigned(const QString& document) { return SendSigned(document.toUtf8()); }

// The bytes are Base64-encoded without passing through a QString, which could change them and
// break the signature. The check looks only for the XML signature namespace and does not verify
// the signature; it comes before Call, so an unsigned file never triggers BeforeDocumentLeaves.
TEDeclarationResult TEDeclarationGateway::SendSigned(const QByteArray& document)
{
    if (!document.contains("http://www.w3.org/2000/09/xmldsig#"))
        throw EEDeclarationError(QStringLiteral("Dokument nie zawiera podpisu elektronicznego."));
    const TEDeclarationResult result = Call(QStringLiteral("sendDocument"),
                                            QStringLiteral("<ns:document>") + QString::fromLatin1(document.toBase64()) +
                                                QStringLiteral("</ns:document>"));
    // Success is judged by the reference number, not by the status. An answer with a number is
    // returned even if its status is a rejection, so the caller still has to look at Status;
    // without a number the status travels in the exception.
    if (result.ReferenceId.isEmpty())
        throw EEDeclarationError::CreateStatus(
            QStringLiteral("Bramka e-Deklaracje nie przyjęła dokumentu: ") + result.Description, result.Status);
    return result;
}

TEDeclarationResult TEDeclarationGateway::SendWithAuthData(const QString& form, const TJpkAuthData& authData)
{
    // Raises on bad authorising data or an unsuitable form before Call, so BeforeDocumentLeaves
    // has not run yet.
    const QString document = WithAuthData(form, authData);
    const TEDeclarationResult result =
        Call(QStringLiteral("sendUnsignDocument"),
             QStringLiteral("<ns:document>") + Base64OfUtf8(document) +
                 QStringLiteral("</ns:document><ns:language>pl</ns:language><ns:signatureType>PIT</ns:signatureType>"));
    if (result.ReferenceId.isEmpty())
        throw EEDeclarationError::CreateStatus(
            QStringLiteral("Bramka e-Deklaracje nie przyjęła dokumentu: ") + result.Description, result.Status);
    return result;
}

// Asks for the state of one document and, if it is accepted, its receipt. The number is trimmed
// and must not be empty; it is escaped because Envelope inserts the body unchanged.
TEDeclarationResult TEDeclarationGateway::RequestUpo(const QString& referenceId)
{
    const QString id = referenceId.trimmed();
    if (id.isEmpty())
        throw EEDeclarationError(QStringLiteral("Brak numeru referencyjnego dokumentu."));
    TEDeclarationResult result =
        Call(QStringLiteral("requestUPO"),
             QStringLiteral("<ns:refId>") + id.toHtmlEscaped() + QStringLiteral("</ns:refId><ns:language>pl</ns:language>"));
    // The number asked about replaces whatever the answer held, so CheckReceipt compares the
    // receipt with this document and not with a number the answer itself supplied.
    result.ReferenceId = id;
    CheckReceipt(result);
    return result;
}

// Changes the result in place and raises nothing for a missing or failed receipt; callers learn of
// it from Status and Description. Results that are not accepted pass through untouched.
void TEDeclarationGateway::CheckReceipt(TEDeclarationResult& result)
{
    if (!result.IsAccepted())
        return;
    if (result.Upo.isEmpty()) {
        result.Status = EDeclarationStatusNoReceiptYet;
        result.Description =
            QStringLiteral("bramka podała kod 200, ale nie wydała jeszcze UPO - pobierz stan i UPO później");
        return;
    }
    const QString problem = EDeclarationReceiptProblem(result.Upo, result.ReferenceId);
    if (problem.isEmpty())
        return;
    LogError(QStringLiteral("e-Deklaracje: UPO dokumentu o numerze referencyjnym %1 nie przeszło sprawdzenia: %2")
                 .arg(result.ReferenceId, problem));
    result.Status = EDeclarationStatusBadReceipt;
    result.Description = QStringLiteral("UPO nie zostało uznane: ") + problem;
    // Cleared so that no caller can store or print a receipt that failed its check.
    result.Upo.clear();
}

// Turns an answer into a result, or raises an uncertain error when it holds a fault or no numeric
// status. Description, reference number and receipt are optional.
TEDeclarationResult TEDeclarationGateway::ParseResponse(const QString& response)
{
    TEDeclarationResult result;
    QString text;
    if (XmlElementText(response, QStringLiteral("Fault"), text)) {
        QString fault;
        // A fault without a faultstring element is reported with the whole content of Fault.
        if (!XmlElementText(response, QStringLiteral("faultstring"), fault))
            fault = text;
        // The gateway's own text (often a Java exception) is a detail for
        // the log and the end of the message, not the message.
        LogError(QStringLiteral("e-Deklaracje: błąd SOAP bramki: ") + fault.trimmed());
        throw EEDeclarationError::CreateUncertain(
            QStringLiteral("Bramka e-Deklaracje zgłosiła błąd po swojej stronie i nie podała stanu dokumentu. Szczegóły: ") +
                EndSentence(fault.simplified().left(200)),
            ReferenceIn(response));
    }
    // Stays false both when the status element is missing and when its text is not a number, which
    // keeps these cases apart from a real status of 0.
    bool ok = false;
    if (XmlElementText(response, QStringLiteral("status"), text))
        result.Status = text.trimmed().toInt(&ok);
    if (!ok)
        throw EEDeclarationError::CreateUncertain(
            QStringLiteral("Nieczytelna odpowiedź bramki e-Deklaracje (brak kodu stanu)."), ReferenceIn(response));
    // Looking up "status" above cannot hit this element by mistake: the pattern wants a space, a
    // slash or a closing bracket right after the name.
    if (XmlElementText(response, QStringLiteral("statusOpis"), text))
        result.Description = text.trimmed();
    if (result.Description.isEmpty())
        result.Description = StatusDescription(result.Status);
    if (XmlElementText(response, QStringLiteral("refId"), text))
        result.ReferenceId = text.trimmed();
    // A receipt sent as escaped text or in a CDATA section comes out as plain XML, ready for
    // CheckReceipt.
    if (XmlElementText(response, QStringLiteral("upo"), text))
        result.Upo = text.trimmed();
    return result;
}

QString TEDeclarationGateway::ReferenceIn(const QString& response)
{
    QString text;
    if (!XmlElementText(response, QStringLiteral("refId"), text))
        return {};
    return text.trimmed();
}

// Adds the code to each text, so 303 gives "Trwa weryfikacja podpisu (kod 303)". Codes not listed
// fall back to a general text, rejected or unknown.
QString TEDeclarationGateway::StatusDescription(int status)
{
    QString text;
    switch (status) {
    case 100: text = QStringLiteral("Błędny komunikat SOAP"); break;
    case 101: text = QStringLiteral("Dokument nie został zapisany - wyślij go ponownie"); break;
    case 102: text = QStringLiteral("Nie udało się obsłużyć żądania UPO - ponów sprawdzenie"); break;
    case 200: text = QStringLiteral("Dokument przyjęty przez system e-Deklaracje (UPO)"); break;
    case 300: text = QStringLiteral("Brak dokumentu o podanym numerze referencyjnym"); break;
    case 301: text = QStringLiteral("Dokument zapisany, czeka na weryfikację formalną"); break;
    case 302: text = QStringLiteral("Dokument po weryfikacji formalnej, czeka na sprawdzenie certyfikatu"); break;
    case 303: text = QStringLiteral("Trwa weryfikacja podpisu"); break;
    case 401: text = QStringLiteral("Dokument niezgodny ze schematem XSD"); break;
    case 411: text = QStringLiteral("W systemie jest już złożony dokument z takim identyfikatorem podatkowym"); break;
    case 412: text = QStringLiteral("Dane autoryzujące niezgodne z danymi w dokumencie"); break;
    case 414: text = QStringLiteral("Błąd w danych autoryzujących (np. kwota przychodu)"); break;
    case 422: text = QStringLiteral("Dokument z danymi autoryzującymi może złożyć tylko podatnik będący osobą fizyczną"); break;
    default:
        text = EDeclarationStatusRejected(status) ? QStringLiteral("Dokument odrzucony") : QStringLiteral("Stan dokumentu nieznany");
    }
    return QStringLiteral("%1 (kod %2)").arg(text).arg(status);
}

// Gives a hint only for status 411 on a first submission; a correction gets an empty text. The
// result begins with " - " so it can be appended to a message.
QString TEDeclarationGateway::DuplicateHint(int status, bool correction, const QString& what)
{
    if (status != 411 || correction)
        return {};
    return QStringLiteral(" - %1 już złożono, wyślij korektę").arg(what);
}

// Returns a copy of the form with the authorising data as the last child of its root element.
// Raises if the data are invalid, the root or its closing tag is not found, or such data are
// already present.
QString TEDeclarationGateway::WithAuthData(const QString& xml, const TJpkAuthData& authData)
{
    const QString problem = authData.Validate();
    if (!problem.isEmpty())
        throw EEDeclarationError(problem);
    // A name has to start with a letter or underscore, so the XML declaration and the opening of a
    // comment are skipped. The prefix is kept: <a:Doc x="1"> gives the closing tag </a:Doc>.
    static const QRegularExpression firstElement(QStringLiteral("<([A-Za-z_][\\w.\\-]*(?::[A-Za-z_][\\w.\\-]*)?)[\\s>/]"));
    const QRegularExpressionMatch m = firstElement.match(xml);
    if (!m.hasMatch())
        throw EEDeclarationError(QStringLiteral("Dokument nie zawiera elementu głównego XML."));
    const QString closing = QStringLiteral("</") + m.captured(1) + QLatin1Char('>');
    // The last occurrence is the root's own end, even if an inner element has the same name. A
    // self-closed root has no such tag and is refused.
    const qsizetype at = xml.lastIndexOf(closing);
    if (at < 0)
        throw EEDeclarationError(QStringLiteral("Dokument nie kończy się elementem %1.").arg(closing));
    if (xml.contains(QStringLiteral("DaneAutoryzujace")))
        throw EEDeclarationError(QStringLiteral("Dokument zawiera już dane autoryzujące."));
    QString element = authData.Xml();
    // An XML declaration is allowed only at the very start of a document, so it is cut off before
    // inserting. In <?xml version="1.0"?> the "?>" stands at index 19 and the text is kept from
    // 21.
    if (element.startsWith(QStringLiteral("<?xml"))) {
        const qsizetype end = element.indexOf(QStringLiteral("?>"));
        element = element.mid(end + 2);
    }
    QString result = xml;
    result.insert(at, element);
    return result;
}

// The match is lazy and ends at the first closing tag of that name, and may span lines. An empty
// or self-closed element gives true with an empty value; on false, value is left unchanged. The
// name goes into the pattern unescaped, so it must be free of regex characters.
bool XmlElementText(const QString& xml, const QString& name, QString& value)
{
    const QRegularExpression re(QStringLiteral("<(?:[\\w.\\-]+:)?") + name + QStringLiteral("(?:\\s[^>]*)?(?:/>|>(.*?)</(?:[\\w.\\-]+:)?") +
                                    name + QStringLiteral(">)"),
                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(xml);
    if (!m.hasMatch())
        return false;
    const QString raw = m.captured(1);
    // CDATA content is literal and must not be decoded. The opening takes 9 characters and the
    // ending 3, hence 12: <![CDATA[ab]]> has 14 characters and gives the 2 from index 9.
    if (raw.startsWith(QStringLiteral("<![CDATA[")) && raw.endsWith(QStringLiteral("]]>")))
        value = raw.mid(9, raw.size() - 12);
    else
        value = DecodeXmlText(raw);
    return true;
}

// Copies the text between numeric references and replaces each reference in turn: for "a&#65;b" it
// adds "a", then "A", sets last to 6 and finally adds "b".
QString DecodeXmlText(const QString& text)
{
    static const QRegularExpression reference(QStringLiteral("&#(x[0-9A-Fa-f]+|\\d+);"));
    QString out;
    qsizetype last = 0;
    auto it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const QString digits = m.captured(1);
        bool ok = false;
        // A number too large for uint clears ok, so such a reference is also kept as written.
        const uint code = digits.startsWith(u'x') ? digits.mid(1).toUInt(&ok, 16) : digits.toUInt(&ok, 10);
        // A whole code point, also above U+FFFF (written as its surrogate
        // pair); a reference to no character stays as written.
        if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF))
            out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        else
            out += m.captured(0);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    out.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    out.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    out.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // Has to be last: "&amp;lt;" stands for the text "&lt;", and replacing the ampersand earlier
    // would turn it into "<".
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return out;
}

// Base64 is pure ASCII, so the Latin-1 conversion loses nothing and the result needs no escaping
// in the envelope.
QString Base64OfUtf8(const QString& text) { return QString::fromLatin1(text.toUtf8().toBase64()); }
