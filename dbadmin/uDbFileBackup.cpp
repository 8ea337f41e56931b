#include "dbadmin/uDbFileBackup.h"

#include "base/uException.h"
#include "base/uLog.h"
#include "base/uPrivateFiles.h"
#include "base/uSafeFile.h"
#include "core/uDataModule.h"
#include "core/uDatabaseErrors.h"
#include "core/uDbAutoBackupSettings.h"
#include "core/uSqlCompactRuntime.h"
#include "dbadmin/uDbBackupFiles.h"
#include "dbadmin/uDbFileLock.h"
#include "formats/uZipFileReader.h"
#include "formats/uZipFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray SqliteHeader("SQLite format 3\0", 16);
const QStringList Companions = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

class EFileBackupError : public Exception { using Exception::Exception; };

// Why a file could not be changed, in Polish (base/uSafeFile.h).
QString CauseOf(int error, const QString& path)
{
    return FileWriteCauseText(FileWriteCauseOf(error, QFileInfo(path).absolutePath()), error);
}

void Report(const TDbMaintenanceProgress& progress, const QString& text)
{
    if (progress)
        progress(text);
}

QString FileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

// Deletes the file when it exists; a failed deletion raises.
void DeleteIfExists(const QString& fileName)
{
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    if (::unlink(QFile::encodeName(fileName).constData()) != 0 && errno != ENOENT)
        throw EFileBackupError(QStringLiteral("Nie można usunąć pliku %1: %2.").arg(fileName, CauseOf(errno, fileName)));
}

void DeleteQuietly(const QString& fileName)
{
    try {
        DeleteIfExists(fileName);
    } catch (const std::exception&) {
    }
}

void DeleteWithCompanions(const QString& fileName)
{
    for (const QString& c : Companions)
        DeleteQuietly(fileName + c);
    DeleteQuietly(fileName);
}

// New folders are private to the user (0700): they hold whole databases.
void MakeFolderOf(const QString& fileName)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!MakePrivateFolder(folder))
        throw EFileBackupError(QStringLiteral("Nie można utworzyć katalogu %1.").arg(folder));
}

// Flushes a file's data or a folder's entries to the disk, so that a rename
// that follows is not seen before the bytes it names.
void SyncPath(const QString& path, bool folder)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Renames over an existing target in one step (a rename of POSIX), then makes
// the new name durable.
void ReplaceFile(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw EFileBackupError(
            QStringLiteral("Nie można zmienić nazwy pliku %1 na %2: %3.").arg(from, to, CauseOf(errno, to)));
    SyncPath(QFileInfo(to).absolutePath(), true);
}

// Moves a file, refusing to replace an existing target.
void MoveFile(const QString& from, const QString& to)
{
    if (QFileInfo::exists(to))
        throw EFileBackupError(QStringLiteral("Plik %1 już istnieje.").arg(to));
    ReplaceFile(from, to);
}

struct TArchiveItem {
    QString EntryName;
    QString File;
};

// Writes the archive into the reserved working file, reads it back against
// its CRC, flushes it and gives it its name; returns that name. Raises; the
// working file goes with the target on failure.
QString WriteCheckedArchive(TBackupArchiveFile& target, const QList<TArchiveItem>& items)
{
    const QString part = target.PartName();
    TFileWriteDevice& file = target.Part();
    TZipFileWriter writer(&file);
    for (const TArchiveItem& item : items)
        writer.AddFile(item.EntryName, item.File);
    writer.Finish();
    file.Sync();
    // Read back from the disk: what is renamed is what a restore will read.
    const TZipFileReader check(part);
    if (check.Count() != items.size())
        throw EFileBackupError(QStringLiteral("archiwum %1 jest niepełne").arg(part));
    for (int i = 0; i < items.size(); ++i) {
        const TZipEntry entry = check.GetEntry(i);
        if (entry.Name != items.at(i).EntryName || entry.Size != QFileInfo(items.at(i).File).size())
            throw EFileBackupError(QStringLiteral("archiwum %1 jest niepełne").arg(part));
    }
    check.CheckAll();
    return target.Commit();
}

