// The user window: the password and its one-entry hash cache, validation
// with the field to fix, rights, roles and companies, and the refusals of the
// repository; bad input refused with the rule's message or stored as typed.
#include "WindowTestSupport.h"

#include "ui/uAppCheckList.h"
#include "users/windows/uUserForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Checks the user window against a repository over a test database: the fields are filled, Save,
// Validate or a single action is called, and the status line, tab, focused field and stored row
// are compared with what is expected. SetUp provides one administrator, an active and an inactive
// role, and two companies; Open builds a window over them with that administrator as the signed-in
// user. GoogleTest makes a new fixture object for each test, so these members do not carry changes
// from one test to the next. The refusal tests look at both sides: what the window says and what
// the database still holds.
class UserFormTest : public TWindowTest {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        // The only administrator in the database, which the refusal to take away his rights
        // depends on, and the only user until a test adds more.
        Admin = Data.AddUser(QStringLiteral("admin"), QStringLiteral("a"), true);
        Payroll.Name = S(u"Płace");
        SetFunctionPermissions(Payroll.Permissions, QStringLiteral("PAYROLLS"), {upView, upEdit});
        // Saving also fills in the Id of the role passed, which the tests need later to assign it.
        Data.Users->SaveRole(Payroll);
        Old.Name = QStringLiteral("Archiwum");
        // The inactive role has rights to a function that Payroll does not touch, so if they were
        // wrongly counted they would show up in a row of their own.
        Old.IsActive = false;
        SetFunctionPermissions(Old.Permissions, QStringLiteral("CIVIL_CONTRACTS"), {upView, upDelete});
        Data.Users->SaveRole(Old);
        // SetUp stores no companies; the window knows them only from this list, and the ids 1 and
        // 2 are what the tests use.
        Companies = {{1, QStringLiteral("Alfa"), QStringLiteral("NIP 123-456-32-18")},
                     {2, QStringLiteral("Beta"), QStringLiteral("beta@example.com")}};
    }
    // A window over the repository, as the users list opens it.
    std::unique_ptr<TfrmUser> Open(const TUser& user, bool show = true)
    {
        // LoadUser comes last, when the repository, the signed-in user and the companies are
        // already known to the window.
        auto form = std::make_unique<TfrmUser>();
        form->SetRepository(Data.Users.get());
        form->SetCurrentUserId(Admin.Id);
        form->SetCompanies(Companies);
        form->LoadUser(user);
        // Focus checks need a window that has been shown and has handled its pending events.
        if (show) {
            form->show();
            QCoreApplication::processEvents();
        }
        return form;
    }
    // The flag is set on top of the defaults from NewUser, so the window should open with its box
    // ticked.
    static TUser NewOne()
    {
        TUser u;
        NewUser(u);
        u.MustChangePassword = true;
        return u;
    }
    // Sets just the three fields; whatever else was entered in the form stays, so a test can call
    // it again after a refusal.
    static void Fill(TfrmUser& form, const QString& login, const QString& password, const QString& repetition)
    {
        form.LoginEdit()->setText(login);
        form.PasswordEdit()->setText(password);
        form.PasswordConfirmEdit()->setText(repetition);
    }

    TWindowTestDatabase Data;
    TUser Admin;
    TUserRole Payroll, Old;
    QList<TUserCompanyInfo> Companies;
};

