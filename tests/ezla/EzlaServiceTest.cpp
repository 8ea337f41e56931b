/*
 * Checks the download of e-ZLA reports from ZUS, from the stored credentials to the parsed
 * documents. Download validates its input, builds the SOAP request, hands it to a transport
 * function that returns the body and sets the HTTP status, and parses that body into a result with
 * a code and reports. Most tests replace the transport with a lambda or call the parser directly;
 * the last two run the real HTTPS transport against local servers. User settings and the data
 * protection key file are shared by the whole process, so tests that change them clear their
 * changes afterwards.
 */
#include "ezla/uEzlaService.h"

#include "platform/uSettingsStore.h"
#include "tests/common/LocalHttpServer.h"
#include "tests/common/MisbehavingHttpPeer.h"
#include "users/uWindowsDataProtection.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns the message of the EEzlaError thrown by the call, or an empty string when it returns
// normally, so a row expecting QString() means success. Any other exception passes through and
// fails the test.
QString ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EEzlaError& e) {
        return e.message();
    }
    return QString();
}

// The blanks are deliberate: those around the login must be dropped, those in the password belong
// to it and must be kept. The ampersand and the less-than sign force XML escaping.
TEzlaServiceSettings Credentials()
{
    TEzlaServiceSettings s;
    s.Login = QStringLiteral("  kadry@firma.pl ");
    s.Password = QStringLiteral(" ta&<jne ");
    return s;
}

// A missing file gives empty bytes and no error here, so it shows up later as a failed
// expectation. PELVO_SOURCE_DIR must be a string literal, because it is joined to the path at
// compile time.
QByteArray Fixture(const QString& name)
{
    QFile f(QStringLiteral(PELVO_SOURCE_DIR "/tests/data/ezla/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Wraps a payload in a SOAP answer. The response namespace is arbitrary, so tests using it also
// show that elements are found by their local names.
QString Answer(const QString& inside)
{
    return QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                          "<ns:PobierzRaportyResponse xmlns:ns=\"urn:zus\">%1</ns:PobierzRaportyResponse>"
                          "</soap:Body></soap:Envelope>")
        .arg(inside);
}

// Gives each test its own key file in a temporary directory, so values protected in one test
// cannot be opened with the key of another.
class EzlaSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { SetDataProtectionKeyFileForTests(Keys.filePath(QStringLiteral("ja/klucz"))); }
    // The saved value and the key file path outlive the fixture object, so both are reset here.
    // Keys is destroyed after this method, so the directory still exists while its path is in use.
    void TearDown() override
    {
        ClearEzlaServiceSettings(QStringLiteral("5260001246"));
        SetDataProtectionKeyFileForTests(QString());
    }
    QTemporaryDir Keys;
};

}  // namespace

TEST_F(EzlaSettingsTest, CredentialsAreKeptPerNipProtectedAndInPlainAscii)
{
    TEzlaServiceSettings s;
    s.Login = QStringLiteral(" kadry@firma.pl ");
    s.Password = QStringLiteral("Zażółć\"1");
    EXPECT_EQ(EzlaServiceSettingsJson(s),
              QByteArray("{\"login\":\"kadry@firma.pl\",\"haslo\":\"Za\\u017c\\u00f3\\u0142\\u0107\\\"1\",\"hasloZip\":\"\"}"));
    // Saved with dashes and loaded without them: both spellings of the NIP must lead to one stored
    // entry.
    SaveEzlaServiceSettings(QStringLiteral("526-000-12-46"), s);

    TEzlaServiceSettings loaded;
    ASSERT_TRUE(LoadEzlaServiceSettings(QStringLiteral("5260001246"), loaded));
    EXPECT_EQ(loaded.Login, QStringLiteral("kadry@firma.pl"));
    EXPECT_EQ(loaded.Password, s.Password);
    EXPECT_FALSE(loaded.LastDownload.isValid());
    // No separate ZIP password was given, so the service password is used for the archives.
    EXPECT_EQ(TEzlaServiceSettingsHelper::EffectiveZipPassword(loaded), s.Password);

    // The settings file never holds the password, not even encoded.
    QFile raw(Platform::UserSettingsFile());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_FALSE(bytes.contains("kadry")) << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("u017c"));

    // Another account of this computer sees nothing (and the value it cannot
    // open is dropped).
    SetDataProtectionKeyFileForTests(Keys.filePath(QStringLiteral("inny/klucz")));
    // The variable still holds the credentials loaded above, so this also checks that a failed
    // load empties it and does not leave old values behind.
    EXPECT_FALSE(LoadEzlaServiceSettings(QStringLiteral("5260001246"), loaded));
    EXPECT_TRUE(loaded.Login.isEmpty());
}

