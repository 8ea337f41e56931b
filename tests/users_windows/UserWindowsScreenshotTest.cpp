// Renders every window of users and sign-in, filled as in use, in the light
// and the dark theme, into PNG files when PELVO_SCREENSHOT_DIR names a folder
// (run it under xvfb-run to see the real fonts); without it the test only
// checks that the windows render and that no control is squeezed below the
// height it needs.
#include "WindowTestSupport.h"

#include "users/windows/uLoginForm.h"
#include "users/windows/uUserForm.h"
#include "users/windows/uUserPermissionForm.h"
#include "users/windows/uUserRoleForm.h"
#include "users/windows/uUserRolesForm.h"
#include "users/windows/uUserSessionsForm.h"
#include "users/windows/uUsersForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Each test gets its own instance and so its own filled database. SetUp does the filling, the
// tests bring a window into the wanted state, and Shoot draws and checks it, so a new window needs
// only a block that builds it and calls Shoot.
class UserWindowsScreenshotTest : public TWindowTest {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        // The permission dialog below looks this entry up again by its code PIT. It offers six
        // rights and the role is given two of them, so granted and refused rights appear side by
        // side.
        RegisterAppFunction(QStringLiteral("PIT"), QStringLiteral("Deklaracje PIT-11 i PIT-4R"), QStringLiteral("Deklaracje"),
                            {upView, upAdd, upEdit, upPrint, upSend, upReceive});
        Admin = Data.AddUser(QStringLiteral("admin"), QStringLiteral("a"), true, S(u"Adam Główny"));
        Role.Name = S(u"Księgowa");
        Role.Description = S(u"Umowy, rachunki i deklaracje");
        SetFunctionPermissions(Role.Permissions, QStringLiteral("CIVIL_CONTRACTS"), {upView, upAdd, upEdit});
        SetFunctionPermissions(Role.Permissions, QStringLiteral("PIT"), {upView, upSend});
        // The role is saved before Anna takes it, because her RoleIds need the id that saving puts
        // into Role.
        Data.Users->SaveRole(Role);
        Anna = Data.AddUser(QStringLiteral("anna"), QStringLiteral("b"), false, S(u"Anna Łęcka"));
        Anna.Email = QStringLiteral("anna@example.com");
        Anna.RoleIds = {Role.Id};
        // The id must occur in Companies below, where 2 is Beta. An empty list would mean every
        // company, not none.
        Anna.CompanyIds = {2};
        SetFunctionPermissions(Anna.Permissions, QStringLiteral("PAYROLLS"), {upView, upPrint});
        // AddUser stored her before these fields were filled, so a second save carries them to the
        // repository, from which the users list is read.
        Data.Users->Save(Anna);
        Companies = {{1, QStringLiteral("Alfa"), QStringLiteral("NIP 123-456-32-18")},
                     {2, QStringLiteral("Beta"), QStringLiteral("beta@example.com")}};
    }
    // Shows the window, saves its picture and checks that its line edits and
    // buttons got the height they ask for.
    void Shoot(QWidget* window, const QString& name)
    {
        // The window must be shown before the controls are gathered: isVisible() is false for
        // children of a hidden window, the list would be empty and the checks would pass without
        // looking at anything.
        window->show();
        QTest::qWait(100);
        // Gathered afresh at each call, as the layout may still change. Controls on a tab that is
        // not current are not visible and drop out.
        auto checked = [window] {
            QList<QWidget*> list;
            for (QWidget* w : window->findChildren<QWidget*>())
                if (w->isVisible() && (qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w)))
                    list << w;
            return list;
        };
        // A loaded machine may take longer to lay the window out; the checks
        // below say which field did not get its height.
        [[maybe_unused]] const bool laidOut = QTest::qWaitFor([&] {
            for (QWidget* w : checked())
                if (w->height() < w->minimumSizeHint().height())
                    return false;
            return true;
        }, 3000);
        // The picture comes before the checks, so a window with a squeezed control is still drawn.
        // In the dark theme 10_logowanie becomes 10_logowanie_ciemny.
        Snap(window, name + (AppThemeIsDark() ? QStringLiteral("_ciemny") : QStringLiteral("_jasny")));
        // EXPECT instead of ASSERT lets one run report every squeezed control and still reach
        // hide().
        for (QWidget* w : checked()) {
            EXPECT_GE(w->height(), w->minimumSizeHint().height())
                << name.toStdString() << ": " << w->objectName().toStdString() << " "
                << w->property("text").toString().toStdString();
        }
        window->hide();
    }

    TWindowTestDatabase Data;
    TUser Admin, Anna;
    TUserRole Role;
    QList<TUserCompanyInfo> Companies;
};

