// The session commands of the main window on a real SQLite file: the change
// of company and of password, the change of user, and the session watch that
// obeys a logout request of an administrator working elsewhere.
#include "MainWindowTestSupport.h"

#include "AppSampleFormForMain.h"

namespace {

// The second company matters to both paths tested here: a change of company needs somewhere to go,
// and a user may have access to one of the two and not the other.
class MainWindowSessionTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Beta = AddCompany(QStringLiteral("Beta"), QString());
        // Two companies: the start asks; the stand-in of the selection takes Alfa.
        StartupUi().SelectCompany = [this](TCompanyRepository&, TCompany& company, const TCompanyFilterFunc&) {
            company = Company;
            return true;
        };
    }
    // A module window as a tab that refuses to close while `Refuse` is set.
    TfrmMainSample* OpenTab(const QString& key = QStringLiteral("PROBA"))
    {
        // The cast is unchecked and relies on the factory beside it, which makes a TfrmMainSample.
        return static_cast<TfrmMainSample*>(TAppMdi::Open(key, [] { return new TfrmMainSample(); }));
    }
    // The log written since `from` characters.
    QString LogSince(qsizetype from) { return LogText().mid(from); }

    TCompany Beta;
};

TEST_F(MainWindowSessionTest, ChangingTheCompanyClosesTheTabsFirst)
{
    // Records the message dialogs, so that the refusal below can be checked by its count, title
    // and text.
    TDialogRecorder dialogs;
    OpenMainWindow();
    int asked = 0;
    // Stands in for the selection window; `asked` shows whether the change of company got that
    // far.
    Main->ExecuteSelectCompany = [&](TPelvoSession& session) {
        ++asked;
        session.Company = Beta;
        return true;
    };
    TfrmMainSample* tab = OpenTab();
    // A tab that will not close stops the change before the selection is asked: `asked` stays 0
    // and one message is shown.
    tab->Refuse = true;
    EXPECT_FALSE(Main->ChangeCompany());
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(dialogs.Seen.size(), 1);
    EXPECT_EQ(dialogs.Seen[0].Title, QStringLiteral("Zmiana firmy"));
    EXPECT_EQ(dialogs.Seen[0].Message, S(u"Zamknij otwarte okna programu (zakładki) i spróbuj ponownie."));

    tab->Refuse = false;
    // The log length before the click is the offset from which LogSince reads, so lines written
    // earlier, at the start, cannot satisfy the check.
    const qsizetype before = LogText().size();
    QTest::mouseClick(Main->Button(QStringLiteral("Firma")), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(TAppMdi::RegisteredCount(), 0);
    EXPECT_EQ(Main->Session().Company.Id, Beta.Id);
    EXPECT_EQ(Main->CompanyPanelText(), QStringLiteral("Firma: Beta (osoba prywatna, beta@example.com)"));
    EXPECT_EQ(Main->windowTitle(), S(u"Pelvo i Płace - Beta - Administrator (Admin)"));
    EXPECT_TRUE(HeaderCompanyText().isEmpty());  // a company without NIP
    EXPECT_TRUE(LogSince(before).contains(S(u"[INFORMACJA] Użytkownik Admin zmienił firmę na Beta.")));
}

TEST_F(MainWindowSessionTest, APasswordChangeLockedOutEndsTheProgram)
{
    OpenMainWindow();
    QList<qint32> changed;
    // The size is read after the append, so the first call sees 1 and returns loCancelled, and the
    // second sees 2 and returns loLocked. Only the second may end the program.
    Main->ExecuteChangePassword = [&](const TUser& user) {
        changed << user.Id;
        return changed.size() == 1 ? loCancelled : loLocked;
    };
    QTest::mouseClick(Main->Button(S(u"Zmień hasło")), Qt::LeftButton);
    EXPECT_EQ(Terminated, 0);
    QTest::mouseClick(Main->Button(S(u"Zmień hasło")), Qt::LeftButton);
    EXPECT_EQ(changed, (QList<qint32>{Session.User.Id, Session.User.Id}));
    EXPECT_EQ(Terminated, 1);
    EXPECT_TRUE(LogText().contains(S(u"[BŁĄD] Program zamknięty - przekroczono liczbę prób podania hasła przy zmianie "
                                     u"hasła (Admin).")));
}

TEST_F(MainWindowSessionTest, AnotherUserSignsInAndWorksInTheCompaniesHeMayAccess)
{
    const TUser ewa = AddUser(QStringLiteral("ewa"), QStringLiteral("Ewa-1"), {Beta.Id},
                              {{QStringLiteral("INDICATORS"), {upView}}});
    OpenMainWindow();
    // Kept now because the session's user changes below; the administrator's record is looked up
    // by this id at the end.
    const qint32 adminId = Main->Session().User.Id;
    QList<qint32> offered;
    Main->ExecuteSelectCompany = [&](TPelvoSession& session) {
        // Ewa's choice is filtered to the companies she may access.
        for (const TCompany& c : session.Companies->GetCompanies())
            if (session.User.CanAccessCompany(c.Id))
                offered << c.Id;
        return TPelvoApp::SelectCompany(session, true);
    };
    // She cancels the choice: the program ends with nobody signed in.
    StartupUi().SelectCompany = [](TCompanyRepository&, TCompany&, const TCompanyFilterFunc&) { return false; };
    // The sign-in that follows the logout uses these values; they stay set for the second logout
    // too.
    Login.Login = QStringLiteral("ewa");
    Login.Password = QStringLiteral("Ewa-1");
    qsizetype before = LogText().size();
    QTest::mouseClick(Main->Button(QStringLiteral("Wyloguj")), Qt::LeftButton);
    EXPECT_EQ(offered, QList<qint32>{Beta.Id});
    EXPECT_EQ(Terminated, 1);
    EXPECT_EQ(Main->Session().User.Id, 0);
    EXPECT_FALSE(Main->isVisible());
    // With nobody signed in there is no user to store a window scale for, so the save procedure
    // must be gone.
    EXPECT_FALSE(ScaleSaveProc());
    QString log = LogSince(before);
    const QStringList lines{S(u"[INFORMACJA] Wylogowano użytkownika Admin."),
                            S(u"[INFORMACJA] Użytkownik ewa nie ma dostępu do firmy Alfa - wybór innej firmy."),
                            S(u"[INFORMACJA] Program zamknięty - użytkownik ewa nie wybrał firmy, do której ma dostęp."),
                            S(u"[INFORMACJA] Program zamknięty - logowanie anulowane.")};
    // Each search starts where the previous line was found, so the four lines must come in this
    // order. A missing line gives -1 and fails its check, while the maximum keeps `at` in place
    // and the remaining lines are still looked for.
    qsizetype at = 0;
    for (const QString& line : lines) {
        const qsizetype found = log.indexOf(line, at);
        EXPECT_GE(found, at) << line.toStdString();
        at = std::max(at, found);
    }

    // The next time she takes Beta: her rights there, the ribbon for her.
    Main->Initialize(Session);
    Main->show();
    // Reset after the cancelled choice above, so that the 0 expected below speaks of this logout
    // alone.
    Terminated = 0;
    StartupUi().SelectCompany = [this](TCompanyRepository&, TCompany& company, const TCompanyFilterFunc&) {
        company = Beta;
        return true;
    };
    before = LogText().size();
    QTest::mouseClick(Main->Button(QStringLiteral("Wyloguj")), Qt::LeftButton);
    EXPECT_EQ(Terminated, 0);
    EXPECT_TRUE(Main->isVisible());
    EXPECT_EQ(Main->Session().User.Id, ewa.Id);
    EXPECT_EQ(Main->Session().Company.Id, Beta.Id);
    EXPECT_EQ(Main->Session().User.PermissionsCompanyId, Beta.Id);
    EXPECT_EQ(Main->Session().UserLock->UserId(), ewa.Id);
    EXPECT_EQ(Main->UserPanelText(), S(u"Użytkownik: Ewa Nowak (ewa)"));
    // Her one right is to view INDICATORS, so that command is shown while Persons and the
    // administration tab are hidden.
    EXPECT_FALSE(Main->Ribbon()->IsTabVisible(Main->AdminTab()));
    EXPECT_TRUE(Shown(Main->Button(PelvoCommand::Indicators)));
    EXPECT_FALSE(Shown(Main->Button(PelvoCommand::Persons)));
    // An assertion that stops the test, because the next line calls the procedure.
    ASSERT_TRUE(ScaleSaveProc());
    ScaleSaveProc()(125);
    TUser stored;
    ASSERT_TRUE(Main->Session().Users->FindById(ewa.Id, stored));
    // The scale has to land in Ewa's record and not in the administrator's: a procedure left over
    // from the earlier sign-in would write 125 to the wrong user.
    EXPECT_EQ(stored.WindowScale, 125);
    TUser admin;
    ASSERT_TRUE(Main->Session().Users->FindById(adminId, admin));
    EXPECT_NE(admin.WindowScale, 125);
    log = LogSince(before);
    EXPECT_TRUE(log.contains(S(u"[INFORMACJA] Użytkownik ewa zmienił wielkość okien na 125%.")));
    EXPECT_TRUE(log.contains(S(u"[INFORMACJA] Wybrano firmę Beta.")));
}

TEST_F(MainWindowSessionTest, ALogoutRequestedElsewhereFreesTheTabsWithoutAskingAndSignsInAnew)
{
    OpenMainWindow();
    TfrmMainSample* tab = OpenTab();
    // The tab would refuse an ordinary close, so its disappearance below shows that the forced
    // logout does not ask it.
    tab->Refuse = true;
    // A QPointer turns null when its object is destroyed, so it can still be tested once `tab`
    // dangles.
    QPointer<TfrmMainSample> watched = tab;

    // Nothing requested: the watch leaves everything as it is.
    Main->CheckSession();
    EXPECT_EQ(Login.Shown, 2);  // the two starts of the fixture
    EXPECT_TRUE(watched);

    // An administrator at another workstation asks this session to end.
    TdmDatabase other;
    // A second connection to the same database file plays the other workstation; the request
    // reaches the main window only through the database.
    ASSERT_TRUE(other.Connect(TPelvoApp::LocalDatabaseParams(TPelvoApp::LocalDatabaseFile())));
    TUserSessionLock otherLock(&other, QString::fromUtf16(TPelvoApp::ProductCode), QStringLiteral("KADRY-2"));
    ASSERT_TRUE(otherLock.RequestLogout(Main->Session().User.Id, QStringLiteral("Kierownik")));
    const qsizetype before = LogText().size();
    Main->CheckSession();
    // `watched` becomes null on destruction, not on closing, so pending deletions are carried out
    // before it is checked.
    FreeDeferred();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(Login.Shown, 3);
    EXPECT_EQ(Terminated, 0);
    EXPECT_TRUE(Main->isVisible());
    EXPECT_EQ(Main->Session().User.Login, QStringLiteral("Admin"));
    const QString log = LogSince(before);
    EXPECT_TRUE(log.contains(S(u"[INFORMACJA] Wylogowanie użytkownika Admin na żądanie administratora Kierownik.")));
    EXPECT_TRUE(log.contains(S(u"[INFORMACJA] Wylogowano użytkownika Admin.")));
    // The new session holds no request: the watch stays quiet.
    Main->CheckSession();
    EXPECT_EQ(Login.Shown, 3);

    // A request answered by a cancelled sign-in ends the program.
    ASSERT_TRUE(otherLock.RequestLogout(Main->Session().User.Id, QStringLiteral("Kierownik")));
    // Only the outcome of the next sign-in changes; the request itself is made as before.
    Login.Outcome = loCancelled;
    Main->CheckSession();
    EXPECT_EQ(Terminated, 1);
    EXPECT_FALSE(Main->isVisible());
    EXPECT_EQ(Main->Session().User.Id, 0);
    // Compared with the end of the log, line break included, so nothing may be logged after the
    // closing line.
    EXPECT_TRUE(LogText().endsWith(S(u"[INFORMACJA] Program zamknięty - logowanie anulowane.\r\n")));
}

}  // namespace