TEST_F(EzlaSettingsTest, TheLastDownloadDayIsReadOnlyWhenItIsAWholeValidDate)
{
    // Writes the protected value directly to control its exact JSON. The path, the name and the
    // bytes containing the NIP must match those the loader uses, otherwise it would find or open
    // nothing.
    const TProtectedRegistryValue value = TProtectedRegistryValue::Make(
        QStringLiteral("Software\\Qir Software\\Pelvo i Place\\Raporty e-ZLA"), QStringLiteral("5260001246"),
        QByteArrayLiteral("Pelvo i Place - raporty ZLA") + "5260001246");
    // A day with a time attached or with month 13 is read as no date, yet the load succeeds and
    // the other fields are filled. One bad field must not cost the user the credentials.
    for (const auto& [day, expected] : {std::pair{QStringLiteral("2024-05-06"), QDate(2024, 5, 6)},
                                        std::pair{QStringLiteral("2024-05-06T10:00"), QDate()},
                                        std::pair{QStringLiteral("2024-13-01"), QDate()}}) {
        value.SaveText(QStringLiteral("{\"login\":\"a\",\"haslo\":\"b\",\"hasloZip\":\"c\",\"ostatniePobranie\":\"%1\"}").arg(day));
        TEzlaServiceSettings loaded;
        ASSERT_TRUE(LoadEzlaServiceSettings(QStringLiteral("526-000-12-46"), loaded));
        EXPECT_EQ(loaded.LastDownload, expected) << day.toStdString();
        EXPECT_EQ(loaded.ZipPassword, QStringLiteral("c"));
    }
    // This is valid JSON but an array, not an object, so there are no settings to read and the
    // load reports failure.
    value.SaveText(QStringLiteral("[1]"));
    TEzlaServiceSettings loaded;
    EXPECT_FALSE(LoadEzlaServiceSettings(QStringLiteral("5260001246"), loaded));
}

TEST(EzlaService, TheRequestIsOneLineWithTheEscapedCredentials)
{
    // The NIP is given with dashes and must be sent as ten digits; the date goes out in ISO form.
    const QString xml = TEzlaService::RequestXml(Credentials(), QStringLiteral("526-000-12-46"), QDate(2025, 3, 1));
    EXPECT_FALSE(xml.contains(u'\n'));
    // The namespace and the order login, haslo, nip, dataOd are those of the
    // service's published interface.
    EXPECT_EQ(xml, QStringLiteral(
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope "
                       "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                       "xmlns:zus=\"http://zus/zus.channel.platnikRaportyZla:wsdlPlatnikRaportyZla\"><soapenv:Header/>"
                       "<soapenv:Body><zus:PobierzRaporty><login>kadry@firma.pl</login><haslo> ta&amp;&lt;jne </haslo>"
                       "<nip>5260001246</nip><dataOd>2025-03-01</dataOd></zus:PobierzRaporty></soapenv:Body>"
                       "</soapenv:Envelope>"));
    // The service accepts a start at most 30 days back: 31 March minus 30 days is 1 March.
    EXPECT_EQ(TEzlaService::EarliestFrom(QDateTime(QDate(2025, 3, 31), QTime(14, 0))), QDate(2025, 3, 1));
}