TEST_F(UserFormTest, ANewUserNeedsAPasswordAndItIsHashedOncePerTextTyped)
{
    auto form = Open(NewOne());
    EXPECT_EQ(form->TitleLabel()->text(), S(u"(nowy użytkownik)"));
    EXPECT_EQ(form->PasswordHint()->text(), S(u"Hasło nowego użytkownika; przy pierwszym logowaniu trzeba je zmienić."));
    EXPECT_TRUE(form->MustChangePasswordCheck()->isChecked());

    // An empty first password would let anybody sign in first as this user.
    Fill(*form, QStringLiteral("ewa"), QString(), QString());
    // Moves away from the data tab first, so the check below proves that the refusal brings the
    // user back to the field to fix.
    form->Tabs()->setCurrentIndex(2);
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(), S(u"Podaj hasło nowego użytkownika."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->Tabs()->currentWidget(), form->DataTab());
    EXPECT_EQ(form->focusWidget(), form->PasswordEdit());
    EXPECT_FALSE(Data.Users->LoginExists(QStringLiteral("ewa"), 0));
    // With only the repetition filled, the missing password is reported and not the difference
    // between the two fields.
    Fill(*form, QStringLiteral("ewa"), QString(), QStringLiteral("x"));
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(), S(u"Podaj hasło nowego użytkownika."));

    // The same text gives the same hash (one derivation); another text a new one.
    Fill(*form, QStringLiteral("ewa"), QStringLiteral("pierwsze"), QStringLiteral("pierwsze"));
    // User() builds the user from the fields and hashes the typed password on the way. Hashing the
    // same text anew gives a different string, as the end of this block shows, so equal values in
    // the next checks mean that the first hash was reused.
    const QString hash = form->User().PasswordHash;
    EXPECT_TRUE(IsPasswordHashValid(hash));
    EXPECT_EQ(form->User().PasswordHash, hash);
    // Validation must not derive a new hash either.
    EXPECT_TRUE(form->Validate());
    EXPECT_EQ(form->User().PasswordHash, hash);
    form->PasswordEdit()->setText(QStringLiteral("drugie"));
    // The new text pushes the first one out of the cache.
    const QString second = form->User().PasswordHash;
    EXPECT_NE(second, hash);
    form->PasswordEdit()->setText(QStringLiteral("pierwsze"));
    EXPECT_NE(form->User().PasswordHash, hash);  // one entry: the first text is hashed anew
    // The hash now in the cache is the one that has to reach the database.
    const QString saved = form->User().PasswordHash;

    // Validation, saving and handing back carry that one hash.
    ASSERT_TRUE(form->Save());
    EXPECT_EQ(form->StatusText(), S(u"Zapisano użytkownika."));
    EXPECT_EQ(form->StatusLabel()->palette().color(QPalette::WindowText), SuccessTextColor());
    TUser stored;
    ASSERT_TRUE(Data.Users->FindByLogin(QStringLiteral("ewa"), stored));
    EXPECT_EQ(stored.PasswordHash, saved);
    // After the save the password fields are empty, and User() answers with the stored hash.
    EXPECT_EQ(form->User().PasswordHash, saved);
    EXPECT_TRUE(form->PasswordEdit()->text().isEmpty());
    EXPECT_TRUE(stored.MustChangePassword);
    // Equal hashes alone would not show that the hash belongs to the typed text; this does.
    EXPECT_TRUE(stored.VerifyPassword(QStringLiteral("pierwsze")));
}

TEST_F(UserFormTest, AnExistingUserKeepsHisPasswordUnlessBothFieldsAgree)
{
    TUser anna = Data.AddUser(QStringLiteral("anna"), QStringLiteral("stare"), false, S(u"Anna Łęcka"));
    auto form = Open(anna);
    EXPECT_EQ(form->PasswordHint()->text(), S(u"Pozostaw puste, aby nie zmieniać hasła."));
    EXPECT_EQ(form->TitleLabel()->text(), QStringLiteral("anna"));
    EXPECT_EQ(form->SubtitleLabel()->text(), S(u"Anna Łęcka"));
    // With both password fields empty, the user handed back carries his old hash.
    EXPECT_EQ(form->User().PasswordHash, anna.PasswordHash);
    // Only the first field is filled, so the repetition differs and gets the focus.
    form->PasswordEdit()->setText(QStringLiteral("nowe"));
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(), S(u"Powtórzone hasło różni się od hasła."));
    EXPECT_EQ(form->focusWidget(), form->PasswordConfirmEdit());
    // Now both fields are empty again, which means no change of password and lets the save pass.
    form->PasswordEdit()->clear();
    form->NotesMemo()->setPlainText(QStringLiteral("Dział kadr"));
    EXPECT_TRUE(form->StatusText().isEmpty());  // a change clears the error
    ASSERT_TRUE(form->Save());
    TUser stored;
    ASSERT_TRUE(Data.Users->FindById(anna.Id, stored));
    // The very same hash string: the password was neither replaced nor hashed again.
    EXPECT_EQ(stored.PasswordHash, anna.PasswordHash);
    EXPECT_EQ(stored.Notes, QStringLiteral("Dział kadr"));
}

