// The data module's connection where the database is not simply there:
// another program's lock, a read of several statements that must see one
// state, and a file whose reads fail (a disk, a share, a file cut short).

#include "core/uDataModule.h"

#include "base/uLog.h"
#include "core/uDataModuleSqlite.h"
#include "core/uDatabaseErrors.h"
#include "core/uLogTable.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

#include <iterator>

namespace {

thread_local int GNoLockWait = 0;

// The data module of each open SQLite handle, so that a failure met by a row
// being read (which knows only its statement) reaches its connection.
struct TSqliteOwners {
    QMutex Lock;
    QHash<sqlite3*, TdmDatabase*> Of;
};

TSqliteOwners& SqliteOwners()
{
    static TSqliteOwners owners;
    return owners;
}

}  // namespace

const QString& NotConnectedMessage()
{
    static const QString m = QStringLiteral("Brak połączenia z bazą danych.");
    return m;
}

sqlite3* SqliteHandleOf(const QSqlDatabase& connection)
{
    if (!connection.isValid() || !connection.driver())
        return nullptr;
    const QVariant v = connection.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

void SetSqliteOwner(sqlite3* handle, TdmDatabase* owner)
{
    if (!handle)
        return;
    TSqliteOwners& owners = SqliteOwners();
    QMutexLocker lock(&owners.Lock);
    if (owner)
        owners.Of.insert(handle, owner);
    else
        owners.Of.remove(handle);
}

TdmDatabase* SqliteOwnerOf(sqlite3* handle)
{
    if (!handle)
        return nullptr;
    TSqliteOwners& owners = SqliteOwners();
    QMutexLocker lock(&owners.Lock);
    return owners.Of.value(handle);
}

void TdmDatabase::RunInReadTransaction(const std::function<void()>& work)
{
    if (FInTransaction || FReadDepth > 0) {
        work();
        return;
    }
    ReopenIfDue();
    if (!IsConnected())
        RaiseDatabaseError(EDatabaseError(NotConnectedMessage(), QStringLiteral("BEGIN")));
    QSqlDatabase db = Connection();
    const auto run = [&db, this](const QString& sql) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            RaiseQueryError(q, sql);
    };
    if (FKind == TDbKind::SQLite) {
        // Deferred: the first read takes the shared lock and with it the
        // state every later statement of the read sees.
        run(QStringLiteral("BEGIN DEFERRED"));
    } else {
        if (!FSnapshotAllowed) {
            const QVariant state =
                GetValue(QStringLiteral("SELECT snapshot_isolation_state FROM sys.databases WHERE database_id = DB_ID()"));
            FSnapshotAllowed = ReadInt(state) == 1;
        }
        // SERIALIZABLE keeps what was read locked until the end where the
        // database keeps no versions of rows.
        run(*FSnapshotAllowed ? QStringLiteral("SET TRANSACTION ISOLATION LEVEL SNAPSHOT")
                              : QStringLiteral("SET TRANSACTION ISOLATION LEVEL SERIALIZABLE"));
        try {
            run(QStringLiteral("BEGIN TRANSACTION"));
        } catch (...) {
            QSqlQuery(db).exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"));
            throw;
        }
    }
    FReadDepth = 1;
    // The log's rows wait for the end of the read, as for a write: written on
    // this connection they would turn the read into a write.
    LogWriteStarted(FConnectionName);
    const auto end = qScopeGuard([this] {
        if (FReadDepth == 0)
            return;
        FReadDepth = 0;
        const auto logged = qScopeGuard([this] { LogWriteEnded(FConnectionName); });
        if (!IsConnected())
            return;
        QSqlDatabase open = Connection();
        QSqlQuery q(open);
        // A read changed nothing: its end only lets go of the state (a
        // rollback would stop the rows of a statement begun before the read).
        // A failed read may have ended the transaction already.
        if (!q.exec(QStringLiteral("COMMIT")) && FKind == TDbKind::SQLite) {
            sqlite3* h = SqliteHandleOf(open);
            if (h && !sqlite3_get_autocommit(h))
                QSqlQuery(open).exec(QStringLiteral("ROLLBACK"));
        }
        if (FKind != TDbKind::SQLite)
            QSqlQuery(open).exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"));
    });
    work();
}

