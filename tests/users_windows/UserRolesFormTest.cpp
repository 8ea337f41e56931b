// The roles list and the role window over a real users repository.
#include "WindowTestSupport.h"

#include "users/windows/uUserRoleForm.h"
#include "users/windows/uUserRolesForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Runs the roles list and the role window against a database, so that saves and refusals can be
// checked in stored rows as well as on screen. The tests start from an administrator, one role
// with rights to two functions and a user holding that role. The list passes a role to its Editor
// callback, which does the saving, and asks through Confirm before deleting; the tests set both
// themselves. The role window collects its changes in memory until Save, and FindRole then tells
// what was really written.
class UserRolesFormTest : public TWindowTest {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        Admin = Data.AddUser(QStringLiteral("admin"), QStringLiteral("a"), true);
        Payroll.Name = S(u"Płace");
        Payroll.Description = S(u"Listy płac i umowy");
        SetFunctionPermissions(Payroll.Permissions, QStringLiteral("PAYROLLS"), {upView, upEdit});
        SetFunctionPermissions(Payroll.Permissions, QStringLiteral("CIVIL_CONTRACTS"), {upView});
        // Has to come before anna is given the role: saving fills in Payroll.Id, which her RoleIds
        // then refers to.
        Data.Users->SaveRole(Payroll);
        TUser anna = Data.AddUser(QStringLiteral("anna"), QStringLiteral("b"), false, S(u"Anna Łęcka"));
        anna.RoleIds = {Payroll.Id};
        Data.Users->Save(anna);
    }
    TWindowTestDatabase Data;
    TUser Admin;
    TUserRole Payroll;
};

TEST_F(UserRolesFormTest, TheListShowsRolesAndAddsEditsAndDeletesThem)
{
    TfrmUserRoles form(nullptr, Data.Users.get(), Admin);
    ASSERT_EQ(form.Roles().size(), 1);
    EXPECT_EQ(ColumnTexts(form.View(), 1), QStringList{S(u"Płace")});
    // Counts functions, not single rights: PAYROLLS and CIVIL_CONTRACTS make 2, although the role
    // holds three rights in total.
    EXPECT_EQ(ColumnTexts(form.View(), 4), QStringList{QStringLiteral("2")});
    EXPECT_EQ(ColumnTexts(form.View(), 5), QStringList{S(u"Anna Łęcka (anna)")});
    EXPECT_EQ(form.SummaryText(), S(u"Ról: 1. Uprawnienia z ról sumują się z uprawnieniami nadanymi użytkownikowi; "
                                    u"nieaktywna rola nie daje uprawnień."));
    EXPECT_TRUE(form.EditButton()->isEnabled());

    // Added: the new role is focused.
    form.Editor = [&](TUserRole& role) {
        // Id 0 marks a role that is not stored yet. The editor saves it through the reference and
        // returns true to report that a role was added.
        EXPECT_EQ(role.Id, 0);
        EXPECT_TRUE(role.IsActive);
        role.Name = S(u"Kadry");
        Data.Users->SaveRole(role);
        return true;
    };
    ASSERT_TRUE(form.AddRole());
    EXPECT_EQ(form.StatusText(), S(u"Dodano rolę Kadry."));
    // Stops the test on failure, because the next line uses this value as an index and -1 would
    // read outside the list.
    ASSERT_GE(form.SelectedIndex(), 0);
    EXPECT_EQ(form.Roles()[form.SelectedIndex()].Name, S(u"Kadry"));

    // A role still held is refused with the repository's message and stays.
    ASSERT_TRUE(form.SelectRole(Payroll.Id));
    QStringList questions;
    // Answers yes and records the question, so the refusal below can only come from the delete
    // itself and not from the user declining.
    form.Confirm = [&](const QString& q) {
        questions << q;
        return true;
    };
    // The question is asked before the repository refuses, which is why one question is recorded
    // even though nothing gets deleted.
    EXPECT_FALSE(form.DeleteRole());
    EXPECT_EQ(questions, QStringList{S(u"Usunąć rolę Płace wraz z jej uprawnieniami?")});
    EXPECT_EQ(form.StatusText(), S(u"Rolę \"Płace\" mają użytkownicy: Anna Łęcka (anna). Odbierz ją użytkownikom albo "
                                   u"oznacz rolę jako nieaktywną."));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.Roles().size(), 2);

    // Edited in place: the same role stays focused.
    form.Editor = [&](TUserRole& role) {
        role.Description = QStringLiteral("Zmieniony opis");
        Data.Users->SaveRole(role);
        return true;
    };
    ASSERT_TRUE(form.EditRole());
    EXPECT_EQ(form.StatusText(), S(u"Zapisano rolę Płace."));
    EXPECT_EQ(form.Roles()[form.SelectedIndex()].Id, Payroll.Id);

    // A role nobody has goes.
    ASSERT_TRUE(form.SelectRole(form.Roles()[0].Id));  // "Kadry" sorts first
    // Still uses the Confirm set above, which agrees to the deletion.
    ASSERT_TRUE(form.DeleteRole());
    EXPECT_EQ(form.StatusText(), S(u"Usunięto rolę Kadry."));
    EXPECT_EQ(form.Roles().size(), 1);
}

