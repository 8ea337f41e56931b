#pragma once
// The steps of a program start that do not depend on this particular program:
// logging the start, connecting with the default connection and, when that
// fails, asking the user what to do; the connection of the user session lock;
// the company choice; release and restart at the end. Stateless. The program
// calls them in its own order (app/uPelvoSession.cpp) with its own texts.
//
// The windows these steps open are not part of the data core: the windows
// fill StartupUi() with callbacks. Its defaults open nothing: every question
// is answered with its refusing button and errors are only logged, which
// makes a start without a display possible.

#include "core/uCompany.h"
#include "core/uDbConnectionConfig.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>

class QObject;
class TdmDatabase;
class TCompanyRepository;

struct TStartupUi {
    // The connection window for that connections file; true when saved.
    // Default: nothing, false.
    std::function<bool(const QString& configFileName)> EditConnections;
    // The error question "Brak połączenia z bazą danych": true for
    // "Ustawienia połączenia", false for "Zakończ program". Default: false.
    std::function<bool(const QString& message)> AskConnectionSettings;
    // "Brak bazy danych" with "Utwórz bazę": true to create. Default: false.
    std::function<bool(const QString& message)> ConfirmCreateDatabase;
    // The error dialog. Default: nothing (the caller has logged it).
    std::function<void(const QString& message, const QString& title)> ShowError;
    // A notice the user reads and closes. Default: nothing (it is logged).
    std::function<void(const QString& message, const QString& title)> ShowInformation;
    // The company selection window over the repository and the filter; true
    // with `company` set when the user chose one. Default: no window, false.
    std::function<bool(TCompanyRepository& companies, TCompany& company, const TCompanyFilterFunc& filter)>
        SelectCompany;
    // The program dialog of an unexpected error "Wystąpił błąd" with the
    // message and the details. Default: nothing (it is logged).
    std::function<void(const QString& message, const QString& details)> ShowException;
};

// The database tools' checks on a SQL Server (set by the tools when present).
struct TDbMaintenanceFuncs {
    // True when the check ran; `exists` tells whether the database is there.
    std::function<bool(const TDbConnectionParams&, const QString& database, bool& exists, QString& error)>
        DatabaseExists;
    // True when the database was created.
    std::function<bool(const TDbConnectionParams&, const QString& database, QString& error)> CreateDatabase;
};

// The program-wide callbacks (set up once before the start).
TStartupUi& StartupUi();
TDbMaintenanceFuncs& DbMaintenanceFuncs();

class TAppStartup {
public:
    // The log line of the start.
    static void Initialize(const QString& title);
    // The application's handler of unexpected errors: an exception that
    // reached the event loop from `sender` (may be null); ShowException.
    static void HandleException(const QObject* sender, const std::exception& e);
    // Logs "Nieobsłużony błąd (<class>): <message>" and shows the error;
    // an abort is silent.
    static void ShowException(const std::exception& e);
    // The class name shown for an exception (demangled).
    static QString ExceptionClassName(const std::exception& e);
    // Four numbers joined by dots of the running program (empty file name),
    // or empty when the version is not known.
    static QString ProgramVersion(const QString& fileName = QString());
    // "Provider: Server / Database", "SQLite: <file>" or the provider alone.
    static QString ConnectionDescription(const TDbConnectionParams& params);

    // Connects the data module (created when missing) with the default
    // connection of the connections file (default file when empty; the name
    // is written back). False with a Polish reason in `error`.
    static bool ConnectDefault(std::shared_ptr<TdmDatabase>& db, QString& configFileName,
                               TDbConnectionParams& params, QString& error);
    // True only when the default connection is a SQL Server database that the
    // server says does not exist.
    static bool IsDatabaseMissing(const QString& configFileName, TDbConnectionParams& params);
    // Repeats ConnectDefault until it connects or the user quits (logged).
    static bool ConnectInteractive(std::shared_ptr<TdmDatabase>& db, QString& configFileName,
                                   TDbConnectionParams& params);
    // Opens the second data module; raises "brak drugiego połączenia z bazą danych".
    static void OpenSecondConnection(std::shared_ptr<TdmDatabase>& station, const TDbConnectionParams& params);

    // Prepares a user session lock with `create` on the connection it must
    // work on: on SQL Server a second connection of its own (opened here),
    // elsewhere the session's. Acts only on a connected data module and while
    // there is no lock yet. A failure is logged and leaves no lock: the start
    // goes on without one. Never raises.
    template <typename TLock>
    static void OpenUserLock(TdmDatabase* db, std::shared_ptr<TdmDatabase>& station,
                             const TDbConnectionParams& params, std::shared_ptr<TLock>& lock,
                             const std::function<std::shared_ptr<TLock>(TdmDatabase& connection)>& create);

    // Reads the companies that pass the filter (all without one); exactly one
    // is chosen without a window unless `alwaysAsk`, otherwise the selection
    // window decides. True with `company` set (and logged) on a choice.
    static bool SelectCompany(TCompanyRepository* companies, TCompany& company, bool alwaysAsk,
                              const TCompanyFilterFunc& filter);
    // Detaches the log from this connection.
    static void Detach(TdmDatabase* db);
    // Before a restore: releases the lock (failures logged), detaches the log,
    // disconnects the second connection and then the main one.
    static void ReleaseConnections(TdmDatabase* db, TdmDatabase* station, const std::function<void()>& releaseLock);
    // Frees the lock, the second and the main data module, in this order;
    // each reference is cleared before its object goes.
    template <typename TLock>
    static void FreeSession(std::shared_ptr<TLock>& lock, std::shared_ptr<TdmDatabase>& station,
                            std::shared_ptr<TdmDatabase>& db);
    // Starts the executable again; false (logged) when it cannot.
    static bool Restart(const QString& title);

private:
    // The connection a user session lock works on (see OpenUserLock), or
    // none when the data module is missing or not connected; raises when the
    // second connection cannot be opened.
    static TdmDatabase* UserLockConnection(TdmDatabase* db, std::shared_ptr<TdmDatabase>& station,
                                           const TDbConnectionParams& params);
    static void LogUserLockFailure(const std::exception& e);
    static void FreeConnections(std::shared_ptr<TdmDatabase>& station, std::shared_ptr<TdmDatabase>& db);
};

template <typename TLock>
void TAppStartup::OpenUserLock(TdmDatabase* db, std::shared_ptr<TdmDatabase>& station,
                               const TDbConnectionParams& params, std::shared_ptr<TLock>& lock,
                               const std::function<std::shared_ptr<TLock>(TdmDatabase& connection)>& create)
{
    if (lock || !create)
        return;
    try {
        if (TdmDatabase* connection = UserLockConnection(db, station, params))
            lock = create(*connection);
    } catch (const std::exception& e) {
        LogUserLockFailure(e);
        lock.reset();
    }
}

template <typename TLock>
void TAppStartup::FreeSession(std::shared_ptr<TLock>& lock, std::shared_ptr<TdmDatabase>& station,
                              std::shared_ptr<TdmDatabase>& db)
{
    std::shared_ptr<TLock> object = std::move(lock);
    lock.reset();
    object.reset();
    FreeConnections(station, db);
}