// The database image of a backup: made empty, private and locked before
// "VACUUM INTO" fills it (which accepts an empty file), so that it is never
// readable by others and never taken for a leftover while the backup runs.
// Removed with its companions at the end, still locked.
class TBackupImage {
public:
    // `archive` is the file the clerk asked for: failures name it.
    TBackupImage(const QString& fileName, const QString& archive) : FFileName(fileName)
    {
        DeleteWithCompanions(fileName);
        FHandle = ::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                         0600);
        if (FHandle < 0)
            throw EFileWriteError(archive, errno);
        ::flock(FHandle, LOCK_EX | LOCK_NB);
    }
    ~TBackupImage()
    {
        DeleteWithCompanions(FFileName);
        ::close(FHandle);
    }
    TBackupImage(const TBackupImage&) = delete;
    TBackupImage& operator=(const TBackupImage&) = delete;

private:
    QString FFileName;
    int FHandle = -1;
};

// Copies a plain file into a private one, in blocks. A failed write raises
// EFileWriteError; nothing is left of the copy then.
void CopyToPrivateFile(const QString& from, const QString& to)
{
    const auto unreadable = [&] {
        return EFileBackupError(
            QStringLiteral("Nie można odczytać pliku %1. Sprawdź, czy plik istnieje i czy masz prawo go czytać.").arg(from));
    };
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw unreadable();
    TSafeFile out(to, TSafeFileOptions::AlwaysPrivate());
    QByteArray block;
    while (!(block = in.read(1 << 20)).isEmpty())
        out.Write(block);
    if (in.error() != QFileDevice::NoError)
        throw unreadable();
    out.Commit();
}

// A connection to an existing database file with the program's collations
// and functions, never creating the file.
std::unique_ptr<TdmDatabase> OpenSqliteConnection(const TDbConnectionParams& params, const QString& databaseFile)
{
    TDbConnectionParams p = params;
    p.Provider = QStringLiteral("SQLite");
    p.Database = databaseFile;
    QStringList options;
    for (const QString& line : params.SpecificOptions.split(u'\n')) {
        const QString name = line.section(u'=', 0, 0).trimmed();
        if (name.compare(QStringLiteral("SQLite.ForceCreateDatabase"), Qt::CaseInsensitive) != 0
            && name.compare(QStringLiteral("ForceCreateDatabase"), Qt::CaseInsensitive) != 0 && !line.trimmed().isEmpty())
            options << line.trimmed();
    }
    options << QStringLiteral("SQLite.ForceCreateDatabase=False");
    p.SpecificOptions = options.join(u'\n');
    auto db = std::make_unique<TdmDatabase>();
    if (!db->Connect(p))
        throw EFileBackupError(db->LastError());
    return db;
}

