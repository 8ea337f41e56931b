#include "core/uLogTable.h"

#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

namespace {

struct TLogTableState {
    // Recursive: a Qt warning raised by the insert is logged on the same thread.
    QRecursiveMutex Lock;
    QString ConnectionName;
    QThread* ConnectionThread = nullptr;
    bool ToDatabase = true;
    bool WriterInstalled = false;
};

TLogTableState& State()
{
    static TLogTableState state;
    return state;
}

void InsertRow(const QDateTime& time, TLogLevel level, const QString& text)
{
    TLogTableState& s = State();
    QMutexLocker lock(&s.Lock);
    if (!s.ToDatabase || s.ConnectionName.isEmpty() || s.ConnectionThread != QThread::currentThread())
        return;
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
}

void ClearLogConnection()
{
    TLogTableState& s = State();
    QMutexLocker lock(&s.Lock);
    s.ConnectionName.clear();
    s.ConnectionThread = nullptr;
}

void ReleaseLogConnection(const QString& connectionName)
{
    TLogTableState& s = State();
    QMutexLocker lock(&s.Lock);
    if (!s.ConnectionName.isEmpty() && s.ConnectionName == connectionName) {
        s.ConnectionName.clear();
        s.ConnectionThread = nullptr;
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
