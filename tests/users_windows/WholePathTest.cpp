// The first days of the program on one real SQLite file, through its own
// windows: the first start on an empty folder and the choice of the local
// database, the administrator's forced new password, a company added in the
// company window, a second user made by the administrator in the users
// window, and that user's first sign-in with his own forced new password.
//
// With PELVO_SCREENSHOT_DIR set (and under xvfb-run) every step leaves a
// picture of its window.
#include "WindowTestSupport.h"

#include "app/uModuleRegistry.h"
#include "app/uPelvoSession.h"
#include "app/uStartupWindows.h"
#include "core/uCompanyRepository.h"
#include "core/uDbMigrator.h"
#include "core/uSessionStart.h"
#include "core/windows/uCompanyForm.h"
#include "users/uRememberedLogin.h"
#include "users/uSessionQueries.h"
#include "users/windows/uLoginForm.h"
#include "users/windows/uUserForm.h"
#include "users/windows/uUsersForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Runs the program's own start against the scratch folder. The test body queues steps for the
// modal windows and then makes the blocking call that opens them; Session carries the result from
// one stage to the next, and EndSession stands for closing the program, with its files left in
// place for the next start.
class WholePathTest : public TWindowTest {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        ClearAppFunctions();  // the program's modules register their own
        FOldHome = qgetenv("HOME");
        // Set before the program looks up a path, so that what it keeps under the home folder
        // lands in the scratch folder and not in that of whoever runs the test.
        qputenv("HOME", QFile::encodeName(Scratch.filePath(QStringLiteral("home"))));
        // Both are global objects, so they are copied before UseStartupWindows replaces them and
        // put back in TearDown; otherwise later tests would get these windows.
        FSavedUi = StartupUi();
        FSavedWindows = StartupWindows();
        UseStartupWindows();
        RegisterModules(Modules);
        // The modules must be registered first, since the registry passes on the schema steps of
        // the modules it holds.
        Modules.RegisterSchemaSteps(TDbMigrator::Global());
        // No such file exists yet, and that is what makes the first StartSession ask for a
        // database.
        Session.ConfigFileName = Scratch.filePath(QStringLiteral("Pelvo_Polaczenia.dat"));
    }
    void TearDown() override
    {
        // The session ends while the windows and the HOME it was started with are still in place.
        TPelvoApp::EndSession(Session);
        StartupUi() = FSavedUi;
        StartupWindows() = FSavedWindows;
        qputenv("HOME", FOldHome);
        TWindowTest::TearDown();
    }
    void EndSession()
    {
        TPelvoApp::EndSession(Session);
        // Named again after the end, so the next start reads the connections saved by the previous
        // one, whatever ending does to the session's fields.
        Session.ConfigFileName = Scratch.filePath(QStringLiteral("Pelvo_Polaczenia.dat"));
    }
    static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    TModuleRegistry Modules;
    TPelvoSession Session;

private:
    QByteArray FOldHome;
    TStartupUi FSavedUi;
    TStartupWindows FSavedWindows;
};

