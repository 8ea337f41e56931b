/*
 * Takes a program run from choosing a database to a signed-in user with a selected company, and
 * takes it apart again. The methods are static and share one TPelvoSession: a step fills fields
 * which later steps test through IsConnected and IsLoggedIn, so a step called too early mostly
 * does nothing or reports failure. A start that stops halfway cleans up nothing itself; it returns
 * false and leaves the filled part to EndSession. Besides the record there is state for the whole
 * process: the restart flag, the handler that saves the window scale and the log's database
 * connection.
 */
#include "app/uPelvoSession.h"

#include "app/uModuleRegistry.h"
#include "base/uPrivateFiles.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uLogTable.h"
#include "core/uSessionStart.h"
#include "core/uSqlCompactRuntime.h"
#include "ui/uAppDialog.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"
#include "users/uCompanyRightGrant.h"
#include "users/uModuleAccess.h"
#include "users/uRememberedLogin.h"
#include "users/uUserRepository.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QSysInfo>

namespace {

// Lives outside the session, so a request survives EndSession and can be read after it. Relaxed
// access is enough because no other data is published through the flag.
QAtomicInt GRestartRequested;

// Clears the field first, then frees what it held.
template <typename T>
void Free(std::shared_ptr<T>& field)
{
    // The object is destroyed by the last reset, and only if no other shared_ptr holds it. The
    // field is null by then, so a destructor that looks back at the session cannot meet an object
    // already going away.
    std::shared_ptr<T> object = std::move(field);
    field.reset();
    object.reset();
}

// Another program holds the user's session: may this sign-in take it over?
// Nobody can answer without a screen, which refuses.
bool ConfirmTakeover(const QString& question)
{
    return HasScreen() &&
           Confirm(question, QStringLiteral("Użytkownik jest już zalogowany"), true,
                   QStringLiteral("Wyloguj tamtą sesję"));
}

// While the lock waits for the other program to let go.
void ShowWaitCursor()
{
    // Qt stacks override cursors. Adding one only when there is none keeps repeated calls during a
    // wait down to a single cursor, which UserCheck can take off with a single restore.
    if (!QGuiApplication::overrideCursor())
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

}  // namespace

bool TPelvoApp::RestartRequested()
{
    return GRestartRequested.loadRelaxed() != 0;
}

void TPelvoApp::SetRestartRequested(bool value)
{
    GRestartRequested.storeRelaxed(value ? 1 : 0);
}

void TPelvoApp::RestartIfRequested()
{
    if (!RestartRequested())
        return;
    // Cleared before the restart, so a second call does not start the program again.
    SetRestartRequested(false);
    TAppStartup::Restart(TitleText());
}

void TPelvoApp::SetConnection(TPelvoSession& session, const TDbConnectionParams& params)
{
    // These three fields describe one connection and must change together; the user lock and the
    // backup reminder later work from ConnectionParams.
    session.ConnectionName = params.Name;
    session.ConnectionParams = params;
    session.ConnectionInfo = TAppStartup::ConnectionDescription(params);
}

void TPelvoApp::ClearSession(TPelvoSession& session)
{
    // Any shared_ptr still set would be let go here in the order the members are declared,
    // Database first. EndSession therefore frees its objects in its own order before it calls
    // this.
    session = TPelvoSession();
}

bool TPelvoApp::IsConnected(const TPelvoSession& session)
{
    return session.Database && session.Database->IsConnected();
}

bool TPelvoApp::IsLoggedIn(const TPelvoSession& session)
{
    // The user's Id alone is not enough: with Id 7 but a dropped connection this is false, so
    // steps that would go through the repositories are skipped.
    return IsConnected(session) && session.Users && session.User.Id != 0;
}

bool TPelvoApp::HasCompany(const TPelvoSession& session)
{
    return session.Company.Id != 0;
}

// ------------------------------------------------------------------ the start

bool TPelvoApp::StartSession(TPelvoSession& session, const TModuleRegistry& modules)
{
    RegisterFunctions(modules);
    InitializeAppUi();
    TAppStartup::Initialize(TitleText());

    // The database: chosen at the first start, then connected and prepared.
    if (session.ConfigFileName.isEmpty())
        session.ConfigFileName = TDbConnectionConfig::ProgramFileName();
    // The question is asked only when the file names no default connection. After a local or
    // Merolt choice the file has one; after the connections window nothing is checked here, and
    // ConnectInteractive deals with what the file then holds.
    if (!HasDefaultConnection(session.ConfigFileName) && !ChooseDatabase(session))
        return false;
    TDbConnectionParams params;
    if (!TAppStartup::ConnectInteractive(session.Database, session.ConfigFileName, params))
        return false;
    // params went in empty, so the session records what ConnectInteractive gave back. This has to
    // precede OpenUserLock and CheckAutoBackup, which read ConnectionParams.
    SetConnection(session, params);
    bool adminCreated = false;
    QString error;
    // Objects made before the failure stay in the session; the caller's EndSession frees them.
    if (!PrepareDatabase(session, modules, adminCreated, error)) {
        LogError(error);
        StartupUi().ShowError(error, QStringLiteral("Nie można przygotować bazy danych"));
        return false;
    }

    // The user: his session lock, the sign-in, his window scale.
    OpenUserLock(session);
    // Without a sign-in window nobody can sign in: the start ends here, with
    // the database ready and no user (the entry opens no main window then).
    if (!StartupWindows().Login)
        return true;
    if (!Login(session, adminCreated))
        return false;
    // Needs the user that Login has just stored; called earlier, it would only clear the handler.
    BindWindowScale(session);
    UpdateIndicators(session);

    // The company he works in.
    if (!SelectCompany(session, false)) {
        // The user is already signed in and may hold the session lock at this point; EndSession
        // undoes both.
        LogInfo(QStringLiteral("Program zamknięty - nie wybrano firmy."));
        return false;
    }
    CheckAutoBackup(session);
    return true;
}

void TPelvoApp::RegisterFunctions(const TModuleRegistry& modules)
{
    modules.RegisterProgramFunctions(QString::fromUtf16(FunctionGroup));
}

bool TPelvoApp::PrepareDatabase(TPelvoSession& session, const TModuleRegistry& modules, bool& adminCreated,
                                QString& error)
{
    adminCreated = false;
    error.clear();
    if (!IsConnected(session)) {
        error = QStringLiteral("Brak połączenia z bazą danych.");
        return false;
    }
    // Tested before the migration, so that no schema step runs on a database of an unsupported
    // kind.
    if (const TDbKind kind = session.Database->Kind(); kind != TDbKind::SQLite && kind != TDbKind::SqlServer) {
        error = QStringLiteral("Program Pelvo i Płace działa na bazach SQL Server i SQLite (wybrana baza: %1). "
                               "Wybierz inne połączenie w ustawieniach połączenia z bazą danych.")
                    .arg(session.Database->ProviderName());
        return false;
    }
    if (!TDbMigrator::Global().Migrate(session.Database.get(), error))
        return false;
    // The log is pointed at the database only after the migration has succeeded; a failed
    // migration leaves the log's target as it was.
    SetLogConnection(session.Database->Connection());
    SetLogToDatabase(true);
    try {
        // Existing objects are kept, so preparing the same session again does not replace a
        // repository whose raw pointer others may hold. The check for the default administrator
        // runs each time.
        if (!session.Users)
            session.Users = std::make_shared<TUserRepository>(session.Database.get());
        adminCreated = session.Users->EnsureDefaultAdmin();
        if (!session.Parameters)
            session.Parameters = std::make_shared<TProgramParameters>(session.Database.get());
    } catch (const std::exception& e) {
        error = QStringLiteral("Nie można przygotować kont użytkowników: ") + ExceptionMessage(e);
        return false;
    }
    // Runs after Users and Parameters exist, since the modules receive the whole session and may
    // build on them. The separate try lets the error text tell which of the two stages failed.
    try {
        modules.CreateServices(session);
    } catch (const std::exception& e) {
        error = QStringLiteral("Nie można przygotować firm, wskaźników, umów i list płac: ") + ExceptionMessage(e);
        return false;
    }
    if (adminCreated)
        LogWarning(QStringLiteral("Utworzono konto administratora %1 - hasło trzeba zmienić przy pierwszym logowaniu.")
                       .arg(QStringLiteral("Admin")));
    return true;
}

void TPelvoApp::OpenUserLock(TPelvoSession& session)
{
    // The factory is handed the connection to lock on instead of taking Database itself, because
    // on SQL Server the lock gets a connection of its own. The lock receives only that
    // connection's address, so it must be gone before the connection is. Both hooks are set before
    // the lock is handed over, so its first check can already ask about a takeover and show the
    // wait cursor.
    TAppStartup::OpenUserLock<TUserSessionLock>(
        session.Database.get(), session.StationDatabase, session.ConnectionParams, session.UserLock,
        [](TdmDatabase& connection) {
            auto lock = std::make_shared<TUserSessionLock>(&connection, QString::fromUtf16(ProductCode));
            lock->ConfirmTakeoverFunc = ConfirmTakeover;
            lock->WaitProc = ShowWaitCursor;
            return lock;
        });
}

bool TPelvoApp::Login(TPelvoSession& session, bool adminCreated)
{
    TUser user;
    switch (LoginDialog(session, adminCreated, user)) {
    case loSuccess:
        // Stored only on success: after a cancelled or locked sign-in, session.User keeps its
        // former value.
        session.User = user;
        TellCompanyRightNotice(session);
        return true;
    case loLocked:
        LogError(QStringLiteral("Program zamknięty po przekroczeniu dopuszczalnej liczby prób logowania."));
        return false;
    // Also reached when LoginDialog had no window or no user repository to work with, as it
    // answers loCancelled then.
    default:
        LogInfo(QStringLiteral("Program zamknięty - logowanie anulowane."));
        return false;
    }
}

// The first administrator signed in after the update that gave users the
// right to company data learns who received it. A notice that cannot be
// read is logged; the sign-in goes on.
void TPelvoApp::TellCompanyRightNotice(TPelvoSession& session)
{
    if (!session.Database)
        return;
    try {
        const QString notice = TakeCompanyRightNotice(*session.Database, session.User);
        if (notice.isEmpty())
            return;
        // Logged before it is shown, so the text is kept even when the user interface supplies no
        // ShowInformation.
        LogInfo(notice);
        if (StartupUi().ShowInformation)
            StartupUi().ShowInformation(notice, QStringLiteral("Uprawnienia użytkowników po aktualizacji"));
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Nie odczytano informacji o uprawnieniach nadanych po aktualizacji: ") + ExceptionMessage(e));
    }
}

TLoginOutcome TPelvoApp::LoginDialog(TPelvoSession& session, bool adminCreated, TUser& user)
{
    NewUser(user);
    if (!StartupWindows().Login || !session.Users)
        return loCancelled;
    return StartupWindows().Login(session.Users.get(), user, TitleText(), LoginSetup(session, adminCreated));
}

TLoginConfigureProc TPelvoApp::LoginSetup(const TPelvoSession& session, bool adminCreated)
{
    const TCheckUserFunc check = UserCheck(session.UserLock);
    // Right after the first start nobody can have a remembered login here,
    // and the administrator's first password must be replaced anyway.
    const TLoginConfigureProc remembered = adminCreated ? TLoginConfigureProc() : RememberedLoginSetup(session);
    // After the first start the window gets the login "Admin" and no remembered login; at other
    // times it gets no preset login and, if one can be prepared, the remembered one. The two are
    // never passed together, so they cannot compete for the login field.
    return LoginWindowSetup(check, adminCreated ? QStringLiteral("Admin") : QString(), remembered);
}

TLoginConfigureProc TPelvoApp::RememberedLoginSetup(const TPelvoSession& session)
{
    if (!session.Users || !session.Database)
        return {};
    const TRememberedLoginStore store = TRememberedLoginStore::Make(
        QString::fromUtf16(ProgramKey), TRememberedLoginStore::ScopeOf(session.Database.get()));
    // The computer's name: the tokens of remembered logins are bound to it.
    const QString workstation = QSysInfo::machineHostName();
    // The repository is the session's; the window lives shorter than the session.
    TUserRepository* users = session.Users.get();
    // The window calls this after the method has returned, so the store and the computer's name
    // are captured by value. Only the repository is a raw pointer, which ties the result to the
    // life of session.Users.
    return [users, store, workstation](TfrmLogin* window) {
        TRememberedLoginSetup::Configure(window, users, store, workstation);
    };
}

// The lock's check of a user who gave the right password; the cursor the
// waiting set is put back afterwards, also after an error. The check does not
// keep the lock alive: the session frees it with its connection.
TCheckUserFunc TPelvoApp::UserCheck(const std::shared_ptr<TUserSessionLock>& sessionLock)
{
    if (!sessionLock)
        return {};
    // The check answers true when the user may work. An exception from CheckLogin goes on to the
    // caller instead of being turned into a refusal.
    return [weakLock = std::weak_ptr<TUserSessionLock>(sessionLock)](const TUser& user, QString& message) {
        message.clear();
        const std::shared_ptr<TUserSessionLock> lock = weakLock.lock();
        if (!lock)
            return true;  // no lock, no check: as when none could be prepared
        // A cursor set before the check belongs to someone else: ShowWaitCursor then adds none,
        // and none is removed. If there was none before, the one added while waiting is removed.
        // The second test in the lambda covers a check that never had to wait, where there is
        // nothing to restore.
        const bool hadCursor = QGuiApplication::overrideCursor() != nullptr;
        auto restoreCursor = [hadCursor] {
            if (!hadCursor && QGuiApplication::overrideCursor())
                QGuiApplication::restoreOverrideCursor();
        };
        try {
            const bool mayWork = lock->CheckLogin(user, message);
            restoreCursor();
            return mayWork;
        } catch (...) {
            restoreCursor();
            throw;
        }
    };
}

void TPelvoApp::BindWindowScale(TPelvoSession& session)
{
    // Without a signed-in user the old handler is removed, so a scale chosen now is not saved for
    // the previous user.
    if (!IsLoggedIn(session)) {
        ScaleSaveProc() = nullptr;
        return;
    }
    // Holds the repository without owning it: EndSession unbinds it first.
    TUserRepository* users = session.Users.get();
    // Id and login are copies. When another user signs in to the same session this method must run
    // again, or the scale would go on being stored for the first one.
    const qint32 userId = session.User.Id;
    const QString login = session.User.Login;
    ScaleSaveProc() = [users, userId, login](int scale) {
        users->SetWindowScale(userId, scale);
        LogInfo(QStringLiteral("Użytkownik %1 zmienił wielkość okien na %2%.").arg(login).arg(scale));
    };
}

void TPelvoApp::UpdateIndicators(TPelvoSession& session)
{
    if (!IsLoggedIn(session) || !session.Indicators)
        return;
    // Set before the update, so that the catalogue run already works under the signed-in user's
    // login.
    session.Indicators->SetCurrentUser(session.User.Login);
    session.Indicators->UpdateFromCatalog();  // logs its own outcome; the start goes on either way
}

bool TPelvoApp::SelectCompany(TPelvoSession& session, bool alwaysAsk)
{
    // The choice is made on a copy, so a cancelled window leaves the current company as it was.
    TCompany working = session.Company;
    TCompanyFilterFunc filter;
    // Shared with the callback below, because the company repository may hold that callback beyond
    // this scope; a reference to a local list could then dangle.
    const auto granted = std::make_shared<QList<qint32>>();
    // Without a signed-in user the filter stays empty and the repository's access is left as it
    // is.
    if (IsLoggedIn(session)) {
        filter = [user = session.User](const TCompany& company) { return user.CanAccessCompany(company.Id); };
        if (session.Companies) {
            // The register refuses what the user may not do; a company he
            // adds is granted to him, here and in the stored user.
            TUserRepository* users = session.Users.get();
            const qint32 userId = session.User.Id;
            session.Companies->SetAccess(CompanyAccessFor(session.User, [users, userId, granted](qint32 companyId) {
                if (users)
                    users->GrantCompany(userId, companyId);
                // Noted only after the stored user was updated: if GrantCompany throws, the
                // session does not show a right that was never saved.
                granted->append(companyId);
            }));
        }
    }
    const bool chosen = TAppStartup::SelectCompany(session.Companies.get(), working, alwaysAsk, filter);
    // The user in the session catches up with the grants, even if no company was chosen in the
    // end, as the stored user already has them. With CompanyIds 2 and 5 and grants 5 and 9 the
    // list becomes 2, 5, 9. An empty list stays empty; adding to it would turn it into a list
    // naming just the new companies.
    for (qint32 id : *granted)
        if (!session.User.CompanyIds.isEmpty() && !session.User.CompanyIds.contains(id))
            session.User.CompanyIds.append(id);
    // Access is set again from the updated user and with no grant callback. This replaces the
    // callback above, which holds a raw repository pointer and a list that is not read after this
    // call.
    if (session.Companies && IsLoggedIn(session))
        session.Companies->SetAccess(CompanyAccessFor(session.User, {}));
    if (!chosen)
        return false;
    // The company is stored first, because ApplyCompany reads its Id from the session.
    session.Company = working;
    ApplyCompany(session);
    return true;
}

void TPelvoApp::ApplyCompany(TPelvoSession& session)
{
    // The user's rights depend on the company, so this must follow each change of session.Company;
    // otherwise the rights of the previous company would stay in force.
    if (IsLoggedIn(session))
        session.Users->ApplyCompany(session.User, session.Company.Id);
}

void TPelvoApp::CheckAutoBackup(TPelvoSession& session)
{
    // The reminder of a due automatic backup is the database tools'.
    if (!IsLoggedIn(session) || !session.User.IsAdmin || !session.Parameters)
        return;
    // An empty hook means there is no reminder. The parameters are passed by reference, which is
    // why a null Parameters returns earlier.
    if (PelvoSessionSteps().RemindAutoBackup)
        PelvoSessionSteps().RemindAutoBackup(session.ConnectionParams, *session.Parameters);
}

// -------------------------------------------------------------------- the end

void TPelvoApp::ReleaseConnections(TPelvoSession& session)
{
    // Stays empty when there is no lock. The lambda shares ownership of the lock, so it is alive
    // whenever the release runs. The session keeps its objects; freeing them remains EndSession's
    // work.
    std::function<void()> releaseLock;
    if (session.UserLock)
        releaseLock = [lock = session.UserLock] { lock->Release(); };
    TAppStartup::ReleaseConnections(session.Database.get(), session.StationDatabase.get(), releaseLock);
}

void TPelvoApp::EndSession(TPelvoSession& session)
{
    // Nothing may reach the objects below once they go: the window scale no
    // longer saves to the users repository, the log no longer writes here.
    ScaleSaveProc() = nullptr;
    TAppStartup::Detach(session.Database.get());
    // Users of an object go before the object: the services before their repositories, and Users
    // and Parameters, which were built on a raw database pointer, before the database. Some of
    // these types are only declared here; a shared_ptr can still free them, as its deleter was
    // fixed where the object was made.
    Free(session.PayerSends);
    Free(session.Transfers);
    Free(session.TransferRepository);
    // Points into Payroll, so it is cleared before its owner is freed on the next line.
    session.Contracts = nullptr;
    Free(session.Payroll);
    Free(session.Indicators);
    Free(session.IndicatorRepository);
    Free(session.Users);
    Free(session.Parameters);
    Free(session.Companies);
    // Last of the objects, because the ones above may still use the connection while they are
    // destroyed.
    TAppStartup::FreeSession(session.UserLock, session.StationDatabase, session.Database);
    // Empties the plain values too, such as User and Company, so a second EndSession finds null
    // pointers and no signed-in user.
    ClearSession(session);
}

// ---------------------------------------------------------------- first start

QString TPelvoApp::DataFolder()
{
    // The user's own data folder: the local database is his alone (a
    // database several people share belongs on SQL Server).
    if (!QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).isEmpty())
        return UserDataFolder(QString::fromUtf16(ProgramKey));
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Dane"));
}

