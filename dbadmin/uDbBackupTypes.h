#pragma once
// The records that the backups of SQL Server databases and of SQLite files
// share with their windows.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>

// One backup of a database.
struct TDbBackupInfo {
    QString FileName;      // SQL Server: the path on the server's computer
    QString DatabaseName;  // SQLite: the base name of the database file
    QDateTime FinishedAt;  // invalid when unknown
    qint64 SizeBytes = 0;  // -1 when the size cannot be read
    QString Description;   // the backup set's name (SQL Server), else empty
};
using TDbBackupList = QList<TDbBackupInfo>;

struct TDbRestoreResult {
    bool Success = false;
    QString SafetyBackupFile;  // the safety copy of the replaced data, when one was named
    QString Message;           // the complete text for the user
};

// A progress text for the user, called on the thread that does the work; may
// be empty.
using TDbMaintenanceProgress = std::function<void(const QString& text)>;
