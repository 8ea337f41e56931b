#pragma once
// A stand-in for the e-Declarations gateway on 127.0.0.1 over HTTPS. It
// answers each request in the gateway's published response shape (the
// operation's response element with refId or upo, status and statusOpis),
// with the next scripted reply; a transport takes the gateway's real address
// (to check it) and posts to the stub instead. Every request it receives can
// be checked against the official GateService.xsd (GatewaySchemas.h).

#include "declarations/uEDeclarationGateway.h"
#include "tests/common/LocalHttpServer.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <deque>
#include <memory>

inline QString GatewaySoap(const QString& inside)
{
    return QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
                          "%1</soapenv:Body></soapenv:Envelope>")
        .arg(inside);
}

// The gateway's own texts of its status codes.
inline QString GatewayStatusText(int status)
{
    switch (status) {
    case 200: return QStringLiteral("Przetwarzanie dokumentu zakończone poprawnie, pobierz UPO");
    case 300: return QStringLiteral("Brak dokumentu");
    case 301: return QStringLiteral("Dokument w trakcie przetwarzania, sprawdź wynik następnej weryfikacji dokumentu");
    case 302: return QStringLiteral("Dokument wstępnie przetworzony, sprawdź wynik następnej weryfikacji dokumentu");
    case 303: return QStringLiteral("Dokument w trakcie weryfikacji podpisu, sprawdź wynik następnej weryfikacji dokumentu");
    case 411: return QStringLiteral("Weryfikacja negatywna - w systemie jest już złożony dokument z takim identyfikatorem "
                                    "podatkowym");
    default: return QStringLiteral("Weryfikacja negatywna");
    }
}

// One answer of the gateway to an operation ("sendDocument", "requestUPO"
// ...): its response element in the order of GateService.xsd. A receipt
// request answers with upo, the sends with refId.
struct TGatewayReply {
    int Status = 0;
    QString RefId;
    QString Upo;  // the receipt's XML, escaped into the element
    QString StatusOpis;

    QString Body(const QString& operation) const
    {
        const bool upoRequest = operation == QStringLiteral("requestUPO");
        QString inside;
        if (upoRequest && !Upo.isNull())
            inside += QStringLiteral("<ns:upo>") + Upo.toHtmlEscaped() + QStringLiteral("</ns:upo>");
        if (!upoRequest && !RefId.isNull())
            inside += QStringLiteral("<ns:refId>") + RefId.toHtmlEscaped() + QStringLiteral("</ns:refId>");
        inside += QStringLiteral("<ns:status>%1</ns:status><ns:statusOpis>%2</ns:statusOpis>")
                      .arg(Status)
                      .arg((StatusOpis.isNull() ? GatewayStatusText(Status) : StatusOpis).toHtmlEscaped());
        return GatewaySoap(QStringLiteral("<ns:%1Response xmlns:ns=\"%2\">%3</ns:%1Response>")
                               .arg(operation, QString::fromUtf16(EDeclarationGatewayNamespace), inside));
    }
};

// An official receipt of the reference number in the shape the gateway
// issues it: the number, the document and an enveloped XML signature (its
// values are not real; the program checks the structure only).
inline QString GatewayUpo(const QString& referenceId)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Potwierdzenie "
                          "xmlns=\"http://e-deklaracje.mf.gov.pl/Repozytorium/Definicje/Potwierdzenie/\">"
                          "<NazwaPodmiotuPrzyjmujacego>Ministerstwo Finansów</NazwaPodmiotuPrzyjmujacego>"
                          "<NumerReferencyjny>%1</NumerReferencyjny><DataWplyniecia>2026-01-10T10:00:00</DataWplyniecia>"
                          "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignedInfo>"
                          "<ds:CanonicalizationMethod Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"/>"
                          "<ds:SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/>"
                          "<ds:Reference URI=\"\"><ds:DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/>"
                          "<ds:DigestValue>q1w2e3r4t5y6u7i8o9p0</ds:DigestValue></ds:Reference></ds:SignedInfo>"
                          "<ds:SignatureValue>c2lnbmF0dXJl</ds:SignatureValue></ds:Signature></Potwierdzenie>")
        .arg(referenceId);
}

inline TGatewayReply Reply(int status, const QString& refId = QString(), const QString& upo = QString())
{
    return TGatewayReply{status, refId, upo, QString()};
}

class TEDeclarationStub {
public:
    TEDeclarationStub()
        : FServer(
              [this](const TRecordedRequest& request) {
                  THttpAnswer a;
                  a.ContentType = "text/xml; charset=utf-8";
                  QMutexLocker lock(&FMutex);
                  const QString action = QString::fromLatin1(request.Headers.value("soapaction")).remove(u'"');
                  FActions << action;
                  FBodies << QString::fromUtf8(request.Body);
                  FRawBodies << request.Body;
                  if (FReplies.empty()) {
                      a.Status = 500;
                      a.Body = GatewaySoap(QStringLiteral("<soapenv:Fault><faultcode>soapenv:Server</faultcode>"
                                                          "<faultstring>Brak odpowiedzi w scenariuszu</faultstring>"
                                                          "</soapenv:Fault>"))
                                   .toUtf8();
                  } else {
                      a.Body = FReplies.front().Body(action.section(u':', 1)).toUtf8();
                      FReplies.pop_front();
                  }
                  return a;
              },
              LoopbackCertificate().Certificate, LoopbackCertificate().Key)
    {
    }

