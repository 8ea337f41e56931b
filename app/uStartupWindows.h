#pragma once
// The windows of the session start that belong to this program rather than
// to the generic start-up steps: the first-start question and the sign-in
// window. The windows fill their entry when they join the program; until
// then the start does without them, as each entry says. The dialogs of the
// generic steps (connection question, errors, company selection) are core's
// StartupUi(); BindStartupDialogs() lets the program dialog answer them.

#include "users/uRememberedLogin.h"
#include "users/uUser.h"

#include <QString>
#include <functional>

class TUserRepository;

// The buttons of the first-start question.
enum class TDatabaseChoice { Local, Other, Merolt, Quit };

// How the sign-in window ended.
enum TLoginOutcome { loPending, loSuccess, loCancelled, loLocked };

// The check of a user who gave the right password: false, with a message the
// window shows, keeps him out (his session is held elsewhere).
using TCheckUserFunc = std::function<bool(const TUser& user, QString& message)>;

// What the sign-in window is given besides the users repository.
struct TLoginRequest {
    QString ProgramTitle;
    // The login filled in ("Admin" right after the default administrator was made).
    QString InitialLogin;
    // A note shown as a status that is not an error.
    QString StatusText;
    // The session lock's check; empty without a lock.
    TCheckUserFunc CheckUser;
    // The remembered login of this computer; empty functions when none is offered.
    TRememberedLoginFunctions Remembered;
};

struct TStartupWindows {
    // The first-start question "Baza danych programu" with the buttons
    // "Baza lokalna" (default), "Inna baza...", "Baza Merolt" (only when
    // offered) and "Zakończ program". Default: Local, the default button.
    std::function<TDatabaseChoice(const QString& text, bool offerMerolt)> ChooseDatabase;
    // The sign-in window: loSuccess with `user` filled, or how it ended. Unset:
    // nobody can sign in, and the start ends as soon as the database is ready.
    std::function<TLoginOutcome(TUserRepository& users, const TLoginRequest& request, TUser& user)> Login;
};

// The program-wide entries (filled once before the start).
TStartupWindows& StartupWindows();

// False on Qt's offscreen and minimal platforms, where no one sees a window.
bool HasScreen();
// With a screen, the program dialog shows the start's errors and unexpected
// exceptions; without one they are only logged.
void BindStartupDialogs();
