#include "dbadmin/windows/uDbWindowTask.h"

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
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

void PostToWindow(const TDbWindowTokenPtr& token, std::function<void()> call)
{
    PostToUi([token, call = std::move(call)] {
        if (!token->IsReleased())
            call();
    });
}
