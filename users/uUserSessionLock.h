#pragma once
// One live session per user. The program that signs a user in takes a lock
// named after that user and keeps it while the user works; the operating
// system or the database server drops the lock when that program ends or
// loses its connection:
//   - SQL Server: an application lock of the connection's session
//     (sp_getapplock, owner Session);
//   - other databases (SQLite files): an exclusive flock() on a lock file
//     named after the database file and the user, beside the database file
//     and with its rights, which the kernel releases when the process ends.
//     Whoever may write the database may lock it, and nobody else: a shared
//     folder such as the temporary one would let any account of the computer
//     put a file under the name and keep a user from signing in.
// Beside the lock, a row of uzytkownik_sesja records who holds the session,
// on which computer and since when (UTC), and carries the takeover or logout
// request another program leaves there; the holder's session watch reads it.

#include "base/uException.h"
#include "users/uUser.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class TdmDatabase;
class TDbMigrator;

class EUserSessionLock : public Exception { using Exception::Exception; };

struct TUserSessionInfo {
    QString ComputerName;
    QDateTime StartedAt;  // UTC
    QString RequestedBy;
};

struct TUserSessionEntry {
    qint32 UserId = 0;
    QString Login;
    QString UserName;
    QString ComputerName;
    QDateTime StartedAt;  // UTC
    bool LogoutRequested = false;
    bool IsCurrent = false;
};

using TConfirmTakeoverFunc = std::function<bool(const QString& question)>;
using TWaitProc = std::function<void()>;

// Registers the schema steps of the module "UzytkownicySesje".
void RegisterUserSessionSchemaSteps(TDbMigrator& migrator);

class TUserSessionLock {
public:
    // Raises EUserSessionLock without a connection or with an empty product.
    TUserSessionLock(TdmDatabase* connection, const QString& product, const QString& computerName = QString());
    ~TUserSessionLock();
    TUserSessionLock(const TUserSessionLock&) = delete;
    TUserSessionLock& operator=(const TUserSessionLock&) = delete;

    TConfirmTakeoverFunc ConfirmTakeoverFunc;
    TWaitProc WaitProc;
    int TakeoverWaitMs = 15000;

    qint32 UserId() const { return FUserId; }
    const QString& Product() const { return FProduct; }
    const QString& ComputerName() const { return FComputerName; }
    const QString& Scope() const { return FScope; }

    bool Acquire(qint32 userId, TUserSessionInfo& info);
    void Release();
    TUserSessionInfo SessionInfo(qint32 userId);
    bool CheckLogin(const TUser& user, QString& message);
    bool RequestLogout(qint32 userId, const QString& administrator);
    bool RequestTakeover(qint32 userId);
    bool TakeoverRequested(TUserSessionInfo& info);
    bool IsActive(qint32 userId);
    QList<TUserSessionEntry> Sessions();

    static QString BusyMessage(const QString& userName, const TUserSessionInfo& info);
    static QString TakeoverQuestion(const QString& userName, const TUserSessionInfo& info);

    // "Qir_<product>[_<scope>]_Uzytkownik_<id>".
    QString ResourceName(qint32 userId) const;
    // The lock file of a user on a file database: "<database file>-<resource
    // name>.lock" beside the database file (its real path, links resolved).
    QString LockFileName(qint32 userId) const;

private:
    void EnsureSchema();
    // True when taken (handle > 0 for a file lock), false when busy.
    bool TryLock(qint32 userId, int& handle);
    void Unlock(qint32 userId, int handle);
    void WriteSessionRow();
    void DeleteSessionRow(qint32 userId);

    TdmDatabase* FConnection;
    QString FProduct;
    QString FComputerName;
    bool FSqlServer = false;
    QString FScope;
    QString FDatabaseFile;  // the real path of a file database
    qint32 FUserId = 0;
    int FHandle = -1;
    bool FSchemaReady = false;
};
