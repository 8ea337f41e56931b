#pragma once
// The rows of an executed statement, read by column name:
//
//   TDbRow row = db.Select(Companies.SelectSql() + QStringLiteral(" WHERE id = :id"), {{QStringLiteral("id"), id}});
//   while (row.Next())
//       list.append({row.Int(u"id"), row.Text(u"nazwa"), row.Money(u"kwota")});
//
// Names are the columns of the result (the alias after AS, or the bare column
// name of alias.column), compared without regard to letter case. A name the
// result does not have raises EDatabaseError naming it, with the statement in
// its details. The getters read the way the data module's rule says
// (core/uDataModule.h): NULL texts as empty, NULL numbers as 0, NULL dates as
// a null QDate, money to the ten-thousandth, sums of money to whole grosze.

#include "base/uCurrency.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <vector>

struct sqlite3_stmt;
struct sqlite3_value;
class QSqlDatabase;

// Rows of SQLite are stepped straight from the statement Qt's driver owns
// (and bound and stepped there by the data module): much faster than the
// driver's own reads, and sound only while the driver and the program use
// one SQLite library (a Qt whose SQLite plugin carries its own copy would
// have one library's statement stepped with the other's code). The first
// SQLite connection compares the two (the driver's sqlite_source_id(), read
// through the driver, with the linked library's sqlite3_sourceid()); where
// they differ every read goes through the driver, and the log says so once.
bool SqliteDirectReads();
// The comparison at a connection; only the first one of the program looks.
void CheckSqliteLibrary(const QSqlDatabase& connection);
// For tests: the source id taken as the linked library's (empty for the real
// one); the next connection compares again.
void SetLinkedSqliteSourceId(const QString& sourceId);
class TdmDatabase;

// The texts of a column that repeats a few values over many rows (the names
// of pay components), each value made into a string once and shared by the
// rows that have it: a large employer's years of components are hundreds of
// thousands of rows with a few dozen names. Past a few dozen values each
// further one is made afresh, so an unexpected column cannot grow it.
class TDbTextPool {
public:
    QString Take(const char* utf8, int bytes);

private:
    struct TEntry {
        QByteArray Bytes;
        QString Text;
    };
    std::vector<TEntry> FEntries;
    std::size_t FLast = 0;
};

class TDbRow {
public:
    // Takes over an executed (or a prepared, to be executed later) query.
    explicit TDbRow(QSqlQuery query);
    TDbRow(TDbRow&&) noexcept = default;
    TDbRow& operator=(TDbRow&&) noexcept = default;
    TDbRow(const TDbRow&) = delete;
    TDbRow& operator=(const TDbRow&) = delete;

    // Moves to the next row; false after the last one.
    bool Next();
    // Releases the result while the object lives on (a prepared statement
    // that is executed again, or SQL Server's one open result).
    void Finish();
    // The query itself, to bind and execute a prepared statement again.
    QSqlQuery& Query() { return FQuery; }
    // The rows the statement last executed changed.
    int RowsAffected() const;

    bool IsNull(QStringView column) const;
    QVariant Value(QStringView column) const;
    QString Text(QStringView column) const;
    int Int(QStringView column) const;
    qint64 Int64(QStringView column) const;
    // Any value other than 0 is true.
    bool Bool(QStringView column) const;
    // A money column, to the ten-thousandth.
    Currency Money(QStringView column) const;
    // A sum of money (SqlMoneySum), to whole grosze.
    Currency MoneySum(QStringView column) const;
    // A business date: the day, a time of day cut off.
    QDate Date(QStringView column) const;
    QDateTime DateTime(QStringView column) const;
    QByteArray Blob(QStringView column) const;

    // A column's position, for a reader of many rows of one statement that
    // reads by position (a name the result lacks raises as above), and the
    // getters by position.
    int Column(QStringView column) const;
    QVariant ValueAt(int column) const;
    QString TextAt(int column) const;
    // The same text, shared through `pool` with the rows before.
    QString TextAt(int column, TDbTextPool& pool) const;
    int IntAt(int column) const;
    qint64 Int64At(int column) const;
    Currency MoneyAt(int column) const;
    QDate DateAt(int column) const;
    QDateTime DateTimeAt(int column) const;

private:
    friend class TdmDatabase;
    int Index(QStringView column) const;
    // The value as the driver gives it, for a row read straight from SQLite.
    QVariant DirectValue(int column) const;
    // A failure of the SQLite statement, told as the driver tells one
    // (`fileName`, when known, names the database in its sentence).
    [[noreturn]] void RaiseStepError(int code, const QString& fileName = QString());


    QSqlQuery FQuery;
    // The column names of the result, filled at the first read.
    mutable QStringList FColumns;
    // The column found last: the next read usually asks for the one after it.
    mutable int FLastIndex = -1;
    // For each column the first one of the same name, letter case aside.
    mutable QList<int> FFirstOfName;
    // The columns asked for, in the order asked in the rows before: a reader
    // asks for the same ones in the same order in every row, whatever the
    // order of the statement.
    mutable QList<int> FAsked;
    mutable int FAsk = 0;
    // SQLite: after the driver has given the first row of a forward-only
    // result, the rows after it are stepped and read here, straight from the
    // statement. The driver would turn every column of every row into a
    // QVariant and keep it in its row cache, and that costs more than the
    // reading itself when a calculation reads a person's three years of
    // items. The values are the ones the driver would give.
    // The value of a column of the statement stepped here; null without one.
    sqlite3_value* DirectAt(int i) const;
    sqlite3_stmt* FDirect = nullptr;
    bool FDirectEnd = false;
    // The query's precision for the stepped statement, taken when it is
    // executed (it holds until the next execution): a large employer's
    // years of amounts ask it for every value otherwise.
    QSql::NumericalPrecisionPolicy FPrecision = QSql::LowPrecisionDouble;
    // A statement kept for many executions (TdmDatabase::ExecRow) on
    // SQLite is bound, executed and stepped here and never by the driver,
    // which keeps owning it (and finalizes it when the connection closes).
    // First: executed, its first row not yet taken by Next.
    enum class TOwnStep { None, First, Rows, End };
    TOwnStep FOwn = TOwnStep::None;
    // The names of the statement's parameters without their colon, in
    // their order, found at its first execution; a statement with an
    // unnamed one is left to the driver.
    QStringList FParamNames;
    bool FParamsKnown = false;
    bool FParamsNamed = false;
};
