#pragma once
// Writes that fail at a chosen byte, without mounting anything: TWriteFault
// stands in for the system's write and fsync under the careful writer
// (base/uSafeFile.h) for the files a test names. They take `limit` bytes in
// all, the write that crosses it is short, as the system's is, and then
// writes fail with the chosen code (ENOSPC: a full disk). The system's own
// limits and the checks after a fault are in tests/common/FileFaults.h.

#include "base/uSafeFile.h"
#include "tests/common/FileFaults.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

namespace TestFiles {

// The path of an open descriptor.
inline QString PathOf(int fd)
{
    return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
}

class TWriteFault {
public:
    // Files whose path `matches` take `limit` bytes, then fail with `code`.
    // A negative limit counts from the end of the first write: -1 lets all
    // but its last byte through. With `failSync` their fsync fails with EIO
    // however much was written.
    TWriteFault(std::function<bool(const QString& path)> matches, qint64 limit, int code = ENOSPC,
                bool failSync = false)
        : FState(std::make_shared<TState>())
    {
        FState->Matches = std::move(matches);
        FState->Limit = limit;
        FState->Code = code;
        std::shared_ptr<TState> state = FState;
        TFileWriteHooks hooks;
        hooks.Write = [state](int fd, const char* data, qint64 size, qint64 offset) -> qint64 {
            qint64 allowed = size;
            if (state->Matches(PathOf(fd))) {
                ++state->Writes;
                if (state->Limit < 0)
                    state->Limit = std::max<qint64>(0, size + state->Limit);
                allowed = std::min(size, state->Limit - state->Taken);
                if (allowed <= 0) {
                    ++state->Refused;
                    errno = state->Code;
                    return -1;
                }
            }
            const ssize_t n = offset >= 0 ? ::pwrite(fd, data, size_t(allowed), off_t(offset))
                                          : ::write(fd, data, size_t(allowed));
            if (n > 0 && state->Matches(PathOf(fd)))
                state->Taken += n;
            return n;
        };
        if (failSync)
            hooks.Sync = [state](int fd) {
                if (state->Matches(PathOf(fd))) {
                    ++state->Refused;
                    errno = EIO;
                    return -1;
                }
                return ::fsync(fd);
            };
        SetFileWriteHooks(std::move(hooks));
    }
    ~TWriteFault() { SetFileWriteHooks({}); }
    TWriteFault(const TWriteFault&) = delete;
    TWriteFault& operator=(const TWriteFault&) = delete;

    // Files in the folder (or below it).
    static std::function<bool(const QString&)> In(const QString& folder)
    {
        const QString prefix = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + u'/';
        return [prefix](const QString& path) { return path.startsWith(prefix); };
    }
    // Every file.
    static std::function<bool(const QString&)> Any()
    {
        return [](const QString&) { return true; };
    }

    int Writes() const { return FState->Writes; }
    int Refused() const { return FState->Refused; }

private:
    struct TState {
        std::function<bool(const QString&)> Matches;
        qint64 Limit = 0;
        int Code = ENOSPC;
        qint64 Taken = 0;
        int Writes = 0;
        int Refused = 0;
    };
    std::shared_ptr<TState> FState;
};

// A fault that lasts as long as the object it starts lives.
using TFaultStart = std::function<std::shared_ptr<void>()>;

inline TFaultStart FreeBytes(std::function<bool(const QString&)> matches, qint64 bytes, int code = ENOSPC,
                             bool failSync = false)
{
    return [=] { return std::shared_ptr<void>(std::make_shared<TWriteFault>(matches, bytes, code, failSync)); };
}
inline TFaultStart FreeBytesIn(const QString& folder, qint64 bytes, int code = ENOSPC, bool failSync = false)
{
    return FreeBytes(TWriteFault::In(folder), bytes, code, failSync);
}
inline TFaultStart SizeLimit(qint64 bytes)
{
    return [bytes] { return std::shared_ptr<void>(std::make_shared<TFileSizeLimit>(bytes)); };
}

// One way for a write to fail and the message the clerk must read then.
struct TFaultCase {
    const char* Name;
    TFaultStart Start;
    QString Message;
};

// Runs `write` (which returns the message it gave, empty for none) under
// each fault; `afterEach` checks what the fault left once it is gone.
inline void ExpectEachFault(const std::vector<TFaultCase>& cases, const std::function<QString()>& write,
                            const std::function<void()>& afterEach)
{
    for (const TFaultCase& fault : cases) {
        SCOPED_TRACE(fault.Name);
        QString message;
        {
            const std::shared_ptr<void> active = fault.Start();
            message = write();
        }
        EXPECT_EQ(message.toStdString(), fault.Message.toStdString());
        afterEach();
    }
}

}  // namespace TestFiles
