// The storage kit on a real SQLite file: rows read by column name, the
// statements a table description writes, the four kinds of update with the
// rows they change, and database errors whose statement reaches the log but
// not the message.

#include "base/uLog.h"
#include "core/uDataModule.h"
#include "core/uDbTable.h"
#include "core/uDatabaseErrors.h"
#include "tests/common/ExpectError.h"
#include "tests/common/TestMoney.h"
#include "tests/core/TempSqlite.h"
#include "tests/common/TestLog.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using enum TDbColumnKind;

// The conflict type derives from the area's error, so a handler for the area catches both, while a
// save can still ask for the conflict alone.
class ETestAreaError : public Exception { using Exception::Exception; };
class ETestConflictError : public ETestAreaError { using ETestAreaError::ETestAreaError; };

// An edited table as the payroll and contract storage have them: data
// columns, a status and the audit columns with the version at the end.
const TDbTable Bonuses(QStringLiteral("premia"),
                       {{u"id", Int},
                        {u"id_firma", Int},
                        {u"nazwa", Text},
                        {u"kwota", Money},
                        {u"data_od", Date},
                        {u"aktywny", Bool},
                        {u"stan", Int}},
                       TDbAudit::Full);

// The version has no default, so every insert must supply it. The status defaults to 1, which the
// tests below treat as a draft.
const QString BonusesDdl = QStringLiteral(
    "CREATE TABLE premia (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, id_firma INTEGER NOT NULL, "
    "nazwa VARCHAR(100), kwota DECIMAL(18,2), data_od TIMESTAMP, aktywny SMALLINT, stan SMALLINT DEFAULT 1 NOT NULL, "
    "utworzyl VARCHAR(100), data_utworzenia TIMESTAMP, zmienil VARCHAR(100), data_modyfikacji TIMESTAMP, "
    "wersja INTEGER NOT NULL)");

