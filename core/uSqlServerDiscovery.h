#pragma once
// Discovery of SQL Server instances through the SQL Server Browser service
// (SQL Server Resolution Protocol): one request byte 2 sent over UDP to port
// 1434 of the limited broadcast address and of the loopback address, and the
// answers collected until a time-out. Blocking; meant for a background thread.
// Keeps no state between calls.

#include "base/uException.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QStringList>
#include <QtGlobal>

class ESqlServerBrowser : public Exception { using Exception::Exception; };

// Where the request goes.
struct TSqlBrowserTarget {
    QHostAddress Address;
    quint16 Port = 1434;
};

// 255.255.255.255 and 127.0.0.1, both on UDP port 1434.
QList<TSqlBrowserTarget> DefaultSqlBrowserTargets();

// Appends the names of the instances that answered within `timeoutMs` to
// `names`: "SERVER" for a default instance (MSSQLSERVER), "SERVER\INSTANCE"
// otherwise; the discovered names are sorted without regard to case and
// without duplicates. No answer gives no names and no error. Raises
// ESqlServerBrowser only when the query cannot be set up or sent.
void DiscoverSqlServers(QStringList& names, int timeoutMs);
// The same, asking the given destinations (the tests ask a fake browser on
// 127.0.0.1; the program always uses the default ones).
void DiscoverSqlServers(QStringList& names, int timeoutMs, const QList<TSqlBrowserTarget>& targets);

// Reads one answer of the browser: byte 0 = 5, bytes 1-2 = length of the data
// (unsigned 16-bit little-endian), then records separated by ";;", each a
// sequence of "name;value" pairs of which ServerName and InstanceName are used.
// Adds the names to `names`, keeping it sorted without regard to case and
// without duplicates; true when at least one new name was added. Answers that
// cannot be read are ignored (false).
bool ParseBrowserReply(const QByteArray& reply, QStringList& names);