// A short name that ends with a full stop ends the logged sentence itself.
TEST_F(MainWindowSessionTest, ACompanyNameEndingInAFullStopEndsTheLoggedSentenceOnce)
{
    TCompany kowalex = AddCompany(QStringLiteral("Kowalex"), QStringLiteral("5260250995"));
    {
        // The inner block closes this connection before the main window opens.
        TdmDatabase db;
        ASSERT_TRUE(db.Connect(TPelvoApp::LocalDatabaseParams(TPelvoApp::LocalDatabaseFile())));
        kowalex.ShortName = QStringLiteral("Kowalex Sp. z o.o.");
        // The record keeps the id given by AddCompany, and the local `kowalex` carries the new
        // name into the selection below.
        TCompanyRepository(&db).Save(kowalex);
    }
    OpenMainWindow();
    Main->ExecuteSelectCompany = [&](TPelvoSession& session) {
        session.Company = kowalex;
        return true;
    };
    const qsizetype before = LogText().size();
    QTest::mouseClick(Main->Button(QStringLiteral("Firma")), Qt::LeftButton);
    ASSERT_EQ(Main->Session().Company.Id, kowalex.Id);
    const QString log = LogSince(before);
    EXPECT_TRUE(log.contains(S(u"[INFORMACJA] Użytkownik Admin zmienił firmę na Kowalex Sp. z o.o."))) << log.toStdString();
    // The check above is a substring match and would also pass with a doubled full stop, so
    // „o.o..” is ruled out separately.
    EXPECT_FALSE(log.contains(QStringLiteral("o.o.."))) << log.toStdString();
}
