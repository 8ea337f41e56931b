#pragma once
// The session of one program run and the steps that start and end it.
//
// TPelvoSession owns everything the start creates; TPelvoApp::EndSession
// frees it in a fixed order. The data core cannot know the repositories and
// services of later subsystems (users, indicators, payroll, transfers, ...),
// so the record holds them through shared pointers to forward-declared types
// (the deleter is fixed where they are created), and the steps that create
// or use them are hooks that the program sets up in app/ (TPelvoApp::Hooks).
// The windows the start asks are callbacks (StartupUi(), uSessionStart.h).
//
// Program entry (app/main.cpp):
//   TPelvoApp::ClearSession(Session);
//   try { if (TPelvoApp::StartSession(Session)) { ...main window, event loop... } }
//   catch (...) { ...report... }
//   TPelvoApp::EndSession(Session);
//   TPelvoApp::RestartIfRequested();

#include "core/uCompany.h"
#include "core/uDbConnectionConfig.h"

#include <QString>
#include <functional>
#include <memory>

class TdmDatabase;
class TProgramParameters;
class TCompanyRepository;
class TUserRepository;
class TUserSessionLock;
class TIndicatorRepository;
class TIndicatorService;
class TPayrollRepository;
class TCivilContractRepository;
class TTransferRepository;
class TTransferService;
class TPayerSendRepository;
struct TUser;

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
    // The signed-in user; empty means nobody.
    std::shared_ptr<TUser> User;
    QString ConfigFileName;
    QString ConnectionName;
    QString ConnectionInfo;
};

// The steps of the session start and end that belong to later subsystems.
// Each is optional: an unset hook is skipped.
struct TPelvoAppHooks {
    // Registers the program functions rights are granted on (a second call registers nothing).
    std::function<void()> RegisterFunctions;
    // Creates Users and makes sure the default administrator exists; returns
    // whether the administrator was created. Raises on failure.
    std::function<bool(TPelvoSession&)> PrepareUsers;
    // Creates the repositories and services of the run (indicators, payroll,
    // transfers, sendings), each only while its field is empty, after the
    // session made Companies. Raises on failure.
    std::function<void(TPelvoSession&)> PrepareServices;
    // Prepares UserLock (see TAppStartup::OpenUserLock); never raises.
    std::function<void(TPelvoSession&)> OpenUserLock;
    // Signs the user in and sets Session.User (and binds the window scale);
    // false ends the start (already logged).
    std::function<bool(TPelvoSession&, bool adminCreated)> Login;
    // Adds missing built-in indicator values.
    std::function<void(TPelvoSession&)> UpdateIndicators;
    // Lets the user choose among the companies he may access; true with
    // Session.Company set. The session then calls ApplyCompany.
    std::function<bool(TPelvoSession&, bool alwaysAsk)> SelectCompany;
    // Applies the user's rights in the selected company.
    std::function<void(TPelvoSession&)> ApplyCompany;
    // Reminds an administrator of a due backup.
    std::function<void(TPelvoSession&)> CheckAutoBackup;
    // Clears what windows bound to the session's objects (e.g. the window
    // scale procedure) before they are freed.
    std::function<void(TPelvoSession&)> Detach;
    // Ends the user's live session before a restore (TUserSessionLock::Release).
    std::function<void(TPelvoSession&)> ReleaseUserLock;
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

    // The program-wide hooks (set up once by app/ before the start).
    static TPelvoAppHooks& Hooks();

    // The whole start; false means the program ends without a main window.
    static bool StartSession(TPelvoSession& session);
    // Tears the session down in the fixed order; safe on an empty or partly
    // filled record and when called twice.
    static void EndSession(TPelvoSession& session);
    // Starts the program again when a restart was requested (and clears the flag).
    static void RestartIfRequested();
    static bool RestartRequested();
    static void SetRestartRequested(bool value);

    // Schema steps, then the repositories and services. False with a Polish
    // reason in `error`; objects made before a failure stay in the record.
    static bool PrepareDatabase(TPelvoSession& session, bool& adminCreated, QString& error);
    static void RegisterFunctions();
    static void SetConnection(TPelvoSession& session, const TDbConnectionParams& params);
    // Frees nothing: fills the record with empty values (use EndSession to free).
    static void ClearSession(TPelvoSession& session);
    static bool IsConnected(const TPelvoSession& session);
    static bool IsLoggedIn(const TPelvoSession& session);
    static bool HasCompany(const TPelvoSession& session);
    static void OpenUserLock(TPelvoSession& session);
    static void UpdateIndicators(TPelvoSession& session);
    static bool SelectCompany(TPelvoSession& session, bool alwaysAsk);
    static void ApplyCompany(TPelvoSession& session);
    static void CheckAutoBackup(TPelvoSession& session);
    // Releases the user lock and disconnects before a database restore.
    static void ReleaseConnections(TPelvoSession& session);

    // --- First start: where the data go ---
    // The common data folder ("Qir Software/Pelvo" in the user's data folder),
    // or "Dane" beside the executable when there is no such folder.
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
    // The first-start question; false ends the start.
    static bool ChooseDatabase(TPelvoSession& session);
    // The question text of ChooseDatabase (CR LF line breaks).
    static QString ChooseDatabaseText(const QString& localFile, const TDbConnectionParams* merolt);
};
