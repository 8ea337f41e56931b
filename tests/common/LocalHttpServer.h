#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the tests of the clients of
// outside services, with TLS when given a certificate (LoopbackCertificate
// makes one for 127.0.0.1 with the openssl command line). It runs on a thread of its own, so a client may wait
// for it on any thread, the test's own included. Each connection carries one
// request: the server records it, asks the test's handler for the answer,
// writes it and closes. A silent answer keeps the connection open without a
// word (a server that hangs). No request ever leaves the machine.

#include "tests/common/ExternalTool.h"
#include "tests/common/LoopbackServerThread.h"
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QTemporaryDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <functional>

struct TRecordedRequest {
    QByteArray Method;
    QByteArray Path;
    QMap<QByteArray, QByteArray> Headers;  // names in lower case
    QByteArray Body;
};

struct THttpAnswer {
    int Status = 200;
    QByteArray Body;
    bool Silent = false;
    QByteArray ContentType = "application/json; charset=utf-8";
};

using THttpHandler = std::function<THttpAnswer(const TRecordedRequest&)>;

class TLocalHttpServer {
public:
    // Without a certificate the server speaks plain HTTP (a TLS client gets
    // no answer to its handshake); with one, HTTPS.
    explicit TLocalHttpServer(THttpHandler handler, const QSslCertificate& certificate = QSslCertificate(),
                              const QSslKey& key = QSslKey())
        : FTls(!certificate.isNull()), FServer(new TWorker(this, std::move(handler), certificate, key))
    {
    }
    TLocalHttpServer(const TLocalHttpServer&) = delete;
    TLocalHttpServer& operator=(const TLocalHttpServer&) = delete;

    quint16 Port() const { return FServer.Port(); }
    QString BaseUrl() const
    {
        return QStringLiteral("%1://127.0.0.1:%2/api/").arg(FTls ? QStringLiteral("https") : QStringLiteral("http")).arg(Port());
    }
    QList<TRecordedRequest> Requests() const
    {
        QMutexLocker lock(&FMutex);
        return FRequests;
    }

private:
    class TWorker : public QTcpServer {
    public:
        TWorker(TLocalHttpServer* owner, THttpHandler handler, QSslCertificate certificate, QSslKey key)
            : FOwner(owner), FHandler(std::move(handler)), FCertificate(std::move(certificate)), FKey(std::move(key))
        {
        }

    protected:
        void incomingConnection(qintptr descriptor) override
        {
            QTcpSocket* socket = nullptr;
            if (!FCertificate.isNull()) {
                auto* ssl = new QSslSocket(this);
                ssl->setLocalCertificate(FCertificate);
                ssl->setPrivateKey(FKey);
                ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
                socket = ssl;
            } else {
                socket = new QTcpSocket(this);
            }
            if (!socket->setSocketDescriptor(descriptor)) {
                delete socket;
                return;
            }
            auto buffer = std::make_shared<QByteArray>();
            auto served = std::make_shared<bool>(false);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, served] {
                *buffer += socket->readAll();
                if (!*served)
                    *served = Serve(socket, *buffer);
            });
            if (auto* ssl = qobject_cast<QSslSocket*>(socket))
                ssl->startServerEncryption();
        }

    private:
        // True once the request was complete and answered (or left unanswered).
        bool Serve(QTcpSocket* socket, const QByteArray& buffer)
        {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return false;
            TRecordedRequest request;
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.Method = first.value(0);
            request.Path = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.Headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = request.Headers.value("content-length").toLongLong();
            if (buffer.size() < end + 4 + length)
                return false;
            request.Body = buffer.mid(end + 4, length);
            {
                QMutexLocker lock(&FOwner->FMutex);
                FOwner->FRequests.append(request);
            }
            const THttpAnswer answer = FHandler(request);
            if (answer.Silent)
                return true;
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.Status) + " Answer\r\n"
                               "Content-Type: " + answer.ContentType + "\r\nConnection: close\r\n"
                               "Content-Length: " + QByteArray::number(answer.Body.size()) + "\r\n\r\n" + answer.Body;
            socket->write(reply);
            socket->disconnectFromHost();
            return true;
        }

        TLocalHttpServer* FOwner;
        THttpHandler FHandler;
        QSslCertificate FCertificate;
        QSslKey FKey;
    };

    bool FTls = false;
    mutable QMutex FMutex;
    QList<TRecordedRequest> FRequests;
    // Last: its thread ends first, before what the server's handler uses.
    TLoopbackServerThread<TWorker> FServer;
};

// A self-signed certificate for 127.0.0.1 made once per test program by the
// openssl command line; null when openssl failed.
struct TLoopbackCertificate {
    QSslCertificate Certificate;
    QSslKey Key;
};

inline const TLoopbackCertificate& LoopbackCertificate()
{
    static const TLoopbackCertificate made = [] {
        TLoopbackCertificate c;
        QTemporaryDir dir;
        QProcess openssl;
        openssl.setWorkingDirectory(dir.path());
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        TestTools::RequireTool(QStringLiteral("openssl"));
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), QStringLiteral("key.pem"), QStringLiteral("-out"),
                       QStringLiteral("cert.pem"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        if (!openssl.waitForFinished(-1) || openssl.exitCode() != 0)
            return c;
        QFile cert(dir.filePath(QStringLiteral("cert.pem"))), key(dir.filePath(QStringLiteral("key.pem")));
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            return c;
        c.Certificate = QSslCertificate(cert.readAll(), QSsl::Pem);
        c.Key = QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem);
        return c;
    }();
    return made;
}