// SQLite's own handle of a connection, for the system's code of its last
// failed file operation.
sqlite3* SqliteHandle(TdmDatabase& db)
{
    const QVariant v = db.Connection().driver() ? db.Connection().driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

// The error of a failed statement in Polish; the database's own text goes
// to the log only. A statement that writes `writtenFile` and ran out of room
// or rights is told as a failed write of that file, with the system's cause.
[[noreturn]] void RaiseSqlFailure(TdmDatabase& db, const QSqlError& e, const QString& statement,
                                  const QString& databaseFile, const QString& writtenFile)
{
    LogWarning(QStringLiteral("Kopia bazy danych: polecenie nie powiodło się [")
               + EDatabaseError(QString(), statement, e.databaseText(), e.nativeErrorCode()).Details() + u']');
    bool known = false;
    const int code = e.nativeErrorCode().trimmed().toInt(&known) & 0xff;
    if (!writtenFile.isEmpty() && known
        && (code == SQLITE_FULL || code == SQLITE_IOERR || code == SQLITE_CANTOPEN || code == SQLITE_READONLY
            || code == SQLITE_PERM)) {
        int systemCode = 0;
        if (sqlite3* handle = SqliteHandle(db))
            systemCode = sqlite3_system_errno(handle);
        if (systemCode == 0)
            systemCode = code == SQLITE_FULL ? ENOSPC : code == SQLITE_READONLY ? EROFS : code == SQLITE_PERM ? EACCES : EIO;
        throw EFileWriteError(writtenFile, systemCode);
    }
    throw EFileBackupError(SqliteErrorText(e, databaseFile));
}

// Runs a statement as written, without parameter parsing: it holds a path.
void ExecuteSql(TdmDatabase& db, const QString& sql, const QString& databaseFile, const QString& writtenFile)
{
    QSqlQuery query(db.Connection());
    if (!query.exec(sql))
        RaiseSqlFailure(db, query.lastError(), sql, databaseFile, writtenFile);
}

QString SqlLiteral(const QString& text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString BaseNameOf(const QString& databaseFile) { return QFileInfo(databaseFile.trimmed()).completeBaseName(); }

// The restore's sentence for a file it could not write: the backup is not to
// blame, and nothing of the database was touched yet.
QString RestoreWriteFailure(const EFileWriteError& e)
{
    return QStringLiteral("Nie można odtworzyć bazy danych - nie zapisano pliku %1: %2. %3 Plik kopii jest w porządku, "
                          "a baza danych pozostała bez zmian.")
        .arg(QDir::toNativeSeparators(e.FileName()), FileWriteCauseText(e.Cause(), e.SystemCode()),
             FileWriteAdvice(e.Cause(), false));
}

// Unpacks one entry into the file through the careful writer. A write that
// fails raises EFileWriteError with its cause, never the reader's complaint
// about its device; a damaged entry raises the reader's error. Nothing of the
// file is left after either.
void ExtractEntry(TZipFileReader& reader, int index, const QString& fileName)
{
    TSafeFile out(fileName, TSafeFileOptions::AlwaysPrivate());
    try {
        reader.ExtractTo(index, out.Device());
    } catch (...) {
        out.Device()->ThrowIfFailed();
        throw;
    }
    out.Commit();
}

}  // namespace

QString TDbFileBackup::DefaultBackupDirectory(const QString& databaseFile)
{
    return DefaultFileBackupDirectory(databaseFile);
}

QString TDbFileBackup::BackupDirectoryFor(const QString& directory, const QString& databaseFile)
{
    const QString trimmed = directory.trimmed();
    return trimmed.isEmpty() ? DefaultBackupDirectory(databaseFile) : trimmed;
}

QString TDbFileBackup::BackupFileName(const QString& directory, const QString& databaseFile, const QDateTime& time,
                                      const QString& suffix)
{
    QString name = BaseNameOf(databaseFile) + u'_' + time.toString(QStringLiteral("yyyyMMdd'_'HHmmss"));
    if (!suffix.isEmpty())
        name += u'_' + suffix;
    name += QStringLiteral(".zip");
    QString folder = directory;
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder + name;
}

bool TDbFileBackup::MatchBackupFileName(const QString& fileName, const QString& databaseFile, QDateTime& time)
{
    time = QDateTime();
    const QString base = BaseNameOf(databaseFile);
    if (base.isEmpty())
        return false;
    const QRegularExpression pattern(
        u'^' + QRegularExpression::escape(base)
            + QStringLiteral("_(\\d{4})(\\d{2})(\\d{2})_(\\d{2})(\\d{2})(\\d{2})(_[A-Za-z0-9_]+)?")
            + QRegularExpression::escape(QStringLiteral(".zip")) + u'$',
        QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(FileNameOf(fileName));
    if (!match.hasMatch())
        return false;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime clock(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !clock.isValid())
        return false;
    time = QDateTime(date, clock);
    return true;
}

TDbBackupList TDbFileBackup::GetBackupHistory(const QString& directory, const QString& databaseFile)
{
    TDbBackupList list;
    const QString folder = directory.trimmed();
    if (folder.isEmpty())
        return list;
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir())
        return list;
    if (!folderInfo.isReadable() || !folderInfo.isExecutable())
        throw EFileBackupError(QStringLiteral("Brak dostępu do katalogu %1.").arg(folder));
    const QString base = BaseNameOf(databaseFile);
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.zip")}, QDir::Files);
    for (const QFileInfo& file : files) {
        QDateTime time;
        if (!MatchBackupFileName(file.fileName(), databaseFile, time))
            continue;
        TDbBackupInfo info;
        info.FileName = file.absoluteFilePath();
        info.DatabaseName = base;
        info.FinishedAt = time;
        info.SizeBytes = file.exists() ? file.size() : -1;
        list.append(info);
    }
    std::sort(list.begin(), list.end(), [](const TDbBackupInfo& a, const TDbBackupInfo& b) {
        if (a.FinishedAt != b.FinishedAt)
            return a.FinishedAt > b.FinishedAt;
        return FileNameOf(a.FileName).compare(FileNameOf(b.FileName), Qt::CaseInsensitive) > 0;
    });
    return list;
}

QDateTime TDbFileBackup::NewestBackupTime(const QString& directory, const QString& databaseFile)
{
    const TDbBackupList list = GetBackupHistory(directory, databaseFile);
    return list.isEmpty() ? QDateTime() : list.first().FinishedAt;
}

bool TDbFileBackup::IsSqliteFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(SqliteHeader.size()) == SqliteHeader;
}