QString TPelvoApp::LocalDatabaseFile()
{
    return QDir(DataFolder()).filePath(QStringLiteral("Pelvo.db"));
}

TDbConnectionParams TPelvoApp::LocalDatabaseParams(const QString& fileName)
{
    TDbConnectionParams p;
    p.Name = QString::fromUtf16(LocalConnectionName);
    p.Provider = QStringLiteral("SQLite");
    p.Database = fileName;
    // ForceCreateDatabase lets the first connection create a missing file, so no other code here
    // makes the database; ChooseDatabase prepares only its folder.
    p.SpecificOptions = QStringLiteral("SQLite.Direct=True\nSQLite.ForceCreateDatabase=True\n"
                                       "SQLite.UseUnicode=True\nSQLite.ForeignKeys=True");
    return p;
}

bool TPelvoApp::HasDefaultConnection(const QString& configFileName)
{
    try {
        TDbConnectionConfig config;
        config.LoadFromFile(configFileName);
        TDbConnectionParams params;
        return config.GetDefault(params);
    } catch (const std::exception&) {
        return true;
    }
}

bool TPelvoApp::MeroltConnection(TDbConnectionParams& params, const QString& folder)
{
    params = TDbConnectionParams();
    const QString dir = folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
    // The executable's name serves only to derive the name of the connections file, for example
    // Merolt_Polaczenia.dat in the same folder. The existence test is on that file, so the program
    // itself need not be there.
    const QString file = TDbConnectionConfig::DefaultFileName(QDir(dir).filePath(QStringLiteral("Merolt.exe")));
    if (!QFileInfo::exists(file))
        return false;
    try {
        TDbConnectionConfig config;
        config.LoadFromFile(file);
        return config.GetDefault(params);
    } catch (const std::exception& e) {
        LogWarning(QStringLiteral("Nie można odczytać połączeń Merolt: ") + ExceptionMessage(e));
        // The failed read may have filled part of the record; the caller gets an empty one with
        // the false.
        params = TDbConnectionParams();
        return false;
    }
}

