#pragma once
// The fixture of the main window's tests: a started session on a real SQLite
// file (the default administrator signed in through a stand-in of the
// sign-in window, one company), and the main window made from it.

#include "SessionTestSupport.h"

#include "app/uPelvoMainForm.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "ui/uAppDialog.h"
#include "ui/uAppFormHeader.h"
#include "ui/uAppMdi.h"
#include "ui/uAppRibbon.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include "users/windows/uLoginForm.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <memory>

// Signs in whom `who` names (login and password), as the sign-in window
// would after a right password; records how many times it was shown.
struct TLoginStandIn {
    QString Login = QStringLiteral("Admin");
    QString Password;
    TLoginOutcome Outcome = loSuccess;
    int Shown = 0;

    // The sign-in window's entry: a real window is set up as the program
    // sets it up, then the user is signed in after the session lock's check.
    TLoginOutcome Run(TUserRepository* users, TUser& user, const QString& title, const TLoginConfigureProc& configure)
    {
        ++Shown;
        TfrmLogin window;
        window.UseRepository(users);
        window.SetProgramTitle(title);
        if (configure)
            configure(&window);
        if (Outcome != loSuccess)
            return Outcome;
        const QString password = Password.isEmpty() ? InitialAdminPassword() : Password;
        if (users->Authenticate(Login, password, user) != lrSuccess)
            return loCancelled;
        QString message;
        if (window.CheckUserFunc() && !window.CheckUserFunc()(user, message)) {
            Refusals << message;
            user = TUser();
            return loCancelled;
        }
        return loSuccess;
    }
    QStringList Refusals;
};

// Records every program dialog (title as shown, message, details) and
// answers it: with `Answer` when set, otherwise with its default button.
class TDialogRecorder {
public:
    struct TShown {
        QString Title;
        QString Message;
        QString Details;
    };
    TDialogRecorder()
    {
        SetAppDialogShownHook([this](TfrmAppDialog* d) {
            Seen.append({EffectiveTitle(d->Options()), d->Options().Message, d->Options().Details});
            if (Answer)
                Answer(d);
            else
                d->ButtonControl(EffectiveDefaultButton(d->Options()))->click();
        });
    }
    ~TDialogRecorder() { SetAppDialogShownHook(nullptr); }
    QStringList Titles() const
    {
        QStringList t;
        for (const TShown& s : Seen)
            t << s.Title;
        return t;
    }
    QList<TShown> Seen;
    std::function<void(TfrmAppDialog*)> Answer;
};

// Lets the deletions the host deferred happen (windows it freed).
inline void FreeDeferred() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class MainWindowTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        InitializeAppUi();
        SetWindowScale(100, false);
        SetAppThemeMode(TAppThemeMode::tmLight, false);
        StartupWindows().Login = [this](TUserRepository* users, TUser& user, const QString& title,
                                        const TLoginConfigureProc& configure) {
            return Login.Run(users, user, title, configure);
        };
        // The first start makes the database and the administrator; the
        // company is added before the start that opens the main window.
        TPelvoApp::StartSession(Session, Modules);
        EndSession();
        Company = AddCompany(QStringLiteral("Alfa"), QStringLiteral("5260250274"));
    }
    void TearDown() override
    {
        SetAppDialogShownHook(nullptr);
        PelvoSessionSteps() = TPelvoSessionSteps();
        Main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetWindowScale(100, false);
        SetAppThemeMode(TAppThemeMode::tmLight, false);
        SessionTest::TearDown();
    }

    TCompany AddCompany(const QString& shortName, const QString& nip)
    {
        TdmDatabase db;
        EXPECT_TRUE(db.Connect(TPelvoApp::LocalDatabaseParams(TPelvoApp::LocalDatabaseFile())));
        TCompanyRepository companies(&db);
        TCompany c = NewCompany(nip.isEmpty() ? ckRevenueRecords : ckBusiness);
        c.ShortName = shortName;
        c.Name = shortName + QStringLiteral(" sp. z o.o.");
        c.Nip = nip;
        c.FirstName = QStringLiteral("Jan");
        c.LastName = QStringLiteral("Nowak");
        c.Email = shortName.toLower() + QStringLiteral("@example.com");
        companies.Save(c);
        return c;
    }

    // A user of the program with a password of his own.
    TUser AddUser(const QString& login, const QString& password, const TUserRoleIds& companies,
                  const TFunctionPermissions& rights)
    {
        TdmDatabase db;
        EXPECT_TRUE(db.Connect(TPelvoApp::LocalDatabaseParams(TPelvoApp::LocalDatabaseFile())));
        TUserRepository users(&db);
        TUser u;
        NewUser(u);
        u.Login = login;
        u.FullName = login.at(0).toUpper() + login.mid(1) + QStringLiteral(" Nowak");
        u.SetPassword(password);
        u.CompanyIds = companies;
        u.Permissions = rights;
        users.Save(u);
        return u;
    }

    // Starts the session and opens the main window over it, shown.
    void OpenMainWindow(bool show = true)
    {
        ASSERT_TRUE(TPelvoApp::StartSession(Session, Modules));
        ASSERT_TRUE(TPelvoApp::IsLoggedIn(Session) && TPelvoApp::HasCompany(Session));
        Main = std::make_unique<TfrmPelvoMain>(&Modules);
        Main->TerminateProgram = [this] { ++Terminated; };
        Main->Initialize(Session);
        if (show) {
            Main->resize(1280, 800);
            Main->show();
            QCoreApplication::processEvents();
        }
    }

    // The ribbon button is there for the user (the permissions did not hide it).
    static bool Shown(const QWidget* w) { return w && !w->isHidden(); }

    TLoginStandIn Login;
    TCompany Company;
    std::unique_ptr<TfrmPelvoMain> Main;
    int Terminated = 0;
};