QString TDbFileBackup::QuickCheck(const TDbConnectionParams& params, const QString& databaseFile)
{
    QStringList problems;
    {
        const auto db = OpenSqliteConnection(params, databaseFile);
        QSqlQuery query(db->Connection());
        if (!query.exec(QStringLiteral("PRAGMA quick_check")))
            RaiseSqlFailure(*db, query.lastError(), query.lastQuery(), databaseFile, QString());
        while (query.next()) {
            const QString line = query.value(0).toString();
            if (line.compare(QStringLiteral("ok"), Qt::CaseInsensitive) != 0)
                problems << line;
        }
    }
    return problems.join(QStringLiteral("; "));
}

bool TDbFileBackup::Backup(const TDbConnectionParams& params, const QString& fileName, QString& error,
                           const TDbMaintenanceProgress& progress, QString* writtenFile)
{
    error.clear();
    if (writtenFile)
        writtenFile->clear();
    if (!IsSqliteProvider(params.Provider)) {
        error = QStringLiteral("Kopia pliku bazy: obsługiwana tylko dla bazy SQLite (wybrano: %1).").arg(params.Provider);
        return false;
    }
    const QString database = params.Database.trimmed();
    if (database.isEmpty() || !QFileInfo(database).isFile()) {
        error = QStringLiteral("Nie znaleziono pliku bazy danych %1.").arg(database);
        return false;
    }
    if (fileName.trimmed().isEmpty()) {
        error = QStringLiteral("Nie podano pliku kopii bazy danych.");
        return false;
    }
    if (QFileInfo(fileName).isRelative()) {
        error = QStringLiteral("Nie można wykonać kopii bazy danych: podaj pełną ścieżkę katalogu kopii, np. /home/kopie.");
        return false;
    }
    // What killed backups of this database left in the folder goes first.
    for (const QString& failure : RemoveBackupLeftovers(QFileInfo(fileName).absolutePath(), database))
        LogWarning(QStringLiteral("Kopia bazy danych: nie usunięto pozostałości przerwanej kopii %1").arg(failure));
    bool ok = false;
    try {
        TBackupArchiveFile target(fileName);
        const QString image = target.ImageName();
        const TBackupImage imageFile(image, target.FileName());
        Report(progress, QStringLiteral("Zapis spójnego obrazu bazy danych..."));
        {
            const auto db = OpenSqliteConnection(params, database);
            ExecuteSql(*db, QStringLiteral("VACUUM INTO ") + SqlLiteral(image), database, target.FileName());
        }
        if (!IsSqliteFile(image))
            throw EFileBackupError(QStringLiteral("obraz bazy nie jest plikiem bazy SQLite"));
        Report(progress, QStringLiteral("Sprawdzanie obrazu bazy danych..."));
        const QString problems = QuickCheck(params, image);
        if (!problems.isEmpty())
            throw EFileBackupError(QStringLiteral("obraz bazy jest uszkodzony: ") + problems);
        Report(progress, QStringLiteral("Zapis i sprawdzanie archiwum kopii..."));
        const QString written = WriteCheckedArchive(target, {{FileNameOf(database), image}});
        if (writtenFile)
            *writtenFile = written;
        ok = true;
    } catch (const std::exception& e) {
        error = QStringLiteral("Nie można wykonać kopii bazy danych: ") + ExceptionMessage(e);
    }
    return ok;
}

