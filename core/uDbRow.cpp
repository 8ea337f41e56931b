#include "core/uDbRow.h"

#include "core/uDataModule.h"
#include "core/uDatabaseErrors.h"

#include "base/uLog.h"

#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace {

struct TSqliteLibraryCheck {
    QMutex Lock;
    bool Checked = false;
    std::atomic<bool> Direct{true};
    QString StandIn;
};

TSqliteLibraryCheck& LibraryCheck()
{
    static TSqliteLibraryCheck check;
    return check;
}

sqlite3_stmt* SqliteStatement(const QSqlQuery& query)
{
    if (!SqliteDirectReads() || !query.isForwardOnly() || !query.driver() || query.driver()->dbmsType() != QSqlDriver::SQLite ||
        !query.result())
        return nullptr;
    const QVariant v = query.result()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt* const*>(v.constData());
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool SqliteDirectReads() { return LibraryCheck().Direct.load(std::memory_order_relaxed); }

void CheckSqliteLibrary(const QSqlDatabase& connection)
{
    TSqliteLibraryCheck& check = LibraryCheck();
    QMutexLocker lock(&check.Lock);
    if (check.Checked)
        return;
    check.Checked = true;
    const QString linked = check.StandIn.isEmpty() ? QString::fromLatin1(sqlite3_sourceid()) : check.StandIn;
    QSqlQuery q(connection);
    const bool read = q.exec(QStringLiteral("SELECT sqlite_source_id()")) && q.next();
    const QString driver = read ? q.value(0).toString() : QString();
    q.finish();
    check.Direct = read && driver == linked;
    if (!check.Direct)
        LogWarning(QStringLiteral("Sterownik SQLite biblioteki Qt używa innej biblioteki SQLite (%1) niż program (%2): "
                                  "wiersze są czytane przez sterownik, wolniej.")
                       .arg(read ? driver : QStringLiteral("nieznanej"), linked));
}

void SetLinkedSqliteSourceId(const QString& sourceId)
{
    TSqliteLibraryCheck& check = LibraryCheck();
    QMutexLocker lock(&check.Lock);
    check.StandIn = sourceId;
    check.Checked = false;
    check.Direct = true;
}

TDbRow::TDbRow(QSqlQuery query) : FQuery(std::move(query)) {}

bool TDbRow::Next()
{
    FAsk = 0;
    // Executed by the driver since: its rows are the driver's.
    if (FOwn != TOwnStep::None && FQuery.isActive())
        FOwn = TOwnStep::None;
    switch (FOwn) {
    case TOwnStep::None:
        break;
    case TOwnStep::First:
        FOwn = TOwnStep::Rows;
        return true;
    case TOwnStep::End:
        return false;
    case TOwnStep::Rows: {
        const int code = sqlite3_step(FDirect);
        if (code == SQLITE_ROW)
            return true;
        FOwn = TOwnStep::End;
        const int reset = sqlite3_reset(FDirect);
        if (code == SQLITE_DONE)
            return false;
        RaiseStepError(reset != SQLITE_OK ? reset : code);
    }
    }
    // The driver stands on the first row while the statement is stepped
    // on; executing the query again puts the driver before the first row.
    if (FDirect && FQuery.at() == 0) {
        if (FDirectEnd)
            return false;
        const int code = sqlite3_step(FDirect);
        if (code == SQLITE_ROW)
            return true;
        FDirectEnd = true;
        // As the driver does at the end: the statement lets go of the file.
        const int reset = sqlite3_reset(FDirect);
        if (code == SQLITE_DONE)
            return false;
        RaiseStepError(reset != SQLITE_OK ? reset : code);
    }
    FDirect = nullptr;
    FDirectEnd = false;
    if (!FQuery.next()) {
        // The driver ends the rows on a failure as well, and says so only in
        // its error: the reader must not go on with part of them.
        const QSqlError e = FQuery.lastError();
        if (e.isValid()) {
            const bool sqlite = FQuery.driver() && FQuery.driver()->dbmsType() == QSqlDriver::SQLite;
            const QString said = e.databaseText().trimmed().isEmpty() ? e.text().trimmed() : e.databaseText().trimmed();
            void* handle = nullptr;
            if (sqlite) {
                const QVariant v = FQuery.driver()->handle();
                if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
                    handle = *static_cast<sqlite3* const*>(v.constData());
            }
            RaiseDatabaseError(EDatabaseError(
                sqlite ? TdmDatabase::SqliteFailureText(handle, e.nativeErrorCode().trimmed().toInt())
                       : QStringLiteral("Błąd bazy danych: %1").arg(said),
                FQuery.lastQuery(), e.text().trimmed(), e.nativeErrorCode()));
        }
        return false;
    }
    if (FQuery.at() == 0) {
        FDirect = SqliteStatement(FQuery);
        FPrecision = FQuery.numericalPrecisionPolicy();
    }
    return true;
}

void TDbRow::RaiseStepError(int code, const QString& fileName)
{
    sqlite3* db = sqlite3_db_handle(FDirect);
    const QSqlError e(QStringLiteral("Unable to fetch row"), db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString(),
                      QSqlError::ConnectionError, QString::number(code));
    RaiseDatabaseError(EDatabaseError(TdmDatabase::SqliteFailureText(db, code, fileName), QString::fromUtf8(sqlite3_sql(FDirect)),
                                      e.text().trimmed(), e.nativeErrorCode()));
}

// The driver's own conversion of a column.
QVariant TDbRow::DirectValue(int column) const
{
    switch (sqlite3_column_type(FDirect, column)) {
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(FDirect, column)),
                          sqlite3_column_bytes(FDirect, column));
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(FDirect, column)));
    case SQLITE_FLOAT:
        switch (FPrecision) {
        case QSql::LowPrecisionInt32:
            return QVariant(sqlite3_column_int(FDirect, column));
        case QSql::LowPrecisionInt64:
            return QVariant(qint64(sqlite3_column_int64(FDirect, column)));
        default:
            return QVariant(sqlite3_column_double(FDirect, column));
        }
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default:
        return QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(FDirect, column)),
                       sqlite3_column_bytes16(FDirect, column) / qsizetype(sizeof(QChar)));
    }
}