bool TPelvoApp::SaveConnection(const QString& configFileName, const TDbConnectionParams& params, QString& error)
{
    error.clear();
    try {
        TDbConnectionConfig config;
        // Loaded first, so that the other connections in the file survive the save. A file that
        // cannot be read ends in the catch and is not overwritten.
        config.LoadFromFile(configFileName);
        config.AddOrUpdate(params);
        config.SetDefaultName(params.Name);
        // The folder is made before the file is written, since at the first start it may not exist
        // yet.
        MakePrivateFolder(QFileInfo(configFileName).absolutePath());
        config.SaveToFile(configFileName);
        return true;
    } catch (const std::exception& e) {
        error = QStringLiteral("Nie można zapisać pliku połączeń z bazą danych: ") + ExceptionMessage(e);
        return false;
    }
}

QString TPelvoApp::ChooseDatabaseText(const QString& localFile, const TDbConnectionParams* merolt)
{
    const QString crlf = QStringLiteral("\r\n");
    // The file of the local database may be there already (an earlier
    // installation, a copy brought over): it is opened as it is, not made anew.
    const bool exists = QFileInfo::exists(localFile);
    QString text = QStringLiteral("Program Pelvo i Płace nie ma jeszcze bazy danych. Wybierz, gdzie zapisywać "
                                  "wykonawców, umowy i rachunki:") +
                   crlf + crlf +
                   (exists ? QStringLiteral("- Baza lokalna - istniejąca baza na tym komputerze, z jej danymi, bez "
                                            "serwera SQL (plik ")
                           : QStringLiteral("- Baza lokalna - nowa baza na tym komputerze, bez serwera SQL (plik ")) +
                   localFile + QStringLiteral(").") + crlf;
    // A null pointer leaves this choice out of the text. ChooseDatabase passes null exactly when
    // it tells the window that there is no Merolt connection, so text and choices agree.
    if (merolt)
        text += QStringLiteral("- Baza Merolt - wspólna z księgowością (") +
                TAppStartup::ConnectionDescription(*merolt) +
                QStringLiteral("): ci sami użytkownicy, firmy i wskaźniki.") + crlf;
    text += QStringLiteral("- Inna baza - okno połączeń (np. SQL Server w sieci).") + crlf + crlf +
            QStringLiteral("Bazę można później zmienić w oknie „Połączenia z bazą”.");
    return text;
}

