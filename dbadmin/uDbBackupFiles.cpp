#include "dbadmin/uDbBackupFiles.h"

#include "base/uException.h"
#include "base/uPrivateFiles.h"
#include "dbadmin/uDbFileBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString PartSuffix = QStringLiteral(".part");
const QString ImageSuffix = QStringLiteral(".tmp");
// More names than this for one second means something else is wrong.
constexpr int MaxCounter = 1000;

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// Why a file of the folder could not be changed, in Polish.
QString CauseOf(int error, const QString& path)
{
    return FileWriteCauseText(FileWriteCauseOf(error, QFileInfo(path).absolutePath()), error);
}

void SyncFolder(const QString& folder)
{
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Renames without ever replacing the target: false with EEXIST in errno when
// the target exists. File systems without the no-replace rename get a hard
// link and the removal of the old name, which fails alike on an existing
// target.
bool RenameNoReplace(const QString& from, const QString& to)
{
    if (::renameat2(AT_FDCWD, Native(from).constData(), AT_FDCWD, Native(to).constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    if (::link(Native(from).constData(), Native(to).constData()) != 0)
        return false;
    ::unlink(Native(from).constData());
    return true;
}

void RemoveWithCompanions(const QString& image, QStringList& failures, QStringList* removed)
{
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString name = image + suffix;
        if (!QFileInfo::exists(name))
            continue;
        if (::unlink(Native(name).constData()) == 0) {
            if (removed)
                removed->append(name);
        } else if (errno != ENOENT) {
            failures << QStringLiteral("%1: %2").arg(name, CauseOf(errno, name));
        }
    }
}

// The lock of a working file, when nobody holds it (-1 otherwise or when the
// file cannot be opened: then it is left alone).
int LockAbandoned(const QString& part)
{
    const int fd = ::open(Native(part).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

QString BackupNameWithCounter(const QString& fileName, int counter)
{
    if (counter <= 1)
        return fileName;
    const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString tag = QStringLiteral("_%1").arg(counter);
    if (dot <= slash + 1)
        return fileName + tag;
    return fileName.left(dot) + tag + fileName.mid(dot);
}

TBackupArchiveFile::TBackupArchiveFile(const QString& wanted)
{
    const QString folder = QFileInfo(wanted).absolutePath();
    if (!MakePrivateFolder(folder))
        throw EFileWriteError(wanted, errno != 0 && errno != EEXIST ? errno : ENOTDIR);
    for (int counter = 1; counter <= MaxCounter; ++counter) {
        const QString name = BackupNameWithCounter(wanted, counter);
        if (QFileInfo::exists(name))
            continue;
        const QString part = name + PartSuffix;
        const int fd = ::open(Native(part).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            throw EFileWriteError(name, errno);
        }
        // Nobody else can hold the lock of a file just made exclusively.
        ::flock(fd, LOCK_EX | LOCK_NB);
        FFileName = name;
        FPart = std::make_unique<TFileWriteDevice>(fd, name, true);
        if (QFileInfo::exists(name)) {  // written by another program meanwhile
            ::unlink(Native(part).constData());
            FPart.reset();
            continue;
        }
        return;
    }
    throw EInvalidOperation(QStringLiteral("Nie można wybrać wolnej nazwy pliku kopii %1.").arg(wanted));
}

TBackupArchiveFile::~TBackupArchiveFile()
{
    if (!FPart)
        return;
    // Removed while still locked, so that nobody takes it for a leftover.
    if (!FCommitted)
        ::unlink(Native(PartName()).constData());
    FPart.reset();
}

QString TBackupArchiveFile::Commit()
{
    FPart->Sync();
    const QString part = PartName();
    const QString wanted = FFileName;
    for (int counter = 1; counter <= MaxCounter; ++counter) {
        // The reserved name first; the names after it only when another
        // program put a file there meanwhile.
        const QString name = counter == 1 ? wanted : BackupNameWithCounter(wanted, counter);
        if (counter > 1 && QFileInfo::exists(name + PartSuffix))
            continue;
        if (RenameNoReplace(part, name)) {
            FFileName = name;
            FCommitted = true;
            SyncFolder(QFileInfo(name).absolutePath());
            return name;
        }
        if (errno != EEXIST)
            throw EFileWriteError(name, errno);
    }
    throw EInvalidOperation(QStringLiteral("Nie można wybrać wolnej nazwy pliku kopii %1.").arg(wanted));
}

QStringList RemoveBackupLeftovers(const QString& folder, const QString& databaseFile, QStringList* removed)
{
    QStringList failures;
    const QFileInfo folderInfo(folder.trimmed());
    if (folder.trimmed().isEmpty() || !folderInfo.isDir())
        return failures;
    const QDir dir(folderInfo.absoluteFilePath());
    auto isBackupName = [&](const QString& archive) {
        QDateTime time;
        return TDbFileBackup::MatchBackupFileName(archive, databaseFile, time);
    };
    // Working files first: a dead one takes its image with it, a live one
    // protects its image.
    QStringList guarded;
    for (const QString& name : dir.entryList({QStringLiteral("*.zip") + PartSuffix}, QDir::Files | QDir::Hidden)) {
        const QString archive = name.left(name.size() - PartSuffix.size());
        if (!isBackupName(archive))
            continue;
        const QString part = dir.filePath(name);
        const int lock = LockAbandoned(part);
        if (lock < 0) {
            guarded << archive;
            continue;
        }
        // The image goes before the working file, while the lock still keeps
        // a new backup from taking this name.
        RemoveWithCompanions(dir.filePath(archive) + ImageSuffix, failures, removed);
        if (::unlink(Native(part).constData()) == 0) {
            if (removed)
                removed->append(part);
        } else if (errno != ENOENT) {
            failures << QStringLiteral("%1: %2").arg(part, CauseOf(errno, part));
        }
        ::close(lock);
    }
    for (const QString& name : dir.entryList({QStringLiteral("*.zip") + ImageSuffix}, QDir::Files | QDir::Hidden)) {
        const QString archive = name.left(name.size() - ImageSuffix.size());
        if (!isBackupName(archive) || guarded.contains(archive) || QFileInfo::exists(dir.filePath(archive + PartSuffix)))
            continue;
        // A backup holds its image locked too, from before the image has
        // content until after it is removed.
        const QString image = dir.filePath(name);
        const int lock = LockAbandoned(image);
        if (lock < 0)
            continue;
        struct stat held {};
        struct stat named {};
        if (::fstat(lock, &held) == 0 && ::lstat(Native(image).constData(), &named) == 0 && held.st_ino == named.st_ino
            && held.st_dev == named.st_dev)
            RemoveWithCompanions(image, failures, removed);
        ::close(lock);
    }
    return failures;
}