int TDbRow::RowsAffected() const
{
    if (FOwn != TOwnStep::None && !FQuery.isActive())
        return sqlite3_changes(sqlite3_db_handle(FDirect));
    return FQuery.numRowsAffected();
}

void TDbRow::Finish()
{
    if (FOwn != TOwnStep::None && !FQuery.isActive()) {
        // A connection closed meanwhile has finalized the statement.
        if (SqliteStatement(FQuery) == FDirect)
            sqlite3_reset(FDirect);
        FOwn = TOwnStep::End;
        return;
    }
    FQuery.finish();
}

int TDbRow::Index(QStringView column) const
{
    if (FColumns.isEmpty()) {
        if (FDirect) {
            // The names as the driver gives them.
            for (int i = 0; i < sqlite3_column_count(FDirect); ++i)
                FColumns << QString(reinterpret_cast<const QChar*>(sqlite3_column_name16(FDirect, i))).remove(u'"');
        } else {
            const QSqlRecord record = FQuery.record();
            for (int i = 0; i < record.count(); ++i)
                FColumns << record.fieldName(i);
        }
        // A name given twice (letter case aside) always means its first column.
        FFirstOfName.resize(FColumns.size());
        for (int i = 0; i < FColumns.size(); ++i) {
            FFirstOfName[i] = i;
            for (int j = 0; j < i; ++j)
                if (FColumns[i].size() == FColumns[j].size() &&
                    FColumns[i].compare(FColumns[j], Qt::CaseInsensitive) == 0) {
                    FFirstOfName[i] = j;
                    break;
                }
        }
    }
    // Readers ask for the columns spelled as written in the statement, in
    // the order they asked in the row before or in the order of the
    // statement: those two are tried first, then an exact match anywhere,
    // and only then one regardless of letter case (a row has a few dozen
    // columns at most: no hashing).
    if (FAsk < FAsked.size() && column == FColumns[FAsked[FAsk]]) {
        FLastIndex = FAsked[FAsk++];
        return FFirstOfName[FLastIndex];
    }
    const int count = int(FColumns.size());
    const int next = FLastIndex + 1 < count ? FLastIndex + 1 : 0;
    int found = count > 0 && column == FColumns[next] ? next : -1;
    for (int i = 0; found < 0 && i < count; ++i)
        if (column == FColumns[i])
            found = i;
    if (found >= 0) {
        if (FAsk < FAsked.size())
            FAsked[FAsk] = found;
        else
            FAsked.append(found);
        ++FAsk;
        FLastIndex = found;
        return FFirstOfName[found];
    }
    for (int i = 0; i < count; ++i)
        if (column.compare(FColumns[i], Qt::CaseInsensitive) == 0)
            return FLastIndex = i;
    RaiseDatabaseError(
        EDatabaseError(QStringLiteral("Błąd odczytu z bazy danych: wynik zapytania nie ma kolumny %1.").arg(column),
                       FQuery.lastQuery()));
}

int TDbRow::Column(QStringView column) const { return Index(column); }

QVariant TDbRow::ValueAt(int i) const { return FDirect ? DirectValue(i) : FQuery.value(i); }

QVariant TDbRow::Value(QStringView column) const { return ValueAt(Index(column)); }

bool TDbRow::IsNull(QStringView column) const
{
    if (FDirect)
        return sqlite3_column_type(FDirect, Index(column)) == SQLITE_NULL;
    const QVariant v = Value(column);
    return !v.isValid() || v.isNull();
}

// Straight from the statement, the common types read as the readers of
// uDbValues.h read the driver's value; any other (and every value the
// driver gave, counted as a blob here) goes through them. The column's value
// is taken once and its type and content read from it: every column call
// takes the connection's lock again, and an approval at a large employer
// reads some twenty million amounts.
sqlite3_value* TDbRow::DirectAt(int i) const { return FDirect ? sqlite3_column_value(FDirect, i) : nullptr; }

