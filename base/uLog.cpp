#include "base/uLog.h"

#include "base/uException.h"
#include "base/uFileNotices.h"
#include "base/uPrivateFiles.h"
#include "base/uSafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRecursiveMutex>
#include <QSysInfo>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr int MaxAttempts = 6;
const char Preamble[] = "\xEF\xBB\xBF";
constexpr qint64 PreambleSize = 3;

struct TLogState {
    // Recursive so that a message handler that logs from inside a write (for
    // example a Qt warning raised by the insert) cannot dead-lock the program.
    QRecursiveMutex Lock;
    bool Initialised = false;
    QString ProgramName;
    QString ComputerName;
    QString UserName;
    QString DefaultFileName;
    QString FileNameOverride;
    TLogRowWriter RowWriter;
    std::atomic<int> RetryDelayMs{250};
    TLogFileStats Stats;
};

TLogState& State()
{
    static TLogState state;
    return state;
}

thread_local int tWriteDepth = 0;

QString ExecutablePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
#ifdef Q_OS_LINUX
    const QString target = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!target.isEmpty())
        return target;
#endif
    return QDir::currentPath() + QStringLiteral("/Pelvo");
}

QString FirstEnv(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const QString value = qEnvironmentVariable(name).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// Called with the lock held.
void EnsureInitialised(TLogState& s)
{
    if (s.Initialised)
        return;
    const QFileInfo exe(ExecutablePath());
    s.ProgramName = exe.completeBaseName();
    if (s.ProgramName.isEmpty())
        s.ProgramName = QStringLiteral("Pelvo");
    // In the user's own data folder: the log names users, companies and what
    // they did, and a folder beside the executable may be shared by every
    // account of the computer.
    s.DefaultFileName = UserDataFolder(s.ProgramName) + u'/' + s.ProgramName + QStringLiteral(".log");
    s.ComputerName = FirstEnv({"COMPUTERNAME", "HOSTNAME"});
    if (s.ComputerName.isEmpty())
        s.ComputerName = QSysInfo::machineHostName();
    s.UserName = FirstEnv({"USERNAME", "USER", "LOGNAME"});
    s.Initialised = true;
}

QString CurrentFileName(TLogState& s)
{
    EnsureInitialised(s);
    return s.FileNameOverride.isEmpty() ? s.DefaultFileName : s.FileNameOverride;
}

#ifdef Q_OS_UNIX

// Opens the log file for appending and takes the exclusive write lock; other
// processes of the same account may still read it. A new file is readable by
// its owner alone (0600): the log names users, companies and what they did.
// The descriptor, or minus the system's code when the file cannot be opened
// (EWOULDBLOCK: another writer holds it).
int OpenLocked(const QByteArray& path)
{
    int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0 && errno == ENOENT) {
        // The folder is missing: create it with all parents, then try again.
        if (!MakePrivateFolder(QFileInfo(QFile::decodeName(path)).absolutePath()))
            return -(errno != 0 ? errno : ENOENT);
        fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }
    if (fd < 0)
        return -(errno != 0 ? errno : EIO);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno == EINTR ? EWOULDBLOCK : errno;
        ::close(fd);
        return -code;
    }
    return fd;
}

// One attempt at appending the bytes; 0, or the system's code of what failed.
int AppendOnce(const QString& fileName, const QByteArray& bytes, const QDateTime& time)
{
    const QByteArray path = QFile::encodeName(fileName);
    int fd = OpenLocked(path);
    if (fd < 0)
        return -fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        ::close(fd);
        return code;
    }
    qint64 size = st.st_size;
    if (size > 0 && size + bytes.size() > LogMaxFileSize) {
        const QString aside = LogSetAsideFileName(fileName, time);
        const bool moved = ::rename(path.constData(), QFile::encodeName(aside).constData()) == 0;
        const int code = errno;
        ::close(fd);
        if (!moved)
            return code;
        fd = OpenLocked(path);
        if (fd < 0)
            return -fd;
        if (::fstat(fd, &st) != 0) {
            const int statCode = errno;
            ::close(fd);
            return statCode;
        }
        size = st.st_size;
    }
    int code;
    if (size == 0) {
        QByteArray withPreamble;
        withPreamble.reserve(PreambleSize + bytes.size());
        withPreamble.append(Preamble, PreambleSize).append(bytes);
        code = WriteFully(fd, withPreamble.constData(), withPreamble.size());
    } else {
        code = WriteFully(fd, bytes.constData(), bytes.size());
    }
    if (code != 0) {
        // Take back a partly written line so that the next attempt does not
        // leave a fragment in the file.
        if (::ftruncate(fd, size) != 0) { /* nothing more can be done */ }
    }
    if (::close(fd) != 0 && code == 0)
        code = errno;
    return code;
}

#else

