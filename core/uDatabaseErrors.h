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