// The endpoint, the SOAP action and the namespace of the service; the
// namespace stays an installation setting should ZUS ever change it.
TEST(EzlaService, TheServicesOfficialValues)
{
    const QString namespaceKey = QString::fromUtf16(EzlaServiceNamespaceSetting);
    // Removes any overrides left in the user settings, so that the built-in host and namespace are
    // what the checks below see.
    Platform::UserSettings()->remove(QString::fromUtf16(EzlaServiceHostSetting));
    Platform::UserSettings()->remove(namespaceKey);
    // The lambda only satisfies the constructor; asking for the address does not call it.
    EXPECT_EQ(TEzlaService([](const QString&, const QString&, const QString&, int&) { return QString(); }).Url(),
              QStringLiteral("https://pue.zus.pl:8500/ws/zus.channel.platnikRaportyZla:wsdlPlatnikRaportyZla/"
                             "zus_channel_platnikRaportyZla_wsdlPlatnikRaportyZla_Port"));
    EXPECT_EQ(TEzlaService::SoapAction(),
              QStringLiteral("zus_channel_platnikRaportyZla_wsdlPlatnikRaportyZla_Binder_pobierzRaporty"));
    EXPECT_EQ(EzlaServiceNamespace(), QStringLiteral("http://zus/zus.channel.platnikRaportyZla:wsdlPlatnikRaportyZla"));

    Platform::UserSettings()->setValue(namespaceKey, QStringLiteral("http://zus/inna"));
    EXPECT_TRUE(TEzlaService::RequestXml(Credentials(), QStringLiteral("5260001246"), QDate(2025, 3, 1))
                    .contains(QStringLiteral(" xmlns:zus=\"http://zus/inna\">")));
    // Must be removed again, because the request test compares the whole XML with the default
    // namespace.
    Platform::UserSettings()->remove(namespaceKey);
}

