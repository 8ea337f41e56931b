/*
 * Runs one blocking server call at a time on the user-interface thread while its window is locked
 * except for a stop button. Run keeps the call's state on its own stack and publishes it through
 * Running, which the query methods and the stop button read. The stop button, the window's
 * destruction and FreeWhenDone all act on the same cancel object. After the call the window is
 * unlocked and the listeners told, and only then does Run pass on the call's exception, or log it
 * if the window is gone. This state has no lock, so it must stay on one thread.
 */
#include "ui/uAppBusyCall.h"

#include "ui/uAppCodeForm.h"
#include "ui/uAppIcons.h"
#include "ui/uAppLayout.h"

#include "base/uException.h"
#include "base/uLog.h"
#include "platform/uHttpClient.h"

#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>
#include <map>
#include <utility>

namespace {

// StopButton finds the button by this object name, which is why a window gets just one.
constexpr char kStopButtonName[] = "btnAppBusyStop";

// Lives on the stack of Run. Form turns null when the window is destroyed; FreeAtEnd marks a
// window that still exists but is to be freed after the call.
struct TRunning {
    QPointer<TAppCodeForm> Form;
    QString Text;
    THttpCancelPtr Cancel;
    bool FreeAtEnd = false;
};

// The one call that waits, when one does.
TRunning* Running = nullptr;
// Created on first use, so registering does not depend on the order in which static objects are
// set up.
std::map<int, std::function<void()>>& Listeners()
{
    static std::map<int, std::function<void()>> listeners;
    return listeners;
}
int NextListener = 1;
std::function<void(TAppCodeForm*)> StartedHook;

void TellListeners()
{
    // A listener may remove itself while told.
    const auto listeners = Listeners();
    // The copy also means that a listener removed by another one is still told in this round, and
    // one added now waits for the next change.
    for (const auto& [id, changed] : listeners)
        if (changed)
            changed();
}

// Removes every trailing dot, "Pobieranie..." as well as "Pobieranie…", so that callers can add
// their own punctuation.
QString WithoutEllipsis(QString text)
{
    while (text.endsWith(u'…') || text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// "Pobieranie stanu…" inside a sentence: "pobieranie stanu" (the rest keeps
// its capitals: UPO, ZUS).
QString InSentence(const QString& text)
{
    QString t = WithoutEllipsis(text);
    if (!t.isEmpty())
        t[0] = t[0].toLower();
    return t;
}

QPushButton* EnsureStopButton(TAppCodeForm* form)
{
    if (QPushButton* stop = TAppBusyCall::StopButton(form))
        return stop;
    // A button of its own, not a footer command: it must answer whatever the
    // window's fields hold (a command refuses while a date field holds no
    // date) and whatever the host does with a tab's footer buttons.
    auto* stop = new QPushButton(QStringLiteral("Przerwij"), form);
    stop->setObjectName(QString::fromLatin1(kStopButtonName));
    // In a dialog an auto-default button could be pressed by Enter in a field.
    stop->setAutoDefault(false);
    stop->setFixedHeight(32);
    // At least 120 wide: a text of 50 gives 106 and is raised to 120, a text of 80 gives 136.
    stop->setFixedWidth(std::max(120, stop->fontMetrics().horizontalAdvance(stop->text()) + 56));
    LoadAppIcon(stop, TAppIcon::aiCancel, 16);
    stop->setToolTip(QStringLiteral("Przestań czekać na odpowiedź serwera; komunikat powie, czy serwer mógł już "
                                    "otrzymać żądanie."));
    form->AddItem(form->Footer(), stop, QString(), TAppAlignHorz::ahRight)->SetAlignVert(TAppAlignVert::avCenter);
    QObject::connect(stop, &QPushButton::clicked, form, [] {
        // The button outlives single calls, so it looks up the current one at each click. Cancel
        // only requests the end; Run returns when the call itself does.
        if (Running && Running->Cancel) {
            Running->Cancel->Cancel();
            if (Running->Form)
                Running->Form->SetStatus(QStringLiteral("Przerywanie połączenia…"));
        }
    });
    return stop;
}

// The parts of the window that take input while the call waits are
// disabled apart from what the window's own code switches (it enables and
// disables the layout items around its controls, Body's children and the
// footer's items), so that whatever it sets meanwhile keeps for afterwards:
// the body as a whole, and the footer's buttons themselves.
class TDisabledWindow {
public:
    TDisabledWindow(TAppCodeForm* form, QPushButton* stop) : FForm(form), FStop(stop)
    {
        Disable(form->Body());
        for (TAppLayoutItem* item : form->Footer()->Items())
            if (item->Control() != stop && qobject_cast<QPushButton*>(item->Control()))
                Disable(item->Control());
        form->SetControlVisible(stop, true);
        form->SetControlEnabled(stop, true);
        stop->setEnabled(true);
        form->UpdateFooter();
    }
    // Only what the constructor disabled is enabled again, so a button that was already off stays
    // off. Nothing is restored once the window is gone.
    ~TDisabledWindow()
    {
        if (!FForm)
            return;
        for (const QPointer<QWidget>& w : FDisabled)
            if (w)
                w->setEnabled(true);
        if (FStop)
            FForm->SetControlVisible(FStop, false);
        FForm->UpdateFooter();
    }

private:
    void Disable(QWidget* w)
    {
        if (!w || !w->isEnabled())
            return;
        w->setEnabled(false);
        FDisabled << w;
    }
    // Guarded pointers, because events handled during the call can delete the window or single
    // buttons.
    QPointer<TAppCodeForm> FForm;
    QPointer<QPushButton> FStop;
    QList<QPointer<QWidget>> FDisabled;
};

}  // namespace

TAppCallEnd TAppBusyCall::Run(TAppCodeForm* form, const QString& text, const std::function<void()>& call)
{
    if (!form)
        throw EArgumentNullException(QStringLiteral("Połączenie z serwerem wymaga okna, które na nie czeka."));
    // A nested event loop can bring a second command here while the first is still on the stack;
    // it is refused, not queued.
    if (Running) {
        form->SetStatus(QStringLiteral("Trwa %1 - poczekaj na koniec albo naciśnij „Przerwij”%2, potem spróbuj "
                                       "ponownie.")
                            .arg(InSentence(Running->Text),
                                 Running->Form == form ? QString() : QStringLiteral(" w oknie, które czeka")),
                        true);
        return TAppCallEnd::aceRefused;
    }
    TRunning running;
    running.Form = form;
    running.Text = text;
    // Shared, because the destroyed handler below keeps its own reference to it.
    running.Cancel = std::make_shared<THttpCancel>();
    QPushButton* stop = EnsureStopButton(form);
    Running = &running;
    // A window deleted while it waits stops the call.
    const QMetaObject::Connection gone =
        QObject::connect(form, &QObject::destroyed, [cancel = running.Cancel] { cancel->Cancel(); });
    std::exception_ptr failure;
    {
        // The inner block sets the order of the clean-up: the cancel scope ends first, then the
        // window is unlocked, and both happen before the exception is passed on.
        const TDisabledWindow disabled(form, stop);
        form->SetStatus(text);
        TellListeners();
        const THttpCancelScope scope(running.Cancel);
        try {
            if (StartedHook)
                StartedHook(form);
            call();
        } catch (...) {
            // Held back so that the steps below run after a failure too; an exception from the
            // started hook is treated like one from the call.
            failure = std::current_exception();
        }
        // Cleared before the window is unlocked and the listeners are told, so that IsRunning
        // already answers false to them. It must not outlive this function, as it points to a
        // local.
        Running = nullptr;
    }
    QObject::disconnect(gone);
    TellListeners();
    if (running.Form && !running.FreeAtEnd) {
        if (failure)
            std::rethrow_exception(failure);
        return TAppCallEnd::aceDone;
    }
    // Deferred, because the command that called Run may be a method of this window and still be on
    // the stack.
    if (running.Form)
        running.Form->deleteLater();
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            Dropped(text, ExceptionMessage(e));
        } catch (...) {
            Dropped(text, QString());
        }
    }
    return TAppCallEnd::aceWindowGone;
}

