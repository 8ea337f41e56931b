/*
 * Decides when an automatic backup or a reminder is due, makes the backup and deletes the oldest
 * automatic copies. SQLite goes through TDbFileBackup and a local folder, other providers through
 * TDbMaintenance. Nothing is remembered between calls: the due checks get the last backup's time
 * as an argument, and LastBackupTime can supply it. Run does not consult IsDue, so calling it
 * makes a backup even when none is due. AutoSuffix ties naming to deletion: Run puts it in each
 * name, and FilesToDelete picks only names that carry it.
 */
#include "dbadmin/uDbAutoBackup.h"

#include "base/uException.h"
#include "base/uSafeFile.h"
#include "core/uSqlCompactRuntime.h"
#include "dbadmin/uDbBackupFiles.h"
#include "dbadmin/uDbFileBackup.h"
#include "dbadmin/uDbMaintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

// Splits at both separators, since a server's path may be a Windows one that the local path
// functions would not split.
QString BareName(const QString& fileName) { return fileName.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1); }

// Calling an empty std::function throws, so a missing progress callback is skipped here.
void Report(const TDbMaintenanceProgress& progress, const QString& text)
{
    if (progress)
        progress(text);
}

// Changing this text would leave copies already made unrecognised, and so never deleted.
const QString AutoSuffix = QStringLiteral("auto");

}  // namespace

bool TDbAutoBackup::IsDue(const TDbAutoBackupSettings& settings, const QDateTime& last, const QDateTime& now)
{
    if (!settings.Enabled)
        return false;
    if (!last.isValid())
        return true;
    switch (settings.Frequency) {
    case bfEveryClose: return true;
    // Compares calendar days, not 24 hours: a copy from 23:50 yesterday is due again at 00:10, one
    // from 00:10 today is not due at 23:50.
    case bfDaily: return last < QDateTime(now.date(), QTime(0, 0));
    // Counts elapsed seconds: 7 * 24 * 3600 = 604800, so a backup closed one hour short of a week
    // is not yet due.
    case bfWeekly: return last.secsTo(now) >= qint64(7) * 24 * 3600;
    }
    // Reached only by a Frequency outside the cases above; it errs towards making a backup.
    return true;
}

bool TDbAutoBackup::IsReminderDue(const TDbAutoBackupSettings& settings, const QDateTime& last, const QDateTime& now)
{
    // ReminderDays of 0 or less turns the reminder off, even when no backup is known. The qint64
    // keeps a large day count from overflowing int.
    return settings.ReminderDays > 0
           && (!last.isValid() || last.secsTo(now) >= qint64(settings.ReminderDays) * 24 * 3600);
}

bool TDbAutoBackup::IsAutoBackupFileName(const QString& fileName, const QString& database, const QString& extension)
{
    // An empty name would let the pattern match files that start with the underscore before the
    // date.
    if (database.isEmpty())
        return false;
    // A counter after the suffix ("_auto_2") marks a second copy made within
    // the same second: it is an automatic copy like the first.
    const QRegularExpression pattern(u'^' + QRegularExpression::escape(database) + QStringLiteral("_\\d{8}_\\d{6}_")
                                         + AutoSuffix + QStringLiteral("(_\\d+)?") + QRegularExpression::escape(extension)
                                         + u'$',
                                     QRegularExpression::CaseInsensitiveOption);
    // For "Biuro" and ".zip", "Biuro_20250131_140509_auto.zip" matches; the same name without
    // "_auto", or one starting with "Biuro2", does not.
    return pattern.match(BareName(fileName)).hasMatch();
}

QStringList TDbAutoBackup::FilesToDelete(const QStringList& fileNames, const QString& database, int keep,
                                         const QString& extension)
{
    if (keep <= 0)
        return {};
    QStringList autos;
    for (const QString& name : fileNames)
        if (IsAutoBackupFileName(name, database, extension))
            autos << name;
    // The date and time have fixed width, so descending name order is newest first, without
    // reading file times.
    std::sort(autos.begin(), autos.end(), [](const QString& a, const QString& b) {
        return BareName(a).compare(BareName(b), Qt::CaseInsensitive) > 0;
    });
    // With keep 2 and copies of 29, 30 and 31 January, only the one of the 29th is returned; with
    // keep at or above the count the list is empty.
    return autos.mid(keep);
}

bool TDbAutoBackup::LastBackupTime(const TDbConnectionParams& params, QDateTime& time, QString& error,
                                   const QString& directory)
{
    time = QDateTime();
    error.clear();
    if (IsSqliteProvider(params.Provider)) {
        const QString database = params.Database.trimmed();
        if (database.isEmpty()) {
            error = QStringLiteral("Nie podano pliku bazy danych.");
            return false;
        }
        // Exceptions become the error text, so both providers report failure the same way.
        try {
            time = TDbFileBackup::NewestBackupTime(TDbFileBackup::BackupDirectoryFor(directory, database), database);
            return true;
        } catch (const std::exception& e) {
            error = QStringLiteral("Nie można odczytać listy kopii bazy danych: ") + ExceptionMessage(e);
            return false;
        }
    }
    TDbBackupList history;
    if (!TDbMaintenance::GetBackupHistory(params, history, error))
        return false;
    // Takes the latest valid finish time, whatever the order of the history. With no such entry
    // the time stays invalid and the result is still true: no backup known is not an error.
    for (const TDbBackupInfo& info : std::as_const(history))
        if (info.FinishedAt.isValid() && (!time.isValid() || info.FinishedAt > time))
            time = info.FinishedAt;
    return true;
}

