#pragma once
// Polish texts of the database's own complaints. SQLite speaks English, and
// Qt's driver adds a phrase of its own (translated or not), so that a user
// read "file is not a database Nie można wykonać polecenia". The user gets
// one Polish sentence chosen by SQLite's result code; the original text and
// the failing statement go to the program log (EDatabaseError::Details).

#include "core/uSqlDialect.h"

#include <QSqlError>
#include <QString>

// The sentence for an error of a SQLite connection. `fileName` (may be
// empty) names the database file in the sentences about the file itself.
QString SqliteErrorText(const QSqlError& error, const QString& fileName = QString());

// What a failed SQLite call says of the file itself. An I/O error is a
// failed read or write of the disk or share (after one SQLite keeps what it
// read: the connection is to be opened again). Damage (SQLite's CORRUPT or
// NOTADB) is also what a file cut short by another program, or pages a
// short read left empty, look like: a new connection's quick check tells
// the two apart (SqliteFileLooksDamaged).
enum class TSqliteFileFailure { None, ReadError, WriteError, Damage };
TSqliteFileFailure SqliteFileFailureOf(int code);
// The sentence of a failed read of the file (a disk's or a share's error, a
// file another program is rewriting); `fileName` may be empty.
QString SqliteReadErrorText(const QString& fileName = QString());
// Whether a new connection to the file finds it damaged: its quick check
// reports a fault. A file that cannot be read now, is locked, or is shorter
// than its header says (being copied or synchronised) is not found damaged.
bool SqliteFileLooksDamaged(const QString& fileName);
// Whether the file is shorter than its header says, or empty: another
// program cut it or is writing it.
bool SqliteFileLooksCut(const QString& fileName);

// The rule of the database that a failed statement broke, read from the
// driver's code and text of the error (EDatabaseError::NativeCode and
// DatabaseText): a unique key (SQLite's UNIQUE or PRIMARY KEY, SQL Server's
// errors 2627 and 2601) or a reference between tables (SQLite's FOREIGN KEY,
// SQL Server's error 547 other than a CHECK). A write that checked first
// under the write lock meets one only when a writer that takes no lock got in
// between; it then runs its checks again to tell the user why.
// The statement waited for another connection's lock and gave up: SQLite's
// BUSY or LOCKED, SQL Server's lock time-out (1222) or deadlock victim (1205).
bool IsDatabaseBusy(const QString& nativeCode);

enum class TDbConstraint { None, Unique, Reference };
TDbConstraint BrokenConstraint(TDbKind kind, const QString& nativeCode, const QString& databaseText);
