#include "dbadmin/windows/uDbWindowTask.h"

#include "base/uLongWork.h"

#include <QCoreApplication>
#include <QThreadPool>

void StartWindowTask(std::function<void()> work)
{
    // The program's pool: its threads are joined when the program ends, so
    // a task never outlives the objects it uses.
    QThreadPool::globalInstance()->start(std::move(work));
}

void PostToUi(std::function<void()> call)
{
    // A result that writes waits for the end of a long write running there.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [call = std::move(call)] { AfterLongWork(call); }, Qt::QueuedConnection);
}

void PostToWindow(const TDbWindowTokenPtr& token, std::function<void()> call)
{
    PostToUi([token, call = std::move(call)] {
        if (!token->IsReleased())
            call();
    });
}