TEST_F(UserFormTest, ValidationNamesTheFieldAndTheRepositoryRefusalsAreShownThere)
{
    Data.AddUser(QStringLiteral("anna"), QStringLiteral("b"));
    auto form = Open(NewOne());
    // Spaces around the login are cut and case is ignored when logins are compared, so this
    // collides with "anna". The message quotes the login trimmed but in the case it was typed.
    Fill(*form, QStringLiteral(" ANNA "), QStringLiteral("x"), QStringLiteral("x"));
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(), S(u"Login \"ANNA\" ma już inny użytkownik."));
    EXPECT_EQ(form->focusWidget(), form->LoginEdit());

    // Companies: neither all nor any.
    form->LoginEdit()->setText(QStringLiteral("ewa"));
    // No company is ticked, so taking away the access to all leaves the user with none, which is
    // refused.
    form->SetAllCompanies(false);
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(), S(u"Zaznacz firmy, do których użytkownik ma dostęp, albo „Dostęp do wszystkich "
                                    u"firm” (zakładka „Firmy”)."));
    EXPECT_EQ(form->Tabs()->currentWidget(), form->CompaniesTab());

    // A role removed meanwhile: the repository's refusal, on the roles tab.
    form->SetAllCompanies(true);
    TUserRole temporary;
    temporary.Name = QStringLiteral("Chwilowa");
    Data.Users->SaveRole(temporary);
    // The window gets a list that still has the role, so it can be ticked; it is deleted only
    // afterwards, behind the window's back.
    form->SetRoles(Data.Users->GetRoles(false));
    form->SetRoleAssigned(temporary.Id, true);
    Data.Users->DeleteRole(temporary.Id);
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(),
              S(u"Rola o identyfikatorze %1 nie istnieje - mogła zostać usunięta.").arg(temporary.Id));
    EXPECT_EQ(form->Tabs()->currentWidget(), form->RolesTab());
    EXPECT_EQ(form->focusWidget(), form->RolesView()->Tree());
    // The refusal concerns a role, yet the user must not be left stored without it: the save is
    // all or nothing.
    EXPECT_FALSE(Data.Users->LoginExists(QStringLiteral("ewa"), 0));

    // The only active administrator cannot be switched off (opened by someone
    // who is not he: his own account is locked against it anyway).
    auto adminForm = Open(Admin);
    adminForm->SetCurrentUserId(0);
    adminForm->AdminCheck()->setChecked(false);
    EXPECT_FALSE(adminForm->Save());
    EXPECT_EQ(adminForm->StatusText(),
              S(u"To jedyny aktywny administrator - nie można go wyłączyć ani odebrać mu uprawnień administratora."));
    EXPECT_EQ(adminForm->focusWidget(), adminForm->AdminCheck());
}

