#include "dbadmin/uDbFileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A session lock file that another open file description holds.
bool LockFileHeld(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;  // gone meanwhile, or not ours to read: it says nothing
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// Takes and drops an exclusive lock of the file through SQLite, never
// waiting and never creating the file. False with the reason when another
// connection stands in the way (or the file cannot be opened for writing).
bool ExclusiveProbe(const QString& databaseFile, QString& reason)
{
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(databaseFile);
    int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 0);
        // The exclusive locking mode before the first read makes SQLite lock
        // the file itself also in WAL mode, where readers keep a shared lock.
        rc = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            reason = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    } else {
        reason = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("brak pamięci");
    }
    sqlite3_close_v2(db);
    return rc == SQLITE_OK;
}

}  // namespace

bool IsDatabaseFileInUse(const QString& databaseFile, QString* reason)
{
    if (reason)
        reason->clear();
    const QFileInfo info(databaseFile);
    if (!info.exists())
        return false;
    const QDir folder = info.absoluteDir();
    const QStringList locks = folder.entryList({info.fileName() + QStringLiteral("-Qir_*.lock")}, QDir::Files);
    for (const QString& lock : locks) {
        if (LockFileHeld(folder.filePath(lock))) {
            if (reason)
                *reason = QStringLiteral("sesja użytkownika programu (%1)").arg(lock);
            return true;
        }
    }
    QString why;
    if (!ExclusiveProbe(info.absoluteFilePath(), why)) {
        if (reason)
            *reason = why;
        return true;
    }
    return false;
}
