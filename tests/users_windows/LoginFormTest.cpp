// The sign-in window: attempts and the lock, the forced new password, the
// session held elsewhere, the remembered login, the window scale and theme,
// and the password-change mode.
#include "WindowTestSupport.h"

#include "users/windows/uLoginForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Drives the sign-in window through its widgets and compares the status line, stage, outcome, log
// and stored user rows with what is expected. Some tests fill and click a form directly; those
// that run the modal Execute calls first queue a TModalScript step, which does the typing from
// inside the window. The password check is either a lambda or a repository over a test database,
// and a session check can be added to it. SignIn and SetNewPassword press the same button, so the
// current stage decides which of them fits. Window scale and theme belong to the whole program, so
// the tests about them set a starting value first.
class LoginFormTest : public TWindowTest {
protected:
    // The click is delivered synchronously, so status and stage can be read as soon as this
    // returns. setText also works on a disabled field, which the password-change mode relies on,
    // because the login is locked there.
    static void SignIn(TfrmLogin& form, const QString& login, const QString& password)
    {
        form.LoginEdit()->setText(login);
        form.PasswordEdit()->setText(password);
        QTest::mouseClick(form.LoginButton(), Qt::LeftButton);
    }
    // Each call overwrites both fields, so an attempt does not inherit the texts that a refusal
    // leaves in the window.
    static void SetNewPassword(TfrmLogin& form, const QString& password, const QString& repetition)
    {
        form.NewPasswordEdit()->setText(password);
        form.NewPasswordConfirmEdit()->setText(repetition);
        QTest::mouseClick(form.LoginButton(), Qt::LeftButton);
    }
    // The pending events are handled once after show(), so that focus and visibility can be asked
    // about afterwards. It does not wait for any condition.
    static void ShowAndWait(QWidget& form)
    {
        form.show();
        QCoreApplication::processEvents();
    }
};