    // The next answer, in the shape of the operation asked.
    void Answer(const TGatewayReply& reply)
    {
        QMutexLocker lock(&FMutex);
        FReplies.push_back(reply);
    }
    QStringList Actions() const
    {
        QMutexLocker lock(&FMutex);
        return FActions;
    }
    QStringList Bodies() const
    {
        QMutexLocker lock(&FMutex);
        return FBodies;
    }
    // The requests as they came over the wire.
    QList<QByteArray> RawBodies() const
    {
        QMutexLocker lock(&FMutex);
        return FRawBodies;
    }
    QString Url() const { return QStringLiteral("https://127.0.0.1:%1/uslugi/dokumenty").arg(FServer.Port()); }
    int Port() const { return FServer.Port(); }

    class TTransport : public IEDeclarationTransport {
    public:
        explicit TTransport(QString url)
            : FUrl(std::move(url)), FHttps(QList<QSslCertificate>{LoopbackCertificate().Certificate})
        {
        }
        QStringList GatewayUrls;  // the addresses the gateway meant
        QString Post(const QString& url, const QString& soapAction, const QString& envelope, int& httpStatus) override
        {
            GatewayUrls << url;
            return FHttps.Post(FUrl, soapAction, envelope, httpStatus);
        }

    private:
        QString FUrl;
        TEDeclarationHttpTransport FHttps;
    };
    std::shared_ptr<TTransport> Transport() const { return std::make_shared<TTransport>(Url()); }

private:
    mutable QMutex FMutex;
    std::deque<TGatewayReply> FReplies;
    QStringList FActions;
    QStringList FBodies;
    QList<QByteArray> FRawBodies;
    TLocalHttpServer FServer;
};

// The document of a captured send (the Base64 of ns:document, decoded).
inline QByteArray SentDocument(const QString& body)
{
    return QByteArray::fromBase64(body.section(QStringLiteral("<ns:document>"), 1).section(u'<', 0, 0).toLatin1());
}

// A form shaped as the program's PIT writers make it: the header, the
// payer (a company) and, with a PESEL, the taxpayer of a PIT-11.
struct TFormShape {
    QString Document = QStringLiteral("PIT-4R");
    QString Variant = QStringLiteral("13");
    QString Namespace = QStringLiteral("http://crd.gov.pl/wzor/2023/11/07/12978/");
    int Year = 2025;
    bool Correction = false;
    QString PayerNip = QStringLiteral("5260250274");
    QString PayerName = QStringLiteral("Alfa sp. z o.o.");
    QString Pesel;  // PIT-11 only
    QString TaxpayerFirstName;
    QString TaxpayerLastName;

    QString Xml() const
    {
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Deklaracja xmlns=\"%1\" "
                                     "xmlns:etd=\"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/09/13/eD/"
                                     "DefinicjeTypy/\">\r\n  <Naglowek>\r\n    <KodFormularza kodSystemowy=\"%2 (%3)\">%2"
                                     "</KodFormularza>\r\n    <WariantFormularza>%3</WariantFormularza>\r\n    "
                                     "<CelZlozenia>%4</CelZlozenia>\r\n    <Rok>%5</Rok>\r\n  </Naglowek>\r\n  "
                                     "<Podmiot1 rola=\"Płatnik\">\r\n    <OsobaNiefizyczna>\r\n      <NIP>%6</NIP>\r\n"
                                     "      <PelnaNazwa>%7</PelnaNazwa>\r\n    </OsobaNiefizyczna>\r\n  </Podmiot1>\r\n")
                          .arg(Namespace, Document, Variant, Correction ? QStringLiteral("2") : QStringLiteral("1"))
                          .arg(Year)
                          .arg(PayerNip, PayerName.toHtmlEscaped());
        if (!Pesel.isEmpty())
            xml += QStringLiteral("  <Podmiot2 rola=\"Podatnik\">\r\n    <OsobaFizyczna>\r\n      <PESEL>%1</PESEL>\r\n"
                                  "      <ImiePierwsze>%2</ImiePierwsze>\r\n      <Nazwisko>%3</Nazwisko>\r\n    "
                                  "</OsobaFizyczna>\r\n  </Podmiot2>\r\n")
                       .arg(Pesel, TaxpayerFirstName, TaxpayerLastName);
        return xml + QStringLiteral("  <PozycjeSzczegolowe>\r\n    <P_8>1</P_8>\r\n  </PozycjeSzczegolowe>\r\n"
                                    "</Deklaracja>\r\n");
    }
};

// A file signed outside the program: the form in an enveloping XML
// signature, as qualified-signature tools make it (the signature's content
// is not checked by the program; the gateway verifies it).
inline QString SignedOutside(const QString& form)
{
    QString inner = form;
    if (inner.startsWith(QStringLiteral("<?xml")))
        inner = inner.mid(inner.indexOf(QStringLiteral("?>")) + 2).trimmed();
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ds:Signature "
                          "xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"Podpis\"><ds:SignedInfo/>"
                          "<ds:SignatureValue>AA==</ds:SignatureValue><ds:Object Id=\"Dokument\">%1</ds:Object>"
                          "</ds:Signature>")
        .arg(inner);
}
