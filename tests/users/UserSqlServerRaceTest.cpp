// Two connections to a shared SQL Server database racing through the user
// repository's write units: two first starts create one administrator, and of
// two workstations each removing one of the last two administrators the
// second waits for the first (the application lock of the write unit) and is
// refused. Runs only when PELVO_TEST_MSSQL holds an ODBC connection string to
// a scratch database; its user tables are emptied.
#include "UserTestSupport.h"

#include "users/uPasswordHash.h"

#include <QThread>
#include <atomic>
#include <mutex>
#include <thread>

using namespace UserTests;

namespace {

class UserSqlServerRace : public ::testing::Test {
protected:
    void SetUp() override
    {
        Cs = qEnvironmentVariable("PELVO_TEST_MSSQL");
        if (Cs.isEmpty())
            GTEST_SKIP() << "PELVO_TEST_MSSQL is not set";
        SetPasswordHashIterations(MinPasswordHashIterations);
        EnsureGlobalSteps();
        ASSERT_TRUE(Db.ConnectByString(Cs)) << Db.LastError().toStdString();
        TUserRepository repo(&Db);
        repo.CreateSchema();
        for (const char* table : {"uzytkownik_uprawnienie", "uzytkownik_rola", "uzytkownik_rola_firma",
                                  "uzytkownik_firma", "uzytkownik_zapamietanie", "uzytkownik"})
            Db.ExecSQL(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    }
    void TearDown() override { SetPasswordHashIterations(DefaultPasswordHashIterations); }

    QString Cs;
    TdmDatabase Db;
};

TEST_F(UserSqlServerRace, TwoFirstStartsCreateOneAdministrator)
{
    std::atomic<int> created{0};
    QStringList errors;
    std::mutex guard;
    auto start = [&] {
        TdmDatabase db;
        if (!db.ConnectByString(Cs)) {
            std::lock_guard lock(guard);
            errors << db.LastError();
            return;
        }
        try {
            if (TUserRepository(&db).EnsureDefaultAdmin())
                ++created;
        } catch (const Exception& e) {
            std::lock_guard lock(guard);
            errors << e.message();
        }
    };
    std::thread a(start), b(start);
    a.join();
    b.join();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(ReadInt(Db.GetValue(QStringLiteral("SELECT COUNT(*) FROM uzytkownik"))), 1);
}

TEST_F(UserSqlServerRace, SecondRemovalOfTheLastTwoAdministratorsIsRefused)
{
    TUserRepository repo(&Db);
    auto admin = [&](const QString& login) {
        TUser u;
        u.Login = login;
        u.IsAdmin = true;
        u.SetPassword(QStringLiteral("x"));
        repo.Save(u);
        return u;
    };
    const TUser a = admin(QStringLiteral("a"));
    const TUser b = admin(QStringLiteral("b"));
    Db.StartTransaction();
    repo.Delete(a.Id);
    std::atomic<bool> started{false};
    QString outcome;
    std::thread other([&] {
        TdmDatabase db;
        if (!db.ConnectByString(Cs)) {
            outcome = db.LastError();
            return;
        }
        TUserRepository otherRepo(&db);
        started = true;
        try {
            otherRepo.Delete(b.Id);
            outcome = QStringLiteral("zapisano");
        } catch (const Exception& e) {
            outcome = e.message();
        }
    });
    while (!started)
        QThread::msleep(5);
    QThread::msleep(300);
    Db.Commit();
    other.join();
    EXPECT_EQ(outcome, QStringLiteral("Nie można usunąć jedynego aktywnego administratora."));
    EXPECT_EQ(ReadInt(Db.GetValue(QStringLiteral("SELECT COUNT(*) FROM uzytkownik WHERE administrator = 1 AND aktywny = 1"))),
              1);
}

}  // namespace
