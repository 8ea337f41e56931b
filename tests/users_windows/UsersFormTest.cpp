// The users list over a real repository: what it shows, adding, editing and
// deleting through its function references, and the rights it needs.
#include "WindowTestSupport.h"

#include "users/windows/uUserForm.h"
#include "users/windows/uUsersForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Column numbers as the view counts them, from 0. They are passed straight to the view, so a
// column added or moved in the users window must be followed here.
enum { colLogin, colFullName, colEmail, colAdmin, colActive, colLastLogin, colRoles, colCompanies };

// Three users cover the cases of the list: an administrator who has signed in, a user with two
// roles and one company, and a user with nothing set beyond login and password.
class UsersFormTest : public TWindowTest {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        Admin = Data.AddUser(QStringLiteral("admin"), QStringLiteral("a"), true, S(u"Adam Główny"));
        TUserRole payroll, old;
        payroll.Name = S(u"Płace");
        Data.Users->SaveRole(payroll);
        old.Name = QStringLiteral("Archiwum");
        // An inactive role can still be held by a user; the list has to mark it.
        old.IsActive = false;
        Data.Users->SaveRole(old);
        Anna = Data.AddUser(QStringLiteral("anna"), QStringLiteral("b"), false, S(u"Anna Łęcka"));
        Anna.RoleIds = {payroll.Id, old.Id};
        Anna.CompanyIds = {2};
        Data.Users->Save(Anna);
        Bolek = Data.AddUser(QStringLiteral("bolek"), QStringLiteral("c"));
        TUser signedIn;
        // This sign-in gives the administrator a last login date, while the other two keep
        // "nigdy".
        Data.Users->Authenticate(QStringLiteral("admin"), QStringLiteral("a"), signedIn);
    }
    void TearDown() override
    {
        // The checks are registered on the class, not on one repository, so they would outlive the
        // test. The one registered below captures the fixture by reference and must be gone before
        // the fixture is.
        TUserRepository::ClearUsageChecks();
        TWindowTest::TearDown();
    }
    TWindowTestDatabase Data;
    TUser Admin, Anna, Bolek;
};

TEST_F(UsersFormTest, TheListShowsUsersTheirRolesAndCompanies)
{
    TfrmUsers form;
    form.Initialize(Data.Users.get(), Admin);
    EXPECT_EQ(form.SubtitleLabel()->text(), S(u"Zalogowany: Adam Główny (admin)"));
    EXPECT_EQ(ColumnTexts(form.View(), colLogin), (QStringList{S(u"admin"), S(u"anna"), S(u"bolek")}));
    // The roles are shown by name, not in the order given: Anna got Płace first and Archiwum
    // second, yet Archiwum leads.
    EXPECT_EQ(ColumnTexts(form.View(), colRoles), (QStringList{QString(), S(u"Archiwum (nieaktywna), Płace"), QString()}));
    EXPECT_EQ(form.View()->DisplayText(2, colLastLogin), S(u"nigdy"));
    EXPECT_NE(form.View()->DisplayText(0, colLastLogin), S(u"nigdy"));
    EXPECT_FALSE(form.View()->IsColumnVisible(colCompanies));
    // The form is never shown here, so isVisible() would be false for everything.
    // isVisibleTo(&form) tells whether the item would appear if the form were shown.
    EXPECT_TRUE(form.SessionsButton()->isHidden() || !LayoutItemOf(form.SessionsButton())->isVisibleTo(&form));

    form.SetCompanies({{1, QStringLiteral("Alfa"), QString()}, {2, QStringLiteral("Beta"), QString()}});
    EXPECT_TRUE(form.View()->IsColumnVisible(colCompanies));
    // One row for each rule: an administrator has every company by his rank, Anna's id 2 is found
    // as Beta, and Bolek's empty list means no limit.
    EXPECT_EQ(ColumnTexts(form.View(), colCompanies),
              (QStringList{S(u"wszystkie (administrator)"), S(u"Beta"), S(u"wszystkie")}));
    form.SetCompanies({});
    EXPECT_FALSE(form.View()->IsColumnVisible(colCompanies));

    int opened = 0;
    form.SetSessionsEditor([&] { ++opened; });
    EXPECT_TRUE(LayoutItemOf(form.SessionsButton())->isVisibleTo(&form));
    QTest::mouseClick(form.SessionsButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);

    // "Usuń" is never offered on the signed-in administrator's own row.
    ASSERT_TRUE(form.SelectUser(Admin.Id));
    EXPECT_TRUE(form.EditButton()->isEnabled());
    EXPECT_FALSE(form.DeleteButton()->isEnabled());
    // Called directly, past the disabled button: the method itself refuses too, and leaves the
    // reason in the status.
    EXPECT_FALSE(form.DeleteUser());
    EXPECT_EQ(form.StatusText(), S(u"Nie możesz usunąć własnego konta."));
    EXPECT_TRUE(form.StatusIsError());
    ASSERT_TRUE(form.SelectUser(Bolek.Id));
    EXPECT_TRUE(form.DeleteButton()->isEnabled());
}

