/*
 * Checks how the answers of SQL Server Browser are read and how the discovery gathers server names
 * over UDP. Reply builds the datagrams; they go either straight to ParseBrowserReply or through a
 * FakeBrowser, which sends them from its own thread over the loopback address. The fake hands out
 * its address and port as a target, so no real server and no fixed port is needed. The list of
 * names is both input and output: entries already in it stay, and names that differ just in letter
 * case count as the same.
 */
#include "core/uSqlServerDiscovery.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Builds an answer: the byte 5, the length of the text in two bytes with the low one first, then
// the text. "ServerName;A;;" has 14 characters, so it starts with 05 0E 00. A declaredLength of
// zero or more replaces the true length, for answers that lie about their size.
QByteArray Reply(const QByteArray& text, int declaredLength = -1)
{
    const int len = declaredLength < 0 ? int(text.size()) : declaredLength;
    QByteArray r;
    r.append(char(5)).append(char(len & 0xff)).append(char((len >> 8) & 0xff));
    return r + text;
}

// A fake SQL Server Browser on 127.0.0.1: answers every request byte 2 with
// the given datagrams, on its own thread, until stopped.
class FakeBrowser {
public:
    // Returns when the thread has reported its port, so Target() is usable at once. The thread
    // refers to the local variable port and therefore must not touch it after that one report.
    explicit FakeBrowser(QList<QByteArray> answers) : FAnswers(std::move(answers))
    {
        std::atomic<int> port{-1};
        FThread = std::thread([this, &port] {
            // Created inside the thread because a Qt socket belongs to the thread that makes it.
            QUdpSocket socket;
            if (!socket.bind(QHostAddress(QHostAddress::LocalHost), 0)) {
                // Zero ends the wait in the constructor; with -1 left in place a failed bind would
                // hang the test.
                port = 0;
                return;
            }
            port = socket.localPort();
            while (!FStop) {
                // The short wait lets the loop look at FStop about every 20 ms, which bounds the
                // time the destructor waits.
                if (!socket.waitForReadyRead(20))
                    continue;
                while (socket.hasPendingDatagrams()) {
                    const QNetworkDatagram d = socket.receiveDatagram();
                    // A request is exactly one byte of value 2; other datagrams are neither
                    // counted nor answered.
                    if (d.data() != QByteArray(1, char(2)))
                        continue;
                    // Counted before the answers go out, so a client that has received one finds
                    // its request in the count.
                    ++FRequests;
                    for (const QByteArray& a : FAnswers)
                        socket.writeDatagram(a, d.senderAddress(), quint16(d.senderPort()));
                }
            }
        });
        while (port < 0)
            std::this_thread::yield();
        FPort = quint16(port.load());
    }
    ~FakeBrowser()
    {
        // The flag must be set before the join, or the join would never return; the thread must be
        // joined before its std::thread object is destroyed.
        FStop = true;
        FThread.join();
    }
    TSqlBrowserTarget Target() const { return {QHostAddress(QHostAddress::LocalHost), FPort}; }
    int Requests() const { return FRequests; }

private:
    QList<QByteArray> FAnswers;
    // Started in the constructor's body, when the members declared below it are already
    // initialised. FAnswers is not changed after that, so it needs no lock.
    std::thread FThread;
    std::atomic<bool> FStop{false};
    std::atomic<int> FRequests{0};
    quint16 FPort = 0;
};

}  // namespace