bool TDbFileBackup::ExtractDatabase(const QString& archive, const QString& databaseFile, const QString& target,
                                    QString& error)
{
    error.clear();
    std::unique_ptr<TZipFileReader> reader;
    try {
        reader = std::make_unique<TZipFileReader>(archive);
    } catch (const std::exception& e) {
        error = QStringLiteral("Plik kopii nie jest poprawnym archiwum ZIP: ") + ExceptionMessage(e);
        return false;
    }
    // Entries named like the database file first (a later one before an
    // earlier one), then the others in archive order.
    const QString wanted = FileNameOf(databaseFile);
    QList<int> named;
    QList<int> others;
    for (int i = 0; i < reader->Count(); ++i) {
        const TZipEntry entry = reader->GetEntry(i);
        if (entry.IsDirectory)
            continue;
        const QString last = entry.Name.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
        if (last.compare(wanted, Qt::CaseInsensitive) == 0)
            named.prepend(i);
        else
            others.append(i);
    }
    for (const int index : named + others) {
        try {
            ExtractEntry(*reader, index, target);
            if (IsSqliteFile(target)) {
                // A write-ahead log or a journal packed beside the database
                // (a safety archive of a file left by a crash) belongs to it:
                // the first open of the restored file plays it in. It is
                // written as carefully as the database itself.
                const QString entryName = reader->GetEntry(index).Name;
                for (const QString& c : {QStringLiteral("-wal"), QStringLiteral("-journal")}) {
                    for (int k = 0; k < reader->Count(); ++k) {
                        if (reader->GetEntry(k).Name.compare(entryName + c, Qt::CaseInsensitive) != 0)
                            continue;
                        ExtractEntry(*reader, k, target + c);
                        break;
                    }
                }
                return true;
            }
            DeleteIfExists(target);
        } catch (const EFileWriteError& e) {
            // The target could not take the file: the archive is sound.
            DeleteWithCompanions(target);
            error = RestoreWriteFailure(e);
            return false;
        } catch (const EFileBackupError& e) {
            DeleteWithCompanions(target);
            error = QStringLiteral("Nie można odtworzyć bazy danych: ") + e.message();
            return false;
        } catch (const std::exception& e) {
            // A damaged archive is never half used: no further candidate.
            DeleteWithCompanions(target);
            error = QStringLiteral("Plik kopii jest uszkodzony - odtworzenie przerwane: ") + ExceptionMessage(e);
            return false;
        }
    }
    error = QStringLiteral("W archiwum kopii nie ma pliku bazy danych SQLite.");
    return false;
}

namespace {

QString WriteSafetyArchive(TBackupArchiveFile& target, const QString& databaseFile)
{
    QList<TArchiveItem> items = {{FileNameOf(databaseFile), databaseFile}};
    for (const QString& c : Companions)
        if (QFileInfo::exists(databaseFile + c))
            items.append({FileNameOf(databaseFile) + c, databaseFile + c});
    return WriteCheckedArchive(target, items);
}

}  // namespace

QString TDbFileBackup::ZipDatabaseFiles(const QString& archive, const QString& databaseFile)
{
    TBackupArchiveFile target(archive);
    return WriteSafetyArchive(target, databaseFile);
}

