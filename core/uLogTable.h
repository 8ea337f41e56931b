#pragma once
// The database destination of the program log: one row of the table
// "dziennik" for every entry while a connection is attached.
//
// The session start attaches its connection right after the schema steps
// ran; rows are written only by the thread that attached it (Qt connections
// belong to one thread): entries of other threads reach the file only. A
// connection that is attached but closed gets no row. Rows of entries made
// while a write is open on the connection wait for its end and are written
// after its commit or rollback: a rolled-back write keeps the rows that tell
// why it failed. The data module tells when its writes (and its reads of one
// state) start and end. A row never waits for another program's lock: one
// that the lock keeps out waits for the next row or the end of the next write.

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
// The data module's transaction on the named connection began or ended (by
// a commit or a rollback); the end writes the rows that waited for it.
void LogWriteStarted(const QString& connectionName);
void LogWriteEnded(const QString& connectionName) noexcept;
bool LogToDatabase();
void SetLogToDatabase(bool on);