TEST(SqlServerDiscovery, ReadsBrowserAnswers)
{
    struct Case { const char* name; QByteArray reply; bool added; QStringList names; };
    // MSSQLSERVER is the default instance and gives the server name alone. A declared length of 20
    // over 14 characters refuses the whole answer, while 14 over two records ends exactly behind
    // the first, so B is not seen. In the code page case the letter d is written as \x64, since a
    // plain d would be read as one more digit of the escape before it.
    const Case cases[] = {
        {"default and named instance of one server",
         Reply("ServerName;KADRY01;InstanceName;MSSQLSERVER;IsClustered;No;Version;15.0.2000.5;tcp;1433;;"
               "ServerName;KADRY01;InstanceName;SQLEXPRESS;IsClustered;No;Version;16.0.1000.6;tcp;49712;;"),
         true, {QStringLiteral("KADRY01"), QStringLiteral("KADRY01\\SQLEXPRESS")}},
        {"names are trimmed and matched without regard to case",
         Reply("servername; srv ;INSTANCENAME; Biuro ;;"), true, {QStringLiteral("srv\\Biuro")}},
        {"record without server name", Reply("InstanceName;X;tcp;1433;;ServerName;B;;"), true, {QStringLiteral("B")}},
        {"empty instance gives the server alone", Reply("ServerName;C;InstanceName;;;"), true, {QStringLiteral("C")}},
        {"length larger than the datagram", Reply("ServerName;A;;", 20), false, {}},
        {"length zero", Reply("ServerName;A;;", 0), false, {}},
        {"not a server response", QByteArray("\x04\x0e\x00ServerName;A;;", 17), false, {}},
        {"two bytes only", QByteArray("\x05\x00", 2), false, {}},
        {"data after the declared length are ignored", Reply("ServerName;A;;ServerName;B;;", 14), true,
         {QStringLiteral("A")}},
        {"Central European code page", Reply("ServerName;\xA3\xF3\x64\x9F;;"), true, {QStringLiteral("Łódź")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList names;
        EXPECT_EQ(ParseBrowserReply(c.reply, names), c.added);
        EXPECT_EQ(names, c.names);
    }

    // New names go to their alphabetical place: b lands between a and C. A and c are already there
    // in the other case, and the spelling listed first stays.
    QStringList names{QStringLiteral("a"), QStringLiteral("C")};
    EXPECT_TRUE(ParseBrowserReply(Reply("ServerName;b;;ServerName;A;;ServerName;c;;"), names));
    EXPECT_EQ(names, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("C")}));
    // The result tells whether a name was added, not whether the answer could be read.
    EXPECT_FALSE(ParseBrowserReply(Reply("ServerName;B;;"), names)) << "already listed in another letter case";
}

TEST(SqlServerDiscovery, ListsWhatTheFakeBrowserAnswersOnce)
{
    FakeBrowser browser({Reply("ServerName;KADRY01;InstanceName;SQLEXPRESS;tcp;1433;;"
                               "ServerName;KADRY01;InstanceName;MSSQLSERVER;tcp;1433;;"),
                         QByteArray("\x05"),  // unreadable: skipped
                         Reply("ServerName;archiwum;InstanceName;MSSQLSERVER;;")});
    // Asked twice (as the broadcast and the loopback query both reach a local
    // server): every instance is listed once.
    QStringList names{QStringLiteral("już na liście")};
    DiscoverSqlServers(names, 1000, {browser.Target(), browser.Target()});
    // Two requests bring six datagrams, and four of them are readable; the list still gains three
    // names.
    EXPECT_EQ(browser.Requests(), 2);
    // "archiwum" arrives last but stands before KADRY01: the names found are sorted among
    // themselves and follow the entry the caller already had.
    EXPECT_EQ(names, (QStringList{QStringLiteral("już na liście"), QStringLiteral("archiwum"),
                                  QStringLiteral("KADRY01"), QStringLiteral("KADRY01\\SQLEXPRESS")}));
}

TEST(SqlServerDiscovery, NoAnswerEndsCleanlyAtTheTimeOut)
{
    // Receives and counts the request but has nothing to send, so the discovery can end just by
    // its time limit.
    FakeBrowser silent({});
    // Binding to port 0 yields a free port, and closing the socket leaves it without a listener.
    // The system may report such a send as an error, which must not end the discovery.
    QUdpSocket closed;  // a port that nobody listens on any more
    ASSERT_TRUE(closed.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const quint16 closedPort = closed.localPort();
    closed.close();

    QStringList names;
    EXPECT_NO_THROW(DiscoverSqlServers(names, 200,
                                       {silent.Target(), {QHostAddress(QHostAddress::LocalHost), closedPort}}));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(silent.Requests(), 1);
}

TEST(SqlServerDiscovery, RefusesWhenNoQueryCanBeSent)
{
    QStringList names;
    try {
        // An empty list of targets means that no query goes out, which is an error and not an
        // empty result. The check stops at the bracket because an error code follows it.
        DiscoverSqlServers(names, 100, {});
        FAIL() << "no destination, yet no error";
    } catch (const ESqlServerBrowser& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nie można wysłać zapytania do SQL Server Browser (błąd ")))
            << e.message().toStdString();
    }
}

TEST(SqlServerDiscovery, DefaultDestinations)
{
    // The broadcast reaches the local network and the loopback query this computer; 1434 is the
    // UDP port of SQL Server Browser.
    const QList<TSqlBrowserTarget> t = DefaultSqlBrowserTargets();
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[0].Address, QHostAddress(QStringLiteral("255.255.255.255")));
    EXPECT_EQ(t[1].Address, QHostAddress(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(t[0].Port, 1434);
    EXPECT_EQ(t[1].Port, 1434);
}