class DbTableTest : public ::testing::Test {
protected:
    // The table is created anew for each test in its own file, so ids and versions do not carry
    // over from one test to another.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SetLogFileName(Dir.filePath(QStringLiteral("test.log")));
        ASSERT_TRUE(Db.Connect(NewSqliteParams(Dir.filePath(QStringLiteral("kit.db"))))) << Db.LastError().toStdString();
        Db.ExecSQL(BonusesDdl);
    }
    void TearDown() override { SetLogFileName(TestMainLogFile()); }

    // Leaves the status out, so the row gets the column default 1. With the Created stamp it
    // starts at version 0.
    qint64 AddBonus(const QString& name, Currency amount)
    {
        return Bonuses.InsertAndGetId(Db,
                                      {{QStringLiteral("id_firma"), 7},
                                       {QStringLiteral("nazwa"), name},
                                       {QStringLiteral("kwota"), amount},
                                       {QStringLiteral("data_od"), QDate(2026, 1, 1)},
                                       {QStringLiteral("aktywny"), true}},
                                      Created);
    }
    // The stored row, read by name.
    struct TStored {
        QString Name;
        Currency Amount;
        int Status = 0;
        QString CreatedBy, ModifiedBy;
        QDateTime CreatedAt, ModifiedAt;
        // Differs from 0, the version of a new row, so an unset value cannot pass for one.
        int Version = -1;
    };
    // Uses EXPECT_TRUE because ASSERT macros need a function returning void. The values are given
    // by position, so their order must follow the fields of TStored; swapping the two user names
    // or the two times would still compile.
    TStored Stored(qint64 id)
    {
        TDbRow row = Db.Select(Bonuses.SelectSql() + QStringLiteral(" WHERE id = :id"), {{QStringLiteral("id"), id}});
        EXPECT_TRUE(row.Next());
        return {row.Text(u"nazwa"),        row.Money(u"kwota"),           row.Int(u"stan"),
                row.Text(u"utworzyl"),     row.Text(u"zmienil"),          row.DateTime(u"data_utworzenia"),
                row.DateTime(u"data_modyfikacji"), row.Int(u"wersja")};
    }
    QString LogText() const
    {
        QFile log(Dir.filePath(QStringLiteral("test.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // Declared before Db, so the connection object is destroyed first and the directory with the
    // database file after it.
    QTemporaryDir Dir;
    TdmDatabase Db;
    // The spaces around the name are deliberate: the stored value is expected to be "anna".
    const TDbStamp Created{QStringLiteral("  anna "), QDateTime(QDate(2026, 1, 5), QTime(10, 0))};
    const TDbStamp Changed{QStringLiteral("jan"), QDateTime(QDate(2026, 2, 6), QTime(11, 30, 15))};
};

// ---------------------------------------------------------------- reading by name

TEST_F(DbTableTest, RowsAreReadByColumnNameWhateverTheirPlace)
{
    Db.ExecSQL(QStringLiteral("CREATE TABLE t (a INTEGER, b TEXT, c DECIMAL(18,4), d TIMESTAMP, e TIMESTAMP, f BLOB, "
                              "g SMALLINT)"));
    // The integer needs more than 32 bits, and the blob starts with a zero byte, so its length 3
    // is given explicitly; taken as a C string it would be empty.
    Db.ExecSQL(QStringLiteral("INSERT INTO t VALUES (:a, :b, :c, :d, :e, :f, :g)"),
               {{QStringLiteral("a"), qint64(5000000000)},
                {QStringLiteral("b"), QStringLiteral("Łódź")},
                {QStringLiteral("c"), M("-1234.5678")},
                {QStringLiteral("d"), QDateTime(QDate(2025, 3, 4), QTime(13, 14))},
                {QStringLiteral("e"), QDateTime(QDate(2025, 3, 4), QTime(13, 14, 15, 16))},
                {QStringLiteral("f"), QVariant(QByteArray("\x00\x01\xff", 3))},
                {QStringLiteral("g"), true}});
    // Columns left out of the insert become NULL, so this row is NULL throughout.
    Db.ExecSQL(QStringLiteral("INSERT INTO t (a) VALUES (NULL)"));

    // Asked for in another order and another letter case than selected.
    TDbRow row = Db.Select(QStringLiteral("SELECT x.g, x.f, x.e, x.d, x.c AS kwota, x.b, x.a FROM t x ORDER BY x.a DESC"));
    // SQLite sorts NULL below every number, so with DESC the filled row comes first and the NULL
    // row second.
    ASSERT_TRUE(row.Next());
    EXPECT_EQ(row.Int64(u"A"), 5000000000LL);
    EXPECT_EQ(row.Text(u"b"), QStringLiteral("Łódź"));
    // The lookup uses the name the result gives, here the alias kwota, not the column c behind it.
    EXPECT_EQ(row.Money(u"Kwota"), M("-1234.5678"));
    EXPECT_EQ(row.Date(u"d"), QDate(2025, 3, 4));  // a business date: the time of day is cut off
    EXPECT_EQ(row.DateTime(u"e"), QDateTime(QDate(2025, 3, 4), QTime(13, 14, 15, 16)));
    EXPECT_EQ(row.Blob(u"f"), QByteArray("\x00\x01\xff", 3));
    EXPECT_TRUE(row.Bool(u"g"));
    EXPECT_FALSE(row.IsNull(u"b"));
    ASSERT_TRUE(row.Next());
    // NULL reads as the empty value of each type: empty text, 0, false, zero money, a null date.
    // IsNull is what tells it from a stored zero.
    EXPECT_TRUE(row.IsNull(u"b"));
    EXPECT_EQ(row.Text(u"b"), QString());
    EXPECT_EQ(row.Int(u"g"), 0);
    EXPECT_FALSE(row.Bool(u"g"));
    EXPECT_EQ(row.Money(u"kwota"), Currency());
    EXPECT_TRUE(row.Date(u"d").isNull());
    EXPECT_FALSE(row.DateTime(u"e").isValid());
    EXPECT_FALSE(row.Next());
}

// Columns are mostly read in the order selected; a name the result gives
// twice (whatever its letter case) still means its first column, read right
// after the column before its second place or spelled as the second one.
TEST_F(DbTableTest, ANameGivenTwiceIsItsFirstColumnWhateverWasReadBefore)
{
    // The values equal the column positions counted from one, so a wrong pick is visible: 3 or 5
    // for id would mean a later duplicate was taken.
    TDbRow row = Db.Select(QStringLiteral("SELECT 1 AS id, 2 AS x, 3 AS ID, 4 AS y, 5 AS id, 6 AS z"));
    ASSERT_TRUE(row.Next());
    // The second pass reads the same row again, so whatever the row remembers from the last lookup
    // must not change an answer. After x the next column in place is ID with 3, yet 1 is expected.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(row.Int(u"x"), 2);
        EXPECT_EQ(row.Int(u"ID"), 1);
        EXPECT_EQ(row.Int(u"y"), 4);
        EXPECT_EQ(row.Int(u"id"), 1);
        EXPECT_EQ(row.Int(u"z"), 6);
        EXPECT_EQ(row.Int(u"Id"), 1);
    }
}

TEST_F(DbTableTest, AColumnTheResultLacksIsAnErrorNamingIt)
{
    const QString sql = QStringLiteral("SELECT id, nazwa FROM premia");
    AddBonus(QStringLiteral("Roczna"), M("100"));
    TDbRow row = Db.Select(sql);
    ASSERT_TRUE(row.Next());
    try {
        // The column exists in premia but not in this SELECT. A misspelt name must raise an error
        // and not read as an empty text.
        row.Text(u"kwota");
        FAIL() << "a missing column was read";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("kwota")));
        EXPECT_EQ(e.Statement(), sql);
    }
}

TEST_F(DbTableTest, APreparedStatementIsReadAgainAfterEachExecution)
{
    AddBonus(QStringLiteral("A"), M("1"));
    AddBonus(QStringLiteral("B"), M("2"));
    // The row object is built on a statement that is prepared but not yet executed; each turn of
    // the loop binds, executes, reads and finishes it.
    TDbRow row(Db.NewQuery(QStringLiteral("SELECT nazwa FROM premia WHERE kwota = :kwota")));
    // The amounts come in the opposite order to the inserts, so a row left over from the earlier
    // execution would give the wrong name.
    for (const auto& [amount, name] : {std::pair{M("2"), QStringLiteral("B")}, std::pair{M("1"), QStringLiteral("A")}}) {
        Db.BindValue(row.Query(), QStringLiteral("kwota"), SqlCurrency(amount));
        Db.Exec(row.Query());
        ASSERT_TRUE(row.Next());
        EXPECT_EQ(row.Text(u"nazwa"), name);
        // Ends the current result, so the statement can be bound and executed again.
        row.Finish();
    }
}

// ------------------------------------------------------- rows read straight