bool TPelvoApp::ChooseDatabase(TPelvoSession& session, const QString& meroltFolder)
{
    const QString file = LocalDatabaseFile();
    TDbConnectionParams merolt;
    const bool hasMerolt = MeroltConnection(merolt, meroltFolder);
    const QString text = ChooseDatabaseText(file, hasMerolt ? &merolt : nullptr);
    TDbConnectionParams chosen;
    switch (StartupWindows().ChooseDatabase(text, hasMerolt)) {
    case TDatabaseChoice::Local:
        chosen = LocalDatabaseParams(file);
        // SQLite can create the database file but not the folder it lies in.
        MakePrivateFolder(QFileInfo(file).absolutePath());
        break;
    case TDatabaseChoice::Other:
        StartupUi().EditConnections(session.ConfigFileName);
        // Returns past the save below: the connections window is given the file's name and works
        // on that file itself, and chosen is still empty here.
        return true;
    case TDatabaseChoice::Merolt:
        // The answer counts only if a connection was read; otherwise it falls through and ends the
        // start like Quit, instead of saving an empty connection.
        if (hasMerolt) {
            chosen = merolt;
            // The settings are copied into this program's own file under a fixed name, so a later
            // change in the sibling's file does not reach this one.
            chosen.Name = QString::fromUtf16(MeroltConnectionName);
            break;
        }
        [[fallthrough]];
    case TDatabaseChoice::Quit:
    default:
        LogInfo(QStringLiteral("Program zamknięty - nie wybrano bazy danych."));
        return false;
    }
    QString error;
    // The choice is handed on only through the file, which StartSession reads by the same name
    // when it connects. If it cannot be saved, the start has to end here.
    if (!SaveConnection(session.ConfigFileName, chosen, error)) {
        LogError(error);
        StartupUi().ShowError(error, QStringLiteral("Baza danych programu"));
        return false;
    }
    LogInfo(QStringLiteral("Wybrano bazę danych programu: %1 (%2).")
                .arg(chosen.Name, TAppStartup::ConnectionDescription(chosen)));
    return true;
}