TEST_F(UserWindowsScreenshotTest, EveryWindowInBothThemes)
{
    for (TAppThemeMode mode : {TAppThemeMode::tmLight, TAppThemeMode::tmDark}) {
        // The theme is set before the windows of this pass are built, and Shoot reads it back for
        // the file name. Both passes work on the same database, so a block must undo what would
        // disturb the next pass.
        SetAppThemeMode(mode, false);
        {
            TfrmLogin login;
            login.UseRepository(Data.Users.get());
            login.SetProgramTitle(S(u"Pelvo i Płace"));
            login.SetInitialLogin(QStringLiteral("Admin"));
            login.SetRememberUserProc([](const TUser&) {});
            // The false marks this as a notice; the test at the largest scale passes true to show
            // a refusal.
            login.ShowStatus(S(u"Pierwsze uruchomienie: utworzono konto administratora Admin (hasło domyślne w "
                               u"dokumentacji programu). Po zalogowaniu trzeba ustawić nowe hasło."),
                             false);
            Shoot(&login, QStringLiteral("10_logowanie"));
        }
        {
            TfrmLogin login;
            login.UseRepository(Data.Users.get());
            login.SetProgramTitle(S(u"Pelvo i Płace"));
            login.SetRememberedAuthenticateFunc([](TUser&) { return lrSuccess; });
            login.SetRememberUserProc([](const TUser&) {});
            login.SetRemembered(QStringLiteral("anna"), S(u"Anna Łęcka (anna)"));
            Shoot(&login, QStringLiteral("11_logowanie_zapamietane"));
            login.LoginEdit()->setText(QStringLiteral("anna"));
            login.PasswordEdit()->setText(QStringLiteral("zle"));
            // A login window allows three tries: after the first wrong password two remain, so the
            // third turn uses up the last one.
            for (int i = 0; i < 3; ++i) {
                login.PasswordEdit()->setText(QStringLiteral("zle"));
                login.TryLogin();
            }
            // Shoot waits at least 100 ms and up to about 3 s more, so the timer is stopped lest
            // it act on the window before the picture is taken.
            login.CloseTimer()->stop();
            Shoot(&login, QStringLiteral("12_logowanie_blokada"));
        }
        {
            TfrmLogin login;
            login.UseRepository(Data.Users.get());
            login.SetProgramTitle(S(u"Pelvo i Płace"));
            login.LoginEdit()->setText(QStringLiteral("anna"));
            login.PasswordEdit()->setText(QStringLiteral("b"));
            // Read afresh: the first theme's pass saved her twice.
            TUser anna;
            ASSERT_TRUE(Data.Users->FindById(Anna.Id, anna));
            // The flag must be stored before TryLogin, which then answers the right password with
            // the stage for a new one.
            anna.MustChangePassword = true;
            Data.Users->Save(anna);
            login.TryLogin();
            // The two entries differ, so no new password is set and "b" still works in the second
            // theme's pass.
            login.NewPasswordEdit()->setText(QStringLiteral("x"));
            login.NewPasswordConfirmEdit()->setText(QStringLiteral("y"));
            login.TryChangePassword();
            Shoot(&login, QStringLiteral("13_logowanie_nowe_haslo"));
            anna.MustChangePassword = false;
            Data.Users->Save(anna);
        }
        {
            TfrmUserPermission dialog;
            TAppFunction pit;
            FindAppFunction(QStringLiteral("PIT"), pit);
            dialog.LoadPermissions(pit, {upView, upSend}, S(u"Księgowa"), true);
            Shoot(&dialog, QStringLiteral("20_uprawnienia_funkcji"));
        }
        {
            TfrmUsers users;
            users.Initialize(Data.Users.get(), Admin);
            users.SetCompanies(Companies);
            // The button for sessions appears only once an editor is set; an empty one is enough
            // for the picture.
            users.SetSessionsEditor([] {});
            Shoot(&users, QStringLiteral("30_uzytkownicy"));
        }
        {
            TfrmUser user;
            user.SetRepository(Data.Users.get());
            user.SetCurrentUserId(Admin.Id);
            user.SetCompanies(Companies);
            user.LoadUser(Anna);
            // Only the current tab's controls are visible, so each tab is made current and shot on
            // its own. Tab 0 gives 31_uzytkownik_zakladka_1, tab 1 gives 32_uzytkownik_zakladka_2.
            for (int tab = 0; tab < user.Tabs()->count(); ++tab) {
                user.Tabs()->setCurrentIndex(tab);
                Shoot(&user, QStringLiteral("3%1_uzytkownik_zakladka_%2").arg(tab + 1).arg(tab + 1));
            }
        }
        {
            TfrmUserRoles roles(nullptr, Data.Users.get(), Admin);
            Shoot(&roles, QStringLiteral("40_role"));
            TfrmUserRole role(nullptr, Data.Users.get(), Role, true);
            Shoot(&role, QStringLiteral("41_rola"));
        }
        {
            // Two locks under two computer names give the list a session of its own and one from
            // elsewhere. Both live to the end of the block, and the window, declared last, goes
            // before the lock it points to.
            auto mine = Data.OpenLock(QStringLiteral("BIURO-01"));
            auto other = Data.OpenLock(QStringLiteral("KSIEGOWOSC-02"));
            TUserSessionInfo info;
            mine->Acquire(Admin.Id, info);
            other->Acquire(Anna.Id, info);
            TfrmUserSessions sessions(nullptr, mine.get(), Admin);
            Shoot(&sessions, QStringLiteral("50_zalogowani"));
        }
    }
}

TEST_F(UserWindowsScreenshotTest, TheLoginAndTheUserWindowAtTheLargestScale)
{
    SetAppThemeMode(TAppThemeMode::tmLight, false);
    // The scale is set before the windows are built. The login window needs no repository here,
    // because its status is put in directly and nobody signs in.
    SetWindowScale(150, false);
    TfrmLogin login;
    login.SetProgramTitle(S(u"Pelvo i Płace"));
    login.ShowStatus(S(u"Nieprawidłowy login lub hasło. Pozostało prób: 2."), true);
    Shoot(&login, QStringLiteral("60_logowanie_150"));
    TfrmUser user;
    user.SetRepository(Data.Users.get());
    user.SetCompanies(Companies);
    // No tab is chosen afterwards, so only the one open after loading is drawn and checked at this
    // scale.
    user.LoadUser(Anna);
    Shoot(&user, QStringLiteral("61_uzytkownik_150"));
}

}  // namespace