TEST_F(LoginFormTest, OnlyRealAnswersCountAsAttemptsAndTheThirdLocksTheWindowUntilItClosesItself)
{
    TfrmLogin form;
    // One answer for each counted attempt, taken from the front. takeFirst needs a non-empty list,
    // so the check may get this far three times at most.
    QList<TLoginResult> answers{lrWrongPassword, lrInactive, lrUnknownUser};
    bool raise = false;
    int asked = 0;
    form.SetAuthenticateFunc([&](const QString& login, const QString& password, TUser&) {
        // Counted before the possible throw, so a check that fails with an exception is included
        // in the number.
        ++asked;
        EXPECT_EQ(login, QStringLiteral("anna"));      // trimmed
        EXPECT_EQ(password, QStringLiteral(" tajne ")); // as typed
        if (raise)
            throw EUserError(QStringLiteral("Baza danych nie odpowiada."));
        return answers.takeFirst();
    });
    ShowAndWait(form);

    // A login of spaces and a failing check are no attempts.
    SignIn(form, QStringLiteral("   "), QString());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj login."));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.focusWidget(), form.LoginEdit());
    // From here the check throws before it takes an answer, so all three answers are still there
    // for the steps below.
    raise = true;
    SignIn(form, QStringLiteral(" anna "), QStringLiteral(" tajne "));
    EXPECT_EQ(form.StatusText(), S(u"Nie można sprawdzić hasła: Baza danych nie odpowiada."));
    EXPECT_EQ(form.FailedAttempts(), 0);
    raise = false;

    // Status is compared as the whole status line; Logged only has to occur somewhere in the log.
    struct Step {
        const char16_t* Status;
        const char16_t* Logged;
    };
    // The rows follow the order of the answers: lrWrongPassword leaves 3 - 1 = 2 attempts,
    // lrInactive leaves 1, and lrUnknownUser uses up the last, so its row has the lock text
    // instead of a number left. The log lines name the reason of each refusal, and the login in
    // them is the trimmed one.
    const Step steps[] = {
        {u"Nieprawidłowy login lub hasło. Pozostało prób: 2.",
         u"[OSTRZEŻENIE] Nieudane logowanie (login: anna, błędne hasło) - próba 1 z 3."},
        {u"Konto użytkownika jest nieaktywne. Skontaktuj się z administratorem. Pozostało prób: 1.",
         u"[OSTRZEŻENIE] Nieudane logowanie (login: anna, konto nieaktywne) - próba 2 z 3."},
        {u"Przekroczono dopuszczalną liczbę prób logowania (3). Program zostanie zamknięty za 5 s.",
         u"[OSTRZEŻENIE] Nieudane logowanie (login: anna, nieznany login) - próba 3 z 3."},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(QString::fromUtf16(step.Status).toStdString());
        SignIn(form, QStringLiteral(" anna "), QStringLiteral(" tajne "));
        EXPECT_EQ(form.StatusText(), S(step.Status));
        EXPECT_TRUE(form.StatusIsError());
        EXPECT_TRUE(form.PasswordEdit()->text().isEmpty());
        EXPECT_TRUE(LogText().contains(S(step.Logged)));
    }
    // One call that threw plus three that answered make 4; the login of spaces was refused before
    // the check was asked.
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(form.RemainingAttempts(), 0);
    EXPECT_EQ(form.Outcome(), loLocked);
    EXPECT_EQ(form.Stage(), lsFinished);
    // The remembered login is in the list as well: a locked window must not leave a second way in.
    // Only the cancel button stays usable, renamed to say that it closes.
    for (QWidget* w : std::initializer_list<QWidget*>{form.LoginEdit(), form.PasswordEdit(), form.LoginButton(),
                                                      form.RememberedButton(), form.ForgetButton(), form.RememberCheck()})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(form.CancelButton()->text(), QStringLiteral("Zamknij"));
    EXPECT_TRUE(LogText().contains(
        S(u"[BŁĄD] Przekroczono dopuszczalną liczbę prób logowania (3) - program zostanie zamknięty.")));

    // The countdown, one step a second (shortened here), then the window goes.
    EXPECT_EQ(form.CloseTimer()->interval(), 1000);
    // The real interval is checked before it is replaced. A running QTimer takes the new interval
    // at once, so five steps need about 25 ms instead of 5 s.
    form.CloseTimer()->setInterval(5);
    QStringList seen;
    // Qt calls the slots of a signal in the order they were connected, so this one runs after the
    // form's own and reads the text already updated for that tick. The last five characters are
    // the number with its unit, such as " 4 s.".
    QObject::connect(form.CloseTimer(), &QTimer::timeout, &form, [&] { seen << form.StatusText().right(5); });
    // At most 200 waits of 5 ms, about a second: a window that stays open fails the next check
    // instead of hanging the run.
    for (int i = 0; i < 200 && form.isVisible(); ++i)
        QTest::qWait(5);
    EXPECT_FALSE(form.isVisible());
    // The lock text started at 5, so the first tick shows 4. The fifth tick closes the window
    // without writing a new text, which is why " 1 s." is seen twice.
    EXPECT_EQ(seen, (QStringList{QStringLiteral(" 4 s."), QStringLiteral(" 3 s."), QStringLiteral(" 2 s."),
                                 QStringLiteral(" 1 s."), QStringLiteral(" 1 s.")}));
    // Closing by the countdown gives mrAbort as the dialog result and must not turn the outcome
    // from locked into cancelled.
    EXPECT_EQ(form.result(), mrAbort);
    EXPECT_EQ(form.Outcome(), loLocked);
}

