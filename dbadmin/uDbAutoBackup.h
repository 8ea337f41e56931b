#pragma once
// The automatic backup of the program's database (SQL Server or SQLite):
// whether a backup at program close or a reminder at start is due, one run
// of the backup with the removal of the oldest automatic copies, and the
// time of the last backup. The settings themselves are the data core's
// (core/uDbAutoBackupSettings.h).
//
// The time of the last backup is never stored: it is read from the server's
// backup history or from the names of the archives in the backup folder, so
// backups made by hand or by other tools count too. Automatic copies carry
// the suffix "auto"; manual backups and the safety copies of a restore are
// never removed.

#include "core/uDbAutoBackupSettings.h"
#include "dbadmin/uDbBackupTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class TDbAutoBackup {
public:
    TDbAutoBackup() = delete;

    // Whether a backup at program close is due, given the last backup
    // (invalid: none known) and the current time.
    static bool IsDue(const TDbAutoBackupSettings& settings, const QDateTime& last, const QDateTime& now);
    // Whether the start-up reminds of a backup; independent of Enabled.
    static bool IsReminderDue(const TDbAutoBackupSettings& settings, const QDateTime& last, const QDateTime& now);

    // True when the name (its folder ignored) is an automatic copy of the
    // database (SQL Server: its name; SQLite: the base name of its file)
    // with the extension (".bak" or ".zip"), also with the counter of a
    // second copy made within the same second ("..._auto_2.zip").
    static bool IsAutoBackupFileName(const QString& fileName, const QString& database, const QString& extension);
    // The automatic copies beyond the newest `keep`, newest first; nothing
    // for `keep` of 0 or less.
    static QStringList FilesToDelete(const QStringList& fileNames, const QString& database, int keep,
                                     const QString& extension);

    // The time of the last backup of the connection's database (invalid when
    // there is none); false with the reason when it cannot be read. The
    // folder setting counts only for SQLite.
    static bool LastBackupTime(const TDbConnectionParams& params, QDateTime& time, QString& error,
                               const QString& directory);

    // One backup with the settings, then the removal of old automatic copies.
    static TDbAutoBackupResult Run(const TDbConnectionParams& params, const TDbAutoBackupSettings& settings,
                                   const TDbMaintenanceProgress& progress = {});
};