TDbAutoBackupResult TDbAutoBackup::Run(const TDbConnectionParams& params, const TDbAutoBackupSettings& settings,
                                       const TDbMaintenanceProgress& progress)
{
    TDbAutoBackupResult result;
    QString message;
    if (!settings.ValidateFor(params.Provider, message)) {
        result.Message = message;
        return result;
    }
    // Keeps only the first problem; later ones do not overwrite it.
    auto noteWarning = [&](const QString& text) {
        if (result.Warning.isEmpty())
            result.Warning = QStringLiteral("Nie usunięto starych kopii: ") + text;
    };

    if (IsSqliteProvider(params.Provider)) {
        const QString database = params.Database.trimmed();
        const QString folder = TDbFileBackup::BackupDirectoryFor(settings.Directory, database);
        result.FileName = TDbFileBackup::BackupFileName(folder, database, QDateTime::currentDateTime(), AutoSuffix);
        Report(progress, QStringLiteral("Kopia bazy danych do pliku ") + result.FileName + QStringLiteral("..."));
        QString error;
        QString written;
        if (!TDbFileBackup::Backup(params, result.FileName, error, progress, &written)) {
            result.Message = error;
            return result;
        }
        // The written name can differ from the requested one, for example by a counter, so the
        // message must use this one.
        result.FileName = written;
        // Set before the deletion starts: from here on a problem only adds a warning, because the
        // new copy exists.
        result.Success = true;
        result.Message = QStringLiteral("Wykonano kopię bazy danych: ") + result.FileName + u'.';
        if (settings.KeepCount <= 0)
            return result;
        Report(progress, QStringLiteral("Usuwanie najstarszych kopii automatycznych..."));
        const QFileInfo folderInfo(folder);
        // An unreadable folder would give an empty list and look as if there were nothing to
        // delete.
        if (!folderInfo.isDir() || !folderInfo.isReadable()) {
            noteWarning(QStringLiteral("brak dostępu do katalogu %1.").arg(folder));
            return result;
        }
        // Leftovers of killed backups are never kept, whatever the count.
        for (const QString& failure : RemoveBackupLeftovers(folder, database))
            noteWarning(failure);
        const QStringList names = QDir(folder).entryList({QStringLiteral("*.zip")}, QDir::Files);
        // Drops only the last extension, so "firma.2024.db" gives "firma.2024".
        const QString base = QFileInfo(database).completeBaseName();
        for (const QString& name : TDbAutoBackup::FilesToDelete(names, base, settings.KeepCount, QStringLiteral(".zip"))) {
            const QString path = QDir(folder).filePath(name);
            if (::unlink(QFile::encodeName(path).constData()) == 0)
                ++result.DeletedCount;
            else
                noteWarning(QStringLiteral("%1: %2").arg(
                    path, FileWriteCauseText(FileWriteCauseOf(errno, folder), errno)));
        }
        return result;
    }

    QString folder = settings.Directory.trimmed();
    QString error;
    // The resolved folder is used both for naming the copy and for listing old ones below.
    if (folder.isEmpty()) {
        Report(progress, QStringLiteral("Odczyt katalogu kopii serwera..."));
        if (!TDbMaintenance::DefaultBackupDirectory(params, folder, error)) {
            result.Message = error;
            return result;
        }
    }
    result.FileName = TDbMaintenance::BackupFileName(folder, params.Database, QDateTime::currentDateTime(), AutoSuffix);
    Report(progress, QStringLiteral("Kopia bazy danych do pliku ") + result.FileName + QStringLiteral("..."));
    if (!TDbMaintenance::Backup(params, result.FileName, error)) {
        result.Message = error;
        return result;
    }
    result.Success = true;
    result.Message = QStringLiteral("Wykonano kopię bazy danych: ") + result.FileName + u'.';
    if (settings.KeepCount <= 0)
        return result;
    Report(progress, QStringLiteral("Usuwanie najstarszych kopii automatycznych..."));
    QStringList names;
    if (!TDbMaintenance::ListBackupFiles(params, folder, names, error)) {
        noteWarning(error);
        return result;
    }
    // The folder's own form decides the separator: "/var/kopie" gets "/", "D:\Kopie" gets a
    // backslash, and a folder already ending in either gets none.
    const QString separator = folder.endsWith(u'\\') || folder.endsWith(u'/') ? QString()
                              : folder.startsWith(u'/')                      ? QStringLiteral("/")
                                                                              : QStringLiteral("\\");
    for (const QString& name :
         TDbAutoBackup::FilesToDelete(names, params.Database, settings.KeepCount, QStringLiteral(".bak"))) {
        // A failed deletion does not stop the loop; the remaining old copies are still tried.
        if (TDbMaintenance::DeleteBackupFile(params, folder + separator + name, error))
            ++result.DeletedCount;
        else
            noteWarning(error);
    }
    return result;
}
