/*
 * Carries a program session from the first database choice to the final clean-up. StartSession
 * finds or asks for a connection, connects, has PrepareDatabase migrate the schema and build the
 * services, then runs login, company choice and the backup check. Work that belongs to other
 * layers goes through optional hooks, so each call first tests that its hook is set. Session data
 * travels in the TPelvoSession passed by reference; the hooks and the restart flag are shared by
 * the whole process. After a failed start, what was already opened stays in the session, and
 * EndSession is what releases it, dependents before the database.
 */
#include "core/uPelvoSession.h"

#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uLogTable.h"
#include "core/uProgramParameters.h"
#include "core/uSessionStart.h"
#include "core/uSqlCompactRuntime.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Relaxed access is enough because the flag stands alone: no other data is published through it.
QAtomicInt GRestartRequested;


// Clears the field first, then frees what it held.
template <typename T>
void Free(std::shared_ptr<T>& field)
{
    // The field is empty before the object can die, so a destructor that looks at the session
    // finds no half-destroyed object there. The object itself goes only if this was its last
    // owner. An empty field passes through harmlessly.
    std::shared_ptr<T> object = std::move(field);
    field.reset();
    object.reset();
}

}  // namespace

TPelvoAppHooks& TPelvoApp::Hooks()
{
    // Created at the first call, so hooks can be filled in at any point of start-up, whatever the
    // initialisation order. Callers get the one shared object and change it in place.
    static TPelvoAppHooks hooks;
    return hooks;
}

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
    // Cleared before restarting, so a second call does not restart again.
    SetRestartRequested(false);
    TAppStartup::Restart(TitleText());
}

void TPelvoApp::RegisterFunctions()
{
    if (Hooks().RegisterFunctions)
        Hooks().RegisterFunctions();
}

void TPelvoApp::SetConnection(TPelvoSession& session, const TDbConnectionParams& params)
{
    session.ConnectionName = params.Name;
    session.ConnectionParams = params;
    session.ConnectionInfo = TAppStartup::ConnectionDescription(params);
}

void TPelvoApp::ClearSession(TPelvoSession& session)
{
    // Resets plain fields too, the configuration file name and chosen company among them; a later
    // StartSession then falls back to the default file name.
    session = TPelvoSession();
}

bool TPelvoApp::IsConnected(const TPelvoSession& session)
{
    return session.Database && session.Database->IsConnected();
}

bool TPelvoApp::IsLoggedIn(const TPelvoSession& session)
{
    // A user left over from a dropped connection does not count: all three conditions must hold at
    // the moment of asking.
    return IsConnected(session) && session.Users && session.User;
}

bool TPelvoApp::HasCompany(const TPelvoSession& session)
{
    return session.Company.Id != 0;
}

bool TPelvoApp::StartSession(TPelvoSession& session)
{
    RegisterFunctions();
    TAppStartup::Initialize(TitleText());
    if (session.ConfigFileName.isEmpty())
        session.ConfigFileName = TDbConnectionConfig::DefaultFileName();
    // The question appears only when the file could be read and has no default connection. An
    // unreadable file counts as having one, and the start goes on to ConnectInteractive.
    if (!HasDefaultConnection(session.ConfigFileName) && !ChooseDatabase(session))
        return false;
    TDbConnectionParams params;
    if (!TAppStartup::ConnectInteractive(session.Database, session.ConfigFileName, params))
        return false;
    SetConnection(session, params);
    bool adminCreated = false;
    QString error;
    if (!PrepareDatabase(session, adminCreated, error)) {
        LogError(error);
        StartupUi().ShowError(error, QStringLiteral("Nie można przygotować bazy danych"));
        return false;
    }
    OpenUserLock(session);
    // Without a Login hook the start continues with nobody logged in unless another hook set the
    // user; the indicator and backup steps below then do nothing.
    if (Hooks().Login && !Hooks().Login(session, adminCreated))
        return false;
    UpdateIndicators(session);
    // The hook is tested here as well because SelectCompany returns false when it is missing,
    // which would otherwise end the start.
    if (Hooks().SelectCompany && !SelectCompany(session, false)) {
        LogInfo(QStringLiteral("Program zamknięty - nie wybrano firmy."));
        return false;
    }
    CheckAutoBackup(session);
    return true;
}

