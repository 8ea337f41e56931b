/*
 * Passes on one notice per key until a reset, queueing texts while no procedure is installed. The
 * lock guards the shared state but is released before the procedure runs, so the procedure may
 * call back in here.
 */
#include "base/uFileNotices.h"

#include <QMutex>
#include <QSet>
#include <QStringList>

namespace {

struct TNotices {
    QMutex Lock;
    QSet<QString> Told;
    QStringList Waiting;
    TFileNoticeProc Proc;
};

TNotices& Notices()
{
    static TNotices notices;
    return notices;
}

}  // namespace

void SetFileNoticeProc(TFileNoticeProc proc)
{
    TNotices& n = Notices();
    QStringList waiting;
    {
        QMutexLocker lock(&n.Lock);
        n.Proc = proc;
        // Swapping empties the queue under the lock, so no text is delivered twice.
        if (proc)
            waiting.swap(n.Waiting);
    }
    for (const QString& text : std::as_const(waiting))
        proc(text);
}

bool TellFileNoticeOnce(const QString& key, const QString& text) noexcept
{
    try {
        TNotices& n = Notices();
        TFileNoticeProc proc;
        {
            QMutexLocker lock(&n.Lock);
            if (n.Told.contains(key))
                return false;
            // Marked before delivery, so a concurrent call with the same key returns false.
            n.Told.insert(key);
            if (!n.Proc) {
                n.Waiting << text;
                return true;
            }
            proc = n.Proc;
        }
        proc(text);
        return true;
    } catch (...) {
        return false;
    }
}

bool FileNoticeTold(const QString& key)
{
    TNotices& n = Notices();
    QMutexLocker lock(&n.Lock);
    return n.Told.contains(key);
}

void ResetFileNotices()
{
    TNotices& n = Notices();
    QMutexLocker lock(&n.Lock);
    n.Told.clear();
    n.Waiting.clear();
}
