#pragma once
// The session of one program run and the steps that start and end it.
//
// TPelvoApp::StartSession is the one place where the database is chosen and
// connected, the schema brought up to date, the repositories and services of
// the run created, the user signed in and a company selected, in this order.
// TPelvoSession owns everything the start creates; TPelvoApp::EndSession
// frees it in a fixed order. The steps that do not depend on this program are
// TAppStartup's (core/uSessionStart.h); what each subsystem contributes (its
// schema steps, program functions and services) comes from the module
// registry (uModuleRegistry.h).
//
// Program entry (uProgramEntry.cpp):
//   TPelvoApp::ClearSession(Session);
//   try { if (TPelvoApp::StartSession(Session, modules)) { ...main window, event loop... } }
//   catch (...) { ...report... }
//   TPelvoApp::EndSession(Session);
//   TPelvoApp::RestartIfRequested();

#include "app/uStartupWindows.h"
#include "contracts/uCivilContractRepository.h"
#include "core/uCompany.h"
#include "core/uCompanyRepository.h"
#include "core/uDbConnectionConfig.h"
#include "core/uProgramParameters.h"
#include "domain/indicators/uIndicatorRepository.h"
#include "domain/indicators/uIndicatorService.h"
#include "domain/uCivilContractAccess.h"
#include "domain/uPayrollAccess.h"
#include "payroll/storage/uPayrollRepository.h"
#include "users/uSessionQueries.h"
#include "users/uUser.h"
#include "users/uUserRepository.h"
#include "users/uUserSessionLock.h"

#include <QString>
#include <functional>
#include <memory>

class TModuleRegistry;
class TdmDatabase;
// Subsystems that have not joined the program yet.
class TTransferRepository;
class TTransferService;
class TPayerSendRepository;

struct TPelvoSession {
    std::shared_ptr<TdmDatabase> Database;
    std::shared_ptr<TUserRepository> Users;
    std::shared_ptr<TProgramParameters> Parameters;
    TDbConnectionParams ConnectionParams;
    std::shared_ptr<TIndicatorRepository> IndicatorRepository;
    std::shared_ptr<TIndicatorService> Indicators;
    std::shared_ptr<TPayrollRepository> Payroll;
    // The payroll repository's person register: owned by Payroll, never freed here.
    TCivilContractRepository* Contracts = nullptr;
    std::shared_ptr<TTransferRepository> TransferRepository;
    std::shared_ptr<TTransferService> Transfers;
    std::shared_ptr<TPayerSendRepository> PayerSends;
    // The second connection, opened only for the user session lock on SQL Server.
    std::shared_ptr<TdmDatabase> StationDatabase;
    // Empty when its preparation failed.
    std::shared_ptr<TUserSessionLock> UserLock;
    std::shared_ptr<TCompanyRepository> Companies;
    // The selected company; Id 0 means none.
    TCompany Company;
    // The signed-in user; Id 0 means nobody.
    TUser User;
    QString ConfigFileName;
    QString ConnectionName;
    QString ConnectionInfo;
};

class TPelvoApp {
public:
    static constexpr char16_t Title[] = u"Pelvo i Płace";
    static constexpr char16_t ProgramKey[] = u"Pelvo";
    static constexpr char16_t ProductCode[] = u"QIR_PELVO";
    static constexpr char16_t FunctionGroup[] = u"Pelvo i płace";
    static constexpr char16_t LocalConnectionName[] = u"Pelvo i Płace - baza lokalna";
    static constexpr char16_t MeroltConnectionName[] = u"Merolt";

    static QString TitleText() { return QString::fromUtf16(Title); }

    // The whole start; false means the program ends without a main window.
    static bool StartSession(TPelvoSession& session, const TModuleRegistry& modules);
    // Tears the session down in the fixed order; safe on an empty or partly
    // filled record and when called twice.
    static void EndSession(TPelvoSession& session);
    // Starts the program again when a restart was requested (and clears the flag).
    static void RestartIfRequested();
    static bool RestartRequested();
    static void SetRestartRequested(bool value);

    // Schema steps, then the repositories and services. False with a Polish
    // reason in `error`; objects made before a failure stay in the record.
    static bool PrepareDatabase(TPelvoSession& session, const TModuleRegistry& modules, bool& adminCreated,
                                QString& error);
    // The program functions rights are granted on; a second call registers nothing.
    static void RegisterFunctions(const TModuleRegistry& modules);
    static void SetConnection(TPelvoSession& session, const TDbConnectionParams& params);
    // Frees nothing: fills the record with empty values (use EndSession to free).
    static void ClearSession(TPelvoSession& session);
    static bool IsConnected(const TPelvoSession& session);
    static bool IsLoggedIn(const TPelvoSession& session);
    static bool HasCompany(const TPelvoSession& session);