TEST_F(WholePathTest, FirstStartAdministratorSecondUserAndHisFirstSignIn)
{
    // Steps are answered in the order they are queued, one for each modal window. Failures gathers
    // what went wrong in them and Pending counts the steps whose window has not come up.
    TModalScript script;
    const QString adminPassword = QStringLiteral("Admin-2025!");

    // 1. The first start asks where the data go; nothing offers Merolt here.
    script.Then<TfrmAppDialog>([&](TfrmAppDialog* w) {
        Snap(w, QStringLiteral("01_pierwsze_uruchomienie"));
        EXPECT_EQ(w->TitleLabel()->text(), S(u"Baza danych programu"));
        EXPECT_TRUE(w->MessageLabel()->text().contains(TPelvoApp::LocalDatabaseFile()));
        EXPECT_FALSE(w->MessageLabel()->text().contains(QStringLiteral("Merolt")));
        EXPECT_EQ(w->ButtonControl(TAppDialogButton::dbYes)->text(), S(u"Baza lokalna"));
        EXPECT_EQ(w->ButtonControl(TAppDialogButton::dbNo)->text(), S(u"Inna baza..."));
        EXPECT_EQ(w->ButtonControl(TAppDialogButton::dbCancel)->text(), S(u"Zakończ program"));
        // This button is used for the shared database, which is offered only if its file names a
        // default connection; a later test goes through those cases.
        EXPECT_FALSE(w->IsButtonVisible(TAppDialogButton::dbOk));
        Click(w->ButtonControl(TAppDialogButton::dbYes));
    });
    // 2. The administrator made by the start signs in and must replace his password.
    script.Then<TfrmLogin>([&](TfrmLogin* w) {
        EXPECT_EQ(w->InitialLogin(), QStringLiteral("Admin"));
        EXPECT_EQ(w->StatusText(), S(u"Pierwsze uruchomienie: utworzono konto administratora Admin (hasło domyślne w "
                                     u"dokumentacji programu). Po zalogowaniu trzeba ustawić nowe hasło."));
        EXPECT_FALSE(w->StatusIsError());
        // Remembering is left out of the first start altogether: no function to sign in with, no
        // group and no check box.
        EXPECT_FALSE(w->RememberedAuthenticateFunc());
        EXPECT_TRUE(w->RememberedGroup()->isHidden());
        EXPECT_TRUE(w->RememberCheckItem()->isHidden());
        EXPECT_TRUE(w->CheckUserFunc());
        // The login is already filled in, so the cursor waits at the password.
        EXPECT_EQ(w->focusWidget(), w->PasswordEdit());
        Snap(w, QStringLiteral("02_logowanie_administratora"));
        TypeInto(w->PasswordEdit(), InitialAdminPassword());
        Click(w->LoginButton());
        // The given password was right, but the window stays open and moves to its second stage.
        // From here the same button confirms the new password.
        ASSERT_EQ(w->Stage(), lsChangePassword);
        TypeInto(w->NewPasswordEdit(), adminPassword);
        TypeInto(w->NewPasswordConfirmEdit(), adminPassword);
        Snap(w, QStringLiteral("03_nowe_haslo_administratora"));
        Click(w->LoginButton());
    });
    // No company yet: the start stops there, with the administrator signed in.
    EXPECT_FALSE(TPelvoApp::StartSession(Session, Modules));
    ASSERT_TRUE(script.Failures.isEmpty()) << script.Failures.join(u'\n').toStdString();
    ASSERT_EQ(script.Pending(), 0);
    // A false result does not undo the sign-in: the user and the repositories stay in Session, and
    // steps 3 and 4 work on them.
    ASSERT_TRUE(TPelvoApp::IsLoggedIn(Session));
    EXPECT_EQ(Session.User.Login, QStringLiteral("Admin"));
    EXPECT_FALSE(Session.User.MustChangePassword);
    // The choice was stored as the default connection, so the later start in this test goes
    // straight to the login window and no step for the database question is queued.
    EXPECT_TRUE(TPelvoApp::HasDefaultConnection(Session.ConfigFileName));
    EXPECT_TRUE(QFile::exists(TPelvoApp::LocalDatabaseFile()));
    TUser check;
    // The first password must stop working once it is replaced.
    EXPECT_EQ(Session.Users->Authenticate(QStringLiteral("Admin"), InitialAdminPassword(), check), lrWrongPassword);

    // 3. The administrator adds a company in the company window.
    TCompany company = NewCompany(ckBusiness);
    script.Then<TfrmCompany>([&](TfrmCompany* w) {
        TypeInto(w->edShortName, QStringLiteral("Alfa"));
        TypeInto(w->edName, QStringLiteral("Alfa sp. z o.o."));
        // The last digit agrees with the NIP check sum: the weighted sum of the first nine digits
        // is 118, and 118 mod 11 is 8.
        TypeInto(w->edNip, QStringLiteral("1234563218"));
        Snap(w, QStringLiteral("04_nowa_firma"));
        Click(w->btnSave);
    });
    ASSERT_TRUE(TfrmCompany::Execute(company, Session.Companies.get()));
    ASSERT_TRUE(script.Failures.isEmpty()) << script.Failures.join(u'\n').toStdString();
    // The window fills the caller's record, id included. The last part of the test compares that
    // id with the company the program chooses by itself.
    ASSERT_GT(company.Id, 0);

    // 4. The administrator adds a user in the users window.
    TfrmUsers users;
    // The signed-in user decides what the window allows, so this works only because the first
    // start left an active administrator in Session.
    users.Initialize(Session.Users.get(), Session.User);
    users.SetCompanies(TPelvoSessionQueries::UserCompanies(Session.Companies.get()));
    script.Then<TfrmUsers>([&](TfrmUsers* w) {
        // This click opens the user window and returns only after that one is closed. The step
        // queued next therefore runs inside this one, which is why pictures 05 and 06 come before
        // 07.
        Click(w->AddUserButton());
        Snap(w, QStringLiteral("07_lista_uzytkownikow"));
        EXPECT_EQ(w->StatusText(), S(u"Dodano użytkownika ewa."));
        // Picked by position: the close button has to stay the last push button among the window's
        // children, or the step would press another one and exec() might not return.
        Click(w->findChildren<QPushButton*>().last());  // "Zamknij"
    });
    script.Then<TfrmUser>([&](TfrmUser* w) {
        EXPECT_TRUE(w->MustChangePasswordCheck()->isChecked());
        TypeInto(w->LoginEdit(), QStringLiteral("ewa"));
        TypeInto(w->FullNameEdit(), S(u"Ewa Żak"));
        // The first password may not be empty.
        Click(w->SaveButton());
        // A refusal keeps the window open with what was typed, and the cursor goes to the field to
        // be filled.
        EXPECT_EQ(w->StatusText(), S(u"Podaj hasło nowego użytkownika."));
        EXPECT_EQ(w->focusWidget(), w->PasswordEdit());
        Snap(w, QStringLiteral("05_nowy_uzytkownik_bez_hasla"));
        TypeInto(w->PasswordEdit(), QStringLiteral("Start-1"));
        TypeInto(w->PasswordConfirmEdit(), QStringLiteral("Start-1"));
        // The tab is made current first, because a mouse click should reach a button that is on
        // view.
        w->Tabs()->setCurrentWidget(w->RightsTab());
        Click(w->GrantViewButton());
        Snap(w, QStringLiteral("06_nowy_uzytkownik_uprawnienia"));
        Click(w->SaveButton());
    });
    // Returns once the queued step has pressed the close button.
    users.exec();
    ASSERT_TRUE(script.Failures.isEmpty()) << script.Failures.join(u'\n').toStdString();
    TUser ewa;
    ASSERT_TRUE(Session.Users->FindByLogin(QStringLiteral("ewa"), ewa));
    EXPECT_TRUE(ewa.MustChangePassword);
    EXPECT_TRUE(ewa.CompanyIds.isEmpty());  // every company
    EndSession();

    // 5. Her first sign-in: the password she was given, then her own.
    script.Then<TfrmLogin>([&](TfrmLogin* w) {
        // The administrator was suggested only in the start that created his account; now the
        // field is empty and no notice is shown.
        EXPECT_TRUE(w->InitialLogin().isEmpty());
        EXPECT_TRUE(w->StatusText().isEmpty());
        EXPECT_TRUE(w->RememberedGroup()->isHidden());  // nothing remembered on this computer yet
        EXPECT_FALSE(w->RememberCheckItem()->isHidden());
        TypeInto(w->LoginEdit(), QStringLiteral("ewa"));
        TypeInto(w->PasswordEdit(), QStringLiteral("zle"));
        Click(w->LoginButton());
        // Three tries less one leave two. The log counts the same event the other way round, as
        // try 1 of 3.
        EXPECT_EQ(w->StatusText(), S(u"Nieprawidłowy login lub hasło. Pozostało prób: 2."));
        TypeInto(w->PasswordEdit(), QStringLiteral("Start-1"));
        Click(w->LoginButton());
        ASSERT_EQ(w->Stage(), lsChangePassword);
        EXPECT_EQ(w->ChangeInfoLabel()->text(),
                  S(u"Użytkownik Ewa Żak (ewa) musi ustawić nowe hasło przed rozpoczęciem pracy."));
        // The password she was given is typed as the new one, to show that a forced change cannot
        // be met by repeating it.
        TypeInto(w->NewPasswordEdit(), QStringLiteral("Start-1"));
        TypeInto(w->NewPasswordConfirmEdit(), QStringLiteral("Start-1"));
        Click(w->LoginButton());
        EXPECT_EQ(w->StatusText(), S(u"Nowe hasło musi być inne niż dotychczasowe."));
        Snap(w, QStringLiteral("08_pierwsze_logowanie_uzytkownika"));
        // Cleared here, so the next text does not depend on what the refusal left in the fields.
        w->NewPasswordEdit()->clear();
        w->NewPasswordConfirmEdit()->clear();
        TypeInto(w->NewPasswordEdit(), S(u"Ewa-Żak-2025"));
        TypeInto(w->NewPasswordConfirmEdit(), S(u"Ewa-Żak-2025"));
        Click(w->LoginButton());
    });
    // True this time: there is a company to work in, and the user may use it because her list of
    // companies is empty.
    ASSERT_TRUE(TPelvoApp::StartSession(Session, Modules));
    EXPECT_TRUE(script.Failures.isEmpty()) << script.Failures.join(u'\n').toStdString();
    EXPECT_EQ(Session.User.Login, QStringLiteral("ewa"));
    EXPECT_FALSE(Session.User.MustChangePassword);
    EXPECT_EQ(Session.Company.Id, company.Id);  // the only company, chosen without a window
    EXPECT_EQ(Session.UserLock->UserId(), ewa.Id);
    // The button on the rights tab granted viewing and nothing more: the view right is there, the
    // edit right is not.
    EXPECT_TRUE(Session.User.HasPermission(QStringLiteral("INDICATORS"), upView));
    EXPECT_FALSE(Session.User.HasPermission(QStringLiteral("INDICATORS"), upEdit));
    // The password has a letter outside ASCII, so this also covers its way from the key presses to
    // the stored form.
    EXPECT_EQ(Session.Users->Authenticate(QStringLiteral("ewa"), S(u"Ewa-Żak-2025"), check), lrSuccess);

    // The log covers both starts, so the entry about no company chosen comes from the first and
    // the one about Alfa from the second. The first text is cut before the file path, which
    // differs from run to run.
    const QString log = LogText();
    for (const char16_t* line : {u"[INFORMACJA] Wybrano bazę danych programu: Pelvo i Płace - baza lokalna (SQLite: ",
                                 u"[OSTRZEŻENIE] Utworzono konto administratora Admin - hasło trzeba zmienić przy "
                                 u"pierwszym logowaniu.",
                                 u"[INFORMACJA] Użytkownik Admin zmienił hasło przy logowaniu.",
                                 u"[INFORMACJA] Program zamknięty - nie wybrano firmy.",
                                 u"[OSTRZEŻENIE] Nieudane logowanie (login: ewa, błędne hasło) - próba 1 z 3.",
                                 u"[INFORMACJA] Użytkownik ewa zmienił hasło przy logowaniu.",
                                 u"[INFORMACJA] Wybrano firmę Alfa."})
        EXPECT_TRUE(log.contains(S(line))) << QString::fromUtf16(line).toStdString();
}

