// A new user's first day, from an empty program folder to the main window and
// a second user, through the program's own windows on one real SQLite file:
// the first-start question, the administrator's forced new password, a new
// company added in the company selection, the main window with its ribbon,
// status bar and welcome panel, the users window as a tab, the change of
// user with the second user's forced new password, and the close that ends
// the session in order.
//
// With PELVO_SCREENSHOT_DIR set (and under xvfb-run) the main window leaves a
// picture for each of the two users.
#include "tests/common/ModalScript.h"
#include "tests/common/WindowPictureCheck.h"
#include "SessionTestSupport.h"

#include "app/uPelvoApplication.h"
#include "app/uPelvoMainForm.h"
#include "app/uProgramEntry.h"
#include "core/uDataModule.h"
#include "core/uSqlDialect.h"
#include "core/windows/uCompanyForm.h"
#include "core/windows/uCompanySelectForm.h"
#include "platform/uSettingsStore.h"
#include "ui/uAppCommand.h"
#include "ui/uAppDialog.h"
#include "ui/uAppFormHeader.h"
#include "ui/uAppMdi.h"
#include "ui/uAppRibbon.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"
#include "users/windows/uLoginForm.h"
#include "users/windows/uUserForm.h"
#include "users/windows/uUsersForm.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

void Snap(QWidget* window, const QString& name) { TestPictures::SaveForLooking(window, name); }

class WholeFlowTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        InitializeAppUi();
        SetWindowScale(100, false);
        ClearAppFunctions();  // the program's modules register their own
        // The program's windows, as the entry binds them where there is a screen.
        UseStartupWindows();
        StartupUi().SelectCompany = [](TCompanyRepository& companies, TCompany& company,
                                       const TCompanyFilterFunc& filter) {
            return TfrmCompanySelect::Execute(&companies, company, {}, filter);
        };
        InstallExceptionHandler();
    }
    void TearDown() override
    {
        while (QWidget* w = QApplication::activeModalWidget())
            w->close();
        AppExceptionProc() = nullptr;
        ClearAppFunctions();
        SessionTest::TearDown();
    }
    // The sign-in with a forced new password.
    static void SignInWithNewPassword(TfrmLogin* w, const QString& login, const QString& first, const QString& chosen)
    {
        if (!login.isEmpty())
            TypeInto(w->LoginEdit(), login);
        TypeInto(w->PasswordEdit(), first);
        Click(w->LoginButton());
        ASSERT_EQ(w->Stage(), lsChangePassword);
        TypeInto(w->NewPasswordEdit(), chosen);
        TypeInto(w->NewPasswordConfirmEdit(), chosen);
        Click(w->LoginButton());
    }
    QStringList VisibleCaptions(TAppRibbonTab* tab) const
    {
        QStringList captions;
        for (TAppRibbonGroup* g : tab->Groups())
            if (!g->isHidden())
                for (TAppRibbonButton* b : g->VisibleButtons())
                    captions << b->Caption();
        return captions;
    }
};

