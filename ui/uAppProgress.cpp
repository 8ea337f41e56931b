#include "ui/uAppProgress.h"

#include "ui/uAppDataChanges.h"

#include "base/uLongWork.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QPointer>
#include <QScopeGuard>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

int ShowAfter = 400;
// Events are let through this often at most: each pass costs more than a
// person of quick work.
constexpr int PumpEvery = 40;

// Closing the window (its close button, Escape) stops the work where that is
// offered, and is ignored where it is not.
class TProgressWindow : public QDialog {
public:
    TProgressWindow(QWidget* parent, std::function<void()> stop) : QDialog(parent), FStop(std::move(stop)) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        if (FStop)
            FStop();
    }
    void reject() override
    {
        if (FStop)
            FStop();
    }

private:
    std::function<void()> FStop;
};

int Running = 0;
std::function<void(QDialog*)> PumpHook;

// While long work runs, the timer events of every object outside its progress
// window are held back and handed on once the work has ended. The passes of
// events exclude timers already; this catches those a platform's event loop
// sends all the same.
class TTimerHold : public QObject {
public:
    static TTimerHold& Instance()
    {
        static TTimerHold* hold = new TTimerHold;
        return *hold;
    }
    QPointer<QDialog> Window;

    void Release()
    {
        std::vector<std::pair<QPointer<QObject>, int>> held;
        held.swap(FHeld);
        for (const auto& [object, id] : held)
            if (object)
                QCoreApplication::postEvent(object, new QTimerEvent(id));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Timer || Inside(watched))
            return false;
        const int id = static_cast<QTimerEvent*>(event)->timerId();
        for (const auto& [object, heldId] : FHeld)
            if (object == watched && heldId == id)
                return true;
        FHeld.emplace_back(watched, id);
        return true;
    }

private:
    bool Inside(QObject* object) const
    {
        for (QObject* o = object; o; o = o->parent())
            if (Window && o == Window)
                return true;
        return false;
    }
    std::vector<std::pair<QPointer<QObject>, int>> FHeld;
};

QString CountText(int done, int total) { return QStringLiteral("Pracownicy: %1 z %2.").arg(done).arg(total); }

}  // namespace

TAppWaitCursor::TAppWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

TAppWaitCursor::~TAppWaitCursor() { QApplication::restoreOverrideCursor(); }

TAppProgress::TAppProgress(QWidget* parent, const QString& text, bool canStop)
    : FParent(parent), FText(text), FCanStop(canStop)
{
    FSince.start();
    FPumped.start();
    BeginLongWork();
    if (Running++ == 0 && qApp)
        qApp->installEventFilter(&TTimerHold::Instance());
}

TAppProgress::~TAppProgress()
{
    FWindow.reset();
    const auto end = qScopeGuard([] { EndLongWork(); });
    if (--Running > 0)
        return;
    TTimerHold& hold = TTimerHold::Instance();
    if (qApp)
        qApp->removeEventFilter(&hold);
    hold.Window = nullptr;
    hold.Release();
    QueueDataChangeDelivery();
}

void TAppProgress::SetShowAfter(int milliseconds) { ShowAfter = milliseconds; }

bool TAppProgress::IsRunning() { return Running > 0; }

void TAppProgress::SetPumpHook(std::function<void(QDialog*)> hook) { PumpHook = std::move(hook); }

QDialog* TAppProgress::Window() const { return FWindow.get(); }

TAppProgressFunc TAppProgress::Func()
{
    return [this](int done, int total) { Step(done, total); };
}

void TAppProgress::Show()
{
    auto stop = [this] {
        FStopped = true;
        FStop->setEnabled(false);
        FCount->setText(QStringLiteral("Przerywanie pracy..."));
    };
    FWindow = std::make_unique<TProgressWindow>(FParent, FCanStop ? std::function<void()>(stop) : nullptr);
    FWindow->setObjectName(QStringLiteral("frmAppProgress"));
    FWindow->setWindowTitle(FText);
    // Modal: while the window pumps events, no other window takes the
    // clerk's input.
    FWindow->setWindowModality(Qt::ApplicationModal);
    FWindow->setWindowFlag(Qt::WindowCloseButtonHint, FCanStop);
    auto* layout = new QVBoxLayout(FWindow.get());
    auto* text = new QLabel(FText, FWindow.get());
    text->setObjectName(QStringLiteral("lblProgressText"));
    text->setWordWrap(true);
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    layout->addWidget(text);
    FBar = new QProgressBar(FWindow.get());
    FBar->setObjectName(QStringLiteral("pbProgress"));
    layout->addWidget(FBar);
    FCount = new QLabel(FWindow.get());
    FCount->setObjectName(QStringLiteral("lblProgressCount"));
    layout->addWidget(FCount);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    FStop = new QPushButton(QStringLiteral("Przerwij"), FWindow.get());
    FStop->setObjectName(QStringLiteral("btnProgressStop"));
    FStop->setVisible(FCanStop);
    QObject::connect(FStop, &QPushButton::clicked, FWindow.get(), stop);
    buttons->addWidget(FStop);
    layout->addLayout(buttons);
    FWindow->resize(420, FWindow->sizeHint().height());
    TTimerHold::Instance().Window = FWindow.get();
    FWindow->show();
}

void TAppProgress::Step(int done, int total)
{
    // A window just shown paints at once.
    const bool showing = !FWindow && FSince.elapsed() >= ShowAfter;
    if (showing)
        Show();
    // The bar repaints itself at once on every new percent, so the count
    // is shown when the window takes events, not at every step.
    const bool pump = showing || FPumped.elapsed() >= PumpEvery || done >= total;
    if (FWindow && !FStopped && pump) {
        FBar->setRange(0, total);
        FBar->setValue(done);
        FCount->setText(CountText(done, total));
    }
    if (pump)
        Pump();
    if (FStopped)
        throw EAppStopped();
}

void TAppProgress::Pump()
{
    FPumped.restart();
    // With the modal window up only it takes input; before that, none does.
    // Timers and sockets wait for the end of the work.
    QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers;
    if (!FWindow)
        flags |= QEventLoop::ExcludeUserInputEvents;
    QApplication::processEvents(flags);
    if (PumpHook)
        PumpHook(FWindow.get());
}

void RunWithAppProgress(QWidget* parent, const QString& text, bool canStop,
                        const std::function<void(TAppProgressFunc)>& tell, const std::function<void()>& work)
{
    TAppProgress progress(parent, text, canStop);
    tell(progress.Func());
    const auto untell = qScopeGuard([&] { tell({}); });
    work();
}
