/*
 * Bytes from a client gather in a buffer per connection, on the server's thread, until the headers
 * and the body they announce are in. The body is then stored, the request is counted and the act
 * of the script set at construction is carried out, once per connection. The test's thread
 * meanwhile reads the stored body under a mutex and the count through an atomic. Sockets are
 * children of the server, so a connection left open lasts until the client leaves or the peer is
 * destroyed.
 */
#pragma once
// A plain-HTTP peer on 127.0.0.1 that misbehaves as office networks do: it
// reads each request whole, counts it, and then answers properly, closes
// without a word, stays silent, cuts its answer short, trickles it one byte
// at a time or sends far more than any client should hold. It runs on a
// thread of its own (TLoopbackServerThread); nothing leaves the machine.

#include "tests/common/LoopbackServerThread.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <memory>

enum class TPeerAct { paAnswer, paClose, paSilent, paCut, paTrickle, paFlood };

struct TPeerScript {
    TPeerScript(TPeerAct act = TPeerAct::paAnswer, int status = 200, QByteArray body = {}, qsizetype cutAt = 0,
                int trickleMs = 0, qint64 floodBytes = 0)
        : Act(act), Status(status), Body(std::move(body)), CutAt(cutAt), TrickleMs(trickleMs), FloodBytes(floodBytes)
    {
    }
    TPeerAct Act = TPeerAct::paAnswer;
    int Status = 200;
    QByteArray Body;
    qsizetype CutAt = 0;     // paCut: the bytes of the body sent before the close
    int TrickleMs = 0;       // paTrickle: the pause between two bytes
    qint64 FloodBytes = 0;   // paFlood: sent with no length, until the client leaves
};

class TMisbehavingHttpPeer {
public:
    // FServer is initialised last, so the script, the mutex and the counter exist before the
    // thread starts and the first client can connect.
    explicit TMisbehavingHttpPeer(TPeerScript script) : FScript(std::move(script)), FServer(new TWorker(this)) {}
    // The rest of the script keeps its defaults: paFlood started this way sends headers but no
    // body, as FloodBytes is 0.
    explicit TMisbehavingHttpPeer(TPeerAct act) : TMisbehavingHttpPeer(TPeerScript(act)) {}
    TMisbehavingHttpPeer(const TMisbehavingHttpPeer&) = delete;
    TMisbehavingHttpPeer& operator=(const TMisbehavingHttpPeer&) = delete;

    quint16 Port() const { return FServer.Port(); }
    QString Url(const QString& path = QStringLiteral("/uslugi/dokumenty")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path);
    }
    // The requests that reached the peer whole.
    int Requests() const { return FRequests; }
    QByteArray LastBody() const
    {
        QMutexLocker lock(&FMutex);
        return FLastBody;
    }

private:
    class TWorker : public QTcpServer {
    public:
        explicit TWorker(TMisbehavingHttpPeer* owner) : FOwner(owner) {}

    protected:
        void incomingConnection(qintptr descriptor) override
        {
            auto* socket = new QTcpSocket(this);
            if (!socket->setSocketDescriptor(descriptor)) {
                delete socket;
                return;
            }
            // Shared pointers, because the handler outlives this call and one request may arrive
            // over several readyRead signals.
            auto buffer = std::make_shared<QByteArray>();
            auto served = std::make_shared<bool>(false);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, served] {
                *buffer += socket->readAll();
                if (!*served && Complete(*buffer)) {
                    *served = true;
                    Act(socket);
                }
            });
        }

    private:
        // True once the whole request is in; it then also stores the body, before Act raises the
        // count, so a test that sees the count go up finds that body or a later one.
        bool Complete(const QByteArray& buffer)
        {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return false;
            // Without a Content-Length header the request counts as complete at the blank line,
            // with an empty body.
            qsizetype length = 0;
            for (const QByteArray& line : buffer.left(end).split('\n')) {
                const qsizetype colon = line.indexOf(':');
                if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                    length = line.mid(colon + 1).trimmed().toLongLong();
            }
            // The 4 is the blank line's "\r\n\r\n": with the headers ending at 100 and a length of
            // 20, 124 bytes are needed.
            if (buffer.size() < end + 4 + length)
                return false;
            QMutexLocker lock(&FOwner->FMutex);
            FOwner->FLastBody = buffer.mid(end + 4, length);
            return true;
        }

        static QByteArray Head(int status, qint64 length)
        {
            QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Answer\r\nContent-Type: text/xml; "
                              "charset=utf-8\r\nConnection: close\r\n";
            // A negative length leaves the header out, so the client can't tell how much will
            // come; 0 is still announced.
            if (length >= 0)
                head += "Content-Length: " + QByteArray::number(length) + "\r\n";
            return head + "\r\n";
        }

        void Act(QTcpSocket* socket)
        {
            ++FOwner->FRequests;
            TPeerScript script;
            {
                QMutexLocker lock(&FOwner->FMutex);
                script = FOwner->FScript;
            }
            switch (script.Act) {
            case TPeerAct::paAnswer:
                socket->write(Head(script.Status, script.Body.size()) + script.Body);
                socket->disconnectFromHost();
                break;
            case TPeerAct::paClose:
                // abort drops the connection at once, while disconnectFromHost in the other acts
                // first sends what is still queued.
                socket->abort();
                break;
            case TPeerAct::paSilent:
                break;
            case TPeerAct::paCut:
                // The headers promise the full body: with 10 bytes and CutAt 4 the client is told
                // 10 and gets 4 before the close.
                socket->write(Head(script.Status, script.Body.size()) + script.Body.left(script.CutAt));
                socket->disconnectFromHost();
                break;
            case TPeerAct::paTrickle: {
                socket->write(Head(script.Status, script.Body.size()));
                // A child of the socket, so the timer dies with it.
                auto* timer = new QTimer(socket);
                auto sent = std::make_shared<qsizetype>(0);
                QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = script.Body] {
                    if (*sent >= body.size() || socket->state() != QAbstractSocket::ConnectedState) {
                        timer->stop();
                        return;
                    }
                    // The first byte leaves after one pause, so 3 bytes at 50 ms take about 150
                    // ms; the next tick stops the timer and the connection stays open.
                    socket->write(body.mid((*sent)++, 1));
                });
                timer->start(script.TrickleMs);
                break;
            }
            case TPeerAct::paFlood: {
                socket->write(Head(script.Status, -1));
                auto left = std::make_shared<qint64>(script.FloodBytes);
                const QByteArray chunk(64 * 1024, 'x');
                const auto more = [socket, left, chunk] {
                    if (*left <= 0 || socket->state() != QAbstractSocket::ConnectedState)
                        return;
                    // Tops up only while under 256 KiB is queued, so a slow client doesn't make
                    // the test's own memory grow by the whole flood.
                    if (socket->bytesToWrite() < 4 * chunk.size()) {
                        // Whole chunks are sent, so FloodBytes is rounded up: 100000 gives two
                        // chunks, 131072 bytes.
                        socket->write(chunk);
                        *left -= chunk.size();
                    }
                };
                // Each write that drains asks for the next chunk; the direct call below starts the
                // chain.
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
                more();
                break;
            }
            }
        }

        TMisbehavingHttpPeer* FOwner;
    };

    // Guards FLastBody, written on the server's thread and read on the test's.
    mutable QMutex FMutex;
    TPeerScript FScript;
    QByteArray FLastBody;
    std::atomic<int> FRequests{0};
    // Last: its thread ends first, before what the peer's acts use.
    TLoopbackServerThread<TWorker> FServer;
};
