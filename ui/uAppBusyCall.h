#pragma once
// A command that waits for another machine (a call to the e-Declarations
// gateway, to the ZUS report service) on the user-interface thread. The HTTP
// client keeps the program painted with a nested event loop while it waits,
// so clicks, timers and the tabbed host's closing go on meanwhile; this is
// what keeps them from reaching the command's window:
// - the window's body and footer buttons are disabled (a second click cannot
//   start the call again), and a "Przerwij" button in its footer stops the
//   call (the client notices within a fraction of a second);
// - the window refuses to close (its close box, Escape, its tab's close
//   button, the host's closing of every tab), and the main window refuses a
//   change of company or of user, saying what runs;
// - one such call runs at a time in the whole program: another command of
//   this kind is refused while one waits;
// - a window freed all the same (the program ends, a test deletes it) stops
//   the call, and the command learns that its window is gone, so that
//   nothing of the call's answer touches it.

#include "ui/uAppCodeForm.h"

#include <QString>

#include <functional>

class QPushButton;
class QWidget;

enum class TAppCallEnd {
    aceRefused,    // did not run: another call waits (the window's status says so)
    aceDone,       // ran to its end (an exception of the call passed on)
    aceWindowGone  // ran, and its window was freed meanwhile: touch nothing of it
};

class TAppBusyCall {
public:
    // Runs `call` for the window with `text` ("Pobieranie stanu i UPO z bramki
    // e-Deklaracje…") in its status line. The call's exceptions pass on
    // while the window stands; once it is gone they are logged and dropped.
    static TAppCallEnd Run(TAppCodeForm* form, const QString& text, const std::function<void()>& call);
    // Run, with a refusal of the area's exception class shown in the
    // window's status as an error; true when the call ended without one
    // (false also when it did not run, or its window went meanwhile).
    template <class TRefusal>
    static bool RunRefusing(TAppCodeForm* form, const QString& text, const std::function<void()>& call)
    {
        bool refused = false;
        QString refusal;
        const TAppCallEnd end = Run(form, text, [&] {
            try {
                call();
            } catch (const TRefusal& e) {
                refused = true;
                refusal = e.message();
            }
        });
        if (end == TAppCallEnd::aceWindowGone && refused)
            Dropped(text, refusal);
        if (end != TAppCallEnd::aceDone)
            return false;
        if (refused)
            form->SetStatus(refusal, true);
        return !refused;
    }

    // Logs the answer of a call whose window went meanwhile.
    static void Dropped(const QString& text, const QString& answer);

    // True while a call waits, in any window.
    static bool IsRunning();
    // True while a call of that window waits.
    static bool IsBusy(const QWidget* form);
    // What waits ("Pobieranie stanu i UPO z bramki e-Deklaracje"), empty
    // when nothing does.
    static QString RunningText();
    // The sentence a refused close or change gives while a call waits; in
    // the waiting window itself it needs not say which window has
    // "Przerwij".
    static QString WaitText(const QWidget* form = nullptr);
    // The host frees a window whose call still waits: the call is stopped
    // and the window freed once the call has returned.
    static bool FreeWhenDone(QWidget* form);
    // The "Przerwij" button of the window, null before its first call.
    static QPushButton* StopButton(const TAppCodeForm* form);

    // Told when a call begins and when it ends (the main window disables its
    // company and user commands meanwhile); the id removes the listener.
    static int AddListener(std::function<void()> changed);
    static void RemoveListener(int id);
    // Tests: runs once the call's window is set up, before the call.
    static void SetStartedHook(std::function<void(TAppCodeForm* form)> hook);
};
