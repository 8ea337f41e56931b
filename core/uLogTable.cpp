#include "core/uLogTable.h"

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

void WriteRow(const TLogTableState& s, const QDateTime& time, TLogLevel level, const QString& text)
{
    QSqlDatabase db = QSqlDatabase::database(s.ConnectionName, false);
    if (!db.isValid() || !db.isOpen())
        return;
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral(
            "INSERT INTO dziennik (czas, poziom, program, komputer, uzytkownik_windows, tresc) "
            "VALUES (:czas, :poziom, :program, :komputer, :uzytkownik_windows, :tresc)")))
        return;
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
    query.exec();
}

void InsertRow(const QDateTime& time, TLogLevel level, const QString& text)
{
    TLogTableState& s = State();
    QMutexLocker lock(&s.Lock);
    if (!s.ToDatabase || s.ConnectionName.isEmpty() || s.ConnectionThread != QThread::currentThread())
        return;
    if (s.InWrite) {
        s.Waiting.append({time, level, text});
        return;
    }
    WriteRow(s, time, level, text);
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
    const QList<TLogRow> rows = std::exchange(s.Waiting, {});
    try {
        for (const TLogRow& row : rows)
            if (s.ToDatabase)
                WriteRow(s, row.Time, row.Level, row.Text);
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
