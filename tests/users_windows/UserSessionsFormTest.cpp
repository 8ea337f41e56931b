// The logged-in users window over real session locks of one database.
#include "WindowTestSupport.h"

#include "users/windows/uUserSessionsForm.h"

#include <QPushButton>

namespace {

// Imitates three running programs with three session locks on one database, each acquired for a
// different user, and opens the sessions window with the administrator's lock. Logging someone out
// is only a request: the window records it, the other program finds it through TakeoverRequested,
// and the session ends when that program calls Release. The tests therefore look at both sides,
// the window's list and status and the other user's lock.
class UserSessionsFormTest : public TWindowTest {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        Admin = Data.AddUser(QStringLiteral("admin"), QStringLiteral("a"), true, S(u"Adam Główny"));
        Anna = Data.AddUser(QStringLiteral("anna"), QStringLiteral("b"), false, S(u"Anna Łęcka"));
        // Has no full name, so the list and the messages show the login "bolek" instead.
        Bolek = Data.AddUser(QStringLiteral("bolek"), QStringLiteral("c"));
        Mine = Data.OpenLock(QStringLiteral("KOMPUTER-A"));
        AnnasProgram = Data.OpenLock(QStringLiteral("KOMPUTER-B"));
        BoleksProgram = Data.OpenLock(QStringLiteral("KOMPUTER-C"));
        TUserSessionInfo info;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can count on
        // three live sessions.
        ASSERT_TRUE(Mine->Acquire(Admin.Id, info));
        ASSERT_TRUE(AnnasProgram->Acquire(Anna.Id, info));
        ASSERT_TRUE(BoleksProgram->Acquire(Bolek.Id, info));
    }

    TWindowTestDatabase Data;
    TUser Admin, Anna, Bolek;
    // Declared after Data on purpose: members are destroyed in reverse order, so the locks go
    // while the database still exists.
    std::shared_ptr<TUserSessionLock> Mine, AnnasProgram, BoleksProgram;
};

TEST_F(UserSessionsFormTest, TheAdministratorSeesLiveSessionsAndLogsAnotherUserOut)
{
    TfrmUserSessions form(nullptr, Mine.get(), Admin);
    EXPECT_TRUE(form.RefreshTimer()->isActive());
    EXPECT_EQ(form.RefreshTimer()->interval(), 5000);
    ASSERT_EQ(form.Sessions().size(), 3);
    EXPECT_EQ(ColumnTexts(form.View(), 1), (QStringList{S(u"Adam Główny"), S(u"Anna Łęcka"), S(u"bolek")}));
    EXPECT_EQ(ColumnTexts(form.View(), 3), (QStringList{S(u"KOMPUTER-A"), S(u"KOMPUTER-B"), S(u"KOMPUTER-C")}));
    // The mark belongs to the row of the lock given to the constructor, here the administrator's
    // own.
    EXPECT_EQ(ColumnTexts(form.View(), 5), (QStringList{S(u"ten program"), QString(), QString()}));
    EXPECT_EQ(form.SummaryText(),
              S(u"Zalogowanych: 3. Jeden użytkownik może pracować w programie tylko w jednym miejscu naraz; "
                u"wylogowany program uruchomi się ponownie z oknem logowania."));

    // The own session: never from here.
    ASSERT_TRUE(form.SelectUser(Admin.Id));
    EXPECT_FALSE(form.LogoutButton()->isEnabled());
    EXPECT_TRUE(form.RefreshButton()->isEnabled());
    QStringList questions;
    form.Confirm = [&](const QString& q) {
        questions << q;
        return true;
    };
    // Refused before Confirm is called, hence the empty list of questions below.
    EXPECT_FALSE(form.LogoutSelected());
    EXPECT_EQ(form.StatusText(), S(u"Nie można wylogować własnej sesji - użyj zmiany użytkownika."));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_TRUE(questions.isEmpty());

    // Another user: asked, then the request waits in his session row.
    ASSERT_TRUE(form.SelectUser(Anna.Id));
    EXPECT_TRUE(form.LogoutButton()->isEnabled());
    EXPECT_TRUE(form.LogoutSelected());
    EXPECT_EQ(questions, QStringList{S(u"Wylogować użytkownika Anna Łęcka (komputer KOMPUTER-B)? Zmiany niezapisane w "
                                       u"oknach otwartych w jego programie mogą zostać utracone.")});
    EXPECT_EQ(form.StatusText(),
              S(u"Wysłano wylogowanie użytkownika Anna Łęcka - jego program wyloguje się w ciągu kilku sekund."));
    EXPECT_EQ(form.SelectedIndex(), 1);  // still focused after the reload
    EXPECT_EQ(form.View()->DisplayText(1, 5), S(u"wylogowywanie..."));
    TUserSessionInfo request;
    // Read through Anna's own lock, which proves that the request reached the database and is not
    // just text in the window.
    ASSERT_TRUE(AnnasProgram->TakeoverRequested(request));
    EXPECT_EQ(request.RequestedBy, S(u"Adam Główny (admin)"));
    EXPECT_TRUE(LogText().contains(S(u"[INFORMACJA] Administrator admin wylogował użytkownika anna (komputer KOMPUTER-B).")));

    // Once her program lets go she drops off the list; a request for a
    // session that ended meanwhile is answered so.
    AnnasProgram->Release();
    ASSERT_TRUE(form.SelectUser(Bolek.Id));
    // Released only after he was selected, so the window still has his row while the session
    // behind it has ended.
    BoleksProgram->Release();
    // Drops the question asked about Anna, so that the comparison below sees only the new one.
    questions.clear();
    EXPECT_FALSE(form.LogoutSelected());
    EXPECT_EQ(questions, QStringList{S(u"Wylogować użytkownika bolek (komputer KOMPUTER-C)? Zmiany niezapisane w "
                                       u"oknach otwartych w jego programie mogą zostać utracone.")});
    EXPECT_EQ(form.StatusText(), S(u"Użytkownik bolek nie jest już zalogowany."));
    // An ended session is what the administrator wanted, so the message is not shown as an error.
    EXPECT_FALSE(form.StatusIsError());
    // The list was reloaded despite the false result: of three sessions, Anna's and bolek's are
    // gone.
    EXPECT_EQ(form.Sessions().size(), 1);
}

TEST_F(UserSessionsFormTest, OnlyAnActiveAdministratorSeesTheList)
{
    TUser inactiveAdmin = Admin;
    inactiveAdmin.IsActive = false;
    // Each pair breaks one condition: not an administrator, an inactive administrator, no lock.
    // The cast gives the third pair the same type as the others; a bare nullptr would make it a
    // different pair type and the list would not compile.
    for (const auto& [user, lock] : {std::pair{Anna, Mine.get()}, std::pair{inactiveAdmin, Mine.get()},
                                     std::pair{Admin, static_cast<TUserSessionLock*>(nullptr)}}) {
        TfrmUserSessions form(nullptr, lock, user);
        EXPECT_TRUE(form.Sessions().isEmpty());
        EXPECT_EQ(form.View()->RecordCount(), 0);
        EXPECT_EQ(form.SummaryText(), S(u"Lista zalogowanych jest dostępna tylko dla administratora."));
        EXPECT_FALSE(form.RefreshButton()->isEnabled());
        EXPECT_FALSE(form.LogoutButton()->isEnabled());
        EXPECT_FALSE(form.RefreshTimer()->isActive());
        // With a null lock in the third pair, the call has to give up before it uses the lock.
        EXPECT_FALSE(form.LogoutSelected());
    }
}

}  // namespace