TEST_F(UserRolesFormTest, ANonAdministratorGetsAnEmptyListAndNothingWorks)
{
    TUser anna;
    ASSERT_TRUE(Data.Users->FindByLogin(QStringLiteral("anna"), anna));
    TfrmUserRoles form(nullptr, Data.Users.get(), anna);
    EXPECT_TRUE(form.Roles().isEmpty());
    EXPECT_EQ(form.SummaryText(), S(u"Role są dostępne tylko dla administratora."));
    EXPECT_FALSE(form.AddRoleButton()->isEnabled());
    bool edited = false;
    // The assignment is also the return value: the editor would both leave a trace and report
    // success, so a missing check in AddRole would show in both expectations.
    form.Editor = [&](TUserRole&) { return edited = true; };
    EXPECT_FALSE(form.AddRole());
    EXPECT_FALSE(edited);
}

TEST_F(UserRolesFormTest, TheRoleWindowEditsRightsInMemoryUntilSaved)
{
    TUserRole newRole;
    NewUserRole(newRole);
    {
        TfrmUserRole form(nullptr, Data.Users.get(), newRole, true);
        EXPECT_EQ(form.TitleLabel()->text(), S(u"Nowa rola"));
        EXPECT_TRUE(form.ActiveCheck()->isChecked());
        EXPECT_EQ(form.UsersText(), S(u"Rolę przypiszesz użytkownikom w oknie użytkownika (zakładka „Role”)."));
        // No function offers "Pobieranie" (nor "Wysyłka"): their columns are hidden.
        EXPECT_FALSE(form.View()->IsColumnVisible(FirstRightColumn + upReceive));
        // A right's column is FirstRightColumn plus its enum value, so the order of the rights in
        // the enum and the order of the grid columns have to match.
        EXPECT_TRUE(form.View()->IsColumnVisible(FirstRightColumn + upPrint));
        // The window is shown and pending events are processed first, so that the initial focus
        // has settled before it is checked.
        form.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(form.focusWidget(), form.NameEdit());
        // Spaces alone count as no name, so the message is the one for a missing name.
        form.NameEdit()->setText(QStringLiteral("   "));
        EXPECT_FALSE(form.Save());
        EXPECT_EQ(form.StatusText(), S(u"Podaj nazwę roli."));
        EXPECT_EQ(form.focusWidget(), form.NameEdit());
        // Differs from the stored "Płace" only in its first letter. The comparison ignores case,
        // while the message quotes the name as typed.
        form.NameEdit()->setText(S(u"płace"));  // the name of another role in other letter case
        EXPECT_FALSE(form.Save());
        EXPECT_EQ(form.StatusText(), S(u"Rola \"płace\" już istnieje."));
        EXPECT_EQ(form.focusWidget(), form.NameEdit());
        EXPECT_FALSE(form.WasSaved());
    }

    TfrmUserRole form(nullptr, Data.Users.get(), Payroll, true);
    EXPECT_EQ(form.TitleLabel()->text(), S(u"Rola Płace"));
    EXPECT_EQ(form.UsersText(), S(u"Rolę mają: Anna Łęcka (anna)."));
    // Unticking "Podgląd" in the dialog removes the function from the role.
    form.PermissionEditor = [](const TAppFunction& f, TUserPermissions& rights, const QString& name) {
        // The callback receives the function's current rights by reference, along with the role's
        // name. Emptying the set and returning true is what confirming the dialog with nothing
        // ticked amounts to.
        EXPECT_EQ(f.Code, QStringLiteral("PAYROLLS"));
        EXPECT_EQ(rights, (TUserPermissions{upView, upEdit}));
        EXPECT_EQ(name, S(u"Płace"));
        rights = {};
        return true;
    };
    EXPECT_TRUE(form.EditPermission(QStringLiteral("PAYROLLS")));
    EXPECT_TRUE(form.GridPermissions(QStringLiteral("PAYROLLS")).isEmpty());
    // A function left without rights loses its entry instead of keeping an empty one: two entries
    // become one, CIVIL_CONTRACTS.
    EXPECT_EQ(form.EditedRole().Permissions.size(), 1);
    TUserRole stored;
    ASSERT_TRUE(Data.Users->FindRole(Payroll.Id, stored));
    EXPECT_EQ(stored.Permissions.size(), 2);  // nothing stored before "Zapisz"

    form.GrantViewOnly();
    // INDICATORS was not among the role's functions, so this shows that the grant reaches
    // functions that had no rights before.
    EXPECT_EQ(form.GridPermissions(QStringLiteral("INDICATORS")), TUserPermissions{upView});
    form.ClearPermissions();
    EXPECT_TRUE(form.EditedRole().Permissions.isEmpty());
    // A role without a single right is valid and can be saved.
    ASSERT_TRUE(form.Save());
    EXPECT_EQ(form.StatusText(), S(u"Zapisano rolę."));
    ASSERT_TRUE(Data.Users->FindRole(Payroll.Id, stored));
    EXPECT_TRUE(stored.Permissions.isEmpty());

    // Read-only without the right to edit.
    TfrmUserRole readOnly(nullptr, Data.Users.get(), Payroll, false);
    EXPECT_FALSE(readOnly.NameEdit()->isEnabled());
    EXPECT_FALSE(readOnly.SaveButton()->isEnabled());
    EXPECT_FALSE(readOnly.EditButton()->isEnabled());
    EXPECT_EQ(readOnly.StatusText(), S(u"Tylko podgląd - role zmienia administrator."));
    // The same window shows a plain hint on opening and turns to an error only when a save is
    // attempted, so the flag has to be checked both before and after Save.
    EXPECT_FALSE(readOnly.StatusIsError());
    EXPECT_FALSE(readOnly.Save());
    EXPECT_TRUE(readOnly.StatusIsError());
}