TEST_F(UserFormTest, OwnAccountAndAdministratorRights)
{
    // Open signs in the same administrator whose account is shown, which makes this his own
    // account.
    auto own = Open(Admin);
    EXPECT_FALSE(own->ActiveCheck()->isEnabled());
    EXPECT_FALSE(own->AdminCheck()->isEnabled());
    EXPECT_EQ(own->AdminCheck()->toolTip(),
              S(u"Nie możesz wyłączyć własnego konta ani odebrać sobie uprawnień administratora."));
    EXPECT_EQ(own->SubtitleLabel()->text(), QStringLiteral("administrator"));

    TUser anna = Data.AddUser(QStringLiteral("anna"), QStringLiteral("b"));
    // Just one right, so the grid clearly differs from the full set shown for an administrator.
    SetFunctionPermissions(anna.Permissions, QStringLiteral("PAYROLLS"), {upView});
    Data.Users->Save(anna);
    auto form = Open(anna);
    EXPECT_TRUE(form->AdminCheck()->isEnabled());
    EXPECT_EQ(form->GridPermissions(QStringLiteral("PAYROLLS")), TUserPermissions{upView});
    form->AdminCheck()->setChecked(true);
    // Ticking the box shows the full rights in the grid and locks the buttons that edit them.
    EXPECT_EQ(form->GridPermissions(QStringLiteral("PAYROLLS")), DefaultAppFunctionPermissions);
    EXPECT_FALSE(form->GrantAllButton()->isEnabled());
    EXPECT_FALSE(form->PermissionEditButton()->isEnabled());
    EXPECT_EQ(form->RightsHint()->text(), S(u"Administrator ma wszystkie uprawnienia do wszystkich funkcji programu i "
                                            u"zarządza użytkownikami."));
    EXPECT_TRUE(form->CompaniesHint()->text().startsWith(S(u"Administrator ma dostęp do wszystkich firm")));
    EXPECT_EQ(form->SubtitleLabel()->text(), QStringLiteral("administrator"));
    form->AdminCheck()->setChecked(false);
    // The rights given before were only covered, not overwritten: unticking the box brings back
    // the single one.
    EXPECT_EQ(form->GridPermissions(QStringLiteral("PAYROLLS")), TUserPermissions{upView});
    EXPECT_TRUE(form->GrantAllButton()->isEnabled());
}

TEST_F(UserFormTest, RightsOfTheUserAndOfHisRoles)
{
    // Registered before the window is opened, so the grid gets a row for it. It offers only
    // viewing and sending.
    RegisterAppFunction(QStringLiteral("PIT"), QStringLiteral("Deklaracje PIT"), QStringLiteral("Deklaracje"),
                        {upView, upSend});
    auto form = Open(NewOne());
    TAppGridView* view = form->RightsView();
    // The column of a right is FirstRightColumn plus the right's value. Sending is shown because
    // PIT offers it, while receiving has no column here.
    EXPECT_TRUE(view->IsColumnVisible(FirstRightColumn + upSend));
    EXPECT_FALSE(view->IsColumnVisible(FirstRightColumn + upReceive));
    // The position in AppFunctions() is also the row in the grid.
    const int pit = IndexOfAppFunction(AppFunctions(), QStringLiteral("PIT"));
    EXPECT_TRUE(IsEmptyGridValue(view->Value(pit, FirstRightColumn + upAdd)));  // not offered: no tick at all
    EXPECT_FALSE(IsEmptyGridValue(view->Value(pit, FirstRightColumn + upSend)));

    // Takes the place of the dialog for editing rights: it writes the chosen set into rights, and
    // true means accepted.
    form->PermissionEditor = [](const TAppFunction& f, TUserPermissions& rights, const QString&) {
        rights = f.Code == QStringLiteral("PIT") ? TUserPermissions{upSend} : TUserPermissions{upEdit, upReceive};
        return true;
    };
    EXPECT_TRUE(form->EditPermission(QStringLiteral("PIT")));
    // The editor returned sending alone; viewing is added, because the other rights make no sense
    // without it.
    EXPECT_EQ(form->GridPermissions(QStringLiteral("PIT")), (TUserPermissions{upView, upSend}));
    EXPECT_TRUE(form->EditPermission(QStringLiteral("PAYROLLS")));
    // From editing and receiving, viewing is added and receiving dropped, so a right that the
    // function does not offer cannot get in through the editor.
    EXPECT_EQ(form->GridPermissions(QStringLiteral("PAYROLLS")), (TUserPermissions{upView, upEdit}));
    // The same rule the other way round: without viewing, the remaining rights go as well.
    form->SetPermission(QStringLiteral("PAYROLLS"), upView, false);
    EXPECT_TRUE(form->GridPermissions(QStringLiteral("PAYROLLS")).isEmpty());
    // Only PIT is left; a function without any right is not listed at all.
    EXPECT_EQ(form->User().Permissions.size(), 1);

    // A role ticked on the "Role" tab shows in "Z ról" at once; an inactive one adds nothing.
    const int payrolls = IndexOfAppFunction(AppFunctions(), QStringLiteral("PAYROLLS"));
    const int contracts = IndexOfAppFunction(AppFunctions(), QStringLiteral("CIVIL_CONTRACTS"));
    EXPECT_TRUE(view->DisplayText(payrolls, TfrmUser::RightsFromRolesColumn).isEmpty());
    form->SetRoleAssigned(Payroll.Id, true);
    form->SetRoleAssigned(Old.Id, true);
    EXPECT_EQ(view->DisplayText(payrolls, TfrmUser::RightsFromRolesColumn), S(u"podgląd, edycja"));
    EXPECT_TRUE(view->DisplayText(contracts, TfrmUser::RightsFromRolesColumn).isEmpty());
    const QStringList roleRows = ColumnTexts(form->RolesView(), 1);
    // The inactive role comes first, which puts the active one in row 1, the row asked about in
    // the next check.
    EXPECT_EQ(roleRows, (QStringList{S(u"Archiwum (nieaktywna - nie daje uprawnień)"), S(u"Płace")}));
    EXPECT_TRUE(TAppCheckList::IsChecked(form->RolesView(), 1));
    form->GrantAll();
    // Granting everything means everything the function offers, here viewing and sending, and not
    // each right there is.
    EXPECT_EQ(form->GridPermissions(QStringLiteral("PIT")), (TUserPermissions{upView, upSend}));
    form->ClearPermissions();
    EXPECT_TRUE(form->User().Permissions.isEmpty());
}

