#pragma once
// The database destination of the program log: one row of the table
// "dziennik" for every entry while a connection is attached.
//
// The session start attaches its connection right after the schema steps
// ran; rows are written only by the thread that attached it (Qt connections
// belong to one thread): entries of other threads reach the file only. A
// connection that is attached but closed gets no row. The insert joins
// whatever transaction is open on the connection.

#include "base/uLog.h"

#include <QString>

class QSqlDatabase;

void SetLogConnection(const QSqlDatabase& db);
// Detaches the connection unconditionally.
void ClearLogConnection();
// Detaches the connection only when it is the named one (the session calls it
// when it releases its connections).
void ReleaseLogConnection(const QString& connectionName);
// The name of the attached connection, empty when none.
QString LogConnectionName();
bool LogToDatabase();
void SetLogToDatabase(bool on);
