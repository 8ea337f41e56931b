/*
 * Carries a program start from the connections file to an open database and a chosen company, and
 * closes the connections again at the end. ConnectInteractive drives the first part: it repeats
 * ConnectDefault and, after a failure, asks through the StartupUi() callbacks whether to create
 * the database or edit the settings. The session lock gets its connection from UserLockConnection,
 * which on SQL Server is a second one. The only state held here is the two callback records, which
 * should be filled before the start; connections and parameters belong to the caller and are
 * passed by reference.
 */
#include "core/uSessionStart.h"

#include "base/uPolishText.h"
#include "base/uSafeFile.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uLogTable.h"
#include "core/uSqlCompactRuntime.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace {

TStartupUi MakeDefaultUi()
{
    // Each callback gets a body because ConnectInteractive calls several of them without a test,
    // and calling an empty std::function throws.
    TStartupUi ui;
    ui.EditConnections = [](const QString&) { return false; };
    ui.AskConnectionSettings = [](const QString&) { return false; };
    ui.ConfirmCreateDatabase = [](const QString&) { return false; };
    ui.ShowError = [](const QString&, const QString&) {};
    ui.ShowInformation = [](const QString&, const QString&) {};
    ui.SelectCompany = [](TCompanyRepository&, TCompany&, const TCompanyFilterFunc&) { return false; };
    ui.ShowException = [](const QString&, const QString&) {};
    return ui;
}

}  // namespace

TStartupUi& StartupUi()
{
    static TStartupUi ui = MakeDefaultUi();
    return ui;
}

TDbMaintenanceFuncs& DbMaintenanceFuncs()
{
    // Both functions start out empty, unlike those of StartupUi(), so users must test them before
    // a call.
    static TDbMaintenanceFuncs funcs;
    return funcs;
}

void TAppStartup::Initialize(const QString& title)
{
    LogInfo(QStringLiteral("Uruchomiono program ") + title + u'.');
}

QString TAppStartup::ExceptionClassName(const std::exception& e)
{
    const char* mangled = typeid(e).name();
    int status = 0;
    // The demangler allocates the buffer with malloc, so it has to go back through free, after the
    // text was copied into `name`. On failure the pointer is null, which free accepts, and the
    // mangled name is used.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    return name;
}

void TAppStartup::HandleException(const QObject* sender, const std::exception& e)
{
    Q_UNUSED(sender);
    ShowException(e);
}

void TAppStartup::ShowException(const std::exception& e)
{
    // Tested first, so that an abort is neither logged nor shown.
    if (dynamic_cast<const EAbort*>(&e))
        return;
    const QString className = ExceptionClassName(e);
    const QString message = ExceptionMessage(e);
    // A file the disk refused (full, too large, no rights) is no fault of the
    // program: its Polish sentence already says what happened and what to do.
    if (dynamic_cast<const EFileWriteError*>(&e)) {
        LogWarning(QStringLiteral("Odmowa zapisu pliku: ") + message);
        if (StartupUi().ShowException)
            StartupUi().ShowException(message, QStringLiteral("Pliku nie zapisano; zapisano to w dzienniku programu."));
        return;
    }
    LogError(QStringLiteral("Nieobsłużony błąd (%1): %2").arg(className, message));
    // Only the dialog gets the substitute sentence; the log line above keeps the message as it
    // came.
    const QString shown = message.trimmed().isEmpty() ? QStringLiteral("Wystąpił nieoczekiwany błąd.") : message;
    const QString details =
        QStringLiteral("Rodzaj błędu: ") + className + QStringLiteral("\r\nBłąd zapisano w dzienniku programu.");
    if (StartupUi().ShowException)
        StartupUi().ShowException(shown, details);
}

QString TAppStartup::ProgramVersion(const QString& fileName)
{
    // Only the running program's version is known here, so another file gives an empty result.
    // Canonical paths let a link or a relative path to the same executable still match.
    if (!fileName.isEmpty() &&
        QFileInfo(fileName).canonicalFilePath() != QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())
        return QString();
    const QString version = QCoreApplication::applicationVersion().trimmed();
    static const QRegularExpression re(QStringLiteral("^\\d+(\\.\\d+){0,3}$"));
    if (!re.match(version).hasMatch())
        return QString();
    QStringList parts = version.split(u'.');
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.join(u'.');
}

QString TAppStartup::ConnectionDescription(const TDbConnectionParams& params)
{
    // A server takes the first place: server S1 with database Kadry gives "S1 / Kadry". Without a
    // server the database stands alone.
    QString detail = params.Database;
    if (!params.Server.isEmpty()) {
        detail = params.Server;
        if (!params.Database.isEmpty())
            detail += QStringLiteral(" / ") + params.Database;
    }
    QString result = params.Provider;
    if (!detail.isEmpty())
        result += QStringLiteral(": ") + detail;
    return result;
}