    // Prepares UserLock; a failure is logged and the start goes on without it.
    static void OpenUserLock(TPelvoSession& session);
    // The sign-in window; false (logged) when the user cancelled or was locked out.
    static bool Login(TPelvoSession& session, bool adminCreated);
    static void TellCompanyRightNotice(TPelvoSession& session);
    // The sign-in window alone, as the main window also shows it; `user` is
    // filled on loSuccess. Without the window: loCancelled.
    static TLoginOutcome LoginDialog(TPelvoSession& session, bool adminCreated, TUser& user);
    // What the sign-in window is given before it shows: the session lock's
    // check and either, right after the default administrator was made, his
    // login with a note, or the login remembered on this computer.
    static TLoginConfigureProc LoginSetup(const TPelvoSession& session, bool adminCreated);
    // The remembered login of this program and database on this computer
    // (named by the host name); none without a repository or a connection.
    static TLoginConfigureProc RememberedLoginSetup(const TPelvoSession& session);
    // The lock's check of a user who gave the right password; none without a lock.
    static TCheckUserFunc UserCheck(const std::shared_ptr<TUserSessionLock>& lock);
    // A window scale the signed-in user chooses is stored for him.
    static void BindWindowScale(TPelvoSession& session);
    // Adds missing built-in indicator values.
    static void UpdateIndicators(TPelvoSession& session);
    // Lets the user choose among the companies he may access, then applies
    // his rights there; also the main window's command to change the company.
    static bool SelectCompany(TPelvoSession& session, bool alwaysAsk);
    static void ApplyCompany(TPelvoSession& session);
    // Reminds an administrator of a due automatic backup.
    static void CheckAutoBackup(TPelvoSession& session);
    // Releases the user lock and disconnects before a database restore.
    static void ReleaseConnections(TPelvoSession& session);

    // --- First start: where the data go ---
    // The data folder: "Qir Software/Pelvo" in the user's data folder, made
    // private to him (0700, the database 0600), or "Dane" beside the
    // executable when there is no such folder.
    static QString DataFolder();
    // DataFolder() + "/Pelvo.db".
    static QString LocalDatabaseFile();
    static TDbConnectionParams LocalDatabaseParams(const QString& fileName);
    // True also when the file exists but cannot be read (the connection
    // attempt then reports why), so that the first-start choice never
    // overwrites it.
    static bool HasDefaultConnection(const QString& configFileName);
    // The default connection of the sibling program's connections file
    // (Merolt_Polaczenia.dat in `folder`, or beside the executable).
    static bool MeroltConnection(TDbConnectionParams& params, const QString& folder = QString());
    static bool SaveConnection(const QString& configFileName, const TDbConnectionParams& params, QString& error);
    // The first-start question; false ends the start. The sibling program's
    // connections file is looked for in `meroltFolder`, beside the
    // executable when it is empty.
    static bool ChooseDatabase(TPelvoSession& session, const QString& meroltFolder = QString());
    // The question text of ChooseDatabase (CR LF line breaks).
    static QString ChooseDatabaseText(const QString& localFile, const TDbConnectionParams* merolt);

    // --- What the main window asks of the session ---
    // A company is selected and the company repository exists.
    static bool CanEditCompany(const TPelvoSession& session);
    // The signed-in user's rights on the contract functions.
    static TCivilContractAccess ContractAccess(const TPelvoSession& session);
    // The signed-in user's rights on the payroll functions.
    static TPayrollAccess PayrollAccess(const TPelvoSession& session);
    // The person register: contract rights joined with the employment rights.
    static TCivilContractAccess PersonsAccess(const TPelvoSession& session);
    // The payer settings: the persons access joined with the payroll rights.
    static TCivilContractAccess PayerSettingsAccess(const TPelvoSession& session);
    // The right add or edit on "INDICATORS".
    static bool CanUseIndicators(const TPelvoSession& session);
    static QString ProgramVersion(const QString& fileName = QString());
    static QString ConnectionDescription(const TDbConnectionParams& params);
    // The companies as user administration lists them.
    static QList<TUserCompanyInfo> UserCompanies(const TPelvoSession& session);
    // The display texts of the tax-office dictionary; a dictionary that
    // cannot be read is logged as a warning (the windows then take any text).
    static QStringList TaxOfficeNames();
    // What the download of the maker's messages needs from the session.
    static TAppMessageSettings MessageSettings(const TPelvoSession& session);
    // The automatic backup due at the program's close, when connected; true
    // when one was made.
    static bool AutoBackupOnClose(TPelvoSession& session);
};

// The parts of the database tools and of the declarations that the session
// runs; empty until those subsystems join the program, and the session then
// does without them.
struct TPelvoSessionSteps {
    // Reminds an administrator of a due automatic backup (and may run it).
    std::function<void(const TDbConnectionParams& params, TProgramParameters& parameters)> RemindAutoBackup;
    // Runs the automatic backup due at close; true when one was made.
    std::function<bool(const TDbConnectionParams& params, TProgramParameters& parameters)> RunAutoBackupOnClose;
    // Fills the display texts of the built-in tax-office dictionary.
    TTaxOfficeTextsProc TaxOfficeDictionary;
};
TPelvoSessionSteps& PelvoSessionSteps();
