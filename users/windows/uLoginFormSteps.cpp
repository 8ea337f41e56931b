// The steps of the sign-in window: password and remembered sign-in, the new
// password, the lock after the third failure, and what a successful sign-in
// saves (the window scale, the remembered login).
#include "users/windows/uLoginForm.h"

#include "base/uLog.h"
#include "ui/uAppScale.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Works through the sign-in stage by stage: FStage goes from credentials, by way of the new
// password when one is required, to finished, and it decides what the main button does. Typed and
// remembered sign-ins share the same tail: the optional user check, then RecordSignIn, then FUser
// is filled and either EnterChangePasswordStage or Finish follows. Authentication and saving go
// through function members, and a standard exception from them is logged here instead of leaving
// the window. The result is left in FOutcome and in the code given to done().
QString LoginFailureReason(TLoginResult result)
{
    switch (result) {
    case lrUnknownUser: return QStringLiteral("nieznany login");
    case lrWrongPassword: return QStringLiteral("błędne hasło");
    case lrInactive: return QStringLiteral("konto nieaktywne");
    default: break;
    }
    return {};
}

void TfrmLogin::btnLoginClick()
{
    switch (FStage) {
    case lsCredentials: TryLogin(); break;
    case lsChangePassword: TryChangePassword(); break;
    // A click that still arrives after the end is ignored.
    case lsFinished: break;
    }
}

// FUser is assigned only after the password, the user check and the recording have all passed, so
// a refused attempt leaves it untouched.
void TfrmLogin::TryLogin()
{
    if (FStage != lsCredentials)
        return;
    // Only the login is trimmed; the password goes on exactly as typed, so spaces in it count.
    const QString login = edLogin->text().trimmed();
    if (login.isEmpty()) {
        ShowStatus(QStringLiteral("Podaj login."), true);
        Focus(edLogin);
        return;
    }
    // A window without this function is a setup error, so it is thrown and not counted as an
    // attempt.
    if (!FAuthenticateFunc)
        throw EUserError(QStringLiteral("Okno logowania nie ma ustawionego sprawdzania hasła (UseRepository)."));
    TUser user;
    TLoginResult result = lrUnknownUser;
    try {
        result = FAuthenticateFunc(login, edPassword->text(), user);
    } catch (const std::exception& e) {
        // A check that could not be made is not a failed attempt: the counter stays and the typed
        // password is kept for another try.
        const QString message = ExceptionMessage(e);
        LogError(QStringLiteral("Błąd podczas logowania użytkownika %1: %2").arg(login, message));
        ShowStatus(QStringLiteral("Nie można sprawdzić hasła: ") + message, true);
        return;
    }
    if (result != lrSuccess) {
        // Each refusal counts alike, whatever its reason. With a limit of 3, refusals 1 and 2
        // return to the password edit and refusal 3 locks the window.
        ++FFailedAttempts;
        edPassword->clear();
        LogWarning(QStringLiteral("Nieudane logowanie (login: %1, %2) - próba %3 z %4.")
                       .arg(login, LoginFailureReason(result), QString::number(FFailedAttempts),
                            QString::number(MaxFailedAttempts)));
        if (FFailedAttempts < MaxFailedAttempts) {
            ShowStatus(QStringLiteral("%1 Pozostało prób: %2.")
                           .arg(LoginResultMessage(result), QString::number(RemainingAttempts())),
                       true);
            Focus(edPassword);
        } else {
            LockAfterFailures();
        }
        return;
    }
    // Changing a password skips this check. A refusal here comes after a correct password, so it
    // does not raise FFailedAttempts.
    if (!FChangePasswordMode && FCheckUserFunc) {
        QString message;
        if (!FCheckUserFunc(user, message)) {
            edPassword->clear();
            ShowStatus(message, true);
            Focus(edLogin);
            return;
        }
    }
    // A sign-in that cannot be recorded does not go through; RecordSignIn has already shown why,
    // and the stage stays at credentials.
    if (!RecordSignIn(user))
        return;
    FUser = user;
    FUsedRemembered = false;
    if (!FChangePasswordMode)
        LogInfo(QStringLiteral("Zalogowano użytkownika %1.").arg(FUser.Login));
    // In the change-password mode the new password is asked for even when the record does not
    // demand it.
    if (FUser.MustChangePassword || FChangePasswordMode)
        EnterChangePasswordStage();
    else
        Finish(loSuccess);
}

bool TfrmLogin::RecordSignIn(TUser& user)
{
    // Recording is optional: without a procedure the step counts as done.
    if (!FRecordSignInProc)
        return true;
    try {
        FRecordSignInProc(user);
    } catch (const std::exception& e) {
        const QString message = ExceptionMessage(e);
        LogError(QStringLiteral("Błąd zapisu logowania użytkownika %1: %2").arg(user.Login, message));
        ShowStatus(QStringLiteral("Nie zapisano logowania: ") + message, true);
        return false;
    }
    return true;
}