bool TAppStartup::ConnectDefault(std::shared_ptr<TdmDatabase>& db, QString& configFileName,
                                 TDbConnectionParams& params, QString& error)
{
    error.clear();
    // Cleared first, so that a failed attempt does not hand back the parameters of an earlier one.
    params = TDbConnectionParams();
    // An existing object is reused on every attempt, so pointers to it stay valid across retries.
    if (!db)
        db = std::make_shared<TdmDatabase>();
    if (configFileName.isEmpty())
        configFileName = TDbConnectionConfig::ProgramFileName();
    TDbConnectionConfig config;
    try {
        config.LoadFromFile(configFileName);
    } catch (const std::exception& e) {
        error = QStringLiteral("Nie można odczytać pliku połączeń z bazą danych: ") + ExceptionMessage(e);
        return false;
    }
    if (!config.GetDefault(params)) {
        error = QStringLiteral("Nie skonfigurowano połączenia z bazą danych.\r\nPlik ustawień połączeń: ") +
                configFileName;
        return false;
    }
    // Reached only once the file has given a default connection; an unreadable file therefore
    // leaves an open connection alone.
    if (db->IsConnected())
        db->Disconnect();
    if (db->Connect(params)) {
        LogInfo(QStringLiteral("Połączono z bazą danych \"%1\" (%2).")
                    .arg(params.Name, ConnectionDescription(params)));
        return true;
    }
    error = QStringLiteral("Nie można połączyć się z bazą danych \"%1\": %2").arg(params.Name, db->LastError());
    return false;
}

bool TAppStartup::IsDatabaseMissing(const QString& configFileName, TDbConnectionParams& params)
{
    params = TDbConnectionParams();
    const auto& exists = DbMaintenanceFuncs().DatabaseExists;
    try {
        TDbConnectionConfig config;
        config.LoadFromFile(configFileName);
        if (!config.GetDefault(params))
            return false;
    } catch (const std::exception&) {
        // An unreadable file says nothing about the server, so it must not lead to the offer to
        // create a database.
        return false;
    }
    if (!IsSqlServerProvider(params.Provider) || params.Server.trimmed().isEmpty() ||
        params.Database.trimmed().isEmpty() || !exists)
        return false;
    // Only a check that ran and reported the database absent gives true. A failed check, such as
    // an unreachable server, counts as not missing.
    bool found = true;
    QString error;
    if (!exists(params, params.Database, found, error))
        return false;
    return !found;
}

bool TAppStartup::ConnectInteractive(std::shared_ptr<TdmDatabase>& db, QString& configFileName,
                                     TDbConnectionParams& params)
{
    // Each pass reads the connections file again, so edited settings take effect at once. With the
    // default callbacks both questions are refused and the loop ends after one pass.
    for (;;) {
        QString error;
        if (ConnectDefault(db, configFileName, params, error))
            return true;
        LogError(error);
        TDbConnectionParams missing;
        if (IsDatabaseMissing(configFileName, missing)) {
            const QString question =
                QStringLiteral("Baza danych %1 nie istnieje na serwerze %2.").arg(missing.Database, missing.Server) +
                QStringLiteral("\r\n\r\nCzy utworzyć nową, pustą bazę danych programu?");
            if (StartupUi().ConfirmCreateDatabase(question)) {
                QString createError;
                const auto& create = DbMaintenanceFuncs().CreateDatabase;
                if (create && create(missing, missing.Database, createError)) {
                    LogInfo(QStringLiteral("Utworzono bazę danych %1 na serwerze %2.")
                                .arg(missing.Database, missing.Server));
                    // Goes straight to a new connection attempt, without the question about the
                    // settings.
                    continue;
                }
                // Also covers the case where no create function is set: `createError` is then
                // still empty and would show a blank dialog.
                if (createError.isEmpty())
                    createError = QStringLiteral("Nie można utworzyć bazy danych %1 na serwerze %2.")
                                      .arg(missing.Database, missing.Server);
                LogError(createError);
                StartupUi().ShowError(createError, QStringLiteral("Nie utworzono bazy danych"));
            }
        }
        // Uses the connection error even after a failed creation, whose own error was shown just
        // before.
        const QString question =
            error + QStringLiteral("\r\n\r\nCzy chcesz otworzyć ustawienia połączenia z bazą danych?");
        if (StartupUi().AskConnectionSettings(question)) {
            // The result is ignored on purpose of the loop: after a cancelled edit the next pass
            // tries again and, if it fails, asks again.
            StartupUi().EditConnections(configFileName);
            continue;
        }
        LogInfo(QStringLiteral("Program zamknięty - brak połączenia z bazą danych."));
        return false;
    }
}

