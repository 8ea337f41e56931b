// The start past the prepared database: sign-in through the sign-in window
// (a stand-in here), the window scale, the indicator values, the company.
#include "SessionTestSupport.h"

#include "ui/uAppScale.h"
#include "users/windows/uLoginForm.h"

namespace {

class SignInTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // A stand-in of the sign-in window: a real window is set up as the
        // start sets it up (what it shows is recorded), then the default
        // administrator is signed in with his first password, after the
        // session lock's check.
        StartupWindows().Login = [this](TUserRepository* users, TUser& user, const QString& title,
                                        const TLoginConfigureProc& configure) {
            TfrmLogin window;
            window.UseRepository(users);
            window.SetProgramTitle(title);
            if (configure)
                configure(&window);
            Requests << TShownLogin{window.ProgramTitle(), window.InitialLogin(), window.StatusText(),
                                    window.StatusIsError(), bool(window.CheckUserFunc()),
                                    bool(window.RememberedAuthenticateFunc())};
            if (users->Authenticate(QStringLiteral("Admin"), InitialAdminPassword(), user) != lrSuccess)
                return loCancelled;
            QString message;
            if (window.CheckUserFunc() && !window.CheckUserFunc()(user, message))
                return loCancelled;
            return loSuccess;
        };
    }
    // A company stored through the session's repository (while a session is
    // open).
    TCompany AddCompany(TCompanyRepository& companies, const QString& shortName)
    {
        TCompany c = NewCompany(ckRevenueRecords);
        c.ShortName = shortName;
        c.Name = shortName + QStringLiteral(" sp. z o.o.");
        c.FirstName = QStringLiteral("Jan");
        c.LastName = QStringLiteral("Nowak");
        c.Email = shortName.toLower() + QStringLiteral("@example.com");
        companies.Save(c);
        return c;
    }

    // What a sign-in window showed when the start had set it up.
    struct TShownLogin {
        QString ProgramTitle;
        QString InitialLogin;
        QString StatusText;
        bool StatusIsError;
        bool CheckUser;
        bool Remembered;
    };
    QList<TShownLogin> Requests;
};

TEST_F(SignInTest, TheStartSignsInUpdatesIndicatorsAndChoosesTheOnlyCompany)
{
    // First start: the administrator is made and signs in; there is no
    // company to choose yet.
    EXPECT_FALSE(TPelvoApp::StartSession(Session, Modules));
    ASSERT_EQ(Requests.size(), 1);
    EXPECT_EQ(Requests[0].ProgramTitle, S(u"Pelvo i Płace"));
    EXPECT_EQ(Requests[0].InitialLogin, QStringLiteral("Admin"));
    EXPECT_EQ(Requests[0].StatusText,
              S(u"Pierwsze uruchomienie: utworzono konto administratora Admin (hasło domyślne w dokumentacji "
                u"programu). Po zalogowaniu trzeba ustawić nowe hasło."));
    EXPECT_FALSE(Requests[0].StatusIsError);
    EXPECT_TRUE(Requests[0].CheckUser);
    EXPECT_FALSE(Requests[0].Remembered);  // not offered right after the administrator was made
    ASSERT_TRUE(TPelvoApp::IsLoggedIn(Session));
    EXPECT_EQ(Session.User.Login, QStringLiteral("Admin"));
    ASSERT_TRUE(Session.UserLock);
    EXPECT_EQ(Session.UserLock->UserId(), Session.User.Id);
    EXPECT_TRUE(Session.Indicators->MissingCatalogValues().isEmpty());  // added for the signed-in user

    // A scale chosen in a window is stored for the signed-in user.
    ASSERT_TRUE(ScaleSaveProc());
    ScaleSaveProc()(125);
    TUser stored;
    ASSERT_TRUE(Session.Users->FindById(Session.User.Id, stored));
    EXPECT_EQ(stored.WindowScale, 125);

    const QString log = LogText();
    EXPECT_TRUE(log.contains(S(u"[INFORMACJA] Użytkownik Admin zmienił wielkość okien na 125%.")));
    EXPECT_TRUE(log.contains(S(u"[INFORMACJA] Program zamknięty - nie wybrano firmy.")));
    const TCompany alfa = AddCompany(*Session.Companies, QStringLiteral("Alfa"));
    EndSession();
    EXPECT_FALSE(ScaleSaveProc());

    // Next start: the one company he may access is chosen without a window,
    // and his rights become those of that company.
    int companyWindows = 0;
    StartupUi().SelectCompany = [&](TCompanyRepository&, TCompany&, const TCompanyFilterFunc&) {
        ++companyWindows;
        return false;
    };
    ASSERT_TRUE(TPelvoApp::StartSession(Session, Modules));
    ASSERT_EQ(Requests.size(), 2);
    EXPECT_TRUE(Requests[1].InitialLogin.isEmpty());
    EXPECT_TRUE(Requests[1].StatusText.isEmpty());
    EXPECT_TRUE(Requests[1].Remembered);
    EXPECT_EQ(companyWindows, 0);
    EXPECT_EQ(Session.Company.ShortName, QStringLiteral("Alfa"));
    ASSERT_GT(alfa.Id, 0);
    EXPECT_EQ(Session.Company.Id, alfa.Id);
    EXPECT_EQ(Session.User.PermissionsCompanyId, Session.Company.Id);
    EXPECT_TRUE(LogText().contains(S(u"[INFORMACJA] Wybrano firmę Alfa.")));

    // The main window's command asks even for the only company; closing the
    // window keeps the company.
    EXPECT_FALSE(TPelvoApp::SelectCompany(Session, true));
    EXPECT_EQ(companyWindows, 1);
    EXPECT_EQ(Session.Company.Id, alfa.Id);
}

TEST_F(SignInTest, ACancelledOrLockedSignInEndsTheStart)
{
    struct Case {
        TLoginOutcome Outcome;
        const char16_t* Logged;
    };
    const Case cases[] = {
        {loCancelled, u"[INFORMACJA] Program zamknięty - logowanie anulowane."},
        {loLocked, u"[BŁĄD] Program zamknięty po przekroczeniu dopuszczalnej liczby prób logowania."},
        {loPending, u"[INFORMACJA] Program zamknięty - logowanie anulowane."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Outcome));
        StartupWindows().Login = [&](TUserRepository* users, TUser& user, const QString&, const TLoginConfigureProc&) {
            users->FindByLogin(QStringLiteral("Admin"), user);  // a window may fill the record and still refuse
            return c.Outcome;
        };
        const qsizetype before = LogText().size();
        EXPECT_FALSE(TPelvoApp::StartSession(Session, Modules));
        EXPECT_FALSE(TPelvoApp::IsLoggedIn(Session));
        EXPECT_EQ(Session.User.Id, 0);
        const QString log = LogText().mid(before);
        EXPECT_TRUE(log.contains(S(c.Logged))) << log.toStdString();
        EXPECT_FALSE(log.contains(S(u"nie wybrano firmy")));
        EndSession();
    }
}

}  // namespace
