#pragma once
// The windows of the session start that belong to this program rather than
// to the generic start-up steps: the first-start question and the sign-in
// window, held as replaceable entries (as the main window holds its dialogs)
// so that a start without a screen can do without them. The dialogs of the
// generic steps (connection question, errors, company selection) are core's
// StartupUi(); BindStartupDialogs() lets the program's windows answer both.

#include "users/windows/uLoginTypes.h"

#include <QString>
#include <functional>

class TUserRepository;

// The buttons of the first-start question.
enum class TDatabaseChoice { Local, Other, Merolt, Quit };

using TChooseDatabaseFunc = std::function<TDatabaseChoice(const QString& text, bool offerMerolt)>;
// The sign-in window as TfrmLogin::Execute shows it.
using TLoginWindowFunc = std::function<TLoginOutcome(TUserRepository* users, TUser& user, const QString& programTitle,
                                                     const TLoginConfigureProc& configure)>;

struct TStartupWindows {
    // The first-start question. Default: the local database, unasked (a start
    // without a screen).
    TChooseDatabaseFunc ChooseDatabase;
    // The sign-in window. Unset: nobody can sign in, and the start ends as
    // soon as the database is ready.
    TLoginWindowFunc Login;
};

// The program-wide entries (filled once before the start).
TStartupWindows& StartupWindows();

// The first-start question "Baza danych programu": "Baza lokalna" (the
// default button), "Inna baza...", "Baza Merolt" (only when offered) and
// "Zakończ program".
TDatabaseChoice AskDatabaseChoice(const QString& text, bool offerMerolt);
// Stands in for the connection window until the database tools join the
// program: it says that the window is not available yet and saves nothing.
bool EditConnectionsStandIn(const QString& configFileName);

// The set-up of the sign-in window at the start: the session lock's check;
// after the default administrator was made (`createdAdmin` names him) his
// login filled in and the note that his password must be replaced; otherwise
// the remembered login of this computer, when there is one.
TLoginConfigureProc LoginWindowSetup(const TCheckUserFunc& check, const QString& createdAdmin,
                                     const TLoginConfigureProc& remembered);

// False on Qt's offscreen and minimal platforms, where no one sees a window.
bool HasScreen();
// Puts the program's windows into the start's entries: the first-start
// question, the sign-in window, the connection question and the stand-in of
// the connection window, the error dialogs.
void UseStartupWindows();
// With a screen, UseStartupWindows(); without one the start's questions take
// their refusing defaults and errors are only logged.
void BindStartupDialogs();