// The remembered login is bound to this computer by its host name (a
// COMPUTERNAME variable that changes between the starts plays no part), and
// it is not offered right after the first start.
TEST_F(WholePathTest, ARememberedLoginIsOfferedAtTheNextStartOfThisComputer)
{
    const QByteArray oldComputerName = qgetenv("COMPUTERNAME");
    qputenv("COMPUTERNAME", "INNY-KOMPUTER");
    TModalScript script;
    script.Then<TfrmAppDialog>([](TfrmAppDialog* w) { Click(w->ButtonControl(TAppDialogButton::dbYes)); });
    script.Then<TfrmLogin>([](TfrmLogin* w) {
        // The first start does not offer to remember, so it takes a second one to store a login
        // and a third to use it.
        EXPECT_TRUE(w->RememberCheckItem()->isHidden());
        TypeInto(w->PasswordEdit(), InitialAdminPassword());
        Click(w->LoginButton());
        TypeInto(w->NewPasswordEdit(), QStringLiteral("drugie"));
        TypeInto(w->NewPasswordConfirmEdit(), QStringLiteral("drugie"));
        Click(w->LoginButton());
    });
    EXPECT_FALSE(TPelvoApp::StartSession(Session, Modules));  // no company yet
    EndSession();

    script.Then<TfrmLogin>([](TfrmLogin* w) {
        EXPECT_TRUE(w->RememberedGroup()->isHidden());
        ASSERT_FALSE(w->RememberCheckItem()->isHidden());
        TypeInto(w->LoginEdit(), QStringLiteral("Admin"));
        TypeInto(w->PasswordEdit(), QStringLiteral("drugie"));
        // Ticked before the click, because the login is stored as part of a successful sign-in.
        w->RememberCheck()->setChecked(true);
        Click(w->LoginButton());
    });
    EXPECT_FALSE(TPelvoApp::StartSession(Session, Modules));
    // Opened with the program's key and the scope of the session's database, the same pair the
    // program uses. The scope needs the open database, so this has to come before EndSession.
    const TRememberedLoginStore store = TRememberedLoginStore::Make(
        QString::fromUtf16(TPelvoApp::ProgramKey), TRememberedLoginStore::ScopeOf(Session.Database.get()));
    TRememberedLogin remembered;
    ASSERT_TRUE(store.Load(remembered));
    EXPECT_EQ(remembered.Login, QStringLiteral("Admin"));
    EndSession();
    qputenv("COMPUTERNAME", "JESZCZE-INNY");  // the same computer, whatever the variable says

    script.Then<TfrmLogin>([](TfrmLogin* w) {
        ASSERT_FALSE(w->RememberedGroup()->isHidden());
        EXPECT_EQ(w->RememberedButton()->text(), QStringLiteral("Zaloguj jako Admin"));
        Snap(w, QStringLiteral("09_zapamietane_logowanie"));
        // No password is typed; the stored login alone signs the user in.
        Click(w->RememberedButton());
    });
    // Still false for want of a company, so success is read from Session.User and from the log.
    EXPECT_FALSE(TPelvoApp::StartSession(Session, Modules));
    EXPECT_TRUE(script.Failures.isEmpty()) << script.Failures.join(u'\n').toStdString();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(Session.User.Login, QStringLiteral("Admin"));
    EXPECT_TRUE(LogText().contains(
        S(u"[INFORMACJA] Zalogowano użytkownika Admin (zapamiętane logowanie na tym komputerze).")));
    qputenv("COMPUTERNAME", oldComputerName);
}

