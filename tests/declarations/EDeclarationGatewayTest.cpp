/*
 * Pins down how the e-Deklaracje client builds its SOAP requests, reads the answers and turns
 * refusals into messages. Tests of the request and answer text use a fake transport with a canned
 * answer; the others run the HTTP transport against a loopback TLS server. A document is sent
 * first, the reference number it gets then goes into the status request, and an accepted answer
 * carries the confirmation. Requests and completed declarations are also checked against schemas.
 * The host settings live in the user's settings store, so the tests that depend on them clear them
 * before and after.
 */
#include "declarations/uEDeclarationGateway.h"

#include "EDeclarationStub.h"
#include "GatewaySchemas.h"
#include "platform/uSettingsStore.h"
#include "tests/common/LocalHttpServer.h"

#include <QMutex>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Takes the place of the network. Status and Answer have to be set before the call, and they stay
// in force until changed. LastAction and LastEnvelope hold just the latest request, so they are
// checked before the next one goes out.
class TFakeTransport : public IEDeclarationTransport {
public:
    int Status = 200;
    QString Answer;
    QString LastAction, LastEnvelope;
    // The address parameter is ignored, so tests with this fake say nothing about where a request
    // would go. The HTTP status goes back through the reference, apart from the gateway's own
    // status inside the answer.
    QString Post(const QString&, const QString& action, const QString& envelope, int& httpStatus) override
    {
        LastAction = action;
        LastEnvelope = envelope;
        httpStatus = Status;
        return Answer;
    }
};

// Declares only the soapenv prefix, while some tests put ns: and s: elements inside. The reader
// therefore has to find elements by name without resolving their prefixes.
QString Soap(const QString& inside)
{
    return QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
                          "%1</soapenv:Body></soapenv:Envelope>")
        .arg(inside);
}

// Returns an empty string when nothing was thrown, so comparing it with a message also catches a
// call that wrongly succeeds. Other exception types pass through and fail the test. The status is
// written only when an error was caught.
QString ErrorOf(const std::function<void()>& call, int* status = nullptr)
{
    try {
        call();
    } catch (const EEDeclarationError& e) {
        if (status)
            *status = e.Status();
        return e.message();
    }
    return QString();
}

// A valid set of data that the tests change one field at a time. The ampersand in the last name
// shows whether the XML is escaped, and 12345.6 whether the amount is padded to 12345.60.
TJpkAuthData Owner()
{
    TJpkAuthData d;
    d.Nip = QStringLiteral("5260001246");
    d.FirstName = QStringLiteral("Jan");
    d.LastName = QStringLiteral("Kowalski & Syn");
    d.BirthDate = QDate(1970, 5, 1);
    d.Amount = Currency::fromString(u"12345.6");
    return d;
}

// An empty Signature element is enough to pass the check in SendSigned: the check asks whether a
// signature is there, not whether it is valid.
const QString SignedDocument = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"/>");

}  // namespace

