/*
 * Asks SQL Server Browser services over UDP which instances they know and turns the answers into a
 * list of server names. DiscoverSqlServers sends the request to each target, then hands every
 * non-empty datagram that arrives before the deadline to ParseBrowserReply. That function checks
 * the header, decodes the text and adds each name through AddSorted. The names gather in a local
 * list and reach the caller's list only at the end, so an exception leaves that list as it was.
 */
#include "core/uSqlServerDiscovery.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QStringDecoder>
#include <QUdpSocket>

#include <algorithm>

namespace {

constexpr char BroadcastRequest = 2;
constexpr quint8 ServerResponse = 5;

// The browser writes in the Windows ANSI code page of the server; names are
// nearly always plain ASCII. Valid UTF-8 is taken as such, anything else as
// the Central European code page (Latin-1 when that is not available).
QString DecodeAnsi(const QByteArray& bytes)
{
    // Stateless makes an incomplete sequence at the end of the bytes count as an error, so a
    // truncated character also leads to the fallback below.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1250("windows-1250");
    if (cp1250.isValid()) {
        text = cp1250(bytes);
        if (!cp1250.hasError())
            return text;
    }
    return QString::fromLatin1(bytes);
}

// Inserts keeping the list sorted without regard to case; a name already
// present in any letter case is ignored.
bool AddSorted(QStringList& names, const QString& name)
{
    const auto less = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    // The binary search needs a list already sorted by this same comparison; in an unsorted one
    // duplicates could be missed.
    const auto it = std::lower_bound(names.begin(), names.end(), name, less);
    if (it != names.end() && it->compare(name, Qt::CaseInsensitive) == 0)
        return false;
    names.insert(it, name);
    return true;
}

}  // namespace

QList<TSqlBrowserTarget> DefaultSqlBrowserTargets()
{
    return {{QHostAddress(QHostAddress::Broadcast), 1434}, {QHostAddress(QHostAddress::LocalHost), 1434}};
}

bool ParseBrowserReply(const QByteArray& reply, QStringList& names)
{
    if (reply.size() <= 2 || quint8(reply[0]) != ServerResponse)
        return false;
    // The casts to quint8 stop bytes above 127 from becoming negative where char is signed. Bytes
    // 0x1A 0x01 give 26 + 256 = 282, so the reply must hold at least 285 bytes; any bytes past
    // that are ignored.
    const int length = quint8(reply[1]) | (quint8(reply[2]) << 8);
    if (length == 0 || reply.size() < length + 3)
        return false;
    const QString text = DecodeAnsi(reply.mid(3, length));
    bool added = false;
    for (const QString& record : text.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        // Empty fields are kept here, so names and values stay paired.
        // "ServerName;PC1;InstanceName;DEV" gives "PC1\DEV"; a last field without a partner is
        // skipped by the loop condition.
        const QStringList fields = record.split(u';');
        QString server, instance;
        for (int i = 0; i + 1 < fields.size(); i += 2) {
            if (fields[i].compare(QStringLiteral("ServerName"), Qt::CaseInsensitive) == 0)
                server = fields[i + 1].trimmed();
            else if (fields[i].compare(QStringLiteral("InstanceName"), Qt::CaseInsensitive) == 0)
                instance = fields[i + 1].trimmed();
        }
        if (server.isEmpty())
            continue;
        const bool named = !instance.isEmpty() && instance.compare(QStringLiteral("MSSQLSERVER"), Qt::CaseInsensitive) != 0;
        if (AddSorted(names, named ? server + u'\\' + instance : server))
            added = true;
    }
    return added;
}

void DiscoverSqlServers(QStringList& names, int timeoutMs)
{
    DiscoverSqlServers(names, timeoutMs, DefaultSqlBrowserTargets());
}

void DiscoverSqlServers(QStringList& names, int timeoutMs, const QList<TSqlBrowserTarget>& targets)
{
    QUdpSocket socket;  // closed on every way out, also after an error
    if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        throw ESqlServerBrowser(
            QStringLiteral("Nie można utworzyć gniazda UDP (błąd %1).").arg(int(socket.error())));
    // Qt allows broadcasts on UDP sockets by default.
    const QByteArray request(1, BroadcastRequest);
    // One accepted datagram is enough: when the broadcast cannot be sent, the loopback request may
    // still get an answer.
    bool sent = false;
    for (const TSqlBrowserTarget& t : targets)
        if (socket.writeDatagram(request, t.Address, t.Port) == request.size())
            sent = true;
    if (!sent)
        throw ESqlServerBrowser(QStringLiteral("Nie można wysłać zapytania do SQL Server Browser (błąd %1).")
                                    .arg(int(socket.error())));

    QStringList found;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The remaining time is worked out anew on each round, so answers do not extend the wait:
        // with 2000 ms and an answer at 1500 ms, 500 ms are left. A time-out of 0 ends the loop
        // before any reading.
        const qint64 remaining = timeoutMs - clock.elapsed();
        if (remaining <= 0)
            break;
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(int(remaining)))
            break;
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram(65535);
            if (!datagram.data().isEmpty())
                ParseBrowserReply(datagram.data(), found);
        }
    }
    // The names are appended as a block, without sorting them into or comparing them with what the
    // caller's list already held.
    names.append(found);
}
