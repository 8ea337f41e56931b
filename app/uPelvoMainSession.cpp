// The session commands of the main window: change of company, of password
// and of user, and the session watch that obeys a logout request.
#include "app/uPelvoMainForm.h"

#include "base/uLog.h"
#include "base/uPolishText.h"
#include "ui/uAppBusyCall.h"
#include "ui/uAppDialog.h"
#include "ui/uAppMdi.h"

bool TfrmPelvoMain::RequireNoOpenTabs(const QString& title)
{
    // A window waiting for a server keeps the company and the user until
    // its call has ended.
    if (TAppBusyCall::IsRunning()) {
        ShowInformation(TAppBusyCall::WaitText(), title);
        return false;
    }
    if (TAppMdi::CloseAll())
        return true;
    ShowInformation(QStringLiteral("Zamknij otwarte okna programu (zakładki) i spróbuj ponownie."), title);
    return false;
}

bool TfrmPelvoMain::ChangeCompany()
{
    if (!RequireNoOpenTabs(QStringLiteral("Zmiana firmy")))
        return false;
    const qint32 before = FSession.Company.Id;
    bool changed = false;
    try {
        changed = ExecuteSelectCompany && ExecuteSelectCompany(FSession) && FSession.Company.Id != before;
    } catch (...) {
        UpdateUserInfo();
        throw;
    }
    if (changed)
        LogInfo(EndSentence(QStringLiteral("Użytkownik %1 zmienił firmę na %2")
                                .arg(FSession.User.Login, FSession.Company.ShortName)));
    UpdateUserInfo();
    return changed;
}

void TfrmPelvoMain::ChangePassword()
{
    const TLoginOutcome outcome = ExecuteChangePassword ? ExecuteChangePassword(FSession.User) : loCancelled;
    if (outcome != loLocked)
        return;
    LogError(QStringLiteral("Program zamknięty - przekroczono liczbę prób podania hasła przy zmianie hasła (%1).")
                 .arg(FSession.User.Login));
    if (TerminateProgram)
        TerminateProgram();
}

void TfrmPelvoMain::SwitchUser()
{
    if (FSwitching || !RequireNoOpenTabs(QStringLiteral("Zmiana użytkownika")))
        return;
    LogOutAndIn();
}

void TfrmPelvoMain::CheckSession()
{
    if (FSwitching || FTerminating || FSession.User.Id == 0 || !FSession.UserLock)
        return;
    // A logout frees the windows and signs in anew: never inside the loop
    // of a call that waits for a server (it returns into its window). The
    // next check, a few seconds later, acts on the request.
    if (TAppBusyCall::IsRunning())
        return;
    TUserSessionInfo info;
    try {
        const bool requested = FSession.UserLock->TakeoverRequested(info);
        FWatchFailing = false;
        if (!requested)
            return;
    } catch (const std::exception& e) {
        // The next check tries again; one line in the log per failing spell.
        if (!FWatchFailing)
            LogError(QStringLiteral("Nie udało się sprawdzić sesji użytkownika %1 (sprawdzenie zostanie powtórzone): %2")
                         .arg(FSession.User.Login, ExceptionMessage(e)));
        FWatchFailing = true;
        return;
    }
    if (!info.RequestedBy.isEmpty())
        LogInfo(QStringLiteral("Wylogowanie użytkownika %1 na żądanie administratora %2.")
                    .arg(FSession.User.Login, info.RequestedBy));
    else
        LogInfo(QStringLiteral("Wylogowanie użytkownika %1 - jego sesję przejęto na komputerze %2.")
                    .arg(FSession.User.Login, info.ComputerName));
    // The request cannot wait for questions: unsaved edits are lost.
    TAppMdi::FreeAll();
    LogOutAndIn();
}

void TfrmPelvoMain::LogOutAndIn()
{
    FSwitching = true;
    const bool wasVisible = isVisible();
    TLoginOutcome outcome = loCancelled;
    try {
        if (wasVisible)
            hide();
        const TUser old = FSession.User;
        LogInfo(QStringLiteral("Wylogowano użytkownika %1.").arg(old.Login));
        FSession.User = TUser();
        if (FSession.UserLock) {
            try {
                FSession.UserLock->Release();
            } catch (const std::exception& e) {
                LogError(QStringLiteral("Nie udało się zwolnić blokady użytkownika %1: %2")
                             .arg(old.Login, ExceptionMessage(e)));
            }
        }
        TPelvoApp::BindWindowScale(FSession);
        TUser fresh;
        outcome = ExecuteLogin ? ExecuteLogin(fresh) : loCancelled;
        if (outcome == loSuccess) {
            FSession.User = fresh;
            TPelvoApp::BindWindowScale(FSession);
            if (!TPelvoApp::HasCompany(FSession)) {
                TPelvoApp::ApplyCompany(FSession);
            } else if (fresh.CanAccessCompany(FSession.Company.Id)) {
                TPelvoApp::ApplyCompany(FSession);
            } else {
                LogInfo(QStringLiteral("Użytkownik %1 nie ma dostępu do firmy %2 - wybór innej firmy.")
                            .arg(fresh.Login, FSession.Company.ShortName));
                if (!ChangeCompany()) {
                    LogInfo(QStringLiteral("Program zamknięty - użytkownik %1 nie wybrał firmy, do której ma dostęp.")
                                .arg(fresh.Login));
                    FSession.User = TUser();
                    // Nobody is signed in: a window scale chosen from now on
                    // is nobody's to store.
                    TPelvoApp::BindWindowScale(FSession);
                    outcome = loCancelled;
                }
            }
        }
        UpdateUserInfo();
        if (outcome == loSuccess) {
            if (StartMessages)
                StartMessages(TPelvoApp::MessageSettings(FSession));
        } else {
            LogInfo(outcome == loLocked
                        ? QStringLiteral("Program zamknięty po przekroczeniu dopuszczalnej liczby prób logowania.")
                        : QStringLiteral("Program zamknięty - logowanie anulowane."));
            if (TerminateProgram)
                TerminateProgram();
        }
    } catch (...) {
        FSwitching = false;
        if (wasVisible && FSession.User.Id != 0)
            show();
        throw;
    }
    FSwitching = false;
    if (wasVisible && FSession.User.Id != 0)
        show();
}
