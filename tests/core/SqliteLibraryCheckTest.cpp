// The reads straight from the driver's SQLite statements are used only while
// the driver's SQLite is the program's; a stand-in for another library sends
// every read through the driver, with the same rows, and the log says so once.
#include "base/uLog.h"
#include "core/uDataModule.h"
#include "tests/common/TestLog.h"
#include "tests/core/TempSqlite.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class SqliteLibraryCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SetLogFileName(Dir.filePath(QStringLiteral("test.log")));
    }
    void TearDown() override
    {
        // The replaced library identity is process-wide like the log name, so both are undone
        // before the next test.
        SetLinkedSqliteSourceId(QString());
        SetLogFileName(TestMainLogFile());
    }
    // Each call opens the same file, so a later connection sees the tables of an earlier one. A
    // failure is recorded with ADD_FAILURE because the ASSERT macros cannot be used in a function
    // that returns a value.
    std::unique_ptr<TdmDatabase> Connect()
    {
        auto db = std::make_unique<TdmDatabase>();
        if (!db->Connect(NewSqliteParams(Dir.filePath(QStringLiteral("l.db")))))
            ADD_FAILURE() << db->LastError().toStdString();
        return db;
    }
    // Every kind of value, read by both ways of the data module (a plain
    // select and one with parameters bound).
    QStringList Rows(TdmDatabase& db)
    {
        QStringList rows;
        // The parameter od is 1 and the ids start at 1, so both passes return the same rows: a
        // table of two rows gives four entries.
        for (const bool bound : {false, true}) {
            TDbRow row = bound ? db.Select(QStringLiteral("SELECT * FROM w WHERE id >= :od ORDER BY id"),
                                           {{QStringLiteral("od"), 1}})
                               : db.Select(QStringLiteral("SELECT * FROM w ORDER BY id"));
            // Each row becomes one text, so two ways of reading can be compared as plain lists.
            // The blob is written in hex: the bytes 00 01 FF give 0001ff.
            while (row.Next())
                rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                            .arg(row.Int64(u"id"))
                            .arg(row.Text(u"tekst"))
                            .arg(row.Money(u"kwota").toString(4))
                            .arg(row.Date(u"dzien").toString(Qt::ISODate))
                            .arg(row.IsNull(u"pusta") ? QStringLiteral("NULL") : QStringLiteral("?"))
                            .arg(QString::fromLatin1(row.Value(u"dane").toByteArray().toHex()));
        }
        return rows;
    }
    // Counts the warning by its opening words; a log that cannot be opened counts as none.
    int Warnings()
    {
        QFile f(LogFileName());
        return f.open(QIODevice::ReadOnly)
                   ? int(QString::fromUtf8(f.readAll()).count(QStringLiteral("Sterownik SQLite biblioteki Qt")))
                   : 0;
    }

    QTemporaryDir Dir;
};

TEST_F(SqliteLibraryCheckTest, AnotherLibraryInTheDriverSendsTheReadsThroughTheDriverWithTheSameRows)
{
    // Declared outside the block because it must outlive the first connection, which closes at the
    // end of the block.
    QStringList direct;
    {
        SetLinkedSqliteSourceId(QString());
        auto db = Connect();
        ASSERT_TRUE(SqliteDirectReads());
        db->ExecSQL(QStringLiteral("CREATE TABLE w (id INTEGER PRIMARY KEY, tekst TEXT, kwota DECIMAL(18,2), dzien DATE, "
                                   "pusta TEXT, dane BLOB)"));
        // The length 3 is given for the blob because its first byte is zero and would otherwise
        // end the data.
        db->ExecSQL(QStringLiteral("INSERT INTO w VALUES (1, :t, :k, :d, NULL, :b)"),
                    {{QStringLiteral("t"), QString::fromUtf16(u"Źdźbło żółwia")},
                     {QStringLiteral("k"), Currency::fromString(QStringLiteral("1234.56"))},
                     {QStringLiteral("d"), QDate(2025, 12, 31)},
                     {QStringLiteral("b"), QVariant(QByteArray("\x00\x01\xff", 3))}});
        // The second row adds an empty text next to real NULLs in the date and the blob.
        db->ExecSQL(QStringLiteral("INSERT INTO w VALUES (2, '', 0.1, NULL, NULL, NULL)"));
        direct = Rows(*db);
        // Two rows read in two ways. Without this check two empty lists would pass as equal below.
        ASSERT_EQ(direct.size(), 4);
    }
    EXPECT_EQ(Warnings(), 0);

    // Set before connecting, since the flag is looked at after each Connect; the text matches no
    // real library.
    SetLinkedSqliteSourceId(QStringLiteral("2099-01-01 00:00:00 inna-biblioteka"));
    auto first = Connect();
    EXPECT_FALSE(SqliteDirectReads());
    EXPECT_EQ(Rows(*first), direct);
    // A second connection under the same mismatch must fall back as well but not repeat the
    // warning, hence the count of 1 at the end.
    auto second = Connect();
    EXPECT_FALSE(SqliteDirectReads());
    EXPECT_EQ(Rows(*second), direct);
    // Writes and transactions go on as before.
    second->RunInTransaction([&] { second->ExecSQL(QStringLiteral("DELETE FROM w WHERE id = 2")); });
    // Asked through the other connection, which shows that the delete was committed to the file.
    EXPECT_EQ(ReadInt(first->GetValue(QStringLiteral("SELECT COUNT(*) FROM w"))), 1);
    EXPECT_EQ(Warnings(), 1);
}

}  // namespace