TEST_F(UserFormTest, CompaniesAndRolesPerCompany)
{
    auto form = Open(NewOne());
    EXPECT_TRUE(form->IsCompaniesTabVisible());
    EXPECT_TRUE(form->AllCompaniesCheck()->isChecked());
    // With access to all companies every row says yes, although none was ticked one by one.
    EXPECT_EQ(ColumnTexts(form->CompaniesView(), 1), (QStringList{S(u"Tak"), S(u"Tak")}));
    EXPECT_FALSE(form->CompanyAccessButton()->isEnabled());
    form->Tabs()->setCurrentWidget(form->CompaniesTab());
    // While all companies are allowed, a key press in the list changes nothing and gets a hint,
    // which is not shown as an error.
    QTest::keyClick(form->CompaniesView()->Tree(), Qt::Key_Return);
    EXPECT_EQ(form->StatusText(), S(u"Odznacz „Dostęp do wszystkich firm”, aby wybrać firmy użytkownika."));
    EXPECT_FALSE(form->StatusIsError());

    form->AllCompaniesCheck()->click();
    EXPECT_FALSE(form->AllCompanies());
    EXPECT_EQ(ColumnTexts(form->CompaniesView(), 1), (QStringList{S(u"Nie"), S(u"Nie")}));
    // Takes the company's id and not the row; Beta has id 2 and stands in row 1.
    form->FocusCompany(2);
    EXPECT_FALSE(form->CompanyRolesView()->Grid()->isEnabled());  // no access to Beta yet
    EXPECT_EQ(form->CompanyRolesLabel()->text(), S(u"Role w firmie Beta (oprócz ról z zakładki „Role”):"));
    // A pair of a company without access is kept.
    form->SetCompanyRole(2, Payroll.Id, true);
    // The space key ticks the focused company, and the role set before now shows in its row.
    QTest::keyClick(form->CompaniesView()->Tree(), Qt::Key_Space);
    EXPECT_TRUE(form->HasCompanyAccess(2));
    EXPECT_TRUE(form->CompanyRolesView()->Grid()->isEnabled());
    EXPECT_EQ(form->CompaniesView()->DisplayText(1, 4), S(u"Płace"));
    // Takes the access to Beta away again, so at the save the user has Alfa alone while the role
    // in Beta is still set.
    EXPECT_TRUE(form->ToggleFocusedCompany());
    EXPECT_FALSE(form->HasCompanyAccess(2));
    form->SetCompanyAccess(1, true);

    Fill(*form, QStringLiteral("ewa"), QStringLiteral("x"), QStringLiteral("x"));
    ASSERT_TRUE(form->Save());
    TUser stored;
    ASSERT_TRUE(Data.Users->FindByLogin(QStringLiteral("ewa"), stored));
    // Access and roles are stored apart: company 1 is listed without a role, and the pair of
    // company 2 with its role survives although he has no access there.
    EXPECT_EQ(stored.CompanyIds, TUserRoleIds{1});
    EXPECT_EQ(stored.CompanyRoles, (TUserCompanyRoles{{2, Payroll.Id}}));

    // Without companies the tab is not offered; all companies save as none listed.
    auto bare = std::make_unique<TfrmUser>();
    // Neither a repository nor companies are given to this window.
    bare->LoadUser(NewOne());
    EXPECT_FALSE(bare->IsCompaniesTabVisible());
    Fill(*bare, QStringLiteral("olek"), QStringLiteral("x"), QStringLiteral("x"));
    EXPECT_TRUE(bare->Save());  // no repository: nothing stored, still fine
    EXPECT_TRUE(bare->User().CompanyIds.isEmpty());
}