void TAppBusyCall::Dropped(const QString& text, const QString& answer)
{
    // Both values go in with one arg call, so a "%2" inside the answer stays plain text.
    LogWarning(QStringLiteral("%1 - okno zamknięto w trakcie, odpowiedź pominięta%2")
                   .arg(WithoutEllipsis(text), answer.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + answer));
}

bool TAppBusyCall::IsRunning() { return Running != nullptr; }

// The test of form keeps a null argument from matching a running call whose window is already
// gone.
bool TAppBusyCall::IsBusy(const QWidget* form) { return Running && form && Running->Form == form; }

QString TAppBusyCall::RunningText() { return Running ? WithoutEllipsis(Running->Text) : QString(); }

QString TAppBusyCall::WaitText(const QWidget* form)
{
    return QStringLiteral("Trwa %1 - poczekaj na koniec albo naciśnij „Przerwij”%2.")
        .arg(InSentence(RunningText()), IsBusy(form) ? QString() : QStringLiteral(" w oknie, które czeka"));
}

bool TAppBusyCall::FreeWhenDone(QWidget* form)
{
    // False means that nothing was arranged and freeing the window is still up to the caller.
    if (!IsBusy(form))
        return false;
    Running->FreeAtEnd = true;
    Running->Cancel->Cancel();
    return true;
}

QPushButton* TAppBusyCall::StopButton(const TAppCodeForm* form)
{
    return form ? form->findChild<QPushButton*>(QString::fromLatin1(kStopButtonName)) : nullptr;
}

int TAppBusyCall::AddListener(std::function<void()> changed)
{
    // Ids start at 1 and go up, so the map also keeps the listeners in the order they were added.
    const int id = NextListener++;
    Listeners()[id] = std::move(changed);
    return id;
}

void TAppBusyCall::RemoveListener(int id) { Listeners().erase(id); }

void TAppBusyCall::SetStartedHook(std::function<void(TAppCodeForm*)> hook) { StartedHook = std::move(hook); }
