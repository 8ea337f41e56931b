#include "core/uLogTable.h"

#include "core/uDataModule.h"
#include "core/uDatabaseErrors.h"

#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <utility>

namespace {

struct TLogRow {
    QDateTime Time;
    TLogLevel Level;
    QString Text;
};

struct TLogTableState {
    // Recursive: a Qt warning raised by the insert is logged on the same thread.
    QRecursiveMutex Lock;
    QString ConnectionName;
    QThread* ConnectionThread = nullptr;
    bool ToDatabase = true;
    bool WriterInstalled = false;
    // A write is open on the attached connection: its rows wait for its end,
    // so that a rollback (also of the write whose failure they tell) keeps them.
    bool InWrite = false;
    QList<TLogRow> Waiting;
};

TLogTableState& State()
{
    static TLogTableState state;
    return state;
}

// Rows kept while another program locks the database, at most this many
// (the file holds every entry anyway).
constexpr qsizetype MaxLockedRows = 1000;

// False when another program's lock kept the row out: it is written later.
// A row never waits for the lock: the entry that tells of a busy database,
// and every entry after it, would each wait the busy time-out again.
bool WriteRow(const TLogTableState& s, const QDateTime& time, TLogLevel level, const QString& text)
{
    QSqlDatabase db = QSqlDatabase::database(s.ConnectionName, false);
    if (!db.isValid() || !db.isOpen())
        return true;
    const TDbNoLockWait noWait;
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral(
            "INSERT INTO dziennik (czas, poziom, program, komputer, uzytkownik_windows, tresc) "
            "VALUES (:czas, :poziom, :program, :komputer, :uzytkownik_windows, :tresc)")))
        return !IsDatabaseBusy(query.lastError().nativeErrorCode());
    // SQLite keeps times as ISO text so that comparisons in SQL are right.
    if (db.driverName() == QStringLiteral("QSQLITE"))
        query.bindValue(QStringLiteral(":czas"), time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    else
        query.bindValue(QStringLiteral(":czas"), time);
    query.bindValue(QStringLiteral(":poziom"), LogLevelName(level));
    query.bindValue(QStringLiteral(":program"), LogProgramName());
    query.bindValue(QStringLiteral(":komputer"), LogComputerName());
    query.bindValue(QStringLiteral(":uzytkownik_windows"), LogUserName());
    query.bindValue(QStringLiteral(":tresc"), text);
    return query.exec() || !IsDatabaseBusy(query.lastError().nativeErrorCode());
}

// Writes the rows kept out by a lock, then the new one; what a lock keeps
// out again waits for the next row or the end of the next write.
void WriteRows(TLogTableState& s, QList<TLogRow> rows)
{
    qsizetype i = 0;
    while (i < rows.size() && s.ToDatabase && WriteRow(s, rows[i].Time, rows[i].Level, rows[i].Text))
        ++i;
    if (!s.ToDatabase)
        return;
    rows.remove(0, i);
    if (rows.size() > MaxLockedRows)
        rows.remove(0, rows.size() - MaxLockedRows);
    s.Waiting = std::move(rows);
}

void InsertRow(const QDateTime& time, TLogLevel level, const QString& text)
{
    TLogTableState& s = State();
    QMutexLocker lock(&s.Lock);
    if (!s.ToDatabase || s.ConnectionName.isEmpty() || s.ConnectionThread != QThread::currentThread())
        return;
    s.Waiting.append({time, level, text});
    if (s.InWrite)
        return;
    WriteRows(s, std::exchange(s.Waiting, {}));
}

}  // namespace

void SetLogConnection(const QSqlDatabase& db)
{
    TLogTableState& s = State();
    QMutexLocker lock(&s.Lock);
    if (!s.WriterInstalled) {
        SetLogRowWriter([](const QDateTime& time, TLogLevel level, const QString& text) {
            try {
                InsertRow(time, level, text);
            } catch (...) {
                // The file already holds the entry; a row that cannot be written is dropped.
            }
        });
        s.WriterInstalled = true;
    }
    s.ConnectionName = db.connectionName();
    s.ConnectionThread = s.ConnectionName.isEmpty() ? nullptr : QThread::currentThread();
    s.InWrite = false;
    s.Waiting.clear();
}

void LogWriteStarted(const QString& connectionName)
{
    TLogTableState& s = State();
    QMutexLocker lock(&s.Lock);
    if (!s.ConnectionName.isEmpty() && s.ConnectionName == connectionName && s.ConnectionThread == QThread::currentThread())
        s.InWrite = true;
}

void LogWriteEnded(const QString& connectionName) noexcept
{
    TLogTableState& s = State();
    QMutexLocker lock(&s.Lock);
    if (s.ConnectionName.isEmpty() || s.ConnectionName != connectionName || s.ConnectionThread != QThread::currentThread())
        return;
    s.InWrite = false;
    try {
        WriteRows(s, std::exchange(s.Waiting, {}));
    } catch (...) {
        // The file already holds the entries; rows that cannot be written are dropped.
    }
}

void ClearLogConnection()
{
    TLogTableState& s = State();
    QMutexLocker lock(&s.Lock);
    s.ConnectionName.clear();
    s.ConnectionThread = nullptr;
    s.InWrite = false;
    s.Waiting.clear();
}

void ReleaseLogConnection(const QString& connectionName)
{
    TLogTableState& s = State();
    QMutexLocker lock(&s.Lock);
    if (!s.ConnectionName.isEmpty() && s.ConnectionName == connectionName) {
        s.ConnectionName.clear();
        s.ConnectionThread = nullptr;
        s.InWrite = false;
        s.Waiting.clear();
    }
}

QString LogConnectionName()
{
    TLogTableState& s = State();
    QMutexLocker lock(&s.Lock);
    return s.ConnectionName;
}

bool LogToDatabase()
{
    TLogTableState& s = State();
    QMutexLocker lock(&s.Lock);
    return s.ToDatabase;
}

void SetLogToDatabase(bool on)
{
    TLogTableState& s = State();
    QMutexLocker lock(&s.Lock);
    s.ToDatabase = on;
}
