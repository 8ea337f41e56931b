// The main window over a started session on a real SQLite file: its texts,
// the module commands and their table, the administrative commands' own
// check, and the order of closing.
#include "MainWindowTestSupport.h"

#include "AppSampleFormForMain.h"

#include <QLabel>
#include <QTabWidget>

namespace {

// The expected texts come from what the fixture sets up: the default administrator, the company
// Alfa and the local SQLite file. The window has to be shown here, because the label widths and
// the visible welcome panel can be judged only after the layout has run.
TEST_F(MainWindowTest, TheWindowShowsTheUserTheDatabaseAndTheCompany)
{
    OpenMainWindow();
    const QString file = TPelvoApp::LocalDatabaseFile();
    EXPECT_EQ(Main->UserPanelText(), S(u"Użytkownik: Administrator (Admin)"));
    EXPECT_EQ(Main->DatabasePanelText(), QStringLiteral("Baza danych: SQLite: ") + file);
    EXPECT_EQ(Main->VersionPanelText(), QStringLiteral("Wersja -"));  // the tests have no program version
    // The panel takes the short name and writes the NIP in groups of 3, 3, 2 and 2 digits, so
    // 5260250274 becomes 526-025-02-74.
    EXPECT_EQ(Main->CompanyPanelText(), QStringLiteral("Firma: Alfa (NIP 526-025-02-74)"));
    // The user and company panels show their whole text.
    for (const char* name : {"lblPanel0", "lblPanel3"}) {
        auto* panel = Main->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_TRUE(panel) << name;
        // The text must fit with at least 4 pixels to spare. The fixture opens the window 1280
        // pixels wide at scale 100, so a longer text or a narrower label fails here instead of
        // being cut off unnoticed.
        EXPECT_GE(panel->contentsRect().width() - 4, panel->fontMetrics().horizontalAdvance(panel->text()))
            << panel->text().toStdString();
        EXPECT_EQ(panel->toolTip(), panel->text());
    }
    EXPECT_EQ(Main->windowTitle(), S(u"Pelvo i Płace - Alfa - Administrator (Admin)"));
    EXPECT_EQ(HeaderCompanyText(), QStringLiteral("Alfa (NIP 526-025-02-74)"));
    EXPECT_EQ(Main->WelcomeText(), QStringLiteral("Witaj, Administrator (Admin)"));
    EXPECT_EQ(Main->UserText(), QStringLiteral("Zalogowano jako Admin (administrator)."));
    EXPECT_EQ(Main->DatabaseText(), S(u"Baza danych: Pelvo i Płace - baza lokalna - SQLite: ") + file);
    EXPECT_EQ(Main->HintText(), S(u"Wybierz funkcję programu na wstążce u góry okna."));
    EXPECT_TRUE(Main->Welcome()->isVisible());
    EXPECT_EQ(Main->Ribbon()->ActiveTab(), Main->HomeTab());
    EXPECT_TRUE(Main->SessionWatch()->isActive());
    // Unlike the panels and the title, this text carries the full company name, which AddCompany
    // builds from the short one: Alfa gives Alfa sp. z o.o. The lines are parted by CR LF, and the
    // comparison covers that too.
    EXPECT_EQ(Main->AboutText(), S(u"Pelvo i Płace - umowy zlecenia i o dzieło, płace, ZUS i PIT płatnika\r\n"
                                   u"Wersja: -\r\n\r\nUżytkownik: Administrator (Admin)\r\nFirma: Alfa sp. z o.o.\r\n"
                                   u"Baza danych: SQLite: ") +
                                     file);
    // The built-in dictionary of tax offices for the windows' lists.
    ASSERT_EQ(Main->TaxOffices().size(), 400);
    // The count above is an ASSERT so that first() is not reached on an empty list.
    EXPECT_EQ(Main->TaxOffices().first(), S(u"0202 - Urząd Skarbowy w Bolesławcu"));
    EXPECT_FALSE(LogText().contains(S(u"Nie można odczytać słownika urzędów skarbowych")));
}

// The sessions here are filled by hand, without a user or a database, and the window is
// initialized but not shown. This checks that Initialize copes with the missing parts and puts a
// fallback text in their place.
TEST_F(MainWindowTest, TheCompanyAndTheDatabaseAreNamedAsFarAsTheyAreKnown)
{
    struct Row {
        const char* Name;
        QString Nip;
        QString Email;
        qint32 Id;
        QString Panel;
    };
    // The first row has both a NIP and an e-mail, and the NIP wins. Without a NIP the e-mail marks
    // a private person, and without both the name stands alone. In the last row the Id is 0: the
    // short name Beta is still set below, yet no company may be named, so the Id decides.
    const Row rows[] = {
        {"z NIP", QStringLiteral("5260250274"), QStringLiteral("a@b.pl"), 3, QStringLiteral("Firma: Beta (NIP 526-025-02-74)")},
        {"osoba prywatna", QString(), QStringLiteral("beta@example.com"), 3,
         QStringLiteral("Firma: Beta (osoba prywatna, beta@example.com)")},
        {"bez NIP i e-maila", QString(), QString(), 3, QStringLiteral("Firma: Beta")},
        {"bez firmy", QString(), QString(), 0, QStringLiteral("Nie wybrano firmy")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        TPelvoSession session;
        session.Company.Id = r.Id;
        session.Company.ShortName = QStringLiteral("Beta");
        session.Company.Nip = r.Nip;
        session.Company.Email = r.Email;
        // Each row gets a new window, so no text of the row before can stay in a panel and hide a
        // mistake.
        Main = std::make_unique<TfrmPelvoMain>(&Modules);
        Main->Initialize(session);
        EXPECT_EQ(Main->CompanyPanelText(), r.Panel);
        EXPECT_EQ(Main->UserPanelText(), QStringLiteral("Nie zalogowano"));
        EXPECT_EQ(Main->DatabasePanelText(), S(u"Brak połączenia z bazą danych"));
        EXPECT_TRUE(Main->DatabaseText().isEmpty());
        EXPECT_EQ(Main->WelcomeText(), QStringLiteral("Witaj"));
        // With nobody signed in the title ends after the company, and with Id 0 after the
        // program's name, leaving no dangling separator.
        EXPECT_EQ(Main->windowTitle(), r.Id ? S(u"Pelvo i Płace - Beta") : S(u"Pelvo i Płace"));
    }
}

// The test follows two module windows from the click on the ribbon to the closed tab. The factory
// counts its calls, which tells a window made anew from one merely brought forward.
TEST_F(MainWindowTest, AModuleCommandOpensItsRegisteredWindowOnceAsATab)
{
    // A module brings its windows by one registration; what it is given is
    // recorded.
    int made = 0;
    QList<TModuleWindowContext> given;
    auto window = [&](const TModuleWindowContext& c) -> QWidget* {
        ++made;
        given << c;
        // The number in the caption is the count of calls so far, so the first window is Okno 1
        // and the second Okno 2.
        return new TfrmMainSample(nullptr, QStringLiteral("Okno %1").arg(made));
    };
    // The sample module comes first, so that its rows stand before the
    // program's own windows; it brings "Osoby" without a window.
    Modules = TModuleRegistry();
    // The order of registration decides: for Persons this row without a window is met first, and
    // the program's later row does not fill the gap. That is why the button below stays disabled.
    Modules.Register({.Name = QStringLiteral("proba"),
                      .WindowCommands = {{.Command = PelvoCommand::Indicators, .Window = window},
                                         {.Command = PelvoCommand::Contracts, .Window = window},
                                         {.Command = PelvoCommand::Persons}}});
    RegisterModules(Modules);
    OpenMainWindow();
    // Without its window a command is shown but cannot be used.
    TAppRibbonButton* persons = Main->Button(PelvoCommand::Persons);
    EXPECT_TRUE(Shown(persons));
    EXPECT_FALSE(persons->isEnabled());
    EXPECT_EQ(persons->toolTip(), S(u"Ten moduł nie jest dostępny w tej wersji programu."));
    TAppRibbonButton* indicators = Main->Button(PelvoCommand::Indicators);
    // A click on a disabled button does nothing, so the test stops here rather than failing later
    // on the missing window.
    ASSERT_TRUE(indicators->isEnabled());
    EXPECT_EQ(indicators->toolTip(),
              S(u"Stawki składek ZUS, minimalne wynagrodzenie i stawka godzinowa, progi i limity podatkowe"));

    QTest::mouseClick(indicators, Qt::LeftButton);
    ASSERT_EQ(made, 1);
    EXPECT_TRUE(given[0].CanEdit);  // the administrator may change indicators
    EXPECT_EQ(given[0].Session->User.Login, QStringLiteral("Admin"));
    EXPECT_EQ(given[0].MainWindow, Main.get());
    // An open window is found by its key, not by its caption. The key belongs to the command,
    // which is what lets a second click find the same window.
    QWidget* first = TAppMdi::Find(QStringLiteral("INDICATORS"));
    ASSERT_TRUE(first);
    EXPECT_FALSE(Main->Welcome()->isVisible());

    QTest::mouseClick(Main->Button(PelvoCommand::Contracts), Qt::LeftButton);
    ASSERT_EQ(made, 2);
    // The contracts command also hands over the user's name and his rights on contracts; the
    // administrator's set includes deleting.
    EXPECT_EQ(given[1].ContractAccess.UserName, QStringLiteral("Administrator (Admin)"));
    EXPECT_TRUE(given[1].ContractAccess.Contracts.contains(upDelete));
    EXPECT_TRUE(TAppMdi::Find(QStringLiteral("PELVO_UMOWY")));

    // A second click brings the open window forward; no second window.
    QTest::mouseClick(indicators, Qt::LeftButton);
    // The count is still 2, so the factory was not called again, and the active form is the very
    // window of the first click.
    EXPECT_EQ(made, 2);
    EXPECT_EQ(TAppMdi::ActiveForm(), first);

    // An undocked window alone leaves the welcome panel shown.
    TAppMdi::CloseTab(TAppMdi::Host()->indexOf(TAppMdi::Find(QStringLiteral("PELVO_UMOWY"))));
    // The contracts tab was closed just before, so after the undocking no docked tab is left,
    // although the window itself is still open. The welcome panel follows the docked tabs, not the
    // number of open windows.
    ASSERT_TRUE(TAppMdi::Undock(first));
    EXPECT_TRUE(Main->Welcome()->isVisible());
    TAppMdi::Dock(first);
    EXPECT_FALSE(Main->Welcome()->isVisible());
    TAppMdi::CloseTab(TAppMdi::Host()->indexOf(first));
    EXPECT_TRUE(Main->Welcome()->isVisible());
    EXPECT_EQ(TAppMdi::RegisteredCount(), 0);
}

// The commands are called as methods, past the state of their buttons, because each has to explain
// by itself what is missing. A sample window is registered for Persons, and none may be opened.
TEST_F(MainWindowTest, ModuleCommandsSayWhatTheyMiss)
{
    // The recorder is made before the session starts, so the count of 3 below also shows that the
    // start brought no dialog of its own.
    TDialogRecorder dialogs;
    Modules.Register({.Name = QStringLiteral("proba"),
                      .WindowCommands = {{.Command = PelvoCommand::Persons, .Window = [](const TModuleWindowContext&) {
                                              return new TfrmMainSample();
                                          }}}});
    OpenMainWindow(false);
    TPelvoSession noCompany = Session;
    noCompany.Company = TCompany();
    Main->Initialize(noCompany);
    Main->ShowPersons();
    TPelvoSession noPayroll = Session;
    // This copy keeps its company and loses the payroll, contracts and indicators, so the company
    // check passes and the missing database becomes the reason given.
    noPayroll.Payroll.reset();
    noPayroll.Contracts = nullptr;
    noPayroll.Indicators.reset();
    Main->Initialize(noPayroll);
    EXPECT_FALSE(Main->Button(PelvoCommand::Persons)->isEnabled());
    Main->ShowPersons();
    Main->ShowIndicators();
    // One dialog comes from the session without a company and two from the session without data:
    // persons, then indicators.
    ASSERT_EQ(dialogs.Seen.size(), 3);
    EXPECT_EQ(dialogs.Seen[0].Title, QStringLiteral("Osoby"));
    EXPECT_EQ(dialogs.Seen[0].Message, S(u"Wybierz firmę - osoby, umowy, listy płac i rachunki dotyczą wybranej firmy."));
    EXPECT_EQ(dialogs.Seen[1].Message, S(u"Brak połączenia z bazą danych kadr i płac."));
    EXPECT_EQ(dialogs.Seen[2].Title, S(u"Wskaźniki"));
    EXPECT_EQ(dialogs.Seen[2].Message, S(u"Wskaźniki nie są dostępne - brak połączenia z bazą danych."));
    EXPECT_EQ(TAppMdi::RegisteredCount(), 0);
}

// Two sessions that each meet just half of the condition are tried first, then the active
// administrator. The commands are called directly, so hidden buttons cannot be what stops them.
TEST_F(MainWindowTest, AdministrativeCommandsCheckTheActiveAdministratorThemselves)
{
    int connections = 0;
    int backups = 0;
    // These rows carry Execute instead of a window, so the command runs at once and opens no tab.
    // The counter is raised before it is compared, so the first call already returns true (1 > 0).
    Modules.Register({.Name = QStringLiteral("narzedzia"),
                      .WindowCommands = {{.Command = PelvoCommand::Connections,
                                          .Execute = [&](const TModuleWindowContext&) { return ++connections > 0; }},
                                         {.Command = PelvoCommand::Backup,
                                          .Execute = [&](const TModuleWindowContext&) { return ++backups > 0; }}}});
    TDialogRecorder dialogs;
    OpenMainWindow();
    const TPelvoSession admin = Session;
    // The first pass is an active user who is no administrator, the second an administrator who is
    // not active. Two passes of three commands give the 6 refusals expected below.
    for (const bool isAdmin : {false, true}) {
        TPelvoSession session = admin;
        session.User.IsAdmin = isAdmin;
        session.User.IsActive = !isAdmin;  // a user, then an inactive administrator
        Main->Initialize(session);
        Main->ShowUsers();
        Main->ShowConnections();
        Main->ShowBackup();
    }
    // Neither counter can go below zero, so a sum of 0 means that neither command ran.
    EXPECT_EQ(connections + backups, 0);
    EXPECT_EQ(TAppMdi::RegisteredCount(), 0);
    ASSERT_EQ(dialogs.Seen.size(), 6);
    EXPECT_EQ(dialogs.Titles(), (QStringList{S(u"Użytkownicy"), S(u"Połączenia z bazą"), S(u"Kopia bazy danych"),
                                             S(u"Użytkownicy"), S(u"Połączenia z bazą"), S(u"Kopia bazy danych")}));
    EXPECT_EQ(dialogs.Seen[0].Message, S(u"To polecenie może wykonać tylko aktywny administrator programu. Zaloguj się "
                                         u"jako administrator."));

    // The active administrator gets them; a saved connection is confirmed.
    dialogs.Seen.clear();
    Main->Initialize(admin);
    QTest::mouseClick(Main->Button(PelvoCommand::Users), Qt::LeftButton);
    EXPECT_TRUE(TAppMdi::Find(QStringLiteral("Uzytkownicy")));
    Main->ShowConnections();
    Main->ShowBackup();
    EXPECT_EQ(connections, 1);
    EXPECT_EQ(backups, 1);
    // Both commands returned true, yet there is one dialog: the saved connection is confirmed
    // because it takes effect after a restart, while the backup gets no message from the main
    // window.
    ASSERT_EQ(dialogs.Seen.size(), 1);
    EXPECT_EQ(dialogs.Seen[0].Title, S(u"Zapisano ustawienia połączenia"));
    EXPECT_EQ(dialogs.Seen[0].Message, S(u"Zapisano ustawienia połączenia z bazą danych. Zmiana zacznie działać po "
                                         u"ponownym uruchomieniu programu."));
}

// The events list keeps the order in which the tab is asked, the tab is freed and the backup runs.
// The order matters as much as the events: a backup made before the tabs agree could miss edits
// still being saved.
TEST_F(MainWindowTest, ClosingAsksEveryTabBeforeTheBackupAndARefusalKeepsTheProgram)
{
    QStringList events;
    // This replaces a step shared by the whole program. TearDown puts the default steps back
    // before it destroys the window, so this lambda is not called once the local list is gone.
    PelvoSessionSteps().RunAutoBackupOnClose = [&](const TDbConnectionParams& params, TProgramParameters&) {
        EXPECT_EQ(params.Database, TPelvoApp::LocalDatabaseFile());
        events << QStringLiteral("kopia");
        return true;
    };
    OpenMainWindow();
    // The cast holds because the key PROBA is new here, so Open has to call the factory given to
    // it. The QPointer clears itself when closing frees the tab.
    QPointer<TfrmMainSample> tab = static_cast<TfrmMainSample*>(
        TAppMdi::Open(QStringLiteral("PROBA"), [] { return new TfrmMainSample(); }));
    tab->OnAsked = [&] { events << QStringLiteral("zakładka"); };
    QObject::connect(tab, &QObject::destroyed, [&] { events << QStringLiteral("zwolniono"); });
    tab->Refuse = true;

    // The tab keeps its unsaved edits: the program goes on, no backup yet.
    EXPECT_FALSE(Main->close());
    EXPECT_EQ(events, QStringList{S(u"zakładka")});
    EXPECT_FALSE(Main->AutoBackupDone());
    EXPECT_TRUE(Main->isVisible());

    // "Zakończ": the tab agrees and goes (under the hourglass), then the
    // backup due at close runs, once.
    tab->Refuse = false;
    QTest::mouseClick(Main->Button(QStringLiteral("Zakończ")), Qt::LeftButton);
    EXPECT_FALSE(Main->isVisible());
    // Deletions put off by deleteLater wait for the event loop, which does not run in a test, so
    // they are carried out here before the events are compared.
    FreeDeferred();
    // The first entry is left from the refused close; the other three belong to this one.
    EXPECT_EQ(events, (QStringList{S(u"zakładka"), S(u"zakładka"), QStringLiteral("zwolniono"), QStringLiteral("kopia")}));
    EXPECT_TRUE(Main->AutoBackupDone());
    // The window is shown and closed a second time to prove that the backup is not repeated: the
    // count of its events stays 1.
    Main->show();
    EXPECT_TRUE(Main->close());
    EXPECT_EQ(events.count(QStringLiteral("kopia")), 1);
}

}  // namespace

// The test starts from the administrator's session and takes his rights away, then gives back a
// single one. No sample module is registered, so the window opened at the end is the program's
// own.
TEST_F(MainWindowTest, ModuleAndSettingsCommandsCheckTheirRightThemselves)
{
    // The program's own rows of these commands come first: the settings
    // window would open modally, so a refusal is seen by no window opening.
    TDialogRecorder dialogs;
    OpenMainWindow();
    // A user without any right reaches the commands past the hidden buttons.
    TPelvoSession user = Session;
    user.User.IsAdmin = false;
    user.User.Permissions.clear();
    // Rights can come from the user himself or from his roles, so both sets are emptied; clearing
    // one could leave a right in force.
    user.User.RolePermissions.clear();
    Main->Initialize(user);
    Main->ShowPersons();
    Main->ShowContracts();
    Main->ShowTransfers();
    Main->ShowSettings();
    EXPECT_EQ(TAppMdi::RegisteredCount(), 0);
    // Three refusals name the missing view right or its kin, while the settings ask for an active
    // administrator, so the last message differs.
    ASSERT_EQ(dialogs.Seen.size(), 4);
    EXPECT_EQ(dialogs.Titles(), (QStringList{QStringLiteral("Osoby"), QStringLiteral("Umowy"), QStringLiteral("Przelewy"),
                                             QStringLiteral("Ustawienia")}));
    EXPECT_EQ(dialogs.Seen[0].Message, MissingPermissionMessage(upView));
    EXPECT_EQ(dialogs.Seen[3].Message, S(u"To polecenie może wykonać tylko aktywny administrator programu. Zaloguj się "
                                         u"jako administrator."));

    // The view right on either function of the persons opens their window.
    dialogs.Seen.clear();
    // The function is EMPLOYMENT_CONTRACTS, not one named after persons: this right alone must be
    // enough. The changed copy takes effect with the Initialize that follows.
    SetFunctionPermissions(user.User.Permissions, QStringLiteral("EMPLOYMENT_CONTRACTS"), {upView});
    Main->Initialize(user);
    Main->ShowPersons();
    EXPECT_TRUE(dialogs.Seen.isEmpty());
    EXPECT_EQ(TAppMdi::RegisteredCount(), 1);
}