TEST_F(UsersFormTest, AddEditAndDeleteGoThroughTheEditorAndTheRepository)
{
    TfrmUsers form;
    form.Initialize(Data.Users.get(), Admin);

    // Cancelled: nothing changes, no status.
    form.Editor = [](TUser& user) {
        // Id 0 marks a user not yet saved. The form sets the forced password change and the active
        // flag before the editor sees the record.
        EXPECT_EQ(user.Id, 0);
        EXPECT_TRUE(user.MustChangePassword);
        EXPECT_TRUE(user.IsActive);
        return false;
    };
    EXPECT_FALSE(form.AddUser());
    EXPECT_TRUE(form.StatusText().isEmpty());
    EXPECT_EQ(form.Users().size(), 3);

    form.Editor = [&](TUser& user) {
        user.Login = QStringLiteral("celina");
        user.SetPassword(QStringLiteral("x"));
        // Saving is the editor's task. The form takes true as "saved", reads the list again,
        // focuses the new record and writes the status.
        Data.Users->Save(user);
        return true;
    };
    ASSERT_TRUE(form.AddUser());
    EXPECT_EQ(form.StatusText(), S(u"Dodano użytkownika celina."));
    EXPECT_EQ(form.StatusLabel()->palette().color(QPalette::WindowText), SuccessTextColor());
    EXPECT_EQ(form.Users()[form.View()->FocusedRecord()].Login, QStringLiteral("celina"));

    ASSERT_TRUE(form.SelectUser(Bolek.Id));
    form.Editor = [&](TUser& user) {
        user.Login = QStringLiteral("boleslaw");
        Data.Users->Save(user);
        return true;
    };
    ASSERT_TRUE(form.EditUser());
    EXPECT_EQ(form.StatusText(), S(u"Zapisano użytkownika boleslaw."));
    // The selection is kept by id, so it survives the change of login.
    EXPECT_EQ(form.SelectedUserId(), Bolek.Id);

    // A refusal of the repository is shown and the user stays.
    TUserRepository::RegisterUsageCheck(QStringLiteral("umowy"), [&](TdmDatabase&, qint32 id) {
        // A usage check returns the reason against deleting, or an empty string to allow it. The
        // reason lands after the colon in the status below.
        return id == Anna.Id ? QStringLiteral("wystawiła 3 umowy") : QString();
    });
    QStringList questions;
    // Replaces the question window, which would wait for an answer, and keeps the text. The
    // question is asked before the repository refuses, so it is recorded although nothing gets
    // deleted.
    form.Confirm = [&](const QString& q) {
        questions << q;
        return true;
    };
    ASSERT_TRUE(form.SelectUser(Anna.Id));
    EXPECT_FALSE(form.DeleteUser());
    EXPECT_EQ(questions, QStringList{S(u"Usunąć użytkownika Anna Łęcka (anna) wraz z jego uprawnieniami?")});
    EXPECT_EQ(form.StatusText(), S(u"Nie można usunąć użytkownika Anna Łęcka (anna): wystawiła 3 umowy. Oznacz konto "
                                   u"jako nieaktywne."));
    EXPECT_TRUE(form.StatusIsError());
    // Three users from SetUp and celina make four, so the refused deletion removed nobody.
    EXPECT_EQ(form.Users().size(), 4);
    EXPECT_EQ(form.SelectedUserId(), Anna.Id);

    ASSERT_TRUE(form.SelectUser(Bolek.Id));
    ASSERT_TRUE(form.DeleteUser());
    EXPECT_EQ(form.StatusText(), S(u"Usunięto użytkownika boleslaw."));
    EXPECT_EQ(IndexOfUser(form.Users(), Bolek.Id), -1);

    int rolesShown = 0;
    form.RolesEditor = [&] { ++rolesShown; };
    ASSERT_TRUE(form.SelectUser(Anna.Id));
    EXPECT_TRUE(form.EditRoles());
    EXPECT_EQ(rolesShown, 1);
    EXPECT_EQ(form.SelectedUserId(), Anna.Id);
}

