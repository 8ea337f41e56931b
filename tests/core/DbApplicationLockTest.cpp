// The application-lock batch of SQL Server: exclusive, owned as asked, and
// free of session options (SET NOCOUNT ON would outlive the batch and hide
// the rows-affected counts every version check relies on). On SQLite the lock
// is the file's own and nothing is run. A real server is raced only where
// PELVO_TEST_MSSQL names one.
#include "core/uDbApplicationLock.h"

#include "core/uDataModule.h"
#include "core/uDbMigrator.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(DbApplicationLock, BatchTakesAnExclusiveLockOfItsOwnerAndSetsNoOption)
{
    struct Case {
        TAppLockOwner Owner;
        int Timeout;
        const char* OwnerText;
        const char* TimeoutText;
    };
    for (const Case& c : {Case{TAppLockOwner::Transaction, 60000, "@LockOwner = 'Transaction'", "@LockTimeout = 60000;"},
                          Case{TAppLockOwner::Session, 0, "@LockOwner = 'Session'", "@LockTimeout = 0;"},
                          Case{TAppLockOwner::Session, -5, "@LockOwner = 'Session'", "@LockTimeout = 0;"}}) {
        const QString sql = SqlServerApplicationLockSql(c.Owner, c.Timeout);
        SCOPED_TRACE(sql.toStdString());
        EXPECT_TRUE(sql.contains(QStringLiteral("EXEC @wynik = sp_getapplock @Resource = :zasob")));
        EXPECT_TRUE(sql.contains(QStringLiteral("@LockMode = 'Exclusive'")));
        EXPECT_TRUE(sql.contains(QLatin1String(c.OwnerText)));
        EXPECT_TRUE(sql.contains(QLatin1String(c.TimeoutText)));
        EXPECT_TRUE(sql.endsWith(QStringLiteral("SELECT @wynik AS wynik")));
        EXPECT_FALSE(sql.contains(QStringLiteral("NOCOUNT"), Qt::CaseInsensitive));
        EXPECT_FALSE(sql.contains(QStringLiteral("SET "), Qt::CaseInsensitive));
    }
}

TEST(DbApplicationLock, SqliteRunsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TdmDatabase db;
    ASSERT_TRUE(db.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + dir.filePath(QStringLiteral("a.db"))));
    db.RunInTransaction([&] {
        EXPECT_EQ(TakeApplicationLock(db, QString::fromUtf16(CompanyDataLockResource), TAppLockOwner::Transaction,
                                      CompanyDataLockTimeoutMs),
                  0);
    });
    EXPECT_FALSE(db.InTransaction());
}

// Only a wait that ran out is told as another user's unfinished write; a
// deadlock and any other failure of the lock say what happened, and every
// refusal asks for the save again.
TEST(DbApplicationLock, RefusalFollowsTheCodeOfTheLock)
{
    const struct {
        int Code;
        const char* Refusal;
    } cases[] = {
        {0, ""},
        {1, ""},
        {-1, "Dane kadrowo-płacowe zapisuje teraz inny użytkownik i nie skończył w ciągu minuty. Zapisz zmianę ponownie "
             "za chwilę."},
        {-3, "Serwer bazy danych przerwał zapis, bo zderzył się on z zapisem innego użytkownika w tej samej chwili "
             "(zakleszczenie). Nic nie zostało zapisane - zapisz zmianę ponownie."},
        {-2, "Serwer bazy danych odmówił blokady zapisu danych kadrowo-płacowych (kod -2). Nic nie zostało zapisane - "
             "zapisz zmianę ponownie, a jeśli błąd się powtórzy, powiadom administratora bazy danych."},
        {-999, "Serwer bazy danych odmówił blokady zapisu danych kadrowo-płacowych (kod -999). Nic nie zostało zapisane - "
               "zapisz zmianę ponownie, a jeśli błąd się powtórzy, powiadom administratora bazy danych."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(CompanyDataLockRefusal(c.Code), QString::fromUtf8(c.Refusal));
    }
    EXPECT_EQ(CompanyDataLockRefusal(-1), CompanyDataBusyMessage());
}

// Runs only when PELVO_TEST_MSSQL holds an ODBC connection string to a
// scratch database: the lock of one transaction keeps the other connection
// out until the commit, and the connection still counts affected rows after
// the batch.
TEST(DbApplicationLockSqlServer, TransactionLockExcludesTheOtherConnectionUntilCommit)
{
    const QString cs = qEnvironmentVariable("PELVO_TEST_MSSQL");
    if (cs.isEmpty())
        GTEST_SKIP() << "PELVO_TEST_MSSQL is not set";
    TdmDatabase first, second;
    ASSERT_TRUE(first.ConnectByString(cs)) << first.LastError().toStdString();
    ASSERT_TRUE(second.ConnectByString(cs)) << second.LastError().toStdString();
    const QString resource = QStringLiteral("Qir_test_blokady");
    first.StartTransaction();
    EXPECT_GE(TakeApplicationLock(first, resource, TAppLockOwner::Transaction, 1000), 0);
    second.StartTransaction();
    EXPECT_EQ(TakeApplicationLock(second, resource, TAppLockOwner::Transaction, 0), -1);
    second.Rollback();
    first.ExecSQL(QStringLiteral("CREATE TABLE #qir_liczba (id INT)"));
    first.ExecSQL(QStringLiteral("INSERT INTO #qir_liczba (id) VALUES (1), (2)"));
    EXPECT_EQ(first.ExecSQL(QStringLiteral("UPDATE #qir_liczba SET id = id + 1")), 2);
    first.Commit();
    second.StartTransaction();
    EXPECT_GE(TakeApplicationLock(second, resource, TAppLockOwner::Transaction, 0), 0);
    second.Commit();
}

}  // namespace