TEST_F(UserFormTest, AUserWithoutRightsPassesWithAWarningThatTheSaveReplaces)
{
    auto form = Open(NewOne());
    Fill(*form, QStringLiteral("ewa"), QStringLiteral("x"), QStringLiteral("x"));
    // Missing rights are a warning, not an error: Validate still returns true, and the text stays
    // only until the save writes its own.
    EXPECT_TRUE(form->Validate());
    EXPECT_EQ(form->StatusText(), S(u"Użytkownik nie ma żadnych uprawnień - po zalogowaniu nie zobaczy funkcji programu."));
    EXPECT_FALSE(form->StatusIsError());
    ASSERT_TRUE(form->Save());
    EXPECT_EQ(form->StatusText(), S(u"Zapisano użytkownika."));
}

// Over-long texts are refused with the rule's message; quotes, backslashes,
// emoji and other letters are stored exactly as typed.
TEST_F(UserFormTest, BadInputIsRefusedWithTheRulesMessageOrStoredAsTyped)
{
    // Field says which widget must have the focus after the refusal. std::function accepts both a
    // pointer to a member function and a lambda here.
    struct Refused {
        const char* Name;
        QString Login, FullName, Email, Notes;
        const char16_t* Message;
        std::function<QWidget*(TfrmUser&)> Field;
    };
    // One character above the limit of 50; the name of 101 and the notes of 1001 characters go one
    // past theirs in the same way.
    const QString longLogin(51, u'a');
    // Each row has exactly one bad field and valid values in the others, so the message does not
    // depend on the order of the checks. A tab inside the login is reported with the message about
    // spaces.
    const Refused refused[] = {
        {"long login", longLogin, {}, {}, {}, u"Login może mieć najwyżej 50 znaków.", &TfrmUser::LoginEdit},
        {"control in login", QStringLiteral("an\tna"), {}, {}, {}, u"Login nie może zawierać spacji.", &TfrmUser::LoginEdit},
        {"long name", QStringLiteral("ewa"), QString(101, u'x'), {}, {}, u"Imię i nazwisko może mieć najwyżej 100 znaków.",
         &TfrmUser::FullNameEdit},
        {"bad e-mail", QStringLiteral("ewa"), {}, QStringLiteral("ewa@"), {}, u"Nieprawidłowy adres e-mail.",
         &TfrmUser::EmailEdit},
        {"control in e-mail", QStringLiteral("ewa"), {}, QStringLiteral("e\x01wa@example.com"), {},
         u"Nieprawidłowy adres e-mail.", &TfrmUser::EmailEdit},
        {"long notes", QStringLiteral("ewa"), {}, {}, QString(1001, u'n'), u"Uwagi mogą mieć najwyżej 1000 znaków.",
         [](TfrmUser& f) -> QWidget* { return f.NotesMemo(); }},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.Name);
        // A new window for every row, so no text or status is left over from the one before.
        auto form = Open(NewOne());
        Fill(*form, r.Login, QStringLiteral("x"), QStringLiteral("x"));
        form->FullNameEdit()->setText(r.FullName);
        form->EmailEdit()->setText(r.Email);
        form->NotesMemo()->setPlainText(r.Notes);
        EXPECT_FALSE(form->Save());
        EXPECT_EQ(form->StatusText(), S(r.Message));
        EXPECT_EQ(form->focusWidget(), r.Field(*form));
        EXPECT_EQ(form->LoginEdit()->text(), r.Login);  // nothing cut
    }
    // Just the administrator from SetUp: none of the six refused users was stored.
    EXPECT_EQ(Data.Users->UserCount(), 1);

    const QString login = S(u"zoë\"o'k\\");
    // The first part is 25 UTF-16 units long, since the emoji takes two; with 70 more that makes
    // 95, within the limit of 100.
    const QString name = S(u"Zażółć \"Gęślą\" O'Jaźń 😀 ") + QString(70, u'x');
    const QString email = S(u"ewa+😀@przykład.pl");
    const QString notes = S(u"Cytat: \"tak\" i 'nie'; ścieżka C:\\dane\\ -- koniec; 😀\r\ndruga linia\u0007");
    auto form = Open(NewOne());
    Fill(*form, login, QStringLiteral("x"), QStringLiteral("x"));
    form->FullNameEdit()->setText(name);
    form->EmailEdit()->setText(email);
    form->NotesMemo()->setPlainText(notes);
    ASSERT_TRUE(form->Save()) << form->StatusText().toStdString();
    TUser stored;
    // Finding the user by this login shows that quotes and the backslash pass unharmed through the
    // search as well as the save.
    ASSERT_TRUE(Data.Users->FindByLogin(login, stored));
    EXPECT_EQ(stored.Login, login);
    EXPECT_EQ(stored.FullName, name.trimmed());
    EXPECT_EQ(stored.Email, email);
    // Compared with the text read back from the memo and not with notes, because QPlainTextEdit
    // has its own form of line breaks and does not keep "\r\n". Spaces at the ends are cut on
    // saving.
    EXPECT_EQ(stored.Notes, form->NotesMemo()->toPlainText().trimmed());
    // Makes sure the previous comparison was not between two texts that had both lost the
    // difficult characters.
    EXPECT_TRUE(stored.Notes.contains(S(u"C:\\dane\\ -- koniec; 😀")));
}

}  // namespace