TEST(EDeclarationGateway, AnswersAreReadAndStatusesNamed)
{
    // The expected text depends on what the answer holds. With a statusOpis element its text is
    // used alone; without one the program's own wording for the code is used, followed by the code
    // in brackets. Upo stays empty when the answer has no upo element.
    struct Row {
        QString Answer;
        int Status;
        QString Description;
        QString Upo;
    };
    // Spaces around the code are dropped, so " 301 " reads as 301. Entities are decoded exactly
    // once: "&amp;lt;" in the description ends as "&lt;", not "<". A confirmation in CDATA is
    // taken as it stands, with its "&amp;" kept, while one sent as escaped text is decoded back
    // into an element.
    const Row rows[] = {
        {Soap(QStringLiteral("<ns:status> 301 </ns:status><ns:refId>abc</ns:refId>")), 301,
         QStringLiteral("Dokument zapisany, czeka na weryfikację formalną (kod 301)"), QString()},
        {Soap(QStringLiteral("<status>303</status>")), 303, QStringLiteral("Trwa weryfikacja podpisu (kod 303)"), QString()},
        {Soap(QStringLiteral("<status>499</status>")), 499, QStringLiteral("Dokument odrzucony (kod 499)"), QString()},
        {Soap(QStringLiteral("<status>200</status><statusOpis>Przyjęto &#x1F600; &amp;lt;</statusOpis>"
                             "<upo><![CDATA[<Potwierdzenie>&amp;</Potwierdzenie>]]></upo>")),
         200, QStringLiteral("Przyjęto 😀 &lt;"), QStringLiteral("<Potwierdzenie>&amp;</Potwierdzenie>")},
        {Soap(QStringLiteral("<status>200</status><upo>&lt;Potwierdzenie/&gt;</upo>")), 200,
         QStringLiteral("Dokument przyjęty przez system e-Deklaracje (UPO) (kod 200)"), QStringLiteral("<Potwierdzenie/>")},
    };
    for (const Row& r : rows) {
        const TEDeclarationResult result = TEDeclarationGateway::ParseResponse(r.Answer);
        EXPECT_EQ(result.Status, r.Status);
        EXPECT_EQ(result.Description, r.Description);
        EXPECT_EQ(result.Upo, r.Upo);
    }
    // A status element without a number is an unreadable answer and must throw, not end up as some
    // default status.
    EXPECT_EQ(ErrorOf([] { TEDeclarationGateway::ParseResponse(Soap(QStringLiteral("<status>abc</status>"))); }),
              QStringLiteral("Nieczytelna odpowiedź bramki e-Deklaracje (brak kodu stanu)."));
    // A SOAP fault carries no document status, so it becomes an error of its own. The fault text
    // is trimmed before it is put into the sentence and its full stop added.
    EXPECT_EQ(ErrorOf([] { TEDeclarationGateway::ParseResponse(Soap(QStringLiteral("<s:Fault><faultstring> Zły "
                                                                                     "dokument </faultstring></s:Fault>"))); }),
              QStringLiteral("Bramka e-Deklaracje zgłosiła błąd po swojej stronie i nie podała stanu dokumentu. "
                             "Szczegóły: Zły dokument."));
    TEDeclarationResult r;
    r.Status = 102;
    EXPECT_TRUE(r.IsInProgress());
    r.Status = 300;
    EXPECT_TRUE(r.IsInProgress());
    // The hint to send a correction belongs to status 411 with the flag false. With the flag true
    // the same status gives an empty hint.
    EXPECT_EQ(TEDeclarationGateway::DuplicateHint(411, false, QStringLiteral("PIT-11")),
              QStringLiteral(" - PIT-11 już złożono, wyślij korektę"));
    EXPECT_EQ(TEDeclarationGateway::DuplicateHint(411, true, QStringLiteral("PIT-11")), QString());
    // An empty code means the test gateway, so production has to be named explicitly. An unknown
    // code throws instead of falling back to either of them.
    EXPECT_EQ(TEDeclarationEnvironmentHelper::FromCode(QStringLiteral("prod")), edeProduction);
    EXPECT_EQ(TEDeclarationEnvironmentHelper::FromCode(QString()), edeTest);
    EXPECT_THROW(TEDeclarationEnvironmentHelper::FromCode(QStringLiteral("X")), EArgumentOutOfRangeException);
}

