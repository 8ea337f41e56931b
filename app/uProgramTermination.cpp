#include "app/uProgramTermination.h"

#include "app/uPelvoMainForm.h"
#include "base/uLog.h"
#include "ui/uAppCommand.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int GSignalPipe[2] = {-1, -1};
struct sigaction GPreviousTerm;
struct sigaction GPreviousInt;

extern "C" void OnSignal(int signal)
{
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(GSignalPipe[0], &byte, 1);
    errno = saved;
}

// Ends a dialog as its refusing button would, once its own event loop runs.
void Refuse(QDialog* dialog)
{
    QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
}

}  // namespace

TProgramTermination::TProgramTermination(QObject* parent) : QObject(parent)
{
    if (GSignalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, GSignalPipe) != 0) {
        LogWarning(QStringLiteral("Program: nie można obsłużyć sygnałów zakończenia (SIGTERM, SIGINT)."));
        return;
    }
    // Neither end may block: the handler must return at once, and the reader
    // takes what is there and stops.
    ::fcntl(GSignalPipe[0], F_SETFL, O_NONBLOCK);
    ::fcntl(GSignalPipe[1], F_SETFL, O_NONBLOCK);
    FNotifier = new QSocketNotifier(GSignalPipe[1], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] { RunAppCommand([this] { ReadSignal(); }); });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &GPreviousTerm);
    ::sigaction(SIGINT, &action, &GPreviousInt);
}

TProgramTermination::~TProgramTermination()
{
    if (qApp)
        qApp->removeEventFilter(this);
    if (!FNotifier)
        return;
    ::sigaction(SIGTERM, &GPreviousTerm, nullptr);
    ::sigaction(SIGINT, &GPreviousInt, nullptr);
    delete FNotifier;
    FNotifier = nullptr;
    ::close(GSignalPipe[0]);
    ::close(GSignalPipe[1]);
    GSignalPipe[0] = GSignalPipe[1] = -1;
}

void TProgramTermination::SetMainWindow(TfrmPelvoMain* window) { FMainWindow = window; }

QString TProgramTermination::SignalName(int signal)
{
    switch (signal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    default:
        return QString::number(signal);
    }
}

void TProgramTermination::ReadSignal()
{
    char byte = 0;
    bool received = false;
    while (::read(GSignalPipe[1], &byte, 1) == 1) {
        if (!received)
            Request(static_cast<unsigned char>(byte));
        received = true;
    }
    // A second signal ends the program at once, as if it had never been
    // watched: the one who sends it does not want to wait for the order.
    if (received) {
        ::sigaction(SIGTERM, &GPreviousTerm, nullptr);
        ::sigaction(SIGINT, &GPreviousInt, nullptr);
    }
}

void TProgramTermination::Request(int signal)
{
    if (FRequested)
        return;
    FRequested = true;
    LogInfo(QStringLiteral("Program otrzymał sygnał %1 - zamykanie programu.").arg(SignalName(signal)));
    qApp->installEventFilter(this);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            Refuse(dialog);
    // After the questions on screen have been answered: the close must not
    // run inside their event loops.
    QTimer::singleShot(0, this, [this] {
        if (FMainWindow)
            FMainWindow->CloseForTermination();
    });
}

bool TProgramTermination::eventFilter(QObject* watched, QEvent* e)
{
    if (FRequested && e->type() == QEvent::Show)
        if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
            Refuse(dialog);
    return QObject::eventFilter(watched, e);
}
