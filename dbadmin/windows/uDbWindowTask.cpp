#include "dbadmin/windows/uDbWindowTask.h"

#include <QCoreApplication>
#include <QThread>

void StartWindowTask(std::function<void()> work)
{
    QThread* thread = QThread::create(std::move(work));
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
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