// A user changed on another workstation while the window was open: the save
// is refused with the conflict in the status, and the stored data stay.
TEST_F(UserFormTest, AUserChangedMeanwhileIsRefusedWithTheConflict)
{
    TUser anna = Data.AddUser(QStringLiteral("anna"), QStringLiteral("stare"), false, S(u"Anna Łęcka"));
    auto form = Open(anna);
    // Writes the row after the window has loaded it, so the window now holds an outdated copy.
    Data.Users->ChangePassword(anna.Id, QStringLiteral("nowe"));
    // A valid change on its own; only the conflict can be the reason for the refusal.
    form->NotesMemo()->setPlainText(QStringLiteral("Dział kadr"));
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(), S(u"Konto użytkownika Anna Łęcka (anna) zmienił w międzyczasie inny użytkownik - "
                                    u"zamknij okno, otwórz konto ponownie i wprowadź zmiany jeszcze raz."));
    TUser stored;
    ASSERT_TRUE(Data.Users->FindById(anna.Id, stored));
    // The password set meanwhile still works and the notes are empty, so the refused save wrote
    // nothing over the newer row.
    EXPECT_TRUE(stored.VerifyPassword(QStringLiteral("nowe")));
    EXPECT_TRUE(stored.Notes.isEmpty());
}