int AppendOnce(const QString& fileName, const QByteArray& bytes, const QDateTime& time)
{
    QFileInfo info(fileName);
    if (!QDir().mkpath(info.absolutePath()))
        return EIO;
    QFile file(fileName);
    if (file.exists() && file.size() > 0 && file.size() + bytes.size() > LogMaxFileSize) {
        if (!QFile::rename(fileName, LogSetAsideFileName(fileName, time)))
            return EIO;
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return EIO;
    if (file.size() == 0 && file.write(Preamble, PreambleSize) != PreambleSize)
        return EIO;
    return file.write(bytes) == bytes.size() ? 0 : EIO;
}

#endif

// Waiting helps while another program holds the file or an obstacle may go
// away. A full or read-only disk, missing rights or a file-size limit stay as
// they are, and the attempts run inside the log's lock: such a line is given
// up at once instead of holding up every thread that logs.
bool WorthRetrying(int code)
{
    switch (FileWriteCauseOf(code)) {
    case TFileWriteCause::fwcDiskFull:
    case TFileWriteCause::fwcReadOnly:
    case TFileWriteCause::fwcNoRight:
    case TFileWriteCause::fwcTooLarge:
        return false;
    default:
        return true;
    }
}

// 0 when the entry is in the file, else the system's code of the last attempt.
int AppendWithRetries(TLogState& s, const QString& fileName, const QByteArray& bytes, const QDateTime& time)
{
    int code = 0;
    for (int attempt = 1; attempt <= MaxAttempts; ++attempt) {
        if (attempt > 1) {
            ++s.Stats.Pauses;
            std::this_thread::sleep_for(std::chrono::milliseconds(s.RetryDelayMs.load()));
        }
        ++s.Stats.Attempts;
        try {
            code = AppendOnce(fileName, bytes, time);
        } catch (...) {
            code = EIO;
        }
        if (code == 0 || !WorthRetrying(code))
            break;
    }
    // After the last failed attempt the entry is lost for the file.
    if (code != 0)
        ++s.Stats.LostLines;
    return code;
}

// The status line's sentence about the first entry the file lost.
QString LostLineNotice(const QString& fileName, int code)
{
    const TFileWriteCause cause = FileWriteCauseOf(code, QFileInfo(fileName).absolutePath());
    const QString advice = cause == TFileWriteCause::fwcDiskFull
                               ? QStringLiteral("Zwolnij miejsce na dysku")
                               : QStringLiteral("Poproś administratora o usunięcie przyczyny");
    return QStringLiteral("Nie można zapisywać dziennika programu w pliku „%1”: %2. %3; do tego czasu wpisy "
                          "dziennika nie trafiają do pliku.")
        .arg(QDir::toNativeSeparators(fileName), FileWriteCauseText(cause, code), advice);
}

}  // namespace

QString LogLevelName(TLogLevel level)
{
    switch (level) {
    case TLogLevel::Information: return QStringLiteral("INFORMACJA");
    case TLogLevel::Warning: return QStringLiteral("OSTRZEŻENIE");
    case TLogLevel::Error: return QStringLiteral("BŁĄD");
    }
    throw ERangeError(QStringLiteral("Nieznany poziom wpisu dziennika: %1.").arg(int(level)));
}

QString FormatLogLine(const QDateTime& time, TLogLevel level, const QString& text)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral(" [")
           + LogLevelName(level) + QStringLiteral("] ") + text + QStringLiteral("\r\n");
}

QString LogSetAsideFileName(const QString& logFileName, const QDateTime& time)
{
    QString stem = logFileName;
    if (stem.endsWith(QStringLiteral(".log"), Qt::CaseInsensitive))
        stem.chop(4);
    stem += u'_' + time.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = stem + QStringLiteral(".log");
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = QStringLiteral("%1-%2.log").arg(stem).arg(n);
    return candidate;
}

void WriteLog(TLogLevel level, const QString& text) noexcept
{
    try {
        const QDateTime now = QDateTime::currentDateTime();
        TLogState& s = State();
        QString fileName;
        int lost = 0;
        {
            QMutexLocker lock(&s.Lock);
            ++tWriteDepth;
            struct DepthGuard { ~DepthGuard() { --tWriteDepth; } } guard;
            fileName = CurrentFileName(s);
            try {
                lost = AppendWithRetries(s, fileName, FormatLogLine(now, level, text).toUtf8(), now);
            } catch (...) {
            }
            // A write that comes from inside an insert must not insert again.
            if (tWriteDepth == 1) {
                try {
                    if (s.RowWriter)
                        s.RowWriter(now, level, text);
                } catch (...) {
                }
            }
        }
        // Told outside the lock: whoever shows it may log in turn.
        if (lost != 0)
            TellFileNoticeOnce(QStringLiteral("dziennik"), LostLineNotice(fileName, lost));
    } catch (...) {
    }
}

void LogInfo(const QString& text) noexcept { WriteLog(TLogLevel::Information, text); }
void LogWarning(const QString& text) noexcept { WriteLog(TLogLevel::Warning, text); }
void LogError(const QString& text) noexcept { WriteLog(TLogLevel::Error, text); }

QString LogProgramName()
{
    TLogState& s = State();
    QMutexLocker lock(&s.Lock);
    EnsureInitialised(s);
    return s.ProgramName;
}

QString LogComputerName()
{
    TLogState& s = State();
    QMutexLocker lock(&s.Lock);
    EnsureInitialised(s);
    return s.ComputerName;
}

QString LogUserName()
{
    TLogState& s = State();
    QMutexLocker lock(&s.Lock);
    EnsureInitialised(s);
    return s.UserName;
}

QString LogFileName()
{
    TLogState& s = State();
    QMutexLocker lock(&s.Lock);
    return CurrentFileName(s);
}

void SetLogFileName(const QString& fileName)
{
    TLogState& s = State();
    QMutexLocker lock(&s.Lock);
    s.FileNameOverride = fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath();
}

int LogRetryDelayMs() { return State().RetryDelayMs.load(); }

TLogFileStats LogFileStats()
{
    TLogState& s = State();
    QMutexLocker lock(&s.Lock);
    return s.Stats;
}

void ResetLogFileStats()
{
    TLogState& s = State();
    QMutexLocker lock(&s.Lock);
    s.Stats = {};
}
void SetLogRetryDelayMs(int ms) { State().RetryDelayMs.store(qMax(0, ms)); }

void SetLogRowWriter(TLogRowWriter writer)
{
    TLogState& s = State();
    QMutexLocker lock(&s.Lock);
    s.RowWriter = std::move(writer);
}
