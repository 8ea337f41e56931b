#pragma once
// Operations on a SQL Server database described by connection parameters:
// whether it exists, its creation, the server's default backup folder, a
// full backup to a file with its check, the server's backup history, the
// backup files of a server folder and their deletion, and the restore from a
// backup after a safety backup of the current data. Every path is a path on
// the computer that runs SQL Server: the server reads and writes the files.
//
// Each operation opens its own short-lived connection to the server's
// "master" database (DbMasterConnector()), never the session's, so it may run
// with no session open and on any thread. Failures come back as false (or a
// result record) with a complete Polish text beginning with the operation's
// name and ": "; nothing raises to the caller. Database names are written
// into the statements as quoted identifiers, everything else is bound as a
// named parameter.

#include "core/uDbConnectionConfig.h"
#include "dbadmin/uDbBackupTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class IDbMasterConnection;

// The program's name for default database names; the program sets it to its
// title when it starts.
QString& DbProgramName();

class TDbMaintenance {
public:
    TDbMaintenance() = delete;

    static constexpr int MaxDatabaseNameLength = 128;

    // True when the question could be asked; `exists` holds the answer.
    static bool DatabaseExists(const TDbConnectionParams& params, const QString& name, bool& exists, QString& error);
    static bool CreateDatabase(const TDbConnectionParams& params, const QString& name, QString& error);
    static bool DefaultBackupDirectory(const TDbConnectionParams& params, QString& directory, QString& error);
    // A full copy-only backup of the parameters' database, then its check.
    static bool Backup(const TDbConnectionParams& params, const QString& fileName, QString& error);
    // The server's full backups of the parameters' database, newest first (at most 100).
    static bool GetBackupHistory(const TDbConnectionParams& params, TDbBackupList& list, QString& error);
    // The ".bak" files (bare names) of a folder on the server.
    static bool ListBackupFiles(const TDbConnectionParams& params, const QString& directory, QStringList& files,
                                QString& error);
    static bool DeleteBackupFile(const TDbConnectionParams& params, const QString& fileName, QString& error);
    static TDbRestoreResult Restore(const TDbConnectionParams& params, const QString& fileName,
                                    const QString& safetyDirectory, const TDbMaintenanceProgress& progress = {});

    static bool ValidateDatabaseName(const QString& name, QString& message);
    // The program's default database name: from DbProgramName() when the
    // path is empty and the name is set, else from the file name of the path
    // (the running program's when empty).
    static QString DefaultDatabaseName(const QString& fileName = QString());
    // <folder>\<database>_<yyyyMMdd_HHmmss>[_<suffix>].bak; the delimiter
    // added is the one the folder already uses ("/" for a POSIX path, else "\").
    static QString BackupFileName(const QString& directory, const QString& database, const QDateTime& time,
                                  const QString& suffix = QString());
    // "[" + name with every "]" doubled + "]".
    static QString QuoteIdentifier(const QString& name);

    // The connection frame of every operation: checks the provider and the
    // server, connects to "master" and runs the action; false with the
    // operation's name and the reason otherwise.
    static bool RunOnMaster(const TDbConnectionParams& params, const QString& operation,
                            const std::function<void(IDbMasterConnection& connection)>& action, QString& error);
    // The full backup and its check on an open connection; raises.
    static void BackupToFile(IDbMasterConnection& connection, const QString& database, const QString& fileName);
};