TEST_F(WholePathTest, TheFirstStartOffersMeroltOnlyWhenItsFileNamesADefault)
{
    const QString folder = Scratch.filePath(QStringLiteral("merolt"));
    QDir().mkpath(folder);
    const QString meroltFile = QDir(folder).filePath(QStringLiteral("Merolt_Polaczenia.dat"));
    TDbConnectionParams shared = TPelvoApp::LocalDatabaseParams(Scratch.filePath(QStringLiteral("merolt.db")));
    // The name differs on purpose from the one expected at the end, to show that the program gives
    // the connection its own name and takes over only the database.
    shared.Name = QStringLiteral("Biuro");

    struct Case {
        const char* Name;
        bool WriteFile;
        bool WithDefault;
        bool Offered;
    };
    // The case with a default must stay last: it saves a connection into the session's file, which
    // the two cases before it expect without one and the checks after the loop read.
    const Case cases[] = {{"no file", false, false, false}, {"no default", true, false, false}, {"default", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Removed in each round, so a case does not find the file of the one before.
        QFile::remove(meroltFile);
        if (c.WriteFile && c.WithDefault) {
            QString error;
            ASSERT_TRUE(TPelvoApp::SaveConnection(meroltFile, shared, error)) << error.toStdString();
        } else if (c.WriteFile) {
            TDbConnectionConfig().SaveToFile(meroltFile);  // a file without connections names no default
        }
        TModalScript script;
        script.Then<TfrmAppDialog>([&](TfrmAppDialog* w) {
            EXPECT_EQ(w->IsButtonVisible(TAppDialogButton::dbOk), c.Offered);
            EXPECT_EQ(w->MessageLabel()->text().contains(S(u"- Baza Merolt - wspólna z księgowością (SQLite: ")),
                      c.Offered);
            if (c.Offered) {
                EXPECT_EQ(w->ButtonControl(TAppDialogButton::dbOk)->text(), QStringLiteral("Baza Merolt"));
                Click(w->ButtonControl(TAppDialogButton::dbOk));
            } else {
                Click(w->ButtonControl(TAppDialogButton::dbCancel));
            }
        });
        // The step takes the shared database when it is offered and cancels otherwise, so the
        // result equals Offered in each case.
        EXPECT_EQ(TPelvoApp::ChooseDatabase(Session, folder), c.Offered);
        EXPECT_TRUE(script.Failures.isEmpty()) << script.Failures.join(u'\n').toStdString();
        EXPECT_EQ(TPelvoApp::HasDefaultConnection(Session.ConfigFileName), c.Offered);
    }
    // The shared choice is saved as the default under the name "Merolt".
    TDbConnectionConfig config;
    config.LoadFromFile(Session.ConfigFileName);
    TDbConnectionParams chosen;
    ASSERT_TRUE(config.GetDefault(chosen));
    EXPECT_EQ(chosen.Name, QStringLiteral("Merolt"));
    // The connection points to the same database file as the shared one, not to a copy.
    EXPECT_EQ(chosen.Database, shared.Database);
    // Written by the cancelled rounds; the last round chose a database.
    EXPECT_TRUE(LogText().contains(S(u"[INFORMACJA] Program zamknięty - nie wybrano bazy danych.")));
}

TEST_F(WholePathTest, AnotherDatabaseOpensTheStandInOfTheConnectionWindow)
{
    TModalScript script;
    // In this first question dbNo stands for another database and leads to the connection window.
    script.Then<TfrmAppDialog>([](TfrmAppDialog* w) { Click(w->ButtonControl(TAppDialogButton::dbNo)); });
    script.Then<TfrmAppDialog>([](TfrmAppDialog* w) {
        EXPECT_EQ(w->TitleLabel()->text(), S(u"Połączenia z bazą"));
        EXPECT_TRUE(w->MessageLabel()->text().startsWith(
            S(u"Okno połączeń z bazą danych nie jest jeszcze dostępne w tej wersji programu.")));
        // Closing the notice, even by accepting it, saves no connection.
        w->accept();
    });
    // Nothing was saved: the connection question follows, and "Zakończ program" ends the start.
    script.Then<TfrmAppDialog>([&](TfrmAppDialog* w) {
        EXPECT_EQ(w->TitleLabel()->text(), S(u"Brak połączenia z bazą danych"));
        EXPECT_TRUE(w->MessageLabel()->text().startsWith(S(u"Nie skonfigurowano połączenia z bazą danych.")));
        EXPECT_TRUE(w->MessageLabel()->text().contains(Session.ConfigFileName));
        EXPECT_EQ(w->ButtonControl(TAppDialogButton::dbYes)->text(), S(u"Ustawienia połączenia"));
        // Here dbNo ends the start, while dbYes would open the connection settings.
        Click(w->ButtonControl(TAppDialogButton::dbNo));
    });
    EXPECT_FALSE(TPelvoApp::StartSession(Session, Modules));
    EXPECT_TRUE(script.Failures.isEmpty()) << script.Failures.join(u'\n').toStdString();
    // Zero means that all three windows came up, in the order queued above.
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(LogText().contains(S(u"[INFORMACJA] Program zamknięty - brak połączenia z bazą danych.")));
}

}  // namespace
