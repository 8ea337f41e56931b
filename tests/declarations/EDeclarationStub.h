#pragma once
// A stand-in for the e-Declarations gateway on 127.0.0.1 over HTTPS: it
// answers each operation with the next scripted SOAP body, and a transport
// that takes the gateway's real address (to check it) and posts to the stub
// instead.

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

class TEDeclarationStub {
public:
    TEDeclarationStub()
        : FServer(
              [this](const TRecordedRequest& request) {
                  THttpAnswer a;
                  a.ContentType = "text/xml; charset=utf-8";
                  QMutexLocker lock(&FMutex);
                  FActions << QString::fromLatin1(request.Headers.value("soapaction")).remove(u'"');
                  FBodies << QString::fromUtf8(request.Body);
                  if (FAnswers.empty()) {
                      a.Status = 500;
                      a.Body = GatewaySoap(QStringLiteral("<soapenv:Fault><faultstring>Brak odpowiedzi w scenariuszu"
                                                          "</faultstring></soapenv:Fault>"))
                                   .toUtf8();
                  } else {
                      a.Body = GatewaySoap(FAnswers.front()).toUtf8();
                      FAnswers.pop_front();
                  }
                  return a;
              },
              LoopbackCertificate().Certificate, LoopbackCertificate().Key)
    {
    }

    // The inside of the SOAP body of the next answer.
    void Answer(const QString& inside)
    {
        QMutexLocker lock(&FMutex);
        FAnswers.push_back(inside);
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
    QString Url() const { return QStringLiteral("https://127.0.0.1:%1/uslugi/dokumenty").arg(FServer.Port()); }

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
    std::deque<QString> FAnswers;
    QStringList FActions;
    QStringList FBodies;
    TLocalHttpServer FServer;
};

// A document signed outside the program: it names the form and carries the
// XML signature namespace the gateway client looks for.
inline QString SignedOutside(const QString& document)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Deklaracja><KodFormularza>%1</KodFormularza>"
                          "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"/></Deklaracja>")
        .arg(document);
}
