#pragma once
// Backups of a SQLite database file: ZIP archives named after the database
// file with the date and time ("Biuro_20250131_140509[_suffix].zip"), made
// from the live database, listed from a folder, and the restore of the file
// from such an archive or from a plain database file.
//
// A backup is a consistent image of the database ("VACUUM INTO"), checked
// with "PRAGMA quick_check", packed into an archive under a temporary name
// (".zip.part"), read back in full against its CRC, flushed to the disk and
// only then renamed to its final name: a name that matches the backup
// pattern always stands for a complete, checked archive. Every file a backup
// or restore writes is private to the user and no archive ever replaces
// another file (uDbBackupFiles.h). Files of any size are streamed in blocks;
// nothing holds a whole database in memory.
//
// A restore never touches the current file until the backup's database was
// taken out, found sound and the current file with its -wal, -shm and
// -journal companions was packed into a checked safety archive; it refuses
// while another program holds the file (uDbFileLock.h).
//
// Every operation opens its own connections and keeps no state, so it may
// run on any thread; the progress callback runs on the calling thread. The
// operations report failures through their results and never raise (the
// listing aside, whose file-system errors reach the caller).

#include "core/uDbConnectionConfig.h"
#include "dbadmin/uDbBackupTypes.h"

#include <QDateTime>
#include <QString>

class TDbFileBackup {
public:
    TDbFileBackup() = delete;

    // The folder "Kopie" beside the database file.
    static QString DefaultBackupDirectory(const QString& databaseFile);
    // The trimmed folder when it is not empty, else DefaultBackupDirectory.
    static QString BackupDirectoryFor(const QString& directory, const QString& databaseFile);
    // <folder>/<base name>_<yyyyMMdd_HHmmss>[_<suffix>].zip
    static QString BackupFileName(const QString& directory, const QString& databaseFile, const QDateTime& time,
                                  const QString& suffix = QString());
    // True when the name (its folder ignored) is a backup of the database
    // file, with the time from the name; an invalid time otherwise.
    static bool MatchBackupFileName(const QString& fileName, const QString& databaseFile, QDateTime& time);
    // The backups of the database file in the folder, newest first (equal
    // times by file name descending); empty for an empty or missing folder.
    static TDbBackupList GetBackupHistory(const QString& directory, const QString& databaseFile);
    // The time of the newest backup; invalid when there is none.
    static QDateTime NewestBackupTime(const QString& directory, const QString& databaseFile);

    // Backs the database file of the connection up into the archive; true
    // when it was written and checked, else false with the reason. When a
    // file of that name exists, the archive gets the name with a counter
    // ("_2", "_3", ...): the name written is returned in `writtenFile`.
    // Leftovers of killed backups of the database in the folder go first.
    static bool Backup(const TDbConnectionParams& params, const QString& fileName, QString& error,
                       const TDbMaintenanceProgress& progress = {}, QString* writtenFile = nullptr);
    // Restores the database file of the connection from the backup (a ZIP
    // archive or a plain database file), after a safety archive of the
    // current file in the safety folder (empty: the default folder).
    static TDbRestoreResult Restore(const TDbConnectionParams& params, const QString& fileName,
                                    const QString& safetyDirectory, const TDbMaintenanceProgress& progress = {});

    // --- the steps, for the tests ---
    // The first 16 bytes are "SQLite format 3" and a zero byte.
    static bool IsSqliteFile(const QString& fileName);
    // The problems "PRAGMA quick_check" reports, joined by "; "; empty when
    // the database is sound. Raises when the file cannot be opened.
    static QString QuickCheck(const TDbConnectionParams& params, const QString& databaseFile);
    // Takes the database out of the archive into the target file: candidates
    // named like the database file first, then the rest in archive order;
    // the first whose content is a SQLite database wins, and its "-wal" and
    // "-journal" entries, when the archive has them, go beside the target.
    // False with the reason, and no target file, otherwise.
    static bool ExtractDatabase(const QString& archive, const QString& databaseFile, const QString& target,
                                QString& error);
    // Packs the database file and its existing -wal, -shm and -journal
    // companions into a checked archive, under the name with a counter when
    // the name is taken; returns the name written. Raises on failure (no
    // archive left).
    static QString ZipDatabaseFiles(const QString& archive, const QString& databaseFile);
};
