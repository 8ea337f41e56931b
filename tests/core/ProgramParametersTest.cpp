/*
 * Checks the stored program parameters on a real SQLite file and, in a last test without a
 * database, how dates become text. The fixture connects and lets the migrator build the table from
 * the registered schema steps, so the tests meet the same table that those steps make. Put()
 * writes rows past TProgramParameters, which allows values its own setters would not produce, and
 * Rows() counts what is really stored.
 */
#include "core/uDataModule.h"
#include "base/uDateTexts.h"
#include "core/uDbMigrator.h"
#include "base/uLog.h"
#include "core/uProgramParameters.h"
#include "tests/core/TempSqlite.h"
#include "tests/common/TestLog.h"

#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QString S(const char16_t* s) { return QString::fromUtf16(s); }

class ProgramParametersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SetLogFileName(Dir.filePath(QStringLiteral("test.log")));
        ASSERT_TRUE(Db.Connect(NewSqliteParams(Dir.filePath(QStringLiteral("p.db"))))) << Db.LastError().toStdString();
        TDbMigrator m;
        RegisterProgramParametersSchemaSteps(m);
        QString error;
        ASSERT_TRUE(m.Migrate(&Db, error)) << error.toStdString();
    }
    // The log must leave Dir before the folder is deleted with the fixture.
    void TearDown() override { SetLogFileName(TestMainLogFile()); }
    // Stores name and value exactly as given, blanks and NULL included.
    void Put(const QString& name, const QVariant& value)
    {
        Db.ExecSQL(QStringLiteral("INSERT INTO parametr_programu (nazwa, wartosc) VALUES (:n, :v)"),
                   {{QStringLiteral("n"), name}, {QStringLiteral("v"), value}});
    }
    int Rows() { return ReadInt(Db.GetValue(QStringLiteral("SELECT COUNT(*) FROM parametr_programu"))); }

    // Declared before Db, so it is destroyed after it: the database is closed before its folder is
    // removed.
    QTemporaryDir Dir;
    TdmDatabase Db;
};