TEST(EDeclarationGateway, OperationsSendTheirEnvelopesAndRefuseWhatTheGatewayRefused)
{
    auto transport = std::make_shared<TFakeTransport>();
    TEDeclarationGateway gateway(edeTest, transport);

    // The document is refused for its missing signature while the fake still has no answer to
    // give, so the message cannot come from a reply.
    EXPECT_EQ(ErrorOf([&] { gateway.SendSigned(QStringLiteral("<a/>")); }),
              QStringLiteral("Dokument nie zawiera podpisu elektronicznego."));
    transport->Answer = Soap(QStringLiteral("<status>411</status>"));
    int status = 0;
    // The HTTP status is 200 here, yet a rejecting code inside the answer is thrown as an error.
    // The exception carries the gateway's 411 and not the HTTP status, so a caller can tell a
    // duplicate from other refusals.
    EXPECT_EQ(ErrorOf([&] { gateway.SendSigned(SignedDocument); }, &status),
              QStringLiteral("Bramka e-Deklaracje nie przyjęła dokumentu: W systemie jest już złożony dokument z takim "
                             "identyfikatorem podatkowym (kod 411)"));
    EXPECT_EQ(status, 411);
    EXPECT_EQ(transport->LastAction, QStringLiteral("urn:sendDocument"));
    EXPECT_TRUE(transport->LastEnvelope.startsWith(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/"
        "envelope/\" xmlns:ns=\"https://bramka.e-deklaracje.mf.gov.pl/xsd\"><soapenv:Header/><soapenv:Body>")));
    // The signed document travels as Base64 of its UTF-8 bytes. Its markup and its own XML
    // declaration therefore cannot clash with the envelope around it.
    EXPECT_TRUE(transport->LastEnvelope.contains(QStringLiteral("<ns:sendDocument><ns:document>") +
                                                 QString::fromLatin1(SignedDocument.toUtf8().toBase64()) +
                                                 QStringLiteral("</ns:document></ns:sendDocument>")));

    // An HTTP error is not read as the gateway's answer, even when it says
    // "status"; a SOAP fault with 500 is.
    transport->Status = 502;
    transport->Answer = QStringLiteral("status: bad gateway");
    EXPECT_EQ(ErrorOf([&] { gateway.SendSigned(SignedDocument); }),
              QStringLiteral("Bramka e-Deklaracje odpowiedziała kodem HTTP 502."));
    transport->Status = 500;
    transport->Answer = Soap(QStringLiteral("<soapenv:Fault><faultstring>Błąd</faultstring></soapenv:Fault>"));
    EXPECT_EQ(ErrorOf([&] { gateway.SendSigned(SignedDocument); }),
              QStringLiteral("Bramka e-Deklaracje zgłosiła błąd po swojej stronie i nie podała stanu dokumentu. "
                             "Szczegóły: Błąd."));

    transport->Status = 200;
    // The answer names another reference, "inny", but the result keeps the one that was asked
    // about. That number is trimmed first and then escaped for the envelope, so "  ref<1>  " is
    // returned as "ref<1>" and sent as "ref&lt;1&gt;".
    transport->Answer = Soap(QStringLiteral("<status>300</status><refId>inny</refId>"));
    const TEDeclarationResult upo = gateway.RequestUpo(QStringLiteral("  ref<1>  "));
    EXPECT_EQ(upo.ReferenceId, QStringLiteral("ref<1>"));
    EXPECT_TRUE(transport->LastEnvelope.contains(QStringLiteral("<ns:refId>ref&lt;1&gt;</ns:refId><ns:language>pl</ns:language>")));
    // Trimming comes before the check, so a number made of spaces is refused like an empty one.
    EXPECT_EQ(ErrorOf([&] { gateway.RequestUpo(QStringLiteral("  ")); }), QStringLiteral("Brak numeru referencyjnego dokumentu."));

    transport->Answer = Soap(QStringLiteral("<status>301</status><refId>R-1</refId>"));
    const QString form = QStringLiteral("<?xml version=\"1.0\"?>\r\n<p:Deklaracja xmlns:p=\"u\"><p:A/></p:Deklaracja>\r\n");
    // When sending, unlike when asking for the confirmation, the reference number is taken from
    // the answer.
    EXPECT_EQ(gateway.SendWithAuthData(form, Owner()).ReferenceId, QStringLiteral("R-1"));
    EXPECT_EQ(transport->LastAction, QStringLiteral("urn:sendUnsignDocument"));
    EXPECT_TRUE(transport->LastEnvelope.contains(QStringLiteral("<ns:language>pl</ns:language><ns:signatureType>PIT</ns:signatureType>")));
}