TDbNoLockWait::TDbNoLockWait() { ++GNoLockWait; }
TDbNoLockWait::~TDbNoLockWait() { --GNoLockWait; }
bool TDbNoLockWait::Active() { return GNoLockWait > 0; }

void TdmDatabase::SetBusyTimeout(int ms) { FBusyTimeoutMs = qMax(0, ms); }

int TdmDatabase::BusyWait(void* module, int count)
{
    auto* self = static_cast<TdmDatabase*>(module);
    if (TDbNoLockWait::Active())
        return 0;
    if (count == 0)
        ++self->FLockWaits;
    // Short waits first, as SQLite's own handler: most locks are a commit
    // of a moment.
    static constexpr int Delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int Steps = int(std::size(Delays));
    int waited = 0;
    for (int i = 0; i < qMin(count, Steps); ++i)
        waited += Delays[i];
    if (count > Steps)
        waited += (count - Steps) * Delays[Steps - 1];
    int delay = Delays[qMin(count, Steps - 1)];
    if (waited + delay > self->FBusyTimeoutMs) {
        delay = self->FBusyTimeoutMs - waited;
        if (delay <= 0)
            return 0;
    }
    sqlite3_sleep(delay);
    return 1;
}

void TdmDatabase::InstallBusyHandler()
{
    if (sqlite3* h = SqliteHandleOf(Connection())) {
        sqlite3_extended_result_codes(h, 1);
        sqlite3_busy_handler(h, &TdmDatabase::BusyWait, this);
    }
}

QString TdmDatabase::SqliteFailureText(void* handle, int code, const QString& fileName)
{
    auto* h = static_cast<sqlite3*>(handle);
    TdmDatabase* owner = SqliteOwnerOf(h);
    const QString file = !fileName.isEmpty() ? fileName : owner ? owner->FSqliteFile : QString();
    const TSqliteFileFailure failure = SqliteFileFailureOf(code);
    // A file cut to nothing shows an empty schema: its tables are missing
    // until the file is back and the connection opened again.
    const bool schemaGone = failure == TSqliteFileFailure::None && (code & 0xff) == SQLITE_ERROR && owner &&
                            owner->FHadSchema && h && QByteArray(sqlite3_errmsg(h)).startsWith("no such table") &&
                            SqliteFileLooksCut(file);
    if (owner && (failure != TSqliteFileFailure::None || schemaGone))
        owner->FReopenDue = true;
    const QSqlError error(QString(), QString(), QSqlError::StatementError, QString::number(code));
    switch (failure) {
    case TSqliteFileFailure::ReadError:
        return SqliteReadErrorText(file);
    case TSqliteFileFailure::Damage:
        return SqliteFileLooksDamaged(file) ? SqliteErrorText(error, file) : SqliteReadErrorText(file);
    case TSqliteFileFailure::WriteError:
        return SqliteErrorText(error, file);
    case TSqliteFileFailure::None:
        break;
    }
    if (schemaGone)
        return SqliteReadErrorText(file);
    return SqliteErrorText(error, file);
}

void TdmDatabase::ReopenAfterReadFailure()
{
    if (FInTransaction || FReadDepth > 0 || FSqliteFile.isEmpty())
        return;
    // A row still being read belongs to a read that goes on: its statement
    // must not be closed under it.
    if (sqlite3* h = SqliteHandleOf(Connection()))
        for (sqlite3_stmt* s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s))
            if (sqlite3_stmt_busy(s))
                return;
    const QString file = FSqliteFile;
    const bool hadSchema = FHadSchema;
    const TDbConnectionParams params = FParams;
    const QString provider = FProvider, options = FSpecificOptions;
    Disconnect();
    const bool opened = OpenSqlite(file, false);
    FParams = params;
    SetProvider(provider, options);
    const auto stillDue = [&](const QString& reason) {
        FReopenDue = true;
        FSqliteFile = file;
        FHadSchema = hadSchema;
        RaiseDatabaseError(EDatabaseError(reason, QStringLiteral("(ponowne otwarcie pliku bazy danych)")));
    };
    if (!opened)
        stillDue(FLastError);
    if (hadSchema && !FHadSchema) {
        Disconnect();
        stillDue(SqliteReadErrorText(file));
    }
    FLastError.clear();
    LogWarning(QStringLiteral("Baza danych: po błędzie odczytu pliku %1 połączenie z nim otwarto ponownie.")
                   .arg(QDir::toNativeSeparators(file)));
}