QString TDbRow::TextAt(int i) const
{
    sqlite3_value* v = DirectAt(i);
    const int type = v ? sqlite3_value_type(v) : SQLITE_BLOB;
    if (type == SQLITE_NULL)
        return QString();
    if (type == SQLITE_TEXT) {
        // The stored UTF-8 made into the string at once: asking SQLite for
        // UTF-16 converts it into a buffer of SQLite's own first.
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return QString::fromUtf8(text, sqlite3_value_bytes(v));
    }
    return ReadString(ValueAt(i));
}

QString TDbRow::TextAt(int i, TDbTextPool& pool) const
{
    sqlite3_value* v = DirectAt(i);
    if (v && sqlite3_value_type(v) == SQLITE_TEXT)
        return pool.Take(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    return TextAt(i);
}

QString TDbTextPool::Take(const char* utf8, int bytes)
{
    const auto same = [&](const TEntry& e) {
        return e.Bytes.size() == bytes && (bytes == 0 || std::memcmp(e.Bytes.constData(), utf8, std::size_t(bytes)) == 0);
    };
    // The rows mostly repeat the value before.
    if (FLast < FEntries.size() && same(FEntries[FLast]))
        return FEntries[FLast].Text;
    for (std::size_t k = 0; k < FEntries.size(); ++k)
        if (same(FEntries[k])) {
            FLast = k;
            return FEntries[k].Text;
        }
    QString text = QString::fromUtf8(utf8, bytes);
    constexpr std::size_t MaxValues = 64;
    if (FEntries.size() < MaxValues) {
        FEntries.push_back({QByteArray(utf8, bytes), text});
        FLast = FEntries.size() - 1;
    }
    return text;
}

qint64 TDbRow::Int64At(int i) const
{
    sqlite3_value* v = DirectAt(i);
    const int type = v ? sqlite3_value_type(v) : SQLITE_BLOB;
    if (type == SQLITE_NULL)
        return 0;
    if (type == SQLITE_INTEGER)
        return sqlite3_value_int64(v);
    return ReadInt64(ValueAt(i));
}

Currency TDbRow::MoneyAt(int i) const
{
    sqlite3_value* v = DirectAt(i);
    const int type = v ? sqlite3_value_type(v) : SQLITE_BLOB;
    if (type == SQLITE_NULL)
        return Currency();
    if (type == SQLITE_INTEGER)
        return Currency::fromInt(sqlite3_value_int64(v));
    if (type == SQLITE_FLOAT) {
        if (FPrecision != QSql::LowPrecisionInt32 && FPrecision != QSql::LowPrecisionInt64)
            return Currency::fromDouble(sqlite3_value_double(v));
    }
    return ReadCurrency(ValueAt(i));
}

QDate TDbRow::DateAt(int i) const
{
    // The stored "yyyy-MM-dd" (of a day or the start of a time) without a
    // text made of it; anything else is read as before.
    sqlite3_value* v = DirectAt(i);
    // No day, as ReadDate gives for NULL, without a value made of it.
    if (v && sqlite3_value_type(v) == SQLITE_NULL)
        return QDate();
    if (v && sqlite3_value_type(v) == SQLITE_TEXT && sqlite3_value_bytes(v) >= 10) {
        const unsigned char* t = sqlite3_value_text(v);
        if (t && IsDigit(t[0]) && IsDigit(t[1]) && IsDigit(t[2]) && IsDigit(t[3]) && t[4] == '-' && IsDigit(t[5]) &&
            IsDigit(t[6]) && t[7] == '-' && IsDigit(t[8]) && IsDigit(t[9])) {
            const QDate d((t[0] - '0') * 1000 + (t[1] - '0') * 100 + (t[2] - '0') * 10 + (t[3] - '0'),
                          (t[5] - '0') * 10 + (t[6] - '0'), (t[8] - '0') * 10 + (t[9] - '0'));
            if (d.isValid())
                return d;
        }
    }
    return ReadDate(ValueAt(i));
}

QString TDbRow::Text(QStringView column) const { return TextAt(Index(column)); }
int TDbRow::Int(QStringView column) const { return int(Int64At(Index(column))); }
int TDbRow::IntAt(int column) const { return int(Int64At(column)); }
qint64 TDbRow::Int64(QStringView column) const { return Int64At(Index(column)); }
bool TDbRow::Bool(QStringView column) const { return Int64(column) != 0; }
Currency TDbRow::Money(QStringView column) const { return MoneyAt(Index(column)); }
Currency TDbRow::MoneySum(QStringView column) const { return ReadMoneySum(Value(column)); }
QDate TDbRow::Date(QStringView column) const { return DateAt(Index(column)); }
QDateTime TDbRow::DateTime(QStringView column) const { return DateTimeAt(Index(column)); }

QDateTime TDbRow::DateTimeAt(int i) const
{
    sqlite3_value* v = DirectAt(i);
    if (v && sqlite3_value_type(v) == SQLITE_NULL)
        return QDateTime();
    if (v && sqlite3_value_type(v) == SQLITE_TEXT)
        return ReadDateTimeUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    return ReadDateTime(ValueAt(i));
}

QByteArray TDbRow::Blob(QStringView column) const
{
    const QVariant v = Value(column);
    return v.isNull() ? QByteArray() : v.toByteArray();
}