// What a getter gives, or that it refused the value.
template <typename T>
std::optional<T> Got(const std::function<T()>& read)
{
    try {
        return read();
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// Every getter of every column of every row, against the driver's own
// value of the column read through the readers of the data module: the
// first row of a result is the driver's, the rows after it (and every row
// of a kept statement) are stepped straight from SQLite.
TEST_F(DbTableTest, EveryRowReadsAsTheDriverGivesItHoweverTheStatementIsRun)
{
    // Column x has no declared type, so SQLite applies no conversion and keeps each value in the
    // type it was bound with. That lets one column hold integers, fractions, texts, a blob and
    // NULL.
    Db.ExecSQL(QStringLiteral("CREATE TABLE v (n INTEGER, x)"));
    // Besides ordinary values the list has texts that only look like dates: a day that does not
    // exist (2023-02-30), a leading space and a one-digit month. For these the two ways of reading
    // must agree on refusing or on the same result.
    const QVariant values[] = {QVariant(qint64(5000000000)), QVariant(qint64(-7)), QVariant(-1234.5678), QVariant(0.1),
                               QStringLiteral("Łódź żółć"), QVariant(QStringLiteral("")), QStringLiteral("12.34"),
                               QStringLiteral("2024-02-29"), QStringLiteral("2025-03-04 13:14:15.016"),
                               QStringLiteral("2023-02-30"), QStringLiteral(" 2024-01-05"), QStringLiteral("2024-1-05"),
                               QVariant(QByteArray("\x00\x01\xff", 3)), QVariant(QMetaType::fromType<QString>())};
    for (int n = 0; n < int(std::size(values)); ++n) {
        // Inserted through the Qt driver alone, so the table contents do not depend on the classes
        // being compared.
        QSqlQuery insert(Db.Connection());
        ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO v (n, x) VALUES (:n, :x)")));
        insert.bindValue(QStringLiteral(":n"), n);
        insert.bindValue(QStringLiteral(":x"), values[n]);
        ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
    }
    // x is selected twice, the second time as y, so the same value can be read by two names and by
    // column index.
    const QString sql = QStringLiteral("SELECT n, x, x AS y FROM v WHERE n >= :od ORDER BY n");
    QList<QVariant> driver;
    {
        QSqlQuery q(Db.Connection());
        q.setForwardOnly(true);
        // The precision policy decides in which type the driver hands over a fraction, and the
        // types are compared below as well as the values.
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        ASSERT_TRUE(q.prepare(sql));
        q.bindValue(QStringLiteral(":od"), 0);
        ASSERT_TRUE(q.exec());
        while (q.next())
            driver << q.value(1);
    }
    // Guards the comparison: with fewer reference rows than values, the loop below would silently
    // check less.
    ASSERT_EQ(driver.size(), qsizetype(std::size(values)));

    // Expects a row object that has just been executed and reads it to the end. The ASSERT inside
    // leaves just the lambda, so the runs after it still take place.
    const auto expectRows = [&](TDbRow& row, const char* how) {
        TDbTextPool pool;
        for (qsizetype n = 0; n < driver.size(); ++n) {
            SCOPED_TRACE(std::string(how) + ", row " + std::to_string(n));
            ASSERT_TRUE(row.Next());
            const QVariant& v = driver[n];
            EXPECT_EQ(row.Int(u"n"), n);
            EXPECT_EQ(row.Value(u"x"), v);
            EXPECT_EQ(row.Value(u"x").metaType(), v.metaType());
            EXPECT_EQ(row.IsNull(u"x"), !v.isValid() || v.isNull());
            EXPECT_EQ(row.Text(u"x"), ReadString(v));
            // An empty and a null QString compare equal, so whether the text is null needs a check
            // of its own.
            EXPECT_EQ(row.Text(u"x").isNull(), ReadString(v).isNull());
            EXPECT_EQ(Got<qint64>([&] { return row.Int64(u"x"); }), Got<qint64>([&] { return ReadInt64(v); }));
            EXPECT_EQ(Got<Currency>([&] { return row.Money(u"x"); }), Got<Currency>([&] { return ReadCurrency(v); }));
            EXPECT_EQ(Got<QDate>([&] { return row.Date(u"y"); }), Got<QDate>([&] { return ReadDate(v); }));
            EXPECT_EQ(Got<QDateTime>([&] { return row.DateTime(u"x"); }),
                      Got<QDateTime>([&] { return ReadDateTime(v); }));
            EXPECT_EQ(row.Blob(u"x"), v.isNull() ? QByteArray() : v.toByteArray());
            // Looks the position up once; the getters ending in At then read by that index and
            // must give what the named ones give.
            const int at = row.Column(u"y");
            EXPECT_EQ(row.TextAt(at), ReadString(v));
            EXPECT_EQ(row.TextAt(at, pool), ReadString(v));
            // The second read of the same value through the pool, so the text may now come from
            // what the pool already holds; NULL must still come out as null and not as an empty
            // text.
            EXPECT_EQ(row.TextAt(at, pool).isNull(), ReadString(v).isNull());
            EXPECT_EQ(Got<Currency>([&] { return row.MoneyAt(at); }), Got<Currency>([&] { return ReadCurrency(v); }));
            EXPECT_EQ(Got<QDate>([&] { return row.DateAt(at); }), Got<QDate>([&] { return ReadDate(v); }));
        }
        EXPECT_FALSE(row.Next());
        // Asked twice on purpose: stepping a finished SQLite statement again would restart it, so
        // the end of the rows has to be remembered.
        EXPECT_FALSE(row.Next());
    };
    TDbRow selected = Db.Select(sql, {{QStringLiteral("od"), 0}});
    expectRows(selected, "selected");
    TDbRow kept(Db.NewQuery(sql));
    // The second pass shows that a statement read to its end can be run again with new parameters.
    for (int pass = 0; pass < 2; ++pass) {
        Db.ExecRow(kept, {{QStringLiteral("od"), 0}});
        expectRows(kept, "kept");
    }
    // The same statement executed by the driver between two of its own.
    Db.BindValue(kept.Query(), QStringLiteral("od"), 0);
    // Executed by way of the driver, between runs made with ExecRow, so the row object has to
    // notice which of the two ran the statement last.
    Db.Exec(kept.Query());
    expectRows(kept, "kept, run by the driver");
    // The parameter name is accepted with its leading colon as well as without.
    Db.ExecRow(kept, {{QStringLiteral(":od"), 0}});
    expectRows(kept, "kept again");
}

// Texts shared over the rows are each row's own: values that begin alike or
// differ in a letter's accent only, the empty text against NULL, and more
// distinct values than are kept.
TEST_F(DbTableTest, SharedTextsAreEachRowsOwnText)
{
    Db.ExecSQL(QStringLiteral("CREATE TABLE t (n INTEGER PRIMARY KEY, x TEXT)"));
    // 7 special texts and the 80 added below make 87 distinct values. The near twins test the
    // comparison: one text is the start of another, one differs by a trailing space, one by a
    // single accent.
    QList<QVariant> texts = {QStringLiteral("Premia"), QStringLiteral("Premia uznaniowa"), QStringLiteral("Premia "),
                             QStringLiteral("Zażółć"), QStringLiteral("Zazółć"), QStringLiteral(""),
                             QVariant(QMetaType::fromType<QString>())};
    for (int k = 0; k < 80; ++k)
        texts << QStringLiteral("Składnik %1").arg(k);
    // Three passes over 87 texts write 261 rows, with n running from 0, so a text comes back after
    // the 86 others have gone through the pool.
    int n = 0;
    for (int pass = 0; pass < 3; ++pass)
        for (const QVariant& text : texts)
            Db.ExecSQL(QStringLiteral("INSERT INTO t (n, x) VALUES (:n, :x)"), {{QStringLiteral("n"), n++}, {QStringLiteral("x"), text}});
    TDbRow row = Db.Select(QStringLiteral("SELECT x FROM t ORDER BY n"));
    // One pool for the whole result, so texts of earlier rows are there to be confused with later
    // ones.
    TDbTextPool pool;
    for (int k = 0; k < n; ++k) {
        ASSERT_TRUE(row.Next());
        // Row k holds text k % 87; row 90, for example, holds number 3, "Zażółć".
        const QString expected = texts[k % texts.size()].toString();
        EXPECT_EQ(row.TextAt(0, pool), expected) << "row " << k;
        EXPECT_EQ(row.TextAt(0, pool).isNull(), texts[k % texts.size()].isNull()) << "row " << k;
    }
    EXPECT_FALSE(row.Next());
}

// A kept statement executed again before its rows were read to the end, or
// after Finish, reads its new rows from the first; a kept write counts the
// rows it changed.
TEST_F(DbTableTest, AKeptStatementRunAgainMidwayReadsItsNewRowsFromTheFirst)
{
    // B and C share the amount 2, so a limit of 1 selects three rows, 2 selects two and 3 none.
    for (const auto& [name, amount] : {std::pair{u"A", "1"}, std::pair{u"B", "2"}, std::pair{u"C", "2"}})
        AddBonus(QString::fromUtf16(name), M(amount));
    TDbRow row(Db.NewQuery(QStringLiteral("SELECT nazwa FROM premia WHERE kwota >= :kwota ORDER BY nazwa")));
    // Reads at most the given number of rows; -1 counts downwards away from zero, so it reads to
    // the end. The count is tested before Next is called, so names(2) does not touch the third row
    // and leaves the statement in the middle.
    const auto names = [&](int rows) {
        QStringList read;
        while (rows-- != 0 && row.Next())
            read << row.Text(u"nazwa");
        return read.join(u',');
    };
    Db.ExecRow(row, {{QStringLiteral("kwota"), SqlCurrency(M("1"))}});
    // C is still unread here. The next run must begin at B, the first row of its own result, and
    // not continue with what was left.
    EXPECT_EQ(names(2), QStringLiteral("A,B"));
    Db.ExecRow(row, {{QStringLiteral("kwota"), SqlCurrency(M("2"))}});
    EXPECT_EQ(names(-1), QStringLiteral("B,C"));
    Db.ExecRow(row, {{QStringLiteral("kwota"), SqlCurrency(M("1"))}});
    EXPECT_EQ(names(1), QStringLiteral("A"));
    row.Finish();
    // After Finish there is no current result, so Next reports no row until the statement is
    // executed again.
    EXPECT_FALSE(row.Next());
    Db.ExecRow(row, {{QStringLiteral("kwota"), SqlCurrency(M("3"))}});
    EXPECT_EQ(names(-1), QString());

    TDbRow update(Db.NewQuery(QStringLiteral("UPDATE premia SET stan = 2 WHERE kwota = :kwota")));
    Db.ExecRow(update, {{QStringLiteral("kwota"), SqlCurrency(M("2"))}});
    // The count is that of the rows matched by this run, B and C; the query further down confirms
    // that they were written.
    EXPECT_EQ(update.RowsAffected(), 2);
    update.Finish();
    EXPECT_EQ(Db.GetValue(QStringLiteral("SELECT COUNT(*) FROM premia WHERE stan = 2")).toInt(), 2);
}

// A kept statement is not run without a value for each of its parameters,
// and a kept write that breaks a rule of the database is an error that names
// the rule, as the driver's is, and leaves the table as it was.
TEST_F(DbTableTest, AKeptStatementLackingAParameterOrBreakingARuleIsRefused)
{
    const qint64 id = AddBonus(QStringLiteral("A"), M("1"));
    TDbRow update(Db.NewQuery(QStringLiteral("UPDATE premia SET nazwa = :nazwa WHERE id = :id")));
    // SQLite reads an unbound parameter as NULL, so without this refusal the update would compare
    // id with NULL, match no row and look like a success.
    EXPECT_THROW(Db.ExecRow(update, {{QStringLiteral("nazwa"), QStringLiteral("B")}}), EDatabaseError);
    TDbRow insert(Db.NewQuery(QStringLiteral("INSERT INTO premia (id, id_firma, wersja) VALUES (:id, 1, 0)")));
    try {
        // The id belongs to the row added above, so the insert breaks the primary key, which is
        // reported as Unique from the native code and the database's text.
        Db.ExecRow(insert, {{QStringLiteral("id"), id}});
        ADD_FAILURE() << "a second row of the same key was written";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(BrokenConstraint(TDbKind::SQLite, e.NativeCode(), e.DatabaseText()), TDbConstraint::Unique)
            << e.NativeCode().toStdString() << " " << e.DatabaseText().toStdString();
    }
    // Joins the row count with the name, so "1A" shows in one value that there is still one row
    // and that its name is unchanged.
    EXPECT_EQ(Db.GetValue(QStringLiteral("SELECT COUNT(*) || nazwa FROM premia")).toString(), QStringLiteral("1A"));
}

// A failure of the database after the first row is an error, not the end of
// the rows: a calculation would go on with part of a person's items.
TEST_F(DbTableTest, AFailureAfterTheFirstRowIsAnErrorNotTheEndOfTheRows)
{
    // abs() of the least integer fails, on the row given only.
    const QString sql = QStringLiteral("SELECT CASE WHEN n = :zla THEN abs(-9223372036854775807 - (n = :zla)) ELSE n END "
                                       "AS v FROM (SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3)");
    // With 2 as the parameter the second row computes -9223372036854775807 - 1, the least 64-bit
    // integer. Its absolute value does not fit, so SQLite raises an error while stepping, after
    // row 1 was already delivered.
    TDbRow selected = Db.Select(sql, {{QStringLiteral("zla"), 2}});
    ASSERT_TRUE(selected.Next());
    EXPECT_EQ(selected.Int(u"v"), 1);
    EXPECT_THROW(selected.Next(), EDatabaseError);
    TDbRow kept(Db.NewQuery(sql));
    // The same failure moved to the third row, this time for a kept statement: two rows read
    // normally and the third call throws.
    Db.ExecRow(kept, {{QStringLiteral("zla"), 3}});
    ASSERT_TRUE(kept.Next());
    ASSERT_TRUE(kept.Next());
    EXPECT_EQ(kept.Int(u"v"), 2);
    EXPECT_THROW(kept.Next(), EDatabaseError);
    // The statement is whole again for the next run.
    Db.ExecRow(kept, {{QStringLiteral("zla"), 0}});
    // No n equals 0, so no row overflows, and all three must come even though the run before ended
    // in an error.
    int rows = 0;
    while (kept.Next())
        ++rows;
    EXPECT_EQ(rows, 3);
}

// ---------------------------------------------------------------- statements

TEST_F(DbTableTest, StatementsListTheColumnsInTableOrderWithTheVersionLast)
{
    // Given as kwota, then nazwa, while the statements below list nazwa first: the order comes
    // from the table description, not from the caller.
    const TSqlParams values{{QStringLiteral("kwota"), M("1")}, {QStringLiteral("nazwa"), QStringLiteral("x")}};
    struct Case {
        const char* Name;
        QString Sql;
        const char16_t* Expected;
    };
    // An insert writes the version as a literal 0, and the updates raise it inside the SQL with
    // wersja + 1, so the database does the counting. The expected status is also written as a
    // literal, which leaves the name :stan free for the new value: the approval sets stan = :stan
    // and still requires stan = 1. The neutral update touches neither the version nor the audit
    // columns.
    const Case cases[] = {
        {"insert", Bonuses.InsertStatement(values, Created).Sql,
         u"INSERT INTO premia (nazwa, kwota, utworzyl, data_utworzenia, zmienil, data_modyfikacji, wersja) "
         u"VALUES (:nazwa, :kwota, :utworzyl, :data_utworzenia, :zmienil, :data_modyfikacji, 0)"},
        {"insert returning the id on SQL Server",
         Bonuses.InsertStatement({{QStringLiteral("nazwa"), QStringLiteral("x")}}, Created, TDbKind::SqlServer, true).Sql,
         u"INSERT INTO premia (nazwa, utworzyl, data_utworzenia, zmienil, data_modyfikacji, wersja) OUTPUT INSERTED.id "
         u"VALUES (:nazwa, :utworzyl, :data_utworzenia, :zmienil, :data_modyfikacji, 0)"},
        {"versioned", Bonuses.VersionedStatement(3, 2, values, Changed).Sql,
         u"UPDATE premia SET nazwa = :nazwa, kwota = :kwota, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, "
         u"wersja = wersja + 1 WHERE id = :id AND wersja = :wersja"},
        {"versioned draft", Bonuses.VersionedStatement(3, 2, values, Changed, {QStringLiteral("stan"), 1}).Sql,
         u"UPDATE premia SET nazwa = :nazwa, kwota = :kwota, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, "
         u"wersja = wersja + 1 WHERE id = :id AND wersja = :wersja AND stan = 1"},
        {"approval", Bonuses.UpdateStatement(3, {{QStringLiteral("stan"), 2}}, Changed, {QStringLiteral("stan"), 1}).Sql,
         u"UPDATE premia SET stan = :stan, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, "
         u"wersja = wersja + 1 WHERE id = :id AND stan = 1"},
        {"bump", Bonuses.UpdateStatement(3, values, Changed).Sql,
         u"UPDATE premia SET nazwa = :nazwa, kwota = :kwota, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, "
         u"wersja = wersja + 1 WHERE id = :id"},
        {"neutral", Bonuses.NeutralStatement(3, {{QStringLiteral("kwota"), M("1")}}).Sql,
         u"UPDATE premia SET kwota = :kwota WHERE id = :id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Sql, QString::fromUtf16(c.Expected));
    }
    // The audit columns and the version are not in the list given to the table; TDbAudit::Full
    // adds them at the end.
    EXPECT_EQ(Bonuses.SelectSql(), QStringLiteral("SELECT id, id_firma, nazwa, kwota, data_od, aktywny, stan, utworzyl, "
                                                  "data_utworzenia, zmienil, data_modyfikacji, wersja FROM premia"));
}

TEST_F(DbTableTest, ValuesThatTheWriteMayNotTakeAreFaultsOfTheCode)
{
    const qint64 id = AddBonus(QStringLiteral("A"), M("1"));
    struct Case {
        const char* Name;
        std::function<void()> Write;
    };
    // Each case must be refused with EArgumentException, the sign of a wrong call, and not with
    // the EDatabaseError of a failing database. The key, the version and the creator are not the
    // caller's to set on an update, and 1.5 is refused for being a double, although it would be
    // exact.
    const Case cases[] = {
        {"unknown column", [&] { Bonuses.Update(Db, id, {{QStringLiteral("brak"), 1}}, Changed); }},
        {"column twice",
         [&] {
             Bonuses.Update(Db, id,
                            {{QStringLiteral("nazwa"), QStringLiteral("a")}, {QStringLiteral("nazwa"), QStringLiteral("b")}},
                            Changed);
         }},
        {"money as a double", [&] { Bonuses.Update(Db, id, {{QStringLiteral("kwota"), QVariant(1.5)}}, Changed); }},
        {"the key", [&] { Bonuses.Update(Db, id, {{QStringLiteral("id"), 9}}, Changed); }},
        {"the version", [&] { Bonuses.Update(Db, id, {{QStringLiteral("wersja"), 9}}, Changed); }},
        {"the creator on update",
         [&] { Bonuses.Update(Db, id, {{QStringLiteral("utworzyl"), QStringLiteral("x")}}, Changed); }},
        {"audit on a recalculation",
         [&] { Bonuses.UpdateNeutral(Db, id, {{QStringLiteral("data_modyfikacji"), Changed.Time}}); }},
        {"no time in the stamp", [&] { Bonuses.Update(Db, id, {{QStringLiteral("kwota"), M("2")}}, TDbStamp()); }},
        {"status column missing", [&] { Bonuses.UpdateIfStatus(Db, id, {QStringLiteral("brak"), 1}, {}, Changed); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_THROW(c.Write(), EArgumentException);
    }
    // The version is still 0, so none of the refused calls reached the row.
    EXPECT_EQ(Stored(id).Version, 0);
    // Table and column names go into the SQL as plain text and cannot be bound like values, so the
    // constructor checks them.
    EXPECT_THROW(TDbTable(QStringLiteral("t; DROP TABLE premia"), {{u"id", Int}}), EArgumentException);
    EXPECT_THROW(TDbTable(QStringLiteral("t"), {{u"id", Int}, {u"a b", Text}}), EArgumentException);
}

// ---------------------------------------------------------------- writes

TEST_F(DbTableTest, InsertWritesTheStampAndVersionZeroAndStorageRules)
{
    // Gives an empty name and an empty date on purpose, to see how they are stored; the status is
    // left to its default.
    const qint64 id = Bonuses.InsertAndGetId(Db,
                                             {{QStringLiteral("id_firma"), 7},
                                              {QStringLiteral("nazwa"), QString()},
                                              {QStringLiteral("kwota"), M("12.30")},
                                              {QStringLiteral("data_od"), QDate()},
                                              {QStringLiteral("aktywny"), true}},
                                             Created);
    // The second insert names just one column, and its id follows the first, so the returned id is
    // that of the row just written.
    EXPECT_EQ(Bonuses.InsertAndGetId(Db, {{QStringLiteral("id_firma"), 7}}, Created), id + 1);
    // typeof is evaluated by SQLite and tells NULL from an empty text, which a value read into a
    // QString could hide.
    QSqlQuery q = Db.OpenQuery(QStringLiteral("SELECT typeof(nazwa), typeof(data_od), aktywny, utworzyl, zmienil, "
                                              "data_utworzenia, data_modyfikacji, wersja FROM premia WHERE id = :id"),
                               {{QStringLiteral("id"), id}});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("null"));  // an empty text is NULL
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("null"));  // so is an empty date
    EXPECT_EQ(q.value(2).toInt(), 1);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("anna"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("anna"));
    EXPECT_EQ(ReadDateTime(q.value(5)), Created.Time);
    // On insert the modification columns get the same user and time as the creation ones, so they
    // are filled from the start.
    EXPECT_EQ(ReadDateTime(q.value(6)), Created.Time);
    EXPECT_EQ(q.value(7).toInt(), 0);
}

TEST_F(DbTableTest, VersionedUpdateChangesOneRowOrRaisesTheAreasConflict)
{
    const qint64 id = AddBonus(QStringLiteral("Roczna"), M("100"));
    const qint64 other = AddBonus(QStringLiteral("Kwartalna"), M("50"));
    // The row is at version 0, so the comparison holds, one row changes and the version becomes 1.
    // The message is needed only for a conflict and goes unused here.
    EXPECT_EQ(Bonuses.UpdateVersioned<ETestConflictError>(Db, id, 0, {{QStringLiteral("kwota"), M("120")}}, Changed,
                                                          QStringLiteral("nieużywane")),
              1);
    TStored s = Stored(id);
    EXPECT_EQ(s.Amount, M("120"));
    EXPECT_EQ(s.Version, 1);
    EXPECT_EQ(s.CreatedBy, QStringLiteral("anna"));
    EXPECT_EQ(s.CreatedAt, Created.Time);
    EXPECT_EQ(s.ModifiedBy, QStringLiteral("jan"));
    EXPECT_EQ(s.ModifiedAt, Changed.Time);

    // A save from a dialog that read version 0 before: refused, nothing written.
    const QString message =
        QStringLiteral("Premię zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie.");
    // The row is now at version 1, so the condition on version 0 matches nothing. No changed row
    // is turned into the area's exception, with the caller's message.
    ExpectErrorMessage<ETestConflictError>(
        [&] {
            Bonuses.UpdateVersioned<ETestConflictError>(Db, id, 0, {{QStringLiteral("kwota"), M("1")}}, Changed, message);
        },
        message);
    // A draft-only save of a row that is no longer a draft is a conflict too.
    Db.ExecSQL(QStringLiteral("UPDATE premia SET stan = 2 WHERE id = :id"), {{QStringLiteral("id"), other}});
    // The plain SQL above changed the status but not the version, so version 0 still matches and
    // it is the status condition alone that stops the save.
    ExpectErrorMessage<ETestConflictError>(
        [&] {
            Bonuses.UpdateVersioned<ETestConflictError>(Db, other, 0, {{QStringLiteral("kwota"), M("1")}}, Changed,
                                                        message, {QStringLiteral("stan"), 1});
        },
        message);
    // The figures from before both refused saves: 120 from the one that succeeded, and 50 never
    // touched.
    EXPECT_EQ(Stored(id).Amount, M("120"));
    EXPECT_EQ(Stored(other).Amount, M("50"));
    EXPECT_EQ(Stored(other).Version, 0);
}

TEST_F(DbTableTest, BumpStatusAndNeutralUpdatesReturnTheRowsTheyChanged)
{
    const qint64 id = AddBonus(QStringLiteral("Roczna"), M("100"));

    // Bump without compare: whatever version the caller read.
    EXPECT_EQ(Bonuses.Update(Db, id, {{QStringLiteral("nazwa"), QStringLiteral("Roczna 2026")}}, Changed), 1);
    // No row has this id. The plain update reports 0 and does not throw, so a caller who needs the
    // row must look at the result.
    EXPECT_EQ(Bonuses.Update(Db, id + 100, {{QStringLiteral("nazwa"), QStringLiteral("x")}}, Changed), 0);
    EXPECT_EQ(Stored(id).Version, 1);

    // Approval: only a draft is approved, once.
    const TDbStatus draft{QStringLiteral("stan"), 1};
    // The first call finds status 1 and sets 2; the same call again finds 2, matches nothing and
    // returns 0, so of two approvals one takes effect.
    EXPECT_EQ(Bonuses.UpdateIfStatus(Db, id, draft, {{QStringLiteral("stan"), 2}}, Changed), 1);
    EXPECT_EQ(Bonuses.UpdateIfStatus(Db, id, draft, {{QStringLiteral("stan"), 2}}, Changed), 0);
    TStored s = Stored(id);
    EXPECT_EQ(s.Status, 2);
    // One from the rename and one from the approval. The calls that changed no row did not raise
    // it.
    EXPECT_EQ(s.Version, 2);

    // A recalculation writes its figures and nothing else.
    EXPECT_EQ(Bonuses.UpdateNeutral(Db, id, {{QStringLiteral("kwota"), M("99.99")}}), 1);
    EXPECT_EQ(Bonuses.UpdateNeutral(Db, id + 100, {{QStringLiteral("kwota"), M("1")}}), 0);
    const TStored after = Stored(id);
    EXPECT_EQ(after.Amount, M("99.99"));
    // The amount changed while the version stayed at 2, so a recalculation does not put a user
    // with the row open into conflict.
    EXPECT_EQ(after.Version, 2);
    EXPECT_EQ(after.ModifiedBy, QStringLiteral("jan"));
    EXPECT_EQ(after.ModifiedAt, Changed.Time);

    EXPECT_EQ(Bonuses.Delete(Db, id), 1);
    // Deleting a row that is already gone returns 0 and is not an error.
    EXPECT_EQ(Bonuses.Delete(Db, id), 0);
}

TEST_F(DbTableTest, ATableWithATextKeyAndNoVersion)
{
    // Has no audit set, but does have the column data_modyfikacji and a text key in place of id.
    const TDbTable settings(QStringLiteral("ustawienie"),
                            {{u"nazwa", Text}, {u"wartosc", Text}, {u"data_modyfikacji", DateTime}}, TDbAudit::None,
                            QStringLiteral("nazwa"));
    const TSqlParams one{{QStringLiteral("wartosc"), QStringLiteral("1")}};
    Db.ExecSQL(QStringLiteral("CREATE TABLE ustawienie (nazwa VARCHAR(100) NOT NULL PRIMARY KEY, wartosc VARCHAR(100), "
                              "data_modyfikacji TIMESTAMP)"));
    // The stamp fills data_modyfikacji because the table has that column. There is no user column
    // and no version in the statement, as the table has neither.
    EXPECT_EQ(settings.UpdateStatement(QStringLiteral("a"), one, Changed).Sql,
              QStringLiteral("UPDATE ustawienie SET wartosc = :wartosc, data_modyfikacji = :data_modyfikacji "
                             "WHERE nazwa = :nazwa"));
    // Returns 0 while the row does not exist, so a caller can try the update first and insert when
    // nothing was changed.
    EXPECT_EQ(settings.Update(Db, QStringLiteral("a"), one, Changed), 0);
    EXPECT_EQ(settings.Insert(Db, TSqlParams{{QStringLiteral("nazwa"), QStringLiteral("a")}} + one, Changed), 1);
    EXPECT_EQ(settings.Update(Db, QStringLiteral("a"), {{QStringLiteral("wartosc"), QStringLiteral("2")}}, Changed), 1);
    // Without a version column there is nothing to compare, so the call is refused as a wrong use
    // and not reported as a conflict.
    EXPECT_THROW(settings.UpdateVersioned<ETestConflictError>(Db, QStringLiteral("a"), 0, {}, Changed, QString()),
                 EArgumentException);
}

// ---------------------------------------------------------------- errors

TEST_F(DbTableTest, AFailedStatementKeepsItsSqlForTheLogAndOutOfTheMessage)
{
    AddBonus(QStringLiteral("Roczna"), M("100"));
    // A text that occurs nowhere else, so finding it in the log would mean that a bound value was
    // written there.
    const QString secret = QStringLiteral("Tajne-Haslo-77");
    // The NULL is part of the statement and breaks the NOT NULL rule of id_firma, while the name
    // goes in as a parameter: one part belongs in the log, the other does not.
    const QString sql = QStringLiteral("INSERT INTO premia (id_firma, nazwa, wersja) VALUES (NULL, :nazwa, 0)");
    try {
        Db.ExecSQL(sql, {{QStringLiteral("nazwa"), secret}});
        FAIL() << "a NULL went into a NOT NULL column";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Statement(), sql);
        EXPECT_TRUE(e.Details().contains(sql)) << e.Details().toStdString();
        // The SQL is available from Statement and Details, but must not be in the message meant
        // for the user.
        EXPECT_FALSE(e.message().contains(QStringLiteral("INSERT INTO")));
        // The user reads a Polish sentence; SQLite's own words are for the log.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Zapis narusza regułę bazy danych"))) << e.message().toStdString();
        EXPECT_TRUE(e.Details().contains(QStringLiteral("NOT NULL"))) << e.Details().toStdString();
    }
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("[BŁĄD]")));
    EXPECT_TRUE(log.contains(sql)) << log.toStdString();
    EXPECT_FALSE(log.contains(secret));  // parameter values never reach the log

    // A statement that cannot even be prepared, and a closed connection.
    EXPECT_THROW(Db.Select(QStringLiteral("SELECT brak FROM premia")), EDatabaseError);
    // Preparing fails before a row or a parameter is involved, and the statement must still be in
    // the log.
    EXPECT_TRUE(LogText().contains(QStringLiteral("SELECT brak FROM premia")));
    Db.Disconnect();
    try {
        Db.ExecSQL(QStringLiteral("DELETE FROM premia"));
        FAIL() << "a closed connection ran a statement";
    } catch (const EDatabaseError& e) {
        // A closed connection has a message of its own, and the exception still carries the
        // statement that was asked for.
        EXPECT_EQ(e.message(), QStringLiteral("Brak połączenia z bazą danych."));
        EXPECT_EQ(e.Statement(), QStringLiteral("DELETE FROM premia"));
    }
}

