#include "declarations/uEDeclarationGateway.h"

#include "tests/common/LocalHttpServer.h"

#include <QMutex>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class TFakeTransport : public IEDeclarationTransport {
public:
    int Status = 200;
    QString Answer;
    QString LastAction, LastEnvelope;
    QString Post(const QString&, const QString& action, const QString& envelope, int& httpStatus) override
    {
        LastAction = action;
        LastEnvelope = envelope;
        httpStatus = Status;
        return Answer;
    }
};

QString Soap(const QString& inside)
{
    return QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
                          "%1</soapenv:Body></soapenv:Envelope>")
        .arg(inside);
}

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

const QString SignedDocument = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"/>");

}  // namespace

TEST(EDeclarationGateway, AnswersAreReadAndStatusesNamed)
{
    struct Row {
        QString Answer;
        int Status;
        QString Description;
        QString Upo;
    };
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
    EXPECT_EQ(ErrorOf([] { TEDeclarationGateway::ParseResponse(Soap(QStringLiteral("<status>abc</status>"))); }),
              QStringLiteral("Nieczytelna odpowiedź bramki e-Deklaracje (brak kodu stanu)."));
    EXPECT_EQ(ErrorOf([] { TEDeclarationGateway::ParseResponse(Soap(QStringLiteral("<s:Fault><faultstring> Zły "
                                                                                     "dokument </faultstring></s:Fault>"))); }),
              QStringLiteral("Bramka e-Deklaracje zwróciła błąd SOAP: Zły dokument"));
    TEDeclarationResult r;
    r.Status = 102;
    EXPECT_TRUE(r.IsInProgress());
    r.Status = 300;
    EXPECT_TRUE(r.IsRejected());
    EXPECT_EQ(TEDeclarationGateway::DuplicateHint(411, false, QStringLiteral("PIT-11")),
              QStringLiteral(" - PIT-11 już złożono, wyślij korektę"));
    EXPECT_EQ(TEDeclarationGateway::DuplicateHint(411, true, QStringLiteral("PIT-11")), QString());
    EXPECT_EQ(TEDeclarationEnvironmentHelper::FromCode(QStringLiteral("prod")), edeProduction);
    EXPECT_EQ(TEDeclarationEnvironmentHelper::FromCode(QString()), edeTest);
    EXPECT_THROW(TEDeclarationEnvironmentHelper::FromCode(QStringLiteral("X")), EArgumentOutOfRangeException);
}

TEST(EDeclarationGateway, OperationsSendTheirEnvelopesAndRefuseWhatTheGatewayRefused)
{
    auto transport = std::make_shared<TFakeTransport>();
    TEDeclarationGateway gateway(edeTest, transport);

    EXPECT_EQ(ErrorOf([&] { gateway.SendSigned(QStringLiteral("<a/>")); }),
              QStringLiteral("Dokument nie zawiera podpisu elektronicznego."));
    transport->Answer = Soap(QStringLiteral("<status>411</status>"));
    int status = 0;
    EXPECT_EQ(ErrorOf([&] { gateway.SendSigned(SignedDocument); }, &status),
              QStringLiteral("Bramka e-Deklaracje nie przyjęła dokumentu: W systemie jest już złożony dokument z takim "
                             "identyfikatorem podatkowym (kod 411)"));
    EXPECT_EQ(status, 411);
    EXPECT_EQ(transport->LastAction, QStringLiteral("urn:sendDocument"));
    EXPECT_TRUE(transport->LastEnvelope.startsWith(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/"
        "envelope/\" xmlns:ns=\"https://")));
    EXPECT_TRUE(transport->LastEnvelope.contains(QStringLiteral("<ns:sendDocument><ns:document>") +
                                                 QString::fromLatin1(SignedDocument.toUtf8().toBase64()) +
                                                 QStringLiteral("</ns:document></ns:sendDocument>")));

    // An HTTP error page is not read as the gateway's answer, even when it
    // says "status"; a SOAP fault with 500 is.
    transport->Status = 502;
    transport->Answer = QStringLiteral("<html>status: bad gateway</html>");
    EXPECT_EQ(ErrorOf([&] { gateway.SendSigned(SignedDocument); }),
              QStringLiteral("Bramka e-Deklaracje odpowiedziała kodem HTTP 502."));
    transport->Status = 500;
    transport->Answer = Soap(QStringLiteral("<soapenv:Fault><faultstring>Błąd</faultstring></soapenv:Fault>"));
    EXPECT_EQ(ErrorOf([&] { gateway.SendSigned(SignedDocument); }),
              QStringLiteral("Bramka e-Deklaracje zwróciła błąd SOAP: Błąd"));

    transport->Status = 200;
    transport->Answer = Soap(QStringLiteral("<status>300</status><refId>inny</refId>"));
    const TEDeclarationResult upo = gateway.RequestUpo(QStringLiteral("  ref<1>  "));
    EXPECT_EQ(upo.ReferenceId, QStringLiteral("ref<1>"));
    EXPECT_TRUE(transport->LastEnvelope.contains(QStringLiteral("<ns:refId>ref&lt;1&gt;</ns:refId><ns:language>pl</ns:language>")));
    EXPECT_EQ(ErrorOf([&] { gateway.RequestUpo(QStringLiteral("  ")); }), QStringLiteral("Brak numeru referencyjnego dokumentu."));

    transport->Answer = Soap(QStringLiteral("<status>301</status><refId>R-1</refId>"));
    const QString form = QStringLiteral("<?xml version=\"1.0\"?>\r\n<p:Deklaracja xmlns:p=\"u\"><p:A/></p:Deklaracja>\r\n");
    EXPECT_EQ(gateway.SendWithAuthData(form, Owner()).ReferenceId, QStringLiteral("R-1"));
    EXPECT_EQ(transport->LastAction, QStringLiteral("urn:sendUnsignDocument"));
    EXPECT_TRUE(transport->LastEnvelope.contains(QStringLiteral("<ns:language>pl</ns:language><ns:signatureType>PIT</ns:signatureType>")));
}