// FUser must be filled before this call: the prompt names the user, and TryChangePassword needs
// the id and the stored hash. The same button serves both stages, and btnLoginClick tells them
// apart by FStage.
void TfrmLogin::EnterChangePasswordStage()
{
    FStage = lsChangePassword;
    UpdateRememberedControls();
    grpCredentials->setVisible(false);
    grpChangePassword->setVisible(true);
    SubtitleLabel()->setText(QStringLiteral("Ustaw nowe hasło"));
    lblChangeInfo->setText(
        (FChangePasswordMode ? QStringLiteral("Podaj nowe hasło użytkownika %1.")
                             : QStringLiteral("Użytkownik %1 musi ustawić nowe hasło przed rozpoczęciem pracy."))
            .arg(FUser.DisplayName()));
    btnLogin->setText(QStringLiteral("Zapisz"));
    LoadAppIcon(btnLogin, TAppIcon::aiSave, 16);
    ShowStatus(QStringLiteral("Wymagana zmiana hasła."), false);
    Focus(edNewPassword);
}

void TfrmLogin::TryChangePassword()
{
    if (FStage != lsChangePassword)
        return;
    const QString password = edNewPassword->text();
    const QString repetition = edNewPasswordConfirm->text();
    // An empty password would let anyone sign in as this user: the change
    // that is forced on the first sign-in must leave a real one.
    if (password.isEmpty()) {
        ShowStatus(QStringLiteral("Podaj nowe hasło."), true);
        Focus(edNewPassword);
        return;
    }
    const TUserValidationResult check = ValidatePasswordPair(password, repetition);
    if (check.HasError()) {
        ShowStatus(check.Message, true);
        // An error in the repetition returns there; any other one returns to the first edit.
        Focus(check.Field == ufPasswordConfirm ? edNewPasswordConfirm : edNewPassword);
        return;
    }
    // Compared with the hash loaded at sign-in; otherwise a forced change could be met by typing
    // the old password again.
    if (FUser.VerifyPassword(password)) {
        ShowStatus(QStringLiteral("Nowe hasło musi być inne niż dotychczasowe."), true);
        Focus(edNewPassword);
        return;
    }
    if (!FChangePasswordProc)
        throw EUserError(QStringLiteral("Okno logowania nie ma ustawionego zapisu hasła (UseRepository)."));
    try {
        FChangePasswordProc(FUser.Id, password);
    } catch (const std::exception& e) {
        // The stage does not change, so the user can press the button again with the same text.
        const QString message = ExceptionMessage(e);
        LogError(QStringLiteral("Nie udało się zmienić hasła użytkownika %1: %2").arg(FUser.Login, message));
        ShowStatus(QStringLiteral("Nie udało się zapisać hasła: ") + message, true);
        Focus(edNewPassword);
        return;
    }
    // The procedure gets only the id and the password, so the flag in this copy of the user has to
    // be cleared here.
    FUser.MustChangePassword = false;
    LogInfo((FChangePasswordMode ? QStringLiteral("Użytkownik %1 zmienił hasło.")
                                 : QStringLiteral("Użytkownik %1 zmienił hasło przy logowaniu."))
                .arg(FUser.Login));
    Finish(loSuccess);
}

// Signs in without a password. When nothing is remembered it returns silently, and after any
// failure the user can still type a login and password.
void TfrmLogin::TryRememberedLogin()
{
    if (FStage != lsCredentials || FChangePasswordMode || FRememberedName.isEmpty() || !FRememberedAuthenticateFunc)
        return;
    TUser user;
    TLoginResult result = lrRememberExpired;
    try {
        result = FRememberedAuthenticateFunc(user);
    } catch (const std::exception& e) {
        // An error is no proof that the remembered login is invalid, so it is kept, unlike after a
        // refusal.
        const QString message = ExceptionMessage(e);
        LogError(QStringLiteral("Błąd logowania zapamiętanym użytkownikiem %1: %2").arg(FRememberedLogin, message));
        ShowStatus(QStringLiteral("Nie można zalogować zapamiętanym użytkownikiem: ") + message, true);
        return;
    }
    if (result != lrSuccess) {
        LogWarning(QStringLiteral("Zapamiętane logowanie użytkownika %1 odrzucone (%2).")
                       .arg(FRememberedLogin, result == lrInactive ? QStringLiteral("konto nieaktywne")
                                                                   : QStringLiteral("wygasło albo cofnięte")));
        // A refused remembered login is dropped so that it is not tried again. FFailedAttempts is
        // not touched.
        ForgetRemembered();
        ShowStatus(LoginResultMessage(result), true);
        Focus(edLogin->text().trimmed().isEmpty() ? edLogin : edPassword);
        return;
    }
    if (FCheckUserFunc) {
        QString message;
        if (!FCheckUserFunc(user, message)) {
            ShowStatus(message, true);
            return;
        }
    }
    if (!RecordSignIn(user))
        return;
    FUser = user;
    // Tells RememberUser that this login is already stored and need not be saved again.
    FUsedRemembered = true;
    LogInfo(QStringLiteral("Zalogowano użytkownika %1 (zapamiętane logowanie na tym komputerze).").arg(FUser.Login));
    if (FUser.MustChangePassword)
        EnterChangePasswordStage();
    else
        Finish(loSuccess);
}