TEST_F(ProgramParametersTest, TypedReadsFallBackToTheDefault)
{
    TProgramParameters p(&Db);
    Put(QStringLiteral("b1"), QStringLiteral(" 1 "));
    Put(QStringLiteral("b0"), QStringLiteral("0"));
    // The word "true" is not a stored form of a boolean, so the read gives back the default. It is
    // asked with both defaults below, since one alone could pass by chance.
    Put(QStringLiteral("btrue"), QStringLiteral("true"));
    Put(QStringLiteral("iempty"), QStringLiteral(""));
    Put(QStringLiteral("i12"), QStringLiteral(" 12 "));
    // Digits followed by other text are no number: the read gives 7, not 12.
    Put(QStringLiteral("ix"), QStringLiteral("12x"));
    Put(QStringLiteral("snull"), QVariant(QMetaType::fromType<QString>()));
    EXPECT_TRUE(p.GetBoolean(QStringLiteral("b1"), false));
    EXPECT_FALSE(p.GetBoolean(QStringLiteral("b0"), true));
    EXPECT_TRUE(p.GetBoolean(QStringLiteral("btrue"), true));
    EXPECT_FALSE(p.GetBoolean(QStringLiteral("btrue"), false));
    EXPECT_TRUE(p.GetBoolean(QStringLiteral("brak"), true));
    EXPECT_EQ(p.GetInteger(QStringLiteral("iempty"), 7), 7);
    EXPECT_EQ(p.GetInteger(QStringLiteral("i12"), 7), 12);
    EXPECT_EQ(p.GetInteger(QStringLiteral("ix"), 7), 7);
    // A row holding NULL exists and reads as an empty string; the default "d" is only for a name
    // with no row.
    EXPECT_EQ(p.GetString(QStringLiteral("snull"), QStringLiteral("d")), QString());
    EXPECT_TRUE(p.Exists(QStringLiteral("snull")));
    EXPECT_EQ(p.GetString(QStringLiteral("brak"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_FALSE(p.Exists(QStringLiteral("brak")));
}

TEST_F(ProgramParametersTest, WritesUpdateOrInsertAndDelete)
{
    TProgramParameters p(&Db);
    p.SetInteger(QStringLiteral("kopia_liczba_zachowanych"), 14);
    p.SetBoolean(QStringLiteral("kopia_automatyczna"), true);
    p.SetString(QStringLiteral("kopia_katalog"), S(u"/dane/kopie ąę"));
    EXPECT_EQ(Rows(), 3);
    // A boolean is kept as text, "1" for true.
    EXPECT_EQ(p.GetString(QStringLiteral("kopia_automatyczna")), QStringLiteral("1"));
    EXPECT_EQ(p.GetInteger(QStringLiteral("kopia_liczba_zachowanych"), 0), 14);

    const QString before = ReadString(Db.GetValue(
        QStringLiteral("SELECT data_modyfikacji FROM parametr_programu WHERE nazwa = 'kopia_katalog'")));
    // Lets the clock move on, so the two time stamps can differ.
    QThread::msleep(5);
    // The value is the same as before, yet the write must still renew data_modyfikacji and add no
    // row.
    p.SetString(QStringLiteral("kopia_katalog"), S(u"/dane/kopie ąę"));
    const QString after = ReadString(Db.GetValue(
        QStringLiteral("SELECT data_modyfikacji FROM parametr_programu WHERE nazwa = 'kopia_katalog'")));
    EXPECT_EQ(Rows(), 3);
    // Compared as text, which works because a later stamp also sorts later.
    EXPECT_LT(before, after);

    p.Delete(QStringLiteral("kopia_katalog"));
    // Deleting a name that is already gone is no error.
    p.Delete(QStringLiteral("kopia_katalog"));
    EXPECT_EQ(Rows(), 2);
}

TEST_F(ProgramParametersTest, NamesAndValuesAreChecked)
{
    TProgramParameters p(&Db);
    // Both lengths are exactly at their limits and accepted; 101 and 4001 below are refused.
    p.SetString(QString(100, u'n'), QString(4000, u'w'));
    EXPECT_EQ(p.GetString(QString(100, u'n')).size(), 4000);
    struct Case {
        const char* Name;
        // Holds the call back until the loop runs it inside its try block.
        std::function<void()> Call;
        QString Message;
    };
    const Case cases[] = {
        {"blank name", [&] { p.SetString(QStringLiteral("   "), QString()); },
         S(u"Parametry programu: podaj nazwę parametru.")},
        {"blank name on read", [&] { p.GetString(QString()); }, S(u"Parametry programu: podaj nazwę parametru.")},
        {"long name", [&] { p.GetBoolean(QString(101, u'n'), false); },
         S(u"Parametry programu: nazwa parametru dłuższa niż 100 znaków.")},
        {"long value", [&] { p.SetString(QStringLiteral("x"), QString(4001, u'w')); },
         S(u"Parametr x: wartość dłuższa niż 4000 znaków.")},
        {"no connection", [&] { TProgramParameters none(nullptr); },
         S(u"Parametry programu: brak połączenia z bazą danych.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            c.Call();
            // Reached only when nothing was thrown. An exception of another type passes the catch
            // and fails the test in gtest.
            ADD_FAILURE() << "expected EProgramParameterError";
        } catch (const EProgramParameterError& e) {
            EXPECT_EQ(e.message(), c.Message);
        }
    }
    // Only the row written at the limits is there: a refused write stores nothing.
    EXPECT_EQ(Rows(), 1);
}

TEST(DateTexts, DatesAndMonthFormats)
{
    const TAppFormatSettings pl;
    EXPECT_EQ(FormatAppDate(QDate(2025, 1, 5), pl), QStringLiteral("05.01.2025"));
    EXPECT_EQ(FormatAppDate(QDate(), pl), QString());
    // An early date is printed like any other, not taken for a missing one; only an invalid value
    // gives empty text.
    EXPECT_EQ(FormatAppDateTime(QDateTime(QDate(1899, 12, 30), QTime(12, 0)), pl), QStringLiteral("30.12.1899 12:00"));
    EXPECT_EQ(FormatAppDateTime(QDateTime(), pl), QString());
    EXPECT_EQ(FormatAppDate(QDate(2025, 1, 5)), QStringLiteral("05.01.2025"));

    struct Case {
        const char16_t* Format;
        const char16_t* Expected;
    };
    // The day goes together with one separator, so MM/dd/yyyy becomes MM/yyyy, and a format
    // without a day stays as it is. With no month in it, as in dd.yyyy, nothing useful would
    // remain and MM/yyyy is used.
    const Case cases[] = {{u"dd.MM.yyyy", u"MM.yyyy"}, {u"yyyy-MM-dd", u"yyyy-MM"}, {u"d/M/yy", u"M/yy"},
                          {u"yyyy.MM", u"yyyy.MM"},    {u"dd.yyyy", u"MM/yyyy"},   {u"MM/dd/yyyy", u"MM/yyyy"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.Format).toStdString());
        TAppFormatSettings s;
        s.ShortDateFormat = QString::fromUtf16(c.Format);
        EXPECT_EQ(AppMonthYearFormat(s), QString::fromUtf16(c.Expected));
    }
    EXPECT_TRUE(IsDatePartLetter(u'y'));
    EXPECT_FALSE(IsDatePartLetter(u'H'));
}

}  // namespace
