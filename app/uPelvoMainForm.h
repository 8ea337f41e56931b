#pragma once
// The program's one main window: the ribbon with the module and session
// commands, the status bar (user, database, version, company and the status
// of the active tab), a welcome panel while no module window is open, and
// the module windows as tabs. It shows only the commands the signed-in user
// may use, watches his session for a logout request, and carries the session
// commands: change of company, of password and of user, and exit.
//
// The window receives a copy of the session record and owns none of its
// objects. Its dialogs and the ends of the program are function references
// with defaults set at creation, so that another dialog can take their place.

#include "app/uModuleRegistry.h"
#include "app/uPelvoSession.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>

class QLabel;
class QStatusBar;
class TAppRibbon;
class TAppRibbonButton;
class TAppRibbonGroup;
class TAppRibbonSettings;
class TAppRibbonTab;
class TMenuPermissions;

using TPelvoLoginFunc = std::function<TLoginOutcome(TUser& user)>;
using TPelvoPasswordFunc = std::function<TLoginOutcome(const TUser& user)>;
using TPelvoCompanyFunc = std::function<bool(TPelvoSession& session)>;
using TPelvoProc = std::function<void()>;
using TPelvoJubileeFunc = std::function<QString(const TPelvoSession& session)>;
using TPelvoMessagesProc = std::function<void(const TAppMessageSettings& settings)>;

class TfrmPelvoMain : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int SessionWatchMs = 3000;

    // The registry gives the windows of the module commands; it must outlive
    // the window (none: every module command is unavailable).
    explicit TfrmPelvoMain(const TModuleRegistry* modules = nullptr, QWidget* parent = nullptr);
    ~TfrmPelvoMain() override;

    // Once, after creation: the session's copy, the texts and rights of the
    // signed-in user, the messages, the session watch.
    void Initialize(const TPelvoSession& session);
    // Every text that depends on the user, the company and the database, and
    // the commands he sees and may run.
    void UpdateUserInfo();
    QString CompanyText() const;
    QString JubileeReminderText() const;

    // Session commands.
    bool ChangeCompany();
    void ChangePassword();
    void SwitchUser();
    // Closes every module window, or tells the user to close them; false then.
    bool RequireNoOpenTabs(const QString& title);
    // One check of the session watch: a logout request for the signed-in user
    // logs him out (module windows freed without asking) and signs in anew.
    void CheckSession();
    // The program ends on a signal of the system: the module windows are
    // freed without asking and the window closes.
    void CloseForTermination();

    // Module commands.
    bool CanOpenModule(const QString& title);
    void ShowPersons();
    void ShowEmployment();
    void ShowAbsences();
    void ShowWorkTime();
    void ShowPayrolls();
    void ShowPpk();
    void ShowDeductions();
    void ShowBonuses();
    void ShowJubilee();
    void ShowDeclarations();
    void ShowTransfers();
    void ShowContracts();
    void ShowBills();
    void ShowIndicators();
    void ShowUsers();
    bool ShowPayerSettings();
    void ShowConnections();
    void ShowBackup();
    void ShowSettings();
    void ShowAbout();
    bool ReleaseDatabase();
    QString AboutText() const;
    bool CanEditTransfers() const;
    // The command's window is registered and what it needs is in the session.
    bool IsCommandAvailable(const QString& command) const;
    // Runs a ribbon command by its name (as its button does).
    void RunCommand(const QString& command);

    // Parts of the window.
    const TPelvoSession& Session() const { return FSession; }
    TMenuPermissions* MenuPermissions() const { return FMenuPermissions; }
    TAppRibbon* Ribbon() const { return FRibbon; }
    TAppRibbonTab* HomeTab() const { return FHomeTab; }
    TAppRibbonTab* AdminTab() const { return FAdminTab; }
    TAppRibbonTab* HelpTab() const { return FHelpTab; }
    TAppRibbonGroup* Group(const QString& caption) const;
    // The ribbon button of a command or of a session button ("Firma",
    // "Zmień hasło", "Wyloguj", "Zakończ", "O programie" by caption).
    TAppRibbonButton* Button(const QString& commandOrCaption) const;
    TAppRibbonSettings* RibbonSettings() const { return FRibbonSettings; }
    QWidget* Welcome() const { return FWelcome; }
    QString UserPanelText() const;
    QString DatabasePanelText() const;
    QString VersionPanelText() const;
    QString CompanyPanelText() const;
    QString HintText() const;
    QString WelcomeText() const;
    QString UserText() const;
    QString DatabaseText() const;
    QStringList TaxOffices() const { return FTaxOffices; }
    void SetTaxOffices(const QStringList& names) { FTaxOffices = names; }
    bool AutoBackupDone() const { return FAutoBackupDone; }
    QTimer* SessionWatch() { return &FSessionWatch; }

    // Function references (defaults set at creation).
    TPelvoLoginFunc ExecuteLogin;
    TPelvoPasswordFunc ExecuteChangePassword;
    TPelvoCompanyFunc ExecuteSelectCompany;
    TPelvoProc TerminateProgram;
    TPelvoProc RestartProgram;
    // The jubilee awards due soon in the company (payroll's; none yet).
    TPelvoJubileeFunc JubileeReminder;
    // (Re)starts the messages notifier for the session (none yet).
    TPelvoMessagesProc StartMessages;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildRibbon();
    void BuildStatusBar();
    void BuildWelcome();
    void BindPermissions();
    void UpdateCommandAvailability();
    void ChildrenChanged();
    void ThemeChanged();
    // The log-out and the sign-in that follows (SwitchUser past its check of
    // the open windows; the session watch after it freed them).
    void LogOutAndIn();
    bool HasAnyViewPermission(const QStringList& codes) const;
    bool RequireActiveAdmin(const QString& title) const;
    // The right the command's ribbon button is shown for; a hidden button is
    // not the only guard. Shows the missing right and gives false.
    bool RequireCommandRight(const QString& command, const QString& title) const;
    TModuleWindowContext MakeContext();
    const TWindowCommand* FindCommand(const QString& command) const;
    void OpenModule(const QString& command);

    const TModuleRegistry* FModules;
    TPelvoSession FSession;
    TMenuPermissions* FMenuPermissions = nullptr;
    TAppRibbon* FRibbon = nullptr;
    TAppRibbonTab* FHomeTab = nullptr;
    TAppRibbonTab* FAdminTab = nullptr;
    TAppRibbonTab* FHelpTab = nullptr;
    TAppRibbonSettings* FRibbonSettings = nullptr;
    QHash<QString, TAppRibbonGroup*> FGroups;
    QHash<QString, TAppRibbonButton*> FButtons;
    QHash<QString, QString> FHints;
    QHash<QString, std::function<void()>> FCommands;
    QWidget* FWelcome = nullptr;
    QLabel* FLogo = nullptr;
    QLabel* FWelcomeLabel = nullptr;
    QLabel* FUserLabel = nullptr;
    QLabel* FDatabaseLabel = nullptr;
    QLabel* FHintLabel = nullptr;
    QLabel* FPanels[4] = {};
    QWidget* FHost = nullptr;
    QStringList FTaxOffices;
    QTimer FSessionWatch;
    int FBusyListener = 0;
    bool FAutoBackupDone = false;
    bool FSwitching = false;
    bool FTerminating = false;
    bool FWatchFailing = false;
    bool FHintIsWarning = false;
};

// "Ten moduł nie jest dostępny w tej wersji programu."
QString ModuleNotAvailableText();