TEST(EzlaService, AnswersCodesAndFaults)
{
    const QString base64 = QString::fromLatin1(Fixture(QStringLiteral("mixed.zip")).toBase64());
    // The first report has a line break after 40 base64 characters, which must be ignored when
    // decoding. Its impossible date leaves GeneratedOn null without rejecting the report, and the
    // unknown element between the reports is skipped.
    const TEzlaServiceResult ok = TEzlaService::ParseResponse(Answer(QStringLiteral(
        "<kod>0</kod><opis></opis><raporty><raport><dataWygenerowania>2025-02-30</dataWygenerowania>"
        "<zawartosc>%1\n%2</zawartosc></raport><inny/><raport><dataWygenerowania>2025-03-02T01:00:00"
        "</dataWygenerowania><zawartosc>%3</zawartosc></raport></raporty>")
                                                                           .arg(base64.left(40), base64.mid(40), base64)));
    EXPECT_EQ(ok.Code, 0);
    ASSERT_EQ(ok.Reports.size(), 2);
    EXPECT_FALSE(ok.Reports[0].GeneratedOn.isValid());
    EXPECT_EQ(ok.Reports[1].GeneratedOn, QDate(2025, 3, 2));
    // Code 0 came with an empty description, so the message is the program's own text.
    EXPECT_EQ(TEzlaService::CodeMessage(ok), QStringLiteral("Pobrano raporty e-ZLA."));
    const TEzlaDocuments docs = TEzlaService::Documents(ok, QString());
    ASSERT_EQ(docs.size(), 1);  // the same certificate in both reports
    // The source joins a label for the downloaded report with the path of the entry inside its
    // archive.
    EXPECT_EQ(docs[0].Source, QStringLiteral("raport e-ZLA .zip/zla/raport.xml"));

    const TEzlaServiceResult odd = TEzlaService::ParseResponse(Answer(QStringLiteral("<kod>X1</kod>")));
    // A code that is not a number becomes -1, so it cannot be mistaken for the success code 0. The
    // raw text is kept and, with no description, is shown in its place.
    EXPECT_EQ(odd.Code, -1);
    EXPECT_EQ(TEzlaService::CodeMessage(odd), QStringLiteral("ZUS: kod X1 - X1"));
    TEzlaServiceResult r;
    r.Code = 100;
    r.CodeText = QStringLiteral("100");
    r.Description = QStringLiteral("Zła data");
    // For code 100 the service's description is followed by a hint about the 30-day limit.
    EXPECT_EQ(TEzlaService::CodeMessage(r), QStringLiteral("ZUS: Zła data - data od może być najwyżej 30 dni wstecz."));

    struct Row {
        QString Xml;
        QString Message;
    };
    // A fault is recognised with or without a prefix, and also when it carries no faultstring; the
    // message then simply ends after the colon. An envelope without a result and content that is
    // not base64 have messages of their own.
    const Row rows[] = {
        {QStringLiteral("<Envelope><Body><Fault><faultcode>x</faultcode></Fault></Body></Envelope>"),
         QStringLiteral("Usługa ZUS zwróciła błąd: ")},
        {QStringLiteral("<Envelope><Body><s:Fault xmlns:s=\"u\"><faultstring> Brak dostępu </faultstring></s:Fault>"
                        "</Body></Envelope>"),
         QStringLiteral("Usługa ZUS zwróciła błąd: Brak dostępu")},
        {QStringLiteral("<Envelope/>"), QStringLiteral("Usługa ZUS zwróciła odpowiedź bez wyniku pobierania raportów.")},
        {Answer(QStringLiteral("<kod>0</kod><raporty><raport><zawartosc>@@@</zawartosc></raport></raporty>")),
         QStringLiteral("Usługa ZUS zwróciła raport w nieprawidłowym formacie (base64).")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ErrorOf([&] { TEzlaService::ParseResponse(row.Xml); }), row.Message);
    // The declared entity would expand to a harmless y, but the document type declaration is
    // refused all the same. Only the start is compared, because the rest is detail about the
    // cause.
    EXPECT_TRUE(ErrorOf([] { TEzlaService::ParseResponse(QStringLiteral("<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>")); })
                    .startsWith(QStringLiteral("Usługa ZUS zwróciła odpowiedź, która nie jest poprawnym XML: ")));
}

TEST(EzlaService, DownloadChecksItsInputAndTheHttpStatus)
{
    int calls = 0;
    int status = 200;
    QString body;
    // Captures by reference, so changing status and body between calls decides the next answer,
    // and calls shows whether the transport was reached at all.
    TEzlaService service([&](const QString&, const QString&, const QString&, int& out) {
        ++calls;
        out = status;
        return body;
    });
    // Default settings hold no login or password; this is reported although the NIP is correct.
    EXPECT_EQ(ErrorOf([&] { service.Download({}, QStringLiteral("5260001246"), QDate(2025, 1, 1)); }),
              QStringLiteral("Podaj adres e-mail i hasło do usługi z harmonogramu raportu e-ZLA w eZUS."));
    // Nine digits, eleven digits and nothing: a NIP has exactly ten.
    for (const QString& nip : {QStringLiteral("526000124"), QStringLiteral("52600012461"), QString()})
        EXPECT_EQ(ErrorOf([&] { service.Download(Credentials(), nip, QDate(2025, 1, 1)); }),
                  QStringLiteral("Raporty e-ZLA pobiera się dla płatnika z NIP-em - uzupełnij NIP firmy."));
    // Every refusal above came before the transport was called, so no credentials left the
    // program.
    EXPECT_EQ(calls, 0);

    struct Row {
        int Status;
        QString Body;
        QString Message;
    };
    // A SOAP fault in the body wins over the HTTP status, since it tells the user more. A 500 with
    // an HTML page falls back to the status, and 401 adds an explanation. Code 100 in a 200 answer
    // raises no error, so callers of Download must look at the result's code themselves.
    const Row rows[] = {
        {500, QStringLiteral("<Envelope><Body><Fault><faultstring>Zły login</faultstring></Fault></Body></Envelope>"),
         QStringLiteral("Usługa ZUS zwróciła błąd: Zły login")},
        {500, QStringLiteral("<html>Internal error</html>"),
         QStringLiteral("Usługa ZUS raportów e-ZLA odpowiedziała kodem HTTP 500.")},
        {401, QString(), QStringLiteral("Usługa ZUS raportów e-ZLA odpowiedziała kodem HTTP 401 (odmowa dostępu do usługi).")},
        {200, Answer(QStringLiteral("<kod>100</kod><opis>Za stara data</opis>")), QString()},
    };
    for (const Row& row : rows) {
        status = row.Status;
        body = row.Body;
        EXPECT_EQ(ErrorOf([&] { service.Download(Credentials(), QStringLiteral("5260001246"), QDate(2020, 1, 1)); }),
                  row.Message);
    }
}

TEST(EzlaService, TheHttpsTransportSendsTheSoapHeadersAndVerifiesTheServer)
{
    const TLoopbackCertificate& tls = LoopbackCertificate();
    ASSERT_FALSE(tls.Certificate.isNull());
    TLocalHttpServer server(
        [](const TRecordedRequest&) {
            THttpAnswer a;
            a.Body = Answer(QStringLiteral("<kod>0</kod><raporty/>")).toUtf8();
            a.ContentType = "text/xml; charset=utf-8";
            return a;
        },
        tls.Certificate, tls.Key);
    const QString url = QStringLiteral("https://127.0.0.1:%1/ws/raporty").arg(server.Port());

    // The server's own certificate is passed as an additional trusted one, which is what lets this
    // connection succeed.
    TEzlaService trusting(EzlaHttpsTransport(QStringLiteral("konto_techniczne"), {tls.Certificate}));
    trusting.SetUrl(url);
    const TEzlaServiceResult result = trusting.Download(Credentials(), QStringLiteral("5260001246"), QDate(2025, 3, 1));
    EXPECT_EQ(result.Code, 0);
    // Stops the test unless exactly one request arrived, so taking the first one below is valid.
    ASSERT_EQ(server.Requests().size(), 1);
    const TRecordedRequest request = server.Requests().first();
    EXPECT_EQ(request.Method, QByteArray("POST"));
    // The quotation marks belong to the header value; SOAP 1.1 expects the action as a quoted
    // string.
    EXPECT_EQ(request.Headers.value("soapaction"),
              QByteArray("\"zus_channel_platnikRaportyZla_wsdlPlatnikRaportyZla_Binder_pobierzRaporty\""));
    EXPECT_EQ(request.Headers.value("content-type"), QByteArray("text/xml; charset=utf-8"));
    // The technical account name serves as both user and password of Basic authentication. The
    // clerk's own login and password travel only in the request body.
    EXPECT_EQ(request.Headers.value("authorization"),
              "Basic " + QByteArray("konto_techniczne:konto_techniczne").toBase64());
    EXPECT_EQ(request.Headers.value("user-agent"), QByteArray("Qir Software"));
    // The body must begin with the XML itself, not with a UTF-8 byte order mark.
    EXPECT_FALSE(request.Body.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(request.Body.contains("<haslo> ta&amp;&lt;jne </haslo>"));

    // A server the system does not trust is never given the credentials.
    TEzlaService careful(EzlaHttpsTransport(QStringLiteral("konto_techniczne")));
    careful.SetUrl(url);
    const QString refused = ErrorOf([&] { careful.Download(Credentials(), QStringLiteral("5260001246"), QDate(2025, 3, 1)); });
    // The port is picked at run time, so the comparison stops just before it.
    EXPECT_TRUE(refused.startsWith(QStringLiteral("Nie można połączyć się z usługą ZUS raportów e-ZLA (127.0.0.1, port ")))
        << refused.toStdString();
    // Still the single request of the trusting service: the refused connection ended before any
    // HTTP request was sent.
    EXPECT_EQ(server.Requests().size(), 1);

    // Without the installation's technical account nothing is sent.
    TEzlaService unconfigured(EzlaHttpsTransport(QString()));
    unconfigured.SetUrl(url);
    EXPECT_TRUE(ErrorOf([&] { unconfigured.Download(Credentials(), QStringLiteral("5260001246"), QDate(2025, 3, 1)); })
                    .contains(QStringLiteral("brak konta technicznego")));
}

// A service that reads the download request and drops the connection, or
// answers without end: the request reached it once, and the clerk reads why
// in Polish with the detail last.
TEST(EzlaService, AMisbehavingServiceGetsTheRequestOnce)
{
    // The first script closes the connection without an answer. The second keeps sending up to 200
    // MB, well above the 64 MB the transport accepts, so the download has to be cut off by the
    // limit and not by the end of the data.
    const struct {
        const char* Name;
        TPeerScript Script;
        QString Detail;
    } cases[] = {
        {"closed", {TPeerAct::paClose}, QStringLiteral("Szczegóły: serwer 127.0.0.1 zamknął połączenie przed przesłaniem "
                                                       "całej odpowiedzi.")},
        {"endless", {TPeerAct::paFlood, 200, {}, 0, 0, 200LL * 1024 * 1024},
         QStringLiteral("Szczegóły: odpowiedź serwera jest większa niż dopuszczalne 64 MB - przerwano jej odbiór.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new peer for each case starts its request count from zero.
        TMisbehavingHttpPeer peer(c.Script);
        TEzlaService service(EzlaHttpsTransport(QStringLiteral("konto_techniczne")));
        service.SetUrl(peer.Url(QStringLiteral("/ws/raporty")));
        const QString error = ErrorOf([&] { service.Download(Credentials(), QStringLiteral("5260001246"), QDate(2025, 3, 1)); });
        // One failed download means one request; the transport must not repeat the POST on its
        // own.
        EXPECT_EQ(peer.Requests(), 1);
        EXPECT_TRUE(error.startsWith(QStringLiteral("Nie można połączyć się z usługą ZUS raportów e-ZLA (127.0.0.1, port ")))
            << error.toStdString();
        // The beginning and the end are checked separately, because the port between them changes
        // with each run.
        EXPECT_TRUE(error.endsWith(c.Detail)) << error.toStdString();
    }
}