// Can be repeated on the same session: Parameters and Companies are created only when absent.
// Failures come back as false with a message in error.
bool TPelvoApp::PrepareDatabase(TPelvoSession& session, bool& adminCreated, QString& error)
{
    adminCreated = false;
    error.clear();
    if (!IsConnected(session)) {
        error = QStringLiteral("Brak połączenia z bazą danych.");
        return false;
    }
    const QString provider = session.Database->ProviderName();
    // Checked before Migrate, so an unsupported database is left without schema changes.
    if (!IsSqlServerProvider(provider) && !IsSqliteProvider(provider)) {
        error = QStringLiteral("Program Pelvo i Płace działa na bazach SQL Server i SQLite (wybrana baza: %1). "
                               "Wybierz inne połączenie w ustawieniach połączenia z bazą danych.")
                    .arg(provider);
        return false;
    }
    if (!TDbMigrator::Global().Migrate(session.Database.get(), error))
        return false;
    // Must follow the migration, since log rows need their table, and must run on the thread that
    // will do the logging. Entries made before this point are not written to the table.
    SetLogConnection(session.Database->Connection());
    // The switch is process-wide and attaching a connection does not touch it, so an earlier "off"
    // has to be undone here.
    SetLogToDatabase(true);
    try {
        if (Hooks().PrepareUsers)
            adminCreated = Hooks().PrepareUsers(session);
        // The repository gets a bare pointer that does not keep the database alive, so it has to
        // be freed before the database, as EndSession does.
        if (!session.Parameters)
            session.Parameters = std::make_shared<TProgramParameters>(session.Database.get());
    } catch (const std::exception& e) {
        error = QStringLiteral("Nie można przygotować kont użytkowników: ") + ExceptionMessage(e);
        return false;
    }
    try {
        if (!session.Companies)
            session.Companies = std::make_shared<TCompanyRepository>(session.Database.get());
        if (Hooks().PrepareServices)
            Hooks().PrepareServices(session);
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
    if (Hooks().OpenUserLock)
        Hooks().OpenUserLock(session);
}

void TPelvoApp::UpdateIndicators(TPelvoSession& session)
{
    if (Hooks().UpdateIndicators && IsLoggedIn(session) && session.Indicators)
        Hooks().UpdateIndicators(session);
}

bool TPelvoApp::SelectCompany(TPelvoSession& session, bool alwaysAsk)
{
    if (!Hooks().SelectCompany)
        return false;
    // The hook works on a copy, so cancelling leaves the session's fields alone: if it sets
    // another company and then returns false, the old one stays. The copy is shallow, however;
    // changes made through its shared pointers reach the same objects.
    TPelvoSession working = session;
    if (!Hooks().SelectCompany(working, alwaysAsk))
        return false;
    // Only the company is taken over; other fields the hook assigned in the copy are dropped.
    session.Company = working.Company;
    ApplyCompany(session);
    return true;
}

void TPelvoApp::ApplyCompany(TPelvoSession& session)
{
    if (Hooks().ApplyCompany && IsLoggedIn(session))
        Hooks().ApplyCompany(session);
}

void TPelvoApp::CheckAutoBackup(TPelvoSession& session)
{
    if (Hooks().CheckAutoBackup && IsLoggedIn(session))
        Hooks().CheckAutoBackup(session);
}

void TPelvoApp::ReleaseConnections(TPelvoSession& session)
{
    // Stays empty when there is no lock or no hook for it. Otherwise the callback refers to the
    // caller's session and must not be kept beyond this call.
    std::function<void()> releaseLock;
    if (session.UserLock && Hooks().ReleaseUserLock)
        releaseLock = [&session] { Hooks().ReleaseUserLock(session); };
    TAppStartup::ReleaseConnections(session.Database.get(), session.StationDatabase.get(), releaseLock);
}

void TPelvoApp::EndSession(TPelvoSession& session)
{
    // Runs first, while every service still exists for the hook to detach from.
    if (Hooks().Detach)
        Hooks().Detach(session);
    TAppStartup::Detach(session.Database.get());
    // The order matters: each service goes before the repository of its kind, and all of them
    // before the database, to which some were given bare pointers.
    Free(session.PayerSends);
    Free(session.Transfers);
    Free(session.TransferRepository);
    session.Contracts = nullptr;
    Free(session.Payroll);
    Free(session.Indicators);
    Free(session.IndicatorRepository);
    Free(session.Users);
    Free(session.Parameters);
    Free(session.Companies);
    TAppStartup::FreeSession(session.UserLock, session.StationDatabase, session.Database);
    ClearSession(session);
}

// ---------------------------------------------------------------- first start

QString TPelvoApp::DataFolder()
{
    // This location is per user, so each account gets its own local database. The folder is only
    // named here; ChooseDatabase creates it.
    const QString common = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!common.isEmpty())
        return QDir(common).filePath(QStringLiteral("Qir Software/Pelvo"));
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
        // Answering true keeps the first-start question, which ends in rewriting this file, away
        // from a file that exists but cannot be read.
        return true;
    }
}