void TfrmLogin::ForgetRemembered()
{
    // Failure to remove the stored login is only logged; the window stops offering it either way.
    if (FForgetUserProc) {
        try {
            FForgetUserProc();
        } catch (const std::exception& e) {
            LogWarning(QStringLiteral("Nie udało się usunąć zapamiętanego logowania %1: %2")
                           .arg(FRememberedLogin, ExceptionMessage(e)));
        }
    }
    // An empty name is what makes TryRememberedLogin return at once. FRememberedLogin is left as
    // it is.
    FRememberedName.clear();
    UpdateRememberedControls();
}

void TfrmLogin::btnForgetClick()
{
    ForgetRemembered();
    ShowStatus(QStringLiteral("Usunięto zapamiętane logowanie z tego komputera."), false);
    Focus(edLogin->text().trimmed().isEmpty() ? edLogin : edPassword);
}

// ------------------------------------------------------------------ the end

void TfrmLogin::Finish(TLoginOutcome outcome)
{
    FStage = lsFinished;
    FOutcome = outcome;
    // The scale goes first, so RememberUser receives a user who already carries the scale chosen
    // in this window.
    if (outcome == loSuccess) {
        SaveWindowScale();
        RememberUser();
    }
    done(outcome == loSuccess ? mrOk : mrCancel);
}

void TfrmLogin::LockAfterFailures()
{
    FStage = lsFinished;
    // The outcome is set before the countdown starts, not when it ends.
    FOutcome = loLocked;
    LogError(QStringLiteral("Przekroczono dopuszczalną liczbę prób logowania (%1) - program zostanie zamknięty.")
                 .arg(MaxFailedAttempts));
    // The cancel button is left out on purpose: it becomes the way to close before the countdown
    // ends.
    for (QWidget* w : std::initializer_list<QWidget*>{edLogin, edPassword, btnLogin, FRememberedButton, FForgetButton,
                                                      FRememberCheck})
        w->setEnabled(false);
    btnCancel->setText(QStringLiteral("Zamknij"));
    FCloseCountdown = CloseCountdownSeconds;
    ShowCountdown();
    tmrClose.start();
}

void TfrmLogin::ShowCountdown()
{
    ShowStatus(QStringLiteral("Przekroczono dopuszczalną liczbę prób logowania (%1). Program zostanie zamknięty za %2 s.")
                   .arg(QString::number(MaxFailedAttempts), QString::number(FCloseCountdown)),
               true);
}

void TfrmLogin::tmrCloseTimer()
{
    // A countdown from 3 shows 3, 2 and 1 and closes on the third tick, so 0 is never shown.
    --FCloseCountdown;
    if (FCloseCountdown >= 1) {
        ShowCountdown();
        return;
    }
    tmrClose.stop();
    // A different code from the mrCancel that Finish gives, so the lock can be told from a
    // cancelled sign-in.
    done(mrAbort);
}

void TfrmLogin::SaveWindowScale()
{
    if (FChangePasswordMode || FUser.Id == 0)
        return;
    // A scale chosen in the window wins and is saved for the user. Without a choice, the user's
    // stored scale is applied instead, if it is valid and differs from the current one.
    if (FScaleChosen) {
        FUser.WindowScale = CurrentWindowScale();
        if (!FSaveScaleProc)
            return;
        try {
            FSaveScaleProc(FUser.Id, FUser.WindowScale);
        } catch (const std::exception& e) {
            // The sign-in stands even if the scale was not saved; FUser keeps the chosen value.
            LogWarning(QStringLiteral("Nie udało się zapisać skali okien użytkownika %1: %2")
                           .arg(FUser.Login, ExceptionMessage(e)));
        }
        return;
    }
    if (IsValidWindowScale(FUser.WindowScale) && FUser.WindowScale != CurrentWindowScale())
        SetWindowScale(FUser.WindowScale, true);
}

void TfrmLogin::RememberUser()
{
    // Only a typed sign-in of a user with an id, with the box checked, is remembered; a password
    // change never is.
    if (FChangePasswordMode || FUsedRemembered || FUser.Id == 0 || !FRememberUserProc || !FRememberCheck->isChecked())
        return;
    try {
        FRememberUserProc(FUser);
        LogInfo(QStringLiteral("Zapamiętano logowanie użytkownika %1 na tym komputerze.").arg(FUser.Login));
    } catch (const std::exception& e) {
        LogWarning(QStringLiteral("Nie udało się zapamiętać logowania użytkownika %1: %2")
                       .arg(FUser.Login, ExceptionMessage(e)));
    }
}