TEST_F(LoginFormTest, AUserWhoMustChangeHisPasswordGetsThroughOnlyWithADifferentOne)
{
    TWindowTestDatabase data;
    TUser admin = data.AddUser(QStringLiteral("Admin"), QStringLiteral("admin"), true, QStringLiteral("Administrator"));
    admin.MustChangePassword = true;
    // The flag has to be in the database, because the window gets its user from the repository at
    // sign-in and not from this copy.
    data.Users->Save(admin);

    // Execute returns only after the modal window has closed, so the typing is queued beforehand
    // and runs while the window is open. Failures is read once Execute is back.
    TModalScript script;
    script.Then<TfrmLogin>([&](TfrmLogin* w) {
        EXPECT_EQ(w->windowTitle(), S(u"Logowanie - Pelvo i Płace"));
        SignIn(*w, QStringLiteral("Admin"), QStringLiteral("admin"));
        EXPECT_EQ(w->Stage(), lsChangePassword);
        EXPECT_FALSE(w->CredentialsGroup()->isVisible());
        EXPECT_TRUE(w->ChangePasswordGroup()->isVisible());
        EXPECT_FALSE(w->RememberCheckItem()->isVisibleTo(w));
        EXPECT_EQ(w->SubtitleLabel()->text(), S(u"Ustaw nowe hasło"));
        EXPECT_EQ(w->ChangeInfoLabel()->text(),
                  S(u"Użytkownik Administrator (Admin) musi ustawić nowe hasło przed rozpoczęciem pracy."));
        EXPECT_EQ(w->LoginButton()->text(), QStringLiteral("Zapisz"));
        EXPECT_EQ(w->StatusText(), S(u"Wymagana zmiana hasła."));
        EXPECT_FALSE(w->StatusIsError());
        EXPECT_EQ(w->focusWidget(), w->NewPasswordEdit());

        // Three refusals follow: empty, same as before, and repetition different. Each must keep
        // the stage and put the focus on the field to correct.
        SetNewPassword(*w, QString(), QString());
        EXPECT_EQ(w->StatusText(), S(u"Podaj nowe hasło."));
        EXPECT_EQ(w->focusWidget(), w->NewPasswordEdit());
        EXPECT_EQ(w->Stage(), lsChangePassword);
        // Both fields agree here, so it is the comparison with the present password that refuses
        // them.
        SetNewPassword(*w, QStringLiteral("admin"), QStringLiteral("admin"));
        EXPECT_EQ(w->StatusText(), S(u"Nowe hasło musi być inne niż dotychczasowe."));
        EXPECT_EQ(w->focusWidget(), w->NewPasswordEdit());
        // The first field is acceptable by itself, so the focus goes to the repetition this time.
        SetNewPassword(*w, QStringLiteral("Nowe hasło 1"), QStringLiteral("Nowe hasło 2"));
        EXPECT_EQ(w->StatusText(), S(u"Powtórzone hasło różni się od hasła."));
        EXPECT_EQ(w->focusWidget(), w->NewPasswordConfirmEdit());
        EXPECT_EQ(w->NewPasswordEdit()->text(), S(u"Nowe hasło 1"));  // kept after a refusal
        EXPECT_EQ(w->Stage(), lsChangePassword);
        // Refused new passwords are not failed sign-ins; otherwise three typing slips here would
        // lock out a user who has already proved who he is.
        EXPECT_EQ(w->FailedAttempts(), 0);
        // The accepted pair ends the modal window, so w is not used after this call.
        SetNewPassword(*w, QStringLiteral("Nowe hasło 1"), QStringLiteral("Nowe hasło 1"));
    });
    TUser user;
    EXPECT_EQ(TfrmLogin::Execute(data.Users.get(), user, S(u"Pelvo i Płace"), {}), loSuccess);
    EXPECT_TRUE(script.Failures.isEmpty()) << script.Failures.join(u'\n').toStdString();
    EXPECT_EQ(user.Id, admin.Id);
    // The returned user must already have the flag cleared, not only the stored row.
    EXPECT_FALSE(user.MustChangePassword);
    TUser check;
    // The old password failing and the new one passing shows that the change reached the database
    // and not just the object handed back.
    EXPECT_EQ(data.Users->Authenticate(QStringLiteral("Admin"), QStringLiteral("admin"), check), lrWrongPassword);
    EXPECT_EQ(data.Users->Authenticate(QStringLiteral("Admin"), S(u"Nowe hasło 1"), check), lrSuccess);
    EXPECT_FALSE(check.MustChangePassword);
    const QString log = LogText();
    EXPECT_TRUE(log.contains(S(u"[INFORMACJA] Zalogowano użytkownika Admin.")));
    EXPECT_TRUE(log.contains(S(u"[INFORMACJA] Użytkownik Admin zmienił hasło przy logowaniu.")));

    // Closing the window at the new password signs nobody in and changes nothing.
    check.MustChangePassword = true;
    // check was filled by the successful sign-in above and so carries the new hash; admin still
    // holds the hash of the first password.
    data.Users->Save(check);
    script.Then<TfrmLogin>([&](TfrmLogin* w) {
        SignIn(*w, QStringLiteral("Admin"), S(u"Nowe hasło 1"));
        // ASSERT_EQ leaves only this lambda, not the whole test, when it fails.
        ASSERT_EQ(w->Stage(), lsChangePassword);
        w->NewPasswordEdit()->setText(QStringLiteral("jeszcze inne"));
        QTest::mouseClick(w->CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(TfrmLogin::Execute(data.Users.get(), user, S(u"Pelvo i Płace"), {}), loCancelled);
    // user still held the administrator from the first Execute, so an Id of 0 shows that
    // cancelling resets the output parameter.
    EXPECT_EQ(user.Id, 0);
    EXPECT_EQ(data.Users->Authenticate(QStringLiteral("Admin"), S(u"Nowe hasło 1"), check), lrSuccess);
}

TEST_F(LoginFormTest, ASessionHeldElsewhereIsRefusedUntilTheOtherProgramGivesItUp)
{
    TWindowTestDatabase data;
    const TUser anna = data.AddUser(QStringLiteral("anna"), QStringLiteral("haslo"));
    auto other = data.OpenLock(QStringLiteral("KOMPUTER-B"));
    TUserSessionInfo held;
    // The session is taken on the other computer before the window asks for it, so the first
    // sign-in is bound to meet a conflict.
    ASSERT_TRUE(other->Acquire(anna.Id, held));
    auto mine = data.OpenLock(QStringLiteral("KOMPUTER-A"));
    bool takeOver = false;
    QStringList questions;
    // takeOver is captured by reference: the same function refuses in the first half of the test
    // and agrees once the variable is changed.
    mine->ConfirmTakeoverFunc = [&](const QString& question) {
        questions << question;
        return takeOver;
    };
    // The other program acts on the request at its next look.
    mine->WaitProc = [&] {
        // This runs inside mine's wait for the session, so a single thread can play both programs
        // without real delays.
        TUserSessionInfo request;
        if (other->TakeoverRequested(request))
            other->Release();
    };

    TfrmLogin form;
    form.UseRepository(data.Users.get());
    // A correct password is not yet a sign-in: this second check can still refuse the user, and
    // its message becomes the status text.
    form.SetCheckUserFunc([&](const TUser& user, QString& message) { return mine->CheckLogin(user, message); });
    ShowAndWait(form);
    SignIn(form, QStringLiteral("anna"), QStringLiteral("haslo"));
    // ASSERT, because the next line reads the first element and needs the list to have one.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(S(u"Użytkownik anna jest już zalogowany w programie na komputerze KOMPUTER-B")));
    // The text between the tested beginning and end holds the time the session began, which
    // differs from run to run.
    EXPECT_TRUE(form.StatusText().startsWith(
        S(u"Użytkownik anna jest już zalogowany w programie na komputerze KOMPUTER-B od ")))
        << form.StatusText().toStdString();
    EXPECT_TRUE(form.StatusText().endsWith(S(u". Zamknij tamten program albo zaloguj się jako inny użytkownik.")));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_TRUE(form.PasswordEdit()->text().isEmpty());
    // The focus goes to the login and not the password, in keeping with the advice to sign in as
    // another user. The password was right, so no attempt is counted either.
    EXPECT_EQ(form.focusWidget(), form.LoginEdit());
    EXPECT_EQ(form.FailedAttempts(), 0);
    EXPECT_EQ(form.Stage(), lsCredentials);
    // Refused, he did not sign in: "Ostatnie logowanie" stays as it was.
    TUser stored;
    ASSERT_TRUE(data.Users->FindById(anna.Id, stored));
    EXPECT_FALSE(stored.LastLoginAt.isValid()) << stored.LastLoginAt.toString().toStdString();

    // Taking the session over: the request is left, the other program lets go.
    takeOver = true;
    // The question is answered with yes, the request is left, WaitProc lets the other lock see it
    // and release, and mine then gets the session. The two UserId values below confirm the
    // handover: the user's id on this side, 0 on the other.
    SignIn(form, QStringLiteral("anna"), QStringLiteral("haslo"));
    EXPECT_EQ(form.Outcome(), loSuccess);
    EXPECT_EQ(mine->UserId(), anna.Id);
    EXPECT_EQ(other->UserId(), 0);
    ASSERT_TRUE(data.Users->FindById(anna.Id, stored));
    EXPECT_TRUE(stored.LastLoginAt.isValid());
}

TEST_F(LoginFormTest, ARememberedLoginIsOfferedUsedRefusedAndForgotten)
{
    // The blocks below share one user and one store and build on each other: nothing stored,
    // remembered, used, refused and removed, remembered again, forgotten. Their order cannot be
    // changed.
    TWindowTestDatabase data;
    const TUser anna = data.AddUser(QStringLiteral("anna"), QStringLiteral("haslo"), false, S(u"Anna Łęcka"));
    const TRememberedLoginStore store = data.RememberedStore();
    // The first block expects no offer, so a value left in the store by an earlier run has to go.
    store.Clear();
    // station is the computer name the remembered login is tied to: a login stored under STACJA-1
    // is refused when the window is configured with STACJA-2.
    auto configured = [&](TfrmLogin& form, const QString& station) {
        form.UseRepository(data.Users.get());
        TRememberedLoginSetup::Configure(&form, data.Users.get(), store, station);
    };

    {  // Nothing stored: the check box only.
        TfrmLogin form;
        configured(form, QStringLiteral("STACJA-1"));
        // isHidden and not isVisible, because the form has not been shown yet and isVisible would
        // be false for each of its children.
        EXPECT_TRUE(form.RememberedGroup()->isHidden());
        EXPECT_FALSE(form.RememberCheckItem()->isHidden());
        ShowAndWait(form);
        form.RememberCheck()->setChecked(true);
        SignIn(form, QStringLiteral("anna"), QStringLiteral("haslo"));
        ASSERT_EQ(form.Outcome(), loSuccess);
    }
    TRememberedLogin stored;
    // Remembering has two halves, the value in this computer's store and the token in the
    // database; both are checked here.
    ASSERT_TRUE(store.Load(stored));
    EXPECT_EQ(stored.Login, QStringLiteral("anna"));
    EXPECT_EQ(stored.DisplayName, S(u"Anna Łęcka (anna)"));
    EXPECT_EQ(data.Users->RememberTokenCount(anna.Id), 1);
    EXPECT_TRUE(LogText().contains(S(u"[INFORMACJA] Zapamiętano logowanie użytkownika anna na tym komputerze.")));

    {  // Offered: a sign-in without a password; the ticked box changes nothing then.
        TfrmLogin form;
        configured(form, QStringLiteral("STACJA-1"));
        EXPECT_FALSE(form.RememberedGroup()->isHidden());
        EXPECT_EQ(form.RememberedButton()->text(), QStringLiteral("Zaloguj jako anna"));
        EXPECT_EQ(form.RememberedButton()->toolTip(), S(u"Logowanie bez hasła: Anna Łęcka (anna)"));
        EXPECT_EQ(form.InitialLogin(), QStringLiteral("anna"));
        ShowAndWait(form);
        EXPECT_EQ(form.focusWidget(), form.RememberedButton());
        form.RememberCheck()->setChecked(true);
        QTest::mouseClick(form.RememberedButton(), Qt::LeftButton);
        EXPECT_EQ(form.Outcome(), loSuccess);
        EXPECT_TRUE(form.UsedRemembered());
        EXPECT_EQ(form.User().Id, anna.Id);
    }
    TRememberedLogin again;
    ASSERT_TRUE(store.Load(again));
    // An unchanged selector shows that the ticked box did not replace the stored login with a
    // fresh one.
    EXPECT_EQ(again.Selector, stored.Selector);
    EXPECT_TRUE(LogText().contains(
        S(u"[INFORMACJA] Zalogowano użytkownika anna (zapamiętane logowanie na tym komputerze).")));

    {  // Refused (another computer): forgotten, token and value.
        TfrmLogin form;
        configured(form, QStringLiteral("STACJA-2"));
        ShowAndWait(form);
        QTest::mouseClick(form.RememberedButton(), Qt::LeftButton);
        EXPECT_EQ(form.Stage(), lsCredentials);
        EXPECT_TRUE(form.RememberedGroup()->isHidden());
        EXPECT_EQ(form.StatusText(), LoginResultMessage(lrRememberExpired));
        EXPECT_TRUE(form.StatusIsError());
        EXPECT_EQ(form.focusWidget(), form.PasswordEdit());
        // An expired or withdrawn remembered login is not a wrong password, so it must not bring
        // the lock closer.
        EXPECT_EQ(form.FailedAttempts(), 0);
    }
    // The refusal has to remove both halves; a value left behind would be offered again at the
    // next start, only to be refused.
    EXPECT_FALSE(store.Load(again));
    EXPECT_EQ(data.Users->RememberTokenCount(anna.Id), 0);
    EXPECT_TRUE(LogText().contains(
        S(u"[OSTRZEŻENIE] Zapamiętane logowanie użytkownika anna odrzucone (wygasło albo cofnięte).")));

    // "Zapomnij" deletes the token and the value.
    TRememberedLoginSetup::Prepare(data.Users.get(), store, QStringLiteral("STACJA-1")).RememberUser(anna);
    {
        // There is something to forget only because RememberUser has just made a new token and
        // value; the refusal above removed the earlier ones.
        TfrmLogin form;
        configured(form, QStringLiteral("STACJA-1"));
        ShowAndWait(form);
        QTest::mouseClick(form.ForgetButton(), Qt::LeftButton);
        EXPECT_TRUE(form.RememberedGroup()->isHidden());
        EXPECT_EQ(form.StatusText(), S(u"Usunięto zapamiętane logowanie z tego komputera."));
        EXPECT_FALSE(form.StatusIsError());
        EXPECT_EQ(form.focusWidget(), form.PasswordEdit());
    }
    EXPECT_FALSE(store.Load(again));
    EXPECT_EQ(data.Users->RememberTokenCount(anna.Id), 0);
}

TEST_F(LoginFormTest, TheChosenScaleIsStoredForTheUserAndHisStoredScaleAppliedOtherwise)
{
    TWindowTestDatabase data;
    const TUser anna = data.AddUser(QStringLiteral("anna"), QStringLiteral("haslo"));
    // The user's stored 150 and the program's 100 differ on purpose, so the scale after sign-in
    // tells which of them was applied.
    data.Users->SetWindowScale(anna.Id, 150);
    SetWindowScale(100, false);
    {
        TfrmLogin form;
        form.UseRepository(data.Users.get());
        EXPECT_EQ(form.ScaleCombo()->currentText(), QStringLiteral("100%"));
        ShowAndWait(form);
        SignIn(form, QStringLiteral("anna"), QStringLiteral("haslo"));
        EXPECT_EQ(form.Outcome(), loSuccess);
        // Nothing was picked in this window, and that is why the stored scale wins below.
        EXPECT_FALSE(form.ScaleChosen());
    }
    EXPECT_EQ(CurrentWindowScale(), 150);

    // The first sign-in left the program at 150; the second window has to start from 100 again.
    SetWindowScale(100, false);
    TfrmLogin form;
    form.UseRepository(data.Users.get());
    ShowAndWait(form);
    // Index 1 is 125%. Setting it from code counts as a choice by the user, just as picking it
    // would.
    form.ScaleCombo()->setCurrentIndex(1);
    EXPECT_EQ(CurrentWindowScale(), 125);  // at once, this window too
    EXPECT_EQ(FormWindowScale(&form), 125);
    SignIn(form, QStringLiteral("anna"), QStringLiteral("haslo"));
    EXPECT_EQ(form.Outcome(), loSuccess);
    // The choice beats the stored 150 and replaces it, both in the user handed back and in his
    // database row.
    EXPECT_EQ(form.User().WindowScale, 125);
    EXPECT_EQ(data.UserColumn(anna.Id, QStringLiteral("skala_okien")).toInt(), 125);
    EXPECT_EQ(CurrentWindowScale(), 125);
}

TEST_F(LoginFormTest, TheThemeChosenInTheWindowAppliesAtOnceAndTheStatusKeepsItsColour)
{
    // A fixed start makes the switch to dark a real change; a combo box reports nothing when it is
    // set to the index it already has. The entries stand in the order of the enum values, hence
    // the casts.
    SetAppThemeMode(TAppThemeMode::tmLight, false);
    TfrmLogin form;
    EXPECT_EQ(form.ThemeCombo()->currentIndex(), int(TAppThemeMode::tmLight));
    // The error is shown before the theme changes, so its colour has to be renewed.
    // ErrorTextColor() below is read after the switch and gives the colour of the new theme.
    form.ShowStatus(QStringLiteral("Podaj login."), true);
    form.ThemeCombo()->setCurrentIndex(int(TAppThemeMode::tmDark));
    EXPECT_EQ(AppThemeMode(), TAppThemeMode::tmDark);
    EXPECT_EQ(form.LoginStatusLabel()->palette().color(QPalette::WindowText), ErrorTextColor());
    EXPECT_TRUE(LogText().contains(S(u"[INFORMACJA] Zmieniono wygląd programu w oknie logowania (Wygląd: Ciemny).")));
    // A change made elsewhere moves the combo box.
    SetAppThemeMode(TAppThemeMode::tmSystem, false);
    EXPECT_EQ(form.ThemeCombo()->currentIndex(), int(TAppThemeMode::tmSystem));
}

TEST_F(LoginFormTest, ThePasswordChangeModeAsksThePresentPasswordAndLocksAsTheSignInDoes)
{
    TWindowTestDatabase data;
    const TUser anna = data.AddUser(QStringLiteral("anna"), QStringLiteral("haslo"));
    TModalScript script;
    script.Then<TfrmLogin>([&](TfrmLogin* w) {
        EXPECT_EQ(w->windowTitle(), S(u"Zmiana hasła - Pelvo i Płace"));
        EXPECT_EQ(w->InitialLogin(), QStringLiteral("anna"));
        EXPECT_FALSE(w->LoginEdit()->isEnabled());
        EXPECT_EQ(w->LoginButton()->text(), QStringLiteral("Dalej"));
        EXPECT_EQ(w->CredentialsGroup()->findChild<QGroupBox*>()->title(), S(u"Obecne hasło"));
        EXPECT_EQ(w->SubtitleLabel()->text(), S(u"Zmiana hasła - podaj obecne hasło"));
        EXPECT_TRUE(w->RememberCheckItem()->isHidden());
        EXPECT_EQ(w->focusWidget(), w->PasswordEdit());
        // The attempts are counted as at sign-in: the third wrong present password locks the
        // window.
        for (int i = 0; i < 3; ++i)
            SignIn(*w, QStringLiteral("anna"), QStringLiteral("zle"));
        EXPECT_EQ(w->Outcome(), loLocked);
        // Closes the locked window at once instead of waiting for its countdown; the outcome must
        // stay loLocked all the same.
        QTest::mouseClick(w->CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(TfrmLogin::ExecuteChangePassword(data.Users.get(), anna, S(u"Pelvo i Płace")), loLocked);

    script.Then<TfrmLogin>([&](TfrmLogin* w) {
        // This is a new window with its own count of attempts, so the lock of the previous one
        // does not carry over.
        SignIn(*w, QStringLiteral("anna"), QStringLiteral("haslo"));
        EXPECT_EQ(w->ChangeInfoLabel()->text(), S(u"Podaj nowe hasło użytkownika anna."));
        SetNewPassword(*w, QStringLiteral("nowe"), QStringLiteral("nowe"));
    });
    EXPECT_EQ(TfrmLogin::ExecuteChangePassword(data.Users.get(), anna, S(u"Pelvo i Płace")), loSuccess);
    EXPECT_TRUE(script.Failures.isEmpty()) << script.Failures.join(u'\n').toStdString();
    const QString log = LogText();
    EXPECT_TRUE(log.contains(S(u"[INFORMACJA] Użytkownik anna zmienił hasło.")));
    // Confirming the present password in this mode is not a sign-in and must not be logged as one.
    EXPECT_FALSE(log.contains(S(u"Zalogowano użytkownika anna")));
}

TEST_F(LoginFormTest, TitleFallbackAndMissingFunctions)
{
    TfrmLogin form;
    form.SetProgramTitle(QStringLiteral("  "));
    EXPECT_EQ(form.ProgramTitle(), QStringLiteral("Qir Software"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Logowanie - Qir Software"));
    try {
        form.UseRepository(nullptr);
        // Reached only if the call above did not throw.
        ADD_FAILURE() << "no exception";
    } catch (const EArgumentNullException& e) {
        EXPECT_EQ(e.message(), S(u"Okno logowania wymaga repozytorium użytkowników."));
    }
    // A login is needed, or the empty field could be refused before the missing check is noticed.
    form.LoginEdit()->setText(QStringLiteral("anna"));
    try {
        // Called directly and not through a click, because Qt does not support exceptions that
        // pass through its event handling.
        form.TryLogin();
        ADD_FAILURE() << "no exception";
    } catch (const EUserError& e) {
        EXPECT_EQ(e.message(), S(u"Okno logowania nie ma ustawionego sprawdzania hasła (UseRepository)."));
    }
}

}  // namespace