// A web page in place of the gateway's answer (a proxy's, the sign-in page
// of a hotel's or an office's network) is told as such, whatever its status
// and however it begins, and leaves the request as one that may have
// arrived; a SOAP answer that merely carries HTML inside is still read.
TEST(EDeclarationGateway, AnHtmlPageInPlaceOfTheAnswerIsToldAsSuch)
{
    auto transport = std::make_shared<TFakeTransport>();
    TEDeclarationGateway gateway(edeTest, transport);
    // The %1 is filled in for each case below with its HTTP status; arg returns a new string, so
    // the pattern can be used again.
    const QString told = QStringLiteral(
        "Zamiast odpowiedzi bramki e-Deklaracje przyszła strona HTML (kod HTTP %1), więc między programem a bramką "
        "może stać serwer pośredniczący (proxy) lub strona logowania sieci - zaloguj się do sieci w przeglądarce albo "
        "poproś administratora sieci o dostęp do bramki.");
    struct TCase {
        const char* Name;
        int Status;
        QString Page;
    };
    // Each page defeats a simpler test. The first comes with status 200 and has the word "status"
    // in its text, the second starts with spaces and uses capital letters, and the third hides the
    // html element behind an XML declaration and a comment.
    const TCase cases[] = {
        {"a sign-in page answered 200", 200,
         QStringLiteral("<!DOCTYPE html>\r\n<html><head><title>Logowanie do sieci</title></head><body>status "
                        "sesji</body></html>")},
        {"a proxy's refusal", 407, QStringLiteral("  <HTML><BODY>Proxy Authentication Required</BODY></HTML>")},
        {"XHTML with a declaration and a comment", 503,
         QStringLiteral("<?xml version=\"1.0\"?>\n<!-- proxy -->\n<html xmlns=\"http://www.w3.org/1999/xhtml\"/>")},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        transport->Status = k.Status;
        transport->Answer = k.Page;
        // Each lambda has a type of its own, so both are wrapped in std::function to fit one list.
        // Sending and asking for the confirmation must tell the page in the same way.
        for (const auto& call : {std::function<void()>([&] { gateway.SendSigned(SignedDocument); }),
                                 std::function<void()>([&] { gateway.RequestUpo(QStringLiteral("R-1")); })}) {
            try {
                call();
                ADD_FAILURE() << "the page was read as an answer";
            } catch (const EEDeclarationError& e) {
                EXPECT_EQ(e.message(), told.arg(k.Status));
                EXPECT_TRUE(e.Uncertain());
            }
        }
    }
    transport->Status = 200;
    // The answer begins with the SOAP envelope and the html text sits escaped inside the
    // description, so it must be read as status 301.
    transport->Answer = Soap(QStringLiteral("<status>301</status><statusOpis>&lt;html&gt;</statusOpis><refId>R-1</refId>"));
    EXPECT_EQ(gateway.SendSigned(SignedDocument).Status, 301);
}

