// The money rule of the data module on real databases: amounts written as
// exact decimals come back to the ten-thousandth, and sums of many amounts
// come back to the grosz, on SQLite (whose DECIMAL columns keep REAL) and, when
// PELVO_TEST_MSSQL names one, on SQL Server.

#include "core/uDataModule.h"
#include "core/uDbTable.h"
#include "tests/common/TestMoney.h"
#include "tests/core/TempSqlite.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using enum TDbColumnKind;

const TDbTable Amounts(QStringLiteral("pelvo_test_kwota"),
                       {{u"id", Int}, {u"kwota", Money}, {u"stawka", Money}});

constexpr int ManyRows = 100000;

void CreateAmounts(TdmDatabase& db)
{
    if (TableExists(db, Amounts.Name()))
        db.ExecSQL(QStringLiteral("DROP TABLE ") + Amounts.Name());
    db.ExecSQL(QStringLiteral("CREATE TABLE pelvo_test_kwota (id ") + SqlIdentityColumn(db) +
               QStringLiteral(", kwota DECIMAL(18,2), stawka DECIMAL(18,4))"));
}

// `count` rows of each amount, through one prepared statement in one transaction.
void InsertMany(TdmDatabase& db, const QList<Currency>& amounts, int count)
{
    db.RunInTransaction([&] {
        const TDbStatement insert = Amounts.InsertStatement({{QStringLiteral("kwota"), Currency()}}, TDbStamp());
        QSqlQuery q = db.NewQuery(insert.Sql);
        for (int i = 0; i < count; ++i)
            for (Currency amount : amounts) {
                db.BindValue(q, QStringLiteral("kwota"), SqlCurrency(amount));
                db.Exec(q);
            }
    });
}

Currency SumOf(TdmDatabase& db, const QString& expression)
{
    TDbRow row = db.Select(QStringLiteral("SELECT ") + expression + QStringLiteral(" AS suma FROM pelvo_test_kwota"));
    EXPECT_TRUE(row.Next());
    return row.MoneySum(u"suma");
}

// Amounts whose binary fractions are inexact, large ones, negative ones.
const QList<Currency> RoundTripAmounts = {M("0.01"), M("0.10"), M("0.20"), M("0.29"), M("-0.01"), M("1234.56"),
                                          M("4242.42"), M("-1000000.01"), M("0"), M("99999999999.99")};

void ExpectRoundTrip(TdmDatabase& db)
{
    CreateAmounts(db);
    for (Currency amount : RoundTripAmounts) {
        SCOPED_TRACE(amount.toString(2).toStdString());
        const Currency rate = amount + M("0.0001");
        const qint64 id = Amounts.InsertAndGetId(db, {{QStringLiteral("kwota"), amount}, {QStringLiteral("stawka"), rate}});
        TDbRow row = db.Select(Amounts.SelectSql() + QStringLiteral(" WHERE id = :id"), {{QStringLiteral("id"), id}});
        ASSERT_TRUE(row.Next());
        EXPECT_EQ(row.Money(u"kwota"), amount);
        EXPECT_EQ(row.Money(u"stawka"), rate);
        row.Finish();
        // The stored amount is found by the amount.
        EXPECT_EQ(ReadInt(db.GetValue(
                      QStringLiteral("SELECT COUNT(*) FROM pelvo_test_kwota WHERE id = :id AND kwota = :kwota"),
                      {{QStringLiteral("id"), id}, {QStringLiteral("kwota"), amount}})),
                  1);
    }
}