TEST_F(UsersFormTest, OnlyAnActiveAdministratorManagesUsers)
{
    TUser inactiveAdmin = Admin;
    inactiveAdmin.IsActive = false;
    // Both halves of the rule are tried: Anna is active but no administrator, the copy of Admin is
    // an administrator but inactive.
    for (const TUser& user : {Anna, inactiveAdmin}) {
        TfrmUsers form;
        form.Initialize(Data.Users.get(), user);
        EXPECT_TRUE(form.Users().isEmpty());
        EXPECT_EQ(form.View()->RecordCount(), 0);
        EXPECT_EQ(form.StatusText(), S(u"Zarządzanie użytkownikami jest dostępne tylko dla administratora."));
        EXPECT_TRUE(form.StatusIsError());
        for (QPushButton* b : {form.AddUserButton(), form.EditButton(), form.DeleteButton(), form.RolesButton()})
            EXPECT_FALSE(b->isEnabled());
        bool edited = false;
        // Assigns and returns true in one go, so a call of the editor would both leave a trace and
        // look like a saved user.
        form.Editor = [&](TUser&) { return edited = true; };
        EXPECT_FALSE(form.AddUser());
        EXPECT_FALSE(edited);
    }
    // A form without Initialize has no repository or user to work with, so adding must be off from
    // the start.
    TfrmUsers unbound;
    EXPECT_FALSE(unbound.AddUserButton()->isEnabled());
}

// The default editor is the user window with the list's companies and the
// signed-in user's id.
TEST_F(UsersFormTest, TheDefaultEditorIsTheUserWindow)
{
    TfrmUsers form;
    form.Initialize(Data.Users.get(), Admin);
    form.SetCompanies({{1, QStringLiteral("Alfa"), QString()}});
    TModalScript script;
    // The step is queued before AddUser, because that call does not return until the user window
    // closes.
    script.Then<TfrmUser>([&](TfrmUser* w) {
        EXPECT_EQ(w->CurrentUserId(), Admin.Id);
        EXPECT_TRUE(w->IsCompaniesTabVisible());
        w->LoginEdit()->setText(QStringLiteral("dorota"));
        w->PasswordEdit()->setText(QStringLiteral("start"));
        w->PasswordConfirmEdit()->setText(QStringLiteral("start"));
        QTest::mouseClick(w->SaveButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(form.AddUser());
    EXPECT_TRUE(script.Failures.isEmpty()) << script.Failures.join(u'\n').toStdString();
    TUser dorota;
    ASSERT_TRUE(Data.Users->FindByLogin(QStringLiteral("dorota"), dorota));
    // The step never touched this flag, so it shows that the default for new users passes through
    // the window into the database.
    EXPECT_TRUE(dorota.MustChangePassword);
    EXPECT_EQ(form.Users()[form.View()->FocusedRecord()].Id, dorota.Id);
}

}  // namespace
