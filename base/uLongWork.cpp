#include "base/uLongWork.h"

#include <QCoreApplication>
#include <QList>

#include <utility>

namespace {

// Only the user-interface thread touches these: the calls come queued to it.
int Running = 0;
QList<std::function<void()>> Held;

}  // namespace

void BeginLongWork() { ++Running; }

void EndLongWork()
{
    if (Running == 0 || --Running > 0)
        return;
    const QList<std::function<void()>> held = std::exchange(Held, {});
    QCoreApplication* app = QCoreApplication::instance();
    for (const std::function<void()>& call : held) {
        // Queued, so that they run once the caller of the work has the
        // program back (as the held timers do), each through the gate again.
        if (app)
            QMetaObject::invokeMethod(app, [call] { AfterLongWork(call); }, Qt::QueuedConnection);
        else
            call();
    }
}

bool LongWorkRunning() { return Running > 0; }

void AfterLongWork(std::function<void()> call)
{
    if (!call)
        return;
    if (Running > 0) {
        Held.append(std::move(call));
        return;
    }
    call();
}