bool TPelvoApp::MeroltConnection(TDbConnectionParams& params, const QString& folder)
{
    // Emptied first, so a false result never leaves the caller's old values behind.
    params = TDbConnectionParams();
    const QString dir = folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
    // The executable name merely serves to derive the path of that program's connections file;
    // only the latter has to exist.
    const QString file = TDbConnectionConfig::DefaultFileName(QDir(dir).filePath(QStringLiteral("Merolt.exe")));
    if (!QFileInfo::exists(file))
        return false;
    try {
        TDbConnectionConfig config;
        config.LoadFromFile(file);
        return config.GetDefault(params);
    } catch (const std::exception& e) {
        // Not fatal: the shared database is simply not offered as a choice.
        LogWarning(QStringLiteral("Nie można odczytać połączeń Merolt: ") + ExceptionMessage(e));
        params = TDbConnectionParams();
        return false;
    }
}

bool TPelvoApp::SaveConnection(const QString& configFileName, const TDbConnectionParams& params, QString& error)
{
    error.clear();
    try {
        TDbConnectionConfig config;
        // Loaded before it is changed, so connections already in the file survive the save.
        config.LoadFromFile(configFileName);
        config.AddOrUpdate(params);
        config.SetDefaultName(params.Name);
        QDir().mkpath(QFileInfo(configFileName).absolutePath());
        config.SaveToFile(configFileName);
        return true;
    } catch (const std::exception& e) {
        error = QStringLiteral("Nie można zapisać pliku połączeń z bazą danych: ") + ExceptionMessage(e);
        return false;
    }
}

// A null pointer leaves out the paragraph on the shared database, keeping the text in step with
// the choices offered.
QString TPelvoApp::ChooseDatabaseText(const QString& localFile, const TDbConnectionParams* merolt)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("Program Pelvo i Płace nie ma jeszcze bazy danych. Wybierz, gdzie zapisywać "
                                  "wykonawców, umowy i rachunki:") +
                   crlf + crlf + QStringLiteral("- Baza lokalna - nowa baza na tym komputerze, bez serwera SQL (plik ") +
                   localFile + QStringLiteral(").") + crlf;
    if (merolt)
        text += QStringLiteral("- Baza Merolt - wspólna z księgowością (") +
                TAppStartup::ConnectionDescription(*merolt) +
                QStringLiteral("): ci sami użytkownicy, firmy i wskaźniki.") + crlf;
    text += QStringLiteral("- Inna baza - okno połączeń (np. SQL Server w sieci).") + crlf + crlf +
            QStringLiteral("Bazę można później zmienić w oknie „Połączenia z bazą”.");
    return text;
}

bool TPelvoApp::ChooseDatabase(TPelvoSession& session)
{
    const QString file = LocalDatabaseFile();
    TDbConnectionParams merolt;
    const bool hasMerolt = MeroltConnection(merolt);
    const QString text = ChooseDatabaseText(file, hasMerolt ? &merolt : nullptr);
    TDbConnectionParams chosen;
    switch (StartupUi().ChooseDatabase(text, hasMerolt)) {
    case TDatabaseChoice::Local:
        chosen = LocalDatabaseParams(file);
        // SQLite can create the database file but not its folder.
        QDir().mkpath(QFileInfo(file).absolutePath());
        break;
    case TDatabaseChoice::Other:
        // The editor works on the configuration file itself, so nothing is saved here;
        // StartSession reads the outcome when it connects.
        StartupUi().EditConnections(session.ConfigFileName);
        return true;
    case TDatabaseChoice::Merolt:
        // Should this answer arrive although it was not offered, there are no parameters to save
        // and it is treated as quitting.
        if (hasMerolt) {
            chosen = merolt;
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
    // The choice has to reach the file, because StartSession connects from the file and not from
    // these parameters.
    if (!SaveConnection(session.ConfigFileName, chosen, error)) {
        LogError(error);
        StartupUi().ShowError(error, QStringLiteral("Baza danych programu"));
        return false;
    }
    LogInfo(QStringLiteral("Wybrano bazę danych programu: %1 (%2).")
                .arg(chosen.Name, TAppStartup::ConnectionDescription(chosen)));
    return true;
}
