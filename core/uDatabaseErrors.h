#pragma once
// Polish texts of the database's own complaints. SQLite speaks English, and
// Qt's driver adds a phrase of its own (translated or not), so that a user
// read "file is not a database Nie można wykonać polecenia". The user gets
// one Polish sentence chosen by SQLite's result code; the original text and
// the failing statement go to the program log (EDatabaseError::Details).

#include <QSqlError>
#include <QString>

// The sentence for an error of a SQLite connection. `fileName` (may be
// empty) names the database file in the sentences about the file itself.
QString SqliteErrorText(const QSqlError& error, const QString& fileName = QString());