// Over-long texts are refused with the rule's message and nothing is cut;
// quotes, backslashes, emoji and Polish letters are stored as typed.
TEST_F(UserRolesFormTest, BadInputIsRefusedWithTheRulesMessageOrStoredAsTyped)
{
    struct Refused {
        const char* Name;
        QString RoleName, Description;
        const char16_t* Message;
    };
    // The lengths lie one past the limits: 101 against 100 and 501 against 500. The second row has
    // a valid name, so only its description can be the cause. In the third, a tab, a control
    // character and a line break together count as an empty name.
    const Refused refused[] = {
        {"long name", QString(101, u'r'), QString(), u"Nazwa roli może mieć najwyżej 100 znaków."},
        {"long description", QStringLiteral("Kadry"), QString(501, u'o'), u"Opis roli może mieć najwyżej 500 znaków."},
        {"only control characters", QStringLiteral("\t\x01\n"), QString(), u"Podaj nazwę roli."},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.Name);
        TUserRole role;
        NewUserRole(role);
        // A new window for each row keeps the status and focus of one case from satisfying the
        // checks of the next.
        TfrmUserRole form(nullptr, Data.Users.get(), role, true);
        form.show();
        QCoreApplication::processEvents();
        form.NameEdit()->setText(r.RoleName);
        form.DescriptionEdit()->setPlainText(r.Description);
        EXPECT_FALSE(form.Save());
        EXPECT_EQ(form.StatusText(), S(r.Message));
        EXPECT_EQ(form.focusWidget(), form.NameEdit());
        // A length limit on the field itself would fail here: it would cut 101 characters to 100
        // in setText, and the shortened name would then be saved without a word.
        EXPECT_EQ(form.NameEdit()->text(), r.RoleName);
    }
    // Only the role from SetUp is left, so none of the refused ones was stored.
    EXPECT_EQ(Data.Users->GetRoles(false).size(), 1);

    const QString name = S(u"Kadry \"Płace\" O'Brien \\ 😀");
    // The control character here stands among readable text and has to survive, unlike the name
    // made up of nothing else. The emoji takes two UTF-16 units, so handling the text unit by unit
    // could break it.
    const QString description = S(u"Opis: 'cytat', \"cudzysłów\", C:\\dane\\, emoji 😀 i znak\u0007.");
    TUserRole role;
    NewUserRole(role);
    TfrmUserRole form(nullptr, Data.Users.get(), role, true);
    form.NameEdit()->setText(name);
    form.DescriptionEdit()->setPlainText(description);
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
    TUserRole stored;
    // The Id is taken from the form's own role, which has it once Save succeeds.
    ASSERT_TRUE(Data.Users->FindRole(form.Role().Id, stored));
    EXPECT_EQ(stored.Name, name);
    EXPECT_EQ(stored.Description, description);
}