TDbRestoreResult TDbFileBackup::Restore(const TDbConnectionParams& params, const QString& fileName,
                                        const QString& safetyDirectory, const TDbMaintenanceProgress& progress)
{
    TDbRestoreResult result;
    if (!IsSqliteProvider(params.Provider)) {
        result.Message = QStringLiteral("Odtworzenie pliku bazy: obsługiwane tylko dla bazy SQLite (wybrano: %1).")
                             .arg(params.Provider);
        return result;
    }
    const QString d = params.Database.trimmed();
    if (d.isEmpty()) {
        result.Message = QStringLiteral("Nie podano pliku bazy danych do odtworzenia.");
        return result;
    }
    const QString b = fileName.trimmed();
    if (b.isEmpty() || !QFileInfo(b).isFile()) {
        result.Message = QStringLiteral("Nie znaleziono pliku kopii %1.").arg(fileName);
        return result;
    }
    if (QFileInfo(b).absoluteFilePath().compare(QFileInfo(d).absoluteFilePath(), Qt::CaseInsensitive) == 0) {
        result.Message = QStringLiteral("Wskazany plik kopii jest bieżącym plikiem bazy danych.");
        return result;
    }
    const QString busy = QStringLiteral("Nie można podmienić pliku bazy - baza jest otwarta (zamknij program i "
                                        "połączenia z bazą, a następnie spróbuj ponownie)");
    if (QFileInfo::exists(d) && IsDatabaseFileInUse(d)) {
        result.Message = busy + u'.';
        return result;
    }

    const QString r = d + QStringLiteral(".odtwarzana");
    const QString p = d + QStringLiteral(".poprzednia");
    QStringList movedCompanions;  // companions of D moved aside to P
    try {
        MakeFolderOf(d);
        DeleteWithCompanions(r);
        Report(progress, QStringLiteral("Rozpakowanie kopii ") + b + QStringLiteral("..."));
        if (QFileInfo(b).suffix().compare(QStringLiteral("zip"), Qt::CaseInsensitive) == 0) {
            QString error;
            if (!ExtractDatabase(b, d, r, error)) {
                result.Message = error;
                return result;
            }
        } else {
            DeleteIfExists(r);
            CopyToPrivateFile(b, r);
            if (!IsSqliteFile(r)) {
                DeleteIfExists(r);
                result.Message = QStringLiteral("Plik kopii nie zawiera bazy danych SQLite.");
                return result;
            }
        }
        Report(progress, QStringLiteral("Sprawdzanie bazy z kopii..."));
        QString problems;
        try {
            problems = QuickCheck(params, r);
        } catch (const std::exception& e) {
            problems = ExceptionMessage(e);
        }
        for (const QString& c : Companions)
            DeleteIfExists(r + c);
        if (!problems.isEmpty()) {
            DeleteIfExists(r);
            result.Message = QStringLiteral("Baza z kopii jest uszkodzona - odtworzenie przerwane: ") + problems;
            return result;
        }
        SyncPath(r, false);
        if (QFileInfo::exists(d)) {
            const QString folder = BackupDirectoryFor(safetyDirectory, d);
            try {
                for (const QString& failure : RemoveBackupLeftovers(folder, d))
                    LogWarning(QStringLiteral("Kopia bazy danych: nie usunięto pozostałości przerwanej kopii %1")
                                   .arg(failure));
                // A safety archive never replaces another file: two restores
                // within one second keep both.
                TBackupArchiveFile target(
                    BackupFileName(folder, d, QDateTime::currentDateTime(), QStringLiteral("przed_odtworzeniem")));
                result.SafetyBackupFile = target.FileName();
                Report(progress,
                       QStringLiteral("Kopia bezpieczeństwa bieżącej bazy do pliku ") + result.SafetyBackupFile
                           + QStringLiteral("..."));
                result.SafetyBackupFile = WriteSafetyArchive(target, d);
            } catch (const std::exception& e) {
                result.SafetyBackupFile.clear();
                DeleteQuietly(r);
                result.Message = QStringLiteral("Nie wykonano kopii bieżącej bazy - odtworzenie przerwane. ")
                                 + ExceptionMessage(e);
                return result;
            }
            // Checked again right before the swap: a program may have opened
            // the database while the safety copy was written.
            if (IsDatabaseFileInUse(d)) {
                DeleteQuietly(r);
                result.Message = busy + u'.';
                return result;
            }
            Report(progress, QStringLiteral("Podmiana pliku bazy danych..."));
            try {
                DeleteWithCompanions(p);
                MoveFile(d, p);
                // The companions go with the old file: a hot journal of the
                // old database must never be played into the restored one.
                for (const QString& c : Companions)
                    if (QFileInfo::exists(d + c)) {
                        MoveFile(d + c, p + c);
                        movedCompanions << c;
                    }
            } catch (const std::exception& e) {
                for (const QString& c : std::as_const(movedCompanions))
                    if (!QFileInfo::exists(d + c))
                        std::rename(QFile::encodeName(p + c).constData(), QFile::encodeName(d + c).constData());
                movedCompanions.clear();
                if (QFileInfo::exists(p) && !QFileInfo::exists(d))
                    ReplaceFile(p, d);
                DeleteQuietly(r);
                result.Message = busy + QStringLiteral(": ") + ExceptionMessage(e);
                return result;
            }
        }
        // The restored file is private like every working file; it takes over
        // the rights of the file it replaces, so that whoever could open the
        // database still can.
        struct stat replaced {};
        const bool hadRights = ::stat(QFile::encodeName(p).constData(), &replaced) == 0;
        try {
            MoveFile(r, d);
        } catch (...) {
            if (QFileInfo::exists(p) && !QFileInfo::exists(d)) {
                std::rename(QFile::encodeName(p).constData(), QFile::encodeName(d).constData());
                for (const QString& c : std::as_const(movedCompanions))
                    std::rename(QFile::encodeName(p + c).constData(), QFile::encodeName(d + c).constData());
            }
            throw;
        }
        if (hadRights)
            ::chmod(QFile::encodeName(d).constData(), (replaced.st_mode & 0666) | 0600);
        for (const QString& c : Companions)
            DeleteQuietly(d + c);
        DeleteWithCompanions(p);
        result.Success = true;
        result.Message = QStringLiteral("Odtworzono bazę danych z kopii %1.").arg(b);
        if (!result.SafetyBackupFile.isEmpty())
            result.Message += QStringLiteral(" Kopia bezpieczeństwa poprzedniej bazy: %1.").arg(result.SafetyBackupFile);
    } catch (const EFileWriteError& e) {
        result.Success = false;
        result.Message = RestoreWriteFailure(e);
        DeleteQuietly(r);
    } catch (const std::exception& e) {
        result.Success = false;
        result.Message = QStringLiteral("Nie można odtworzyć bazy danych: ") + ExceptionMessage(e);
        DeleteQuietly(r);
    }
    return result;
}