TEST(EDeclarationGateway, AuthorisingData)
{
    const TJpkAuthData owner = Owner();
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
        TJpkAuthData d = Owner();
        r.Change(d);
        EXPECT_EQ(d.Validate(), r.Message) << d.Nip.toStdString();
    }

    const QString form = QStringLiteral("<?xml version=\"1.0\"?>\r\n<p:Deklaracja xmlns:p=\"u\"><p:A/></p:Deklaracja>\r\n");
    const QString completed = TEDeclarationGateway::WithAuthData(form, owner);
    EXPECT_TRUE(completed.endsWith(QStringLiteral("</podp:DaneAutoryzujace></p:Deklaracja>\r\n")));
    EXPECT_FALSE(completed.contains(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>")));
    EXPECT_EQ(ErrorOf([&] { TEDeclarationGateway::WithAuthData(completed, owner); }),
              QStringLiteral("Dokument zawiera już dane autoryzujące."));
    EXPECT_EQ(ErrorOf([&] { TEDeclarationGateway::WithAuthData(QStringLiteral("<a>"), owner); }),
              QStringLiteral("Dokument nie kończy się elementem </a>."));

    TCompany company;
    company.Nip = QStringLiteral("5260001246");
    company.FirstName = QStringLiteral("  Jan  Maria ");
    company.LastName = QStringLiteral(" Nowak ");
    EXPECT_FALSE(HasOwnerData(company));
    company.BirthDate = QDate(1980, 1, 2);
    EXPECT_TRUE(HasOwnerData(company));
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
            if (request.Headers.value("soapaction") == "\"urn:sendDocument\"") {
                a.Body = Soap(QStringLiteral("<status>301</status><refId>REF-1</refId>")).toUtf8();
            } else {
                const QString ref = QRegularExpression(QStringLiteral("<ns:refId>(.*)</ns:refId>")).match(body).captured(1);
                QMutexLocker lock(&mutex);
                const int n = ++asked[ref];
                a.Body = (n == 1 ? Soap(QStringLiteral("<status>301</status>"))
                                 : Soap(QStringLiteral("<status>200</status><upo>&lt;UPO ref=\"%1\"/&gt;</upo>").arg(ref)))
                             .toUtf8();
            }
            return a;
        },
        tls.Certificate, tls.Key);
    const QString url = QStringLiteral("https://127.0.0.1:%1/uslugi/dokumenty").arg(server.Port());

    TEDeclarationGateway gateway(edeTest, std::make_shared<TEDeclarationHttpTransport>(QList<QSslCertificate>{tls.Certificate}));
    gateway.SetUrl(url);
    const TEDeclarationResult sent = gateway.SendSigned(SignedDocument);
    EXPECT_EQ(sent.ReferenceId, QStringLiteral("REF-1"));
    EXPECT_TRUE(sent.IsInProgress());
    EXPECT_TRUE(gateway.RequestUpo(sent.ReferenceId).IsInProgress());
    const TEDeclarationResult done = gateway.RequestUpo(sent.ReferenceId);
    EXPECT_TRUE(done.IsAccepted());
    EXPECT_EQ(done.Upo, QStringLiteral("<UPO ref=\"REF-1\"/>"));
    const TRecordedRequest first = server.Requests().first();
    EXPECT_EQ(first.Headers.value("content-type"), QByteArray("text/xml; charset=utf-8"));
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
    EXPECT_EQ(server.Requests().size(), 3);
}