TEST(EDeclarationGateway, AuthorisingData)
{
    const TJpkAuthData owner = Owner();
    // Validate returns the first message to show, and an empty string means that the data can be
    // sent.
    EXPECT_EQ(owner.Validate(), QString());
    const QString xml = owner.Xml();
    EXPECT_TRUE(xml.contains(QStringLiteral("<podp:Nazwisko>Kowalski &amp; Syn</podp:Nazwisko>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<podp:DataUrodzenia>1970-05-01</podp:DataUrodzenia><podp:Kwota>12345.60</podp:Kwota>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("/Repozytorium/Definicje/Podpis/\"><podp:NIP>5260001246</podp:NIP>")));

    struct Row {
        std::function<void(TJpkAuthData&)> Change;
        QString Message;
    };
    const QString badNip = QStringLiteral("Dane autoryzujące: nieprawidłowy NIP.");
    // Each row changes one field, mostly right at a limit: 30 letters of the first name pass and
    // 31 do not, and 1 January 1900 passes while the day before does not. The NIP is checked by
    // its form alone, with no dashes or spaces removed. So 5060001249 passes, although the
    // checksum of its first nine digits, 117 mod 11, is 7 and not 9.
    const Row rows[] = {
        {[](TJpkAuthData& d) { d.Nip = QStringLiteral("0260001246"); }, badNip},
        {[](TJpkAuthData& d) { d.Nip = QStringLiteral("5000001246"); }, badNip},
        {[](TJpkAuthData& d) { d.Nip = QStringLiteral("526-000-12-46"); }, badNip},
        {[](TJpkAuthData& d) { d.Nip = QStringLiteral(" 5260001246"); }, badNip},
        {[](TJpkAuthData& d) { d.Nip = QStringLiteral("5060001249"); }, QString()},  // any check digit
        {[](TJpkAuthData& d) { d.FirstName = QString(30, u'a'); }, QString()},
        {[](TJpkAuthData& d) { d.FirstName = QString(31, u'a'); },
         QStringLiteral("Dane autoryzujące: podaj pierwsze imię (najwyżej 30 znaków).")},
        {[](TJpkAuthData& d) { d.LastName = QString(82, u'a'); },
         QStringLiteral("Dane autoryzujące: podaj nazwisko (najwyżej 81 znaków).")},
        {[](TJpkAuthData& d) { d.BirthDate = QDate(1899, 12, 31); }, QStringLiteral("Dane autoryzujące: podaj datę urodzenia.")},
        {[](TJpkAuthData& d) { d.BirthDate = QDate(1900, 1, 1); }, QString()},
        {[](TJpkAuthData& d) { d.Amount = Currency::fromString(u"-0.01"); },
         QStringLiteral("Dane autoryzujące: kwota przychodu nie może być ujemna.")},
    };
    for (const Row& r : rows) {
        // Starts again from valid data for each row, so that one change cannot hide or add to
        // another.
        TJpkAuthData d = Owner();
        r.Change(d);
        EXPECT_EQ(d.Validate(), r.Message) << d.Nip.toStdString();
    }

    const QString form = QStringLiteral("<?xml version=\"1.0\"?>\r\n<p:Deklaracja xmlns:p=\"u\"><p:A/></p:Deklaracja>\r\n");
    // The data go in just before the root's closing tag, and the line break after that tag is
    // kept. They must come without an XML declaration of their own, because XML allows one only at
    // the very start of a document.
    const QString completed = TEDeclarationGateway::WithAuthData(form, owner);
    EXPECT_TRUE(completed.endsWith(QStringLiteral("</podp:DaneAutoryzujace></p:Deklaracja>\r\n")));
    EXPECT_FALSE(completed.contains(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>")));
    // The completed form already holds the data, and a second set must be refused, not added next
    // to the first.
    EXPECT_EQ(ErrorOf([&] { TEDeclarationGateway::WithAuthData(completed, owner); }),
              QStringLiteral("Dokument zawiera już dane autoryzujące."));
    // The closing tag of the root marks the place to insert the data. Here the root is never
    // closed, so there is no such place, and the message names the tag that was expected.
    EXPECT_EQ(ErrorOf([&] { TEDeclarationGateway::WithAuthData(QStringLiteral("<a>"), owner); }),
              QStringLiteral("Dokument nie kończy się elementem </a>."));

    TCompany company;
    company.Nip = QStringLiteral("5260001246");
    company.FirstName = QStringLiteral("  Jan  Maria ");
    company.LastName = QStringLiteral(" Nowak ");
    // Both names and the NIP are there but the birth date is not, and that alone makes the owner's
    // data incomplete.
    EXPECT_FALSE(HasOwnerData(company));
    company.BirthDate = QDate(1980, 1, 2);
    EXPECT_TRUE(HasOwnerData(company));
    // Surrounding spaces and the second given name are dropped, so "  Jan  Maria " gives "Jan".
    EXPECT_EQ(CompanyAuthData(company, Currency()).FirstName, QStringLiteral("Jan"));
}

TEST(EDeclarationGateway, AFakeGatewayOverHttpsKeepsEachDocumentsState)
{
    const TLoopbackCertificate& tls = LoopbackCertificate();
    ASSERT_FALSE(tls.Certificate.isNull());
    QMutex mutex;
    QMap<QString, int> asked;  // status requests per reference number
    TLocalHttpServer server(
        [&](const TRecordedRequest& request) {
            THttpAnswer a;
            a.ContentType = "text/xml; charset=utf-8";
            const QString body = QString::fromUtf8(request.Body);
            // The value is compared with its quotation marks, which the client has to send as part
            // of the SOAPAction header.
            if (request.Headers.value("soapaction") == "\"urn:sendDocument\"") {
                a.Body = Reply(301, QStringLiteral("REF-1")).Body(QStringLiteral("sendDocument")).toUtf8();
            } else {
                const QString ref = QRegularExpression(QStringLiteral("<ns:refId>(.*)</ns:refId>")).match(body).captured(1);
                QMutexLocker lock(&mutex);
                // Counts the requests for each reference number apart. The first one gets 301,
                // still in progress, and later ones get 200 with a confirmation made for that
                // number. The lock guards the map while the handler uses it.
                const int n = ++asked[ref];
                a.Body = (n == 1 ? Reply(301) : Reply(200, QString(), GatewayUpo(ref)))
                             .Body(QStringLiteral("requestUPO"))
                             .toUtf8();
            }
            return a;
        },
        tls.Certificate, tls.Key);
    const QString url = QStringLiteral("https://127.0.0.1:%1/uslugi/dokumenty").arg(server.Port());

    // The loopback certificate is handed to the transport as one to accept; the second gateway
    // below goes without it and cannot connect. SetUrl then replaces the address that belongs to
    // the test environment.
    TEDeclarationGateway gateway(edeTest, std::make_shared<TEDeclarationHttpTransport>(QList<QSslCertificate>{tls.Certificate}));
    gateway.SetUrl(url);
    const TEDeclarationResult sent = gateway.SendSigned(SignedDocument);
    EXPECT_EQ(sent.ReferenceId, QStringLiteral("REF-1"));
    EXPECT_TRUE(sent.IsInProgress());
    // The order matters: the document was answered 301, the first question about REF-1 gets 301
    // again, and only the second brings the confirmation.
    EXPECT_TRUE(gateway.RequestUpo(sent.ReferenceId).IsInProgress());
    const TEDeclarationResult done = gateway.RequestUpo(sent.ReferenceId);
    EXPECT_TRUE(done.IsAccepted());
    EXPECT_EQ(done.Upo, GatewayUpo(QStringLiteral("REF-1")));
    const TRecordedRequest first = server.Requests().first();
    EXPECT_EQ(first.Headers.value("content-type"), QByteArray("text/xml; charset=utf-8"));
    // The body goes out as plain UTF-8 without a byte order mark and on a single line.
    EXPECT_FALSE(first.Body.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(first.Body.contains('\n'));

    // An untrusted server gets nothing and the error says why.
    TEDeclarationGateway careful(edeTest, std::make_shared<TEDeclarationHttpTransport>());
    careful.SetUrl(url);
    try {
        careful.SendSigned(SignedDocument);
        ADD_FAILURE();
    } catch (const EEDeclarationConnectionError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Brak połączenia z bramką e-Deklaracje Ministerstwa Finansów: ")));
    }
    // One document and two status requests make three. The refused connection adds none, which
    // shows that the document did not leave before the certificate was checked.
    EXPECT_EQ(server.Requests().size(), 3);
}

namespace {

// The gateway's hosts as the installation sets them; removed afterwards.
class GatewaySettings : public ::testing::Test {
protected:
    // Clearing before the test as well removes values left by a run that ended before its
    // TearDown.
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        Platform::UserSettings()->remove(QString::fromUtf16(EDeclarationProductionHostSetting));
        Platform::UserSettings()->remove(QString::fromUtf16(EDeclarationTestHostSetting));
        Platform::UserSettings()->remove(QStringLiteral("EDeklaracje/SerwerDefinicji"));
    }
};

}  // namespace

// The values of the Ministry's published interface: the endpoints, the
// namespaces of GateService.xsd and of the authorising data, and the SOAP
// actions of the three operations.
TEST_F(GatewaySettings, TheOfficialInterfaceValues)
{
    // With the settings cleared, the built-in hosts are used. The two environments differ in the
    // host but share the path.
    EXPECT_EQ(TEDeclarationEnvironmentHelper::Url(edeProduction),
              QStringLiteral("https://bramka.e-deklaracje.mf.gov.pl/uslugi/dokumenty"));
    EXPECT_EQ(TEDeclarationEnvironmentHelper::Url(edeTest),
              QStringLiteral("https://test-bramka.edeklaracje.gov.pl/uslugi/dokumenty"));
    EXPECT_EQ(QString::fromUtf16(EDeclarationGatewayNamespace), QStringLiteral("https://bramka.e-deklaracje.mf.gov.pl/xsd"));
    EXPECT_EQ(EDeclarationSignatureNamespace(), QStringLiteral("http://e-deklaracje.mf.gov.pl/Repozytorium/Definicje/Podpis/"));

    auto transport = std::make_shared<TFakeTransport>();
    TEDeclarationGateway gateway(edeProduction, transport);
    struct Row {
        std::function<void()> Call;
        QString Action;
        QString Element;
    };
    const Row rows[] = {
        {[&] { gateway.SendSigned(SignedDocument); }, QStringLiteral("urn:sendDocument"), QStringLiteral("sendDocument")},
        {[&] { gateway.SendWithAuthData(TFormShape().Xml(), Owner()); }, QStringLiteral("urn:sendUnsignDocument"),
         QStringLiteral("sendUnsignDocument")},
        {[&] { gateway.RequestUpo(QStringLiteral("R-1")); }, QStringLiteral("urn:requestUPO"), QStringLiteral("requestUPO")},
    };
    for (const Row& r : rows) {
        // The answer has to be in place before the call, and it is wrapped for the operation under
        // test.
        transport->Answer = Reply(301, QStringLiteral("R-1")).Body(r.Element);
        r.Call();
        EXPECT_EQ(transport->LastAction, r.Action);
        EXPECT_TRUE(transport->LastEnvelope.contains(QStringLiteral("<soapenv:Body><ns:%1>").arg(r.Element)));
        // An empty string means that the schema check found no errors.
        EXPECT_EQ(GateServiceErrors(transport->LastEnvelope.toUtf8()), QString()) << r.Element.toStdString();
    }
}

// A proxy or a new address moves where the requests go, never what they
// say: the namespaces stay the interface's identifiers, and every request
// and the authorising data still validate against the official schemas.
TEST_F(GatewaySettings, AnotherHostMovesOnlyTheAddress)
{
    TEDeclarationStub stub;
    const QString host = QStringLiteral("127.0.0.1:%1").arg(stub.Port());
    // The setting holds only the host, here with a port; the scheme and the path are added by Url.
    Platform::UserSettings()->setValue(QString::fromUtf16(EDeclarationProductionHostSetting), host);
    // This value must have no effect: the checks below still expect the official namespace in the
    // authorising data.
    Platform::UserSettings()->setValue(QStringLiteral("EDeklaracje/SerwerDefinicji"), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(TEDeclarationEnvironmentHelper::Url(edeProduction), QStringLiteral("https://%1/uslugi/dokumenty").arg(host));

    TEDeclarationGateway gateway(
        edeProduction, std::make_shared<TEDeclarationHttpTransport>(QList<QSslCertificate>{LoopbackCertificate().Certificate}));
    // The answers are handed out in the order they are queued, one per request, so they have to
    // match the three calls below: 301 for the signed document, 302 for the unsigned one and 200
    // for the confirmation.
    stub.Answer(Reply(301, QStringLiteral("REF-A")));
    stub.Answer(Reply(302, QStringLiteral("REF-B")));
    stub.Answer(Reply(200, QString(), GatewayUpo(QStringLiteral("REF-B"))));
    EXPECT_EQ(gateway.SendSigned(SignedDocument).ReferenceId, QStringLiteral("REF-A"));
    const TEDeclarationResult unsigned_ = gateway.SendWithAuthData(TFormShape().Xml(), Owner());
    EXPECT_EQ(unsigned_.ReferenceId, QStringLiteral("REF-B"));
    EXPECT_EQ(unsigned_.Description, GatewayStatusText(302));
    const TEDeclarationResult upo = gateway.RequestUpo(QStringLiteral("REF-B"));
    EXPECT_TRUE(upo.IsAccepted());
    EXPECT_EQ(upo.Upo, GatewayUpo(QStringLiteral("REF-B")));

    // Stops the test if the requests are not these three, because the second body is read by its
    // index further down.
    ASSERT_EQ(stub.Actions(), (QStringList{QStringLiteral("urn:sendDocument"), QStringLiteral("urn:sendUnsignDocument"),
                                           QStringLiteral("urn:requestUPO")}));
    for (const QByteArray& body : stub.RawBodies()) {
        EXPECT_TRUE(body.contains("xmlns:ns=\"https://bramka.e-deklaracje.mf.gov.pl/xsd\"")) << body.left(300).toStdString();
        // This search sees only the envelope, since the document inside is Base64. The declaration
        // is therefore decoded and checked separately below.
        EXPECT_FALSE(body.contains("127.0.0.1"));
        EXPECT_EQ(GateServiceErrors(body), QString()) << body.left(300).toStdString();
    }
    const QByteArray declaration = SentDocument(stub.Bodies()[1]);
    EXPECT_TRUE(declaration.contains(
        "<podp:DaneAutoryzujace xmlns:podp=\"http://e-deklaracje.mf.gov.pl/Repozytorium/Definicje/Podpis/\">"));
    EXPECT_EQ(AuthorisingDataErrors(declaration), QString()) << declaration.toStdString();
}

// The schemas check what they should: a request in another namespace and
// authorising data that break SIG-2008 are caught.
TEST(EDeclarationGatewaySchemas, CatchRequestsOutsideTheInterface)
{
    const QString good = TEDeclarationGateway::Envelope(QStringLiteral("requestUPO"),
                                                        QStringLiteral("<ns:refId>R</ns:refId><ns:language>pl</ns:language>"));
    EXPECT_EQ(GateServiceErrors(good.toUtf8()), QString());
    QString moved = good;
    // Changes nothing but the namespace, so an error can only come from that.
    moved.replace(QStringLiteral("https://bramka.e-deklaracje.mf.gov.pl/xsd"), QStringLiteral("https://127.0.0.1:8443/xsd"));
    EXPECT_NE(GateServiceErrors(moved.toUtf8()), QString());
    // The same two elements in the other order are invalid: the reference number has to come
    // before the language.
    const QString reordered = TEDeclarationGateway::Envelope(
        QStringLiteral("requestUPO"), QStringLiteral("<ns:language>pl</ns:language><ns:refId>R</ns:refId>"));
    EXPECT_NE(GateServiceErrors(reordered.toUtf8()), QString());

    // The fake gateway's answers have the published response shape.
    for (const QString& operation : {QStringLiteral("sendDocument"), QStringLiteral("sendUnsignDocument"),
                                     QStringLiteral("requestUPO")}) {
        // Each operation is tried with a full answer, holding a reference number and a
        // confirmation, and then with a bare 411. Both have to be valid, or tests using these
        // replies would rest on answers in the wrong shape.
        EXPECT_EQ(GateServiceErrors(Reply(301, QStringLiteral("R"), QStringLiteral("<UPO/>")).Body(operation).toUtf8()),
                  QString())
            << operation.toStdString();
        EXPECT_EQ(GateServiceErrors(Reply(411).Body(operation).toUtf8()), QString()) << operation.toStdString();
    }
    // A status placed straight in the body, without the operation's response element around it,
    // has to be reported.
    EXPECT_NE(GateServiceErrors(GatewaySoap(QStringLiteral("<status>301</status>")).toUtf8()), QString());

    const QString completed = TEDeclarationGateway::WithAuthData(TFormShape().Xml(), Owner());
    EXPECT_EQ(AuthorisingDataErrors(completed.toUtf8()), QString());
    // The same completed declaration is checked again inside its request, where it is Base64 and
    // has to be unpacked first.
    EXPECT_EQ(CapturedRequestErrors({TEDeclarationGateway::Envelope(
                                         QStringLiteral("sendUnsignDocument"),
                                         QStringLiteral("<ns:document>") + Base64OfUtf8(completed) +
                                             QStringLiteral("</ns:document><ns:language>pl</ns:language>"))
                                         .toUtf8()}),
              QString());
    QString foreign = completed;
    // Moves only the host in the namespace of the authorising data. The elements keep their names,
    // yet they no longer belong to the schema.
    foreign.replace(QStringLiteral("http://e-deklaracje.mf.gov.pl/"), QStringLiteral("http://127.0.0.1/"));
    EXPECT_NE(AuthorisingDataErrors(foreign.toUtf8()), QString());
    EXPECT_NE(CapturedRequestErrors({TEDeclarationGateway::Envelope(QStringLiteral("sendUnsignDocument"),
                                                                    QStringLiteral("<ns:document>") + Base64OfUtf8(foreign) +
                                                                        QStringLiteral("</ns:document>"))
                                         .toUtf8()}),
              QString());
    TJpkAuthData longName = Owner();
    longName.FirstName = QString(31, u'a');  // past the schema's 30
    QString tooLong = completed;
    // The name is put in by replacing text in the finished document, because Validate refuses 31
    // letters. This way the schema's own limit is tested, apart from the program's check.
    tooLong.replace(QStringLiteral("<podp:ImiePierwsze>Jan<"), QStringLiteral("<podp:ImiePierwsze>%1<").arg(longName.FirstName));
    EXPECT_NE(AuthorisingDataErrors(tooLong.toUtf8()), QString());
}