void TAppStartup::OpenSecondConnection(std::shared_ptr<TdmDatabase>& station, const TDbConnectionParams& params)
{
    if (!station)
        station = std::make_shared<TdmDatabase>();
    // A station that is already connected is kept as it is. The exception is caught in
    // OpenUserLock, which logs it and goes on without a lock.
    if (!station->IsConnected() && !station->Connect(params))
        throw EDatabaseError(QStringLiteral("brak drugiego połączenia z bazą danych"));
}

TdmDatabase* TAppStartup::UserLockConnection(TdmDatabase* db, std::shared_ptr<TdmDatabase>& station,
                                             const TDbConnectionParams& params)
{
    // Null tells OpenUserLock to create no lock, without treating it as a failure.
    if (!db || !db->IsConnected())
        return nullptr;
    if (!IsSqlServer(*db))
        return db;
    OpenSecondConnection(station, params);
    // A plain pointer without ownership: `station` must live as long as the lock that uses it,
    // which is why FreeSession frees the lock first.
    return station.get();
}

void TAppStartup::LogUserLockFailure(const std::exception& e)
{
    LogError(QStringLiteral("Nie udało się przygotować blokady zalogowanego użytkownika (praca bez niej): ") +
             ExceptionMessage(e));
}

bool TAppStartup::SelectCompany(TCompanyRepository* companies, TCompany& company, bool alwaysAsk,
                                const TCompanyFilterFunc& filter)
{
    if (!companies)
        return false;
    TCompanies passing;
    for (const TCompany& c : companies->GetCompanies())
        if (!filter || filter(c))
            passing.append(c);
    bool chosen = false;
    // Counts only companies that pass the filter: with three companies and one passing, that one
    // is taken without a window. None passing also goes to the window.
    if (!alwaysAsk && passing.size() == 1) {
        company = passing.first();
        chosen = true;
    } else {
        // The window works on a copy, so a cancelled choice leaves the caller's company unchanged.
        TCompany choice = company;
        if (StartupUi().SelectCompany && StartupUi().SelectCompany(*companies, choice, filter)) {
            company = choice;
            chosen = true;
        }
    }
    if (chosen)
        LogInfo(EndSentence(QStringLiteral("Wybrano firmę %1").arg(company.ShortName)));
    return chosen;
}

void TAppStartup::Detach(TdmDatabase* db)
{
    if (db)
        ReleaseLogConnection(db->ConnectionName());
}

void TAppStartup::ReleaseConnections(TdmDatabase* db, TdmDatabase* station, const std::function<void()>& releaseLock)
{
    if (releaseLock) {
        try {
            releaseLock();
        } catch (const std::exception& e) {
            // A failed release is only logged, because the connections must still be closed for
            // the restore.
            LogError(QStringLiteral("Nie udało się zwolnić blokady zalogowanego użytkownika: ") + ExceptionMessage(e));
        }
    }
    // The log must let go of the connection while it is still open; the closing log line below
    // comes after both disconnects.
    Detach(db);
    if (station)
        station->Disconnect();
    if (db)
        db->Disconnect();
    LogInfo(QStringLiteral("Zamknięto połączenia z bazą danych (odtworzenie bazy z kopii)."));
}

void TAppStartup::FreeConnections(std::shared_ptr<TdmDatabase>& station, std::shared_ptr<TdmDatabase>& db)
{
    auto take = [](std::shared_ptr<TdmDatabase>& ref) {
        // Moving first empties the caller's reference, so code that runs during destruction finds
        // it null instead of a half-destroyed object. The object itself goes only if no other
        // shared pointer holds it.
        std::shared_ptr<TdmDatabase> object = std::move(ref);
        ref.reset();
        object.reset();
    };
    take(station);
    take(db);
}

bool TAppStartup::Restart(const QString& title)
{
    LogInfo(QStringLiteral("Ponowne uruchomienie programu ") + title + u'.');
    const QString exe = QCoreApplication::applicationFilePath();
    // The new process is detached and so outlives this one. It gets no command-line arguments and
    // starts in the executable's folder.
    if (exe.isEmpty() || !QProcess::startDetached(exe, QStringList(), QFileInfo(exe).absolutePath())) {
        LogError(QStringLiteral("Nie udało się ponownie uruchomić programu ") + exe + u'.');
        return false;
    }
    return true;
}