TEST_F(WholeFlowTest, FromAnEmptyFolderToTheMainWindowAndAnotherUser)
{
    TModalScript script;
    const QString adminPassword = QStringLiteral("Admin-2025!");

    // The first start: the question where the data go, the administrator's
    // sign-in with his forced new password, a company added in the
    // selection window (there is none yet) and chosen.
    script.Then<TfrmAppDialog>([](TfrmAppDialog* w) {
        EXPECT_EQ(w->TitleLabel()->text(), S(u"Baza danych programu"));
        Click(w->ButtonControl(TAppDialogButton::dbYes));
    });
    script.Then<TfrmLogin>([&](TfrmLogin* w) {
        EXPECT_EQ(w->InitialLogin(), QStringLiteral("Admin"));
        SignInWithNewPassword(w, QString(), InitialAdminPassword(), adminPassword);
    });
    script.Then<TfrmCompanySelect>([](TfrmCompanySelect* w) {
        EXPECT_TRUE(w->Companies().isEmpty());
        Click(w->btnNew);  // the company dialog opens (answered below) and closes
        ASSERT_EQ(w->Companies().size(), 1);
        Click(w->btnSelect);
    });
    script.Then<TfrmCompany>([](TfrmCompany* w) {
        TypeInto(w->edShortName, QStringLiteral("Alfa"));
        TypeInto(w->edName, QStringLiteral("Alfa sp. z o.o."));
        TypeInto(w->edNip, QStringLiteral("5260250274"));
        Click(w->btnSave);
    });
    ASSERT_TRUE(TPelvoApp::StartSession(Session, Modules)) << script.FailureText().toStdString();
    ASSERT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
    ASSERT_EQ(script.Pending(), 0);

    // A new database with the whole schema, the administrator with his own
    // password, the company chosen.
    const QString file = TPelvoApp::LocalDatabaseFile();
    ASSERT_TRUE(QFile::exists(file));
    TdmDatabase& db = *Session.Database;
    EXPECT_EQ(ReadInt(db.GetValue(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy"))), TDbMigrator::Global().Count());
    for (const char16_t* table : {u"dziennik", u"parametr_programu", u"firma", u"uzytkownik", u"uzytkownik_sesja"})
        EXPECT_TRUE(TableExists(db, S(table))) << S(table).toStdString();
    EXPECT_EQ(Session.User.Login, QStringLiteral("Admin"));
    EXPECT_FALSE(Session.User.MustChangePassword);
    EXPECT_EQ(Session.Company.ShortName, QStringLiteral("Alfa"));

    // The main window, as the entry makes it. Its messages notifier asks a
    // closed port on this machine, never the maker's service.
    Platform::UserSettings()->setValue(QStringLiteral("Wiadomosci/AdresSerwera"), QStringLiteral("https://127.0.0.1:9/"));
    std::unique_ptr<QWidget> window(MainWindowFactory()(Session, Modules));
    auto* main = qobject_cast<TfrmPelvoMain*>(window.get());
    ASSERT_TRUE(main);
    main->TerminateProgram = [] { ADD_FAILURE() << "the program was ended"; };
    main->resize(1280, 800);
    main->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(main->windowTitle(), S(u"Pelvo i Płace - Alfa - Administrator (Admin)"));
    EXPECT_EQ(main->UserPanelText(), S(u"Użytkownik: Administrator (Admin)"));
    EXPECT_EQ(main->DatabasePanelText(), QStringLiteral("Baza danych: SQLite: ") + file);
    EXPECT_EQ(main->CompanyPanelText(), QStringLiteral("Firma: Alfa (NIP 526-025-02-74)"));
    EXPECT_TRUE(main->Welcome()->isVisible());
    EXPECT_EQ(main->WelcomeText(), QStringLiteral("Witaj, Administrator (Admin)"));
    EXPECT_TRUE(main->Ribbon()->IsTabVisible(main->AdminTab()));
    EXPECT_TRUE(main->Button(PelvoCommand::Users)->isEnabled());
    EXPECT_TRUE(main->Button(PelvoCommand::Settings)->isEnabled());
    // The payroll windows are registered: the administrator may open them.
    EXPECT_TRUE(main->Button(PelvoCommand::Payrolls)->isEnabled());
    EXPECT_FALSE(main->Button(PelvoCommand::Connections)->isEnabled());
    Snap(main, QStringLiteral("przebieg_1_administrator"));

    // The users window as a tab; a second click brings the same one forward.
    Click(main->Button(PelvoCommand::Users));
    auto* users = qobject_cast<TfrmUsers*>(TAppMdi::Find(QStringLiteral("Uzytkownicy")));
    ASSERT_TRUE(users);
    EXPECT_TRUE(TAppMdi::IsTab(users));
    EXPECT_FALSE(main->Welcome()->isVisible());
    Click(main->Button(PelvoCommand::Users));
    EXPECT_EQ(TAppMdi::RegisteredCount(), 1);
    // The administrator adds Ewa, who may view everything and must set her
    // own password.
    script.Then<TfrmUser>([](TfrmUser* w) {
        EXPECT_TRUE(w->MustChangePasswordCheck()->isChecked());
        TypeInto(w->LoginEdit(), QStringLiteral("ewa"));
        TypeInto(w->FullNameEdit(), S(u"Ewa Żak"));
        TypeInto(w->PasswordEdit(), QStringLiteral("Start-1"));
        TypeInto(w->PasswordConfirmEdit(), QStringLiteral("Start-1"));
        w->Tabs()->setCurrentWidget(w->RightsTab());
        Click(w->GrantViewButton());
        Click(w->SaveButton());
    });
    Click(users->AddUserButton());
    ASSERT_EQ(script.Pending(), 0);
    EXPECT_EQ(users->StatusText(), S(u"Dodano użytkownika ewa."));
    // Undocked and docked back, then closed with the tab's button.
    ASSERT_TRUE(TAppMdi::Undock(users));
    EXPECT_TRUE(main->Welcome()->isVisible());
    ASSERT_TRUE(TAppMdi::Dock(users));
    ASSERT_TRUE(TAppMdi::CloseTab(TAppMdi::Host()->indexOf(users)));
    EXPECT_TRUE(main->Welcome()->isVisible());

    // The change of user: Ewa signs in with the password she was given and
    // sets her own; the window serves her now.
    script.Then<TfrmLogin>([&](TfrmLogin* w) {
        SignInWithNewPassword(w, QStringLiteral("ewa"), QStringLiteral("Start-1"), S(u"Ewa-Żak-2025"));
    });
    const qsizetype before = LogText().size();
    Click(main->Button(QStringLiteral("Wyloguj")));
    ASSERT_EQ(script.Pending(), 0);
    EXPECT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->Session().User.Login, QStringLiteral("ewa"));
    EXPECT_EQ(main->Session().UserLock->UserId(), main->Session().User.Id);
    EXPECT_EQ(main->windowTitle(), S(u"Pelvo i Płace - Alfa - Ewa Żak (ewa)"));
    EXPECT_EQ(main->UserPanelText(), S(u"Użytkownik: Ewa Żak (ewa)"));
    EXPECT_FALSE(main->Ribbon()->IsTabVisible(main->AdminTab()));
    EXPECT_EQ(VisibleCaptions(main->HomeTab()).size(), 19);  // view on every function: all of "Start"
    const QString switchLog = LogText().mid(before);
    EXPECT_TRUE(switchLog.contains(S(u"[INFORMACJA] Wylogowano użytkownika Admin.")));
    Snap(main, QStringLiteral("przebieg_2_drugi_uzytkownik"));

    // Closing ends the program; the session then ends in its order and
    // lets Ewa's session go.
    Click(main->Button(S(u"Zakończ")));
    EXPECT_FALSE(main->isVisible());
    const qint32 ewaId = main->Session().User.Id;
    window.reset();
    EXPECT_TRUE(HeaderCompanyText().isEmpty());
    TPelvoApp::EndSession(Session);
    EXPECT_FALSE(Session.Database || Session.Users || Session.UserLock || Session.Payroll);
    EXPECT_FALSE(ScaleSaveProc());
    EXPECT_TRUE(LogConnectionName().isEmpty());
    EXPECT_TRUE(LogText().contains(S(u"[INFORMACJA] Zamknięto program (użytkownik ewa).")));
    TdmDatabase other;
    ASSERT_TRUE(other.Connect(TPelvoApp::LocalDatabaseParams(file)));
    TUserSessionLock lock(&other, QString::fromUtf16(TPelvoApp::ProductCode));
    TUserSessionInfo info;
    EXPECT_TRUE(lock.Acquire(ewaId, info));  // free again
}

}  // namespace