TEST_F(UserRolesFormTest, CancellingTheRoleWindowKeepsTheStoredRole)
{
    TModalScript script;
    script.Then<TfrmUserRole>([](TfrmUserRole* w) {
        w->ClearPermissions();
        w->NameEdit()->setText(QStringLiteral("Inna nazwa"));
        w->reject();
    });
    // A copy, so that Payroll keeps its values whatever Execute does to its argument.
    TUserRole role = Payroll;
    EXPECT_FALSE(TfrmUserRole::Execute(Data.Users.get(), role, true));
    // Cancelling has to leave two things alone: the caller's role and, below, the stored row with
    // its two functions.
    EXPECT_EQ(role.Name, S(u"Płace"));
    TUserRole stored;
    ASSERT_TRUE(Data.Users->FindRole(Payroll.Id, stored));
    EXPECT_EQ(stored.Name, S(u"Płace"));
    EXPECT_EQ(stored.Permissions.size(), 2);
    EXPECT_TRUE(script.Failures.isEmpty()) << script.Failures.join(u'\n').toStdString();
}

}  // namespace

// A role changed on another workstation while the window was open: the save
// is refused with the conflict in the status.
TEST_F(UserRolesFormTest, ARoleChangedMeanwhileIsRefusedWithTheConflict)
{
    TfrmUserRole form(nullptr, Data.Users.get(), Payroll, true);
    TUserRole other = Payroll;
    other.Description = QStringLiteral("Opis z innego stanowiska");
    // The order matters: the window took its copy of the role before this save, so by the time of
    // form.Save() that copy is out of date. Saving after the window had saved would test the
    // opposite case.
    Data.Users->SaveRole(other);
    form.DescriptionEdit()->setPlainText(QStringLiteral("Opis z okna"));
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(form.StatusText(), S(u"Rolę \"Płace\" zmienił w międzyczasie inny użytkownik - zamknij okno, otwórz "
                                   u"rolę ponownie i wprowadź zmiany jeszcze raz."));
    EXPECT_FALSE(form.WasSaved());
    TUserRole stored;
    ASSERT_TRUE(Data.Users->FindRole(Payroll.Id, stored));
    // The first save wins and the later text is not merged in.
    EXPECT_EQ(stored.Description, QStringLiteral("Opis z innego stanowiska"));
}