// 100,000 amounts of 0.10 and as many of 0.20: 30,000.00 to the grosz, by the
// kit's sum and by a plain SUM read to whole grosze; likewise amounts large
// enough for a binary sum to drift by whole grosze.
void ExpectExactSums(TdmDatabase& db)
{
    CreateAmounts(db);
    InsertMany(db, {M("0.10"), M("0.20")}, ManyRows);
    EXPECT_EQ(ReadInt(db.GetValue(QStringLiteral("SELECT COUNT(*) FROM pelvo_test_kwota"))), 2 * ManyRows);
    EXPECT_EQ(SumOf(db, SqlMoneySum(db, QStringLiteral("kwota"))), M("30000.00"));
    EXPECT_EQ(SumOf(db, QStringLiteral("SUM(kwota)")), M("30000.00"));

    CreateAmounts(db);
    InsertMany(db, {M("12345678.91"), M("-0.07"), M("0.03")}, ManyRows);
    EXPECT_EQ(SumOf(db, SqlMoneySum(db, QStringLiteral("kwota"))), M("1234567887000.00"));
    // No rows: a sum of nothing reads as 0.
    db.ExecSQL(QStringLiteral("DELETE FROM pelvo_test_kwota"));
    EXPECT_EQ(SumOf(db, SqlMoneySum(db, QStringLiteral("kwota"))), M("0"));
}

class MoneyStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(Db.Connect(NewSqliteParams(Dir.filePath(QStringLiteral("money.db"))))) << Db.LastError().toStdString();
    }
    QTemporaryDir Dir;
    TdmDatabase Db;
};

TEST_F(MoneyStorageTest, AmountsComeBackToTheTenThousandth)
{
    ExpectRoundTrip(Db);
}

TEST_F(MoneyStorageTest, SumsOfManyAmountsAreExactToTheGrosz)
{
    ExpectExactSums(Db);
}

// SQLite keeps the REAL nearest to the amount; bound as a number, it is a
// number also where no column gives it affinity (a text would compare above
// every number).
TEST_F(MoneyStorageTest, AnAmountIsANumberInSqliteExpressions)
{
    EXPECT_EQ(ReadInt(Db.GetValue(QStringLiteral("SELECT :a < 1 AND :a > 0"), {{QStringLiteral("a"), M("0.10")}})), 1);
    EXPECT_EQ(ReadCurrency(Db.GetValue(QStringLiteral("SELECT :a + :b"),
                                       {{QStringLiteral("a"), M("0.10")}, {QStringLiteral("b"), M("0.20")}})),
              M("0.30"));
    CreateAmounts(Db);
    Amounts.Insert(Db, {{QStringLiteral("kwota"), M("0.10")}});
    EXPECT_EQ(ReadString(Db.GetValue(QStringLiteral("SELECT typeof(kwota) FROM pelvo_test_kwota"))),
              QStringLiteral("real"));
}

TEST(MoneyValues, SumsAreReadToWholeGroszeAndAmountsToTheTenThousandth)
{
    struct Case {
        const char* Name;
        QVariant Value;
        const char* Amount;
        const char* Sum;
    };
    const Case cases[] = {
        {"a drifted binary sum", QVariant(10000.000000018848), "10000.0000", "10000.00"},
        {"below by a hair", QVariant(2999999.9699999997), "2999999.9700", "2999999.97"},
        {"negative", QVariant(-0.30000000000000004), "-0.3000", "-0.30"},
        {"half a grosz of a rate sum", QVariant(QStringLiteral("1.2350")), "1.2350", "1.24"},
        {"decimal text of SQL Server", QVariant(QStringLiteral("30000.00")), "30000.0000", "30000.00"},
        {"NULL", QVariant(), "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ReadCurrency(c.Value), M(c.Amount));
        EXPECT_EQ(ReadMoneySum(c.Value), M(c.Sum));
    }
}

// Runs only when PELVO_TEST_MSSQL holds an ODBC connection string to a
// database in which the test may create and drop a table.
TEST(MoneyStorageSqlServer, AmountsAndSumsAreExact)
{
    const QString cs = qEnvironmentVariable("PELVO_TEST_MSSQL");
    if (cs.isEmpty())
        GTEST_SKIP() << "PELVO_TEST_MSSQL is not set";
    TdmDatabase db;
    ASSERT_TRUE(db.ConnectByString(cs)) << db.LastError().toStdString();
    ASSERT_EQ(db.Kind(), TDbKind::SqlServer);
    ExpectRoundTrip(db);
    ExpectExactSums(db);
    db.ExecSQL(QStringLiteral("DROP TABLE pelvo_test_kwota"));
}

}  // namespace