// ---------------------------------------------------------------- database kind

TEST(DbKind, DecidedOnceFromTheProviderAndKeptByTheConnection)
{
    struct Case {
        const char16_t* Provider;
        const char16_t* Options;
        TDbKind Kind;
    };
    // The provider name is compared trimmed and without regard to case. "SQL Server" turns into
    // the Compact kind through its options alone, an unknown name gives Other, and just an empty
    // one gives None.
    const Case cases[] = {
        {u"SQL Server", u"", TDbKind::SqlServer},
        {u" sql server ", u"", TDbKind::SqlServer},
        {u"SQL Server", u"SQL Server.Provider=prCompact", TDbKind::SqlServerCompact},
        {u"SQL Server Compact", u"", TDbKind::SqlServerCompact},
        {u"sqlite", u"", TDbKind::SQLite},
        {u"PostgreSQL", u"", TDbKind::PostgreSql},
        {u"Access", u"", TDbKind::Other},
        {u"", u"", TDbKind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.Provider).toStdString());
        EXPECT_EQ(DbKindOfProvider(QString::fromUtf16(c.Provider), QString::fromUtf16(c.Options)), c.Kind);
    }
    EXPECT_EQ(DbKindCaption(TDbKind::SqlServer), QStringLiteral("SQL Server"));
    // A number outside the enum, forced in by a cast, must raise a range error and not return some
    // caption.
    EXPECT_THROW(DbKindCaption(static_cast<TDbKind>(99)), ERangeError);
    EXPECT_THROW(DbColumnKindCaption(static_cast<TDbColumnKind>(99)), ERangeError);

    QTemporaryDir dir;
    TdmDatabase db;
    EXPECT_EQ(db.Kind(), TDbKind::None);
    TDbConnectionParams missing = NewSqliteParams(dir.filePath(QStringLiteral("brak.db")));
    // With these options cleared, opening a file that does not exist fails and does not create it,
    // which gives the failed connection needed here.
    missing.SpecificOptions.clear();
    EXPECT_FALSE(db.Connect(missing));
    // A failed Connect must not leave the kind of the database it tried to open.
    EXPECT_EQ(db.Kind(), TDbKind::None);
    ASSERT_TRUE(db.Connect(NewSqliteParams(dir.filePath(QStringLiteral("a.db")))));
    EXPECT_EQ(db.Kind(), TDbKind::SQLite);
    EXPECT_TRUE(IsSqlite(db));
    // Callers put both parts into a query, one near the start and one at the end. On SQLite the
    // first is empty and the second carries the limit, so together they give " LIMIT 1".
    EXPECT_EQ(SqlTop(db, 1) + SqlLimit(db, 1), QStringLiteral(" LIMIT 1"));
    db.Disconnect();
    EXPECT_EQ(db.Kind(), TDbKind::None);
}

}  // namespace
