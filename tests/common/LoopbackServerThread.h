#pragma once
// The thread of a test's server on 127.0.0.1: the server (a QTcpServer)
// listens on a free port of the loopback and lives on a thread of its own,
// so a client may wait for it on any thread, the test's own included. At the
// end the server stops listening and drops its open connections.

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

template <typename TServer>
class TLoopbackServerThread {
public:
    // Takes the server over.
    explicit TLoopbackServerThread(TServer* server) : FServer(server)
    {
        FServer->moveToThread(&FThread);
        FThread.start();
        QMetaObject::invokeMethod(
            FServer, [this] { FPort = FServer->listen(QHostAddress::LocalHost, 0) ? FServer->serverPort() : 0; },
            Qt::BlockingQueuedConnection);
    }
    ~TLoopbackServerThread()
    {
        QMetaObject::invokeMethod(
            FServer,
            [this] {
                FServer->close();
                const auto sockets = FServer->template findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly);
                for (QTcpSocket* s : sockets)
                    delete s;
            },
            Qt::BlockingQueuedConnection);
        FThread.quit();
        FThread.wait();
        delete FServer;
    }
    TLoopbackServerThread(const TLoopbackServerThread&) = delete;
    TLoopbackServerThread& operator=(const TLoopbackServerThread&) = delete;

    quint16 Port() const { return FPort; }

private:
    QThread FThread;
    TServer* FServer;
    quint16 FPort = 0;
};
