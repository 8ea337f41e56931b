// Rows of the program log written while a write is open on the session's
// connection: a rolled-back write keeps them, the one telling why it failed
// among them.
#include "base/uLog.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uLogTable.h"
#include "tests/common/TestLog.h"
#include "tests/core/TempSqlite.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class LogTableWriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SetLogFileName(Dir.filePath(QStringLiteral("test.log")));
        ASSERT_TRUE(Db.Connect(NewSqliteParams(Dir.filePath(QStringLiteral("log.db"))))) << Db.LastError().toStdString();
        Db.ExecSQL(LogTableSql(Db.Dialect()));
        Db.ExecSQL(QStringLiteral("CREATE TABLE dane (x INTEGER)"));
        SetLogConnection(Db.Connection());
    }
    void TearDown() override
    {
        ClearLogConnection();
        SetLogFileName(TestMainLogFile());
    }
    QStringList Rows()
    {
        QStringList list;
        TDbRow row = Db.Select(QStringLiteral("SELECT poziom, tresc FROM dziennik ORDER BY id"));
        while (row.Next())
            list << row.Text(u"poziom") + u'|' + row.Text(u"tresc");
        return list;
    }
    int Data() { return ReadInt(Db.GetValue(QStringLiteral("SELECT COUNT(*) FROM dane"))); }

    QTemporaryDir Dir;
    TdmDatabase Db;
};

TEST_F(LogTableWriteTest, ARolledBackWriteKeepsItsLogRows)
{
    EXPECT_THROW(Db.RunInTransaction([&] {
        Db.ExecSQL(QStringLiteral("INSERT INTO dane (x) VALUES (1)"));
        LogInfo(QStringLiteral("zapis rozpoczęty"));
        // The data module logs the failing statement before it raises.
        Db.ExecSQL(QStringLiteral("INSERT INTO brak_tabeli (x) VALUES (1)"));
    }),
                 EDatabaseError);
    EXPECT_FALSE(Db.InTransaction());
    EXPECT_EQ(Data(), 0);
    const QStringList rows = Rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], QStringLiteral("INFORMACJA|zapis rozpoczęty"));
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("BŁĄD|"))) << rows[1].toStdString();
    EXPECT_TRUE(rows[1].contains(QStringLiteral("brak_tabeli"))) << rows[1].toStdString();
}

TEST_F(LogTableWriteTest, AWriteThatCommitsWritesItsRowsAfterTheCommitAndNoneTwice)
{
    Db.RunInTransaction([&] {
        Db.ExecSQL(QStringLiteral("INSERT INTO dane (x) VALUES (1)"));
        LogInfo(QStringLiteral("w zapisie"));
    });
    LogInfo(QStringLiteral("po zapisie"));
    EXPECT_EQ(Data(), 1);
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("INFORMACJA|w zapisie"), QStringLiteral("INFORMACJA|po zapisie")}));
    // A write rolled back by hand keeps its row too; the next write has none waiting.
    Db.StartTransaction();
    LogWarning(QStringLiteral("cofnięty"));
    Db.Rollback();
    Db.RunInTransaction([] {});
    EXPECT_EQ(Rows().size(), 3);
    EXPECT_EQ(Rows().last(), QStringLiteral("OSTRZEŻENIE|cofnięty"));
}

}  // namespace
