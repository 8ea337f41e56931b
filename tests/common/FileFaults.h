#pragma once
// Files that cannot be written, made without mounting anything, and what a
// test checks after a refused write: the old file byte for byte and nothing
// left beside it.
//
// - TFileSizeLimit is the system's own limit (RLIMIT_FSIZE) of the process,
//   with SIGXFSZ ignored: a write past the limit stops short and the next one
//   fails with EFBIG, for every writer, the ones outside the program too.
// - RunWithoutRights runs a check in a child process that may not write where
//   only root could (root ignores the rights of folders).
// tests/common/FileWriteFaults.h adds faults of the careful writer itself.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestFiles {

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(qint64 bytes)
    {
        FSignal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &FSaved);
        rlimit limit = FSaved;
        limit.rlim_cur = rlim_t(bytes);
        FSet = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~TFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FSignal);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
    bool IsSet() const { return FSet; }

private:
    rlimit FSaved{};
    void (*FSignal)(int) = SIG_DFL;
    bool FSet = false;
};

// Every entry of the folder, hidden ones too, sorted.
inline QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

inline QByteArray ReadBytes(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile f(fileName);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// Runs `check` in a child process; for root the child first gives up its
// rights (user and group "nobody"), so that the rights of folders stop it as
// they stop a clerk. Returns what the check returned, or a text starting with
// "!" when the child could not run it.
inline QString RunWithoutRights(const std::function<QString()>& check)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return QStringLiteral("!pipe");
    const pid_t pid = ::fork();
    if (pid < 0)
        return QStringLiteral("!fork");
    if (pid == 0) {
        ::close(pipeFds[0]);
        QByteArray out;
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            out = "!setuid";
        else
            out = check().toUtf8();
        const char* p = out.constData();
        qint64 left = out.size();
        while (left > 0) {
            const ssize_t n = ::write(pipeFds[1], p, size_t(left));
            if (n <= 0)
                break;
            p += n;
            left -= n;
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray in;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        in.append(buf, n);
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("!child");
    return QString::fromUtf8(in);
}

}  // namespace TestFiles
