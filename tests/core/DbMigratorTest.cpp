/*
 * Runs TDbMigrator against a real SQLite file: steps are registered under a module and version,
 * Migrate or MigrateModule carries them out, and the results are read back from wersja_bazy, the
 * tables made and the log. Modules go in the order they were first registered and versions ascend
 * inside a module. A finished step leaves one row in wersja_bazy, which keeps it from running
 * again. A bad registration throws EDbMigration, while a refused or failed migration returns false
 * with its message in the error string. The fixture gives each test its own directory, database
 * and log file.
 */
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "base/uLog.h"
#include "tests/core/TempSqlite.h"
#include "tests/common/TestLog.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <sqlite3.h>
#include <thread>
#include <gtest/gtest.h>

namespace {

// Takes a u"" literal, so Polish letters reach QString as UTF-16 and do not depend on a narrow
// source encoding.
QString S(const char16_t* s) { return QString::fromUtf16(s); }

class MigratorTest : public ::testing::Test {
protected:
    // A fatal assertion here also keeps the test body from running. The log is redirected before
    // the connection opens, so the tests that compare the log text start from a file of their own.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SetLogFileName(Dir.filePath(QStringLiteral("test.log")));
        ASSERT_TRUE(Db.Connect(NewSqliteParams(Dir.filePath(QStringLiteral("m.db"))))) << Db.LastError().toStdString();
    }
    // Runs before the fixture's members are destroyed, so the log has left the directory by the
    // time Dir deletes it.
    void TearDown() override { SetLogFileName(TestMainLogFile()); }

    int Count(const QString& sql) { return ReadInt(Db.GetValue(sql)); }
    int VersionRows() { return Count(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy")); }
    // The id grows with each insert, so ordering by it gives the order of execution. Entries look
    // like "Beta|2"; registration refuses a bar in a module name, so the parts cannot be confused.
    QStringList AppliedInOrder()
    {
        QStringList list;
        QSqlQuery q = Db.OpenQuery(QStringLiteral("SELECT modul, wersja FROM wersja_bazy ORDER BY id"));
        while (q.next())
            list << q.value(0).toString() + u'|' + q.value(1).toString();
        return list;
    }
    QString LogText()
    {
        QFile f(LogFileName());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Members are destroyed in reverse order: Db goes before Dir, so the connection object is gone
    // when the directory with its file is removed.
    QTemporaryDir Dir;
    TdmDatabase Db;
    TDbMigrator M;
};

TEST(DbMigratorRegistration, RefusesInvalidSteps)
{
    // One migrator serves all the cases: the step registered here is what the duplicate case
    // collides with, and its trailing space shows that names are trimmed.
    TDbMigrator m;
    m.AddCommon(QStringLiteral("Firmy "), 1, QStringLiteral("a"), {QStringLiteral("CREATE TABLE a (x INTEGER)")});
    EXPECT_EQ(m.SortedMigrations().at(0).Module, QStringLiteral("Firmy"));
    struct Case {
        const char* Name;
        std::function<void()> Register;
        QString Message;
    };
    const QStringList stmt{QStringLiteral("SELECT 1")};
    // Names are compared trimmed and without regard to case, so "  " is empty and "firmy" v1 meets
    // the existing "Firmy" v1. A list holding just blank statements counts as having none.
    const Case cases[] = {
        {"empty name", [&] { m.AddCommon(QStringLiteral("  "), 1, QString(), stmt); },
         S(u"Podaj nazwę modułu kroku migracji.")},
        {"bar in name", [&] { m.AddCommon(QStringLiteral("A|B"), 1, QString(), stmt); },
         S(u"Nazwa modułu \"A|B\" nie może zawierać znaku \"|\".")},
        {"version zero", [&] { m.AddCommon(QStringLiteral("X"), 0, QString(), stmt); },
         S(u"Moduł X: numer wersji kroku musi być większy od zera (podano 0).")},
        {"duplicate in other case", [&] { m.AddCommon(QStringLiteral("firmy"), 1, QString(), stmt); },
         S(u"Moduł firmy: krok w wersji 1 jest już zarejestrowany.")},
        {"no statements", [&] { m.AddCommon(QStringLiteral("X"), 1, QString(), {QStringLiteral("  "), QString()}); },
         S(u"Moduł X v1: krok nie zawiera instrukcji.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            c.Register();
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the
            // test.
            ADD_FAILURE() << "expected EDbMigration";
        } catch (const EDbMigration& e) {
            EXPECT_EQ(e.message(), c.Message);
        }
    }
    // Still the single step from the start: a refused registration must leave nothing behind, not
    // even the module name X.
    EXPECT_EQ(m.Count(), 1);
    EXPECT_TRUE(m.HasModule(QStringLiteral(" FIRMY")));
    EXPECT_FALSE(m.HasModule(QStringLiteral("X")));
}

// Sets an environment variable for the life of the object.
class TEnvValue {
public:
    // The old state is read in the initializer list, before qputenv overwrites it in the body.
    TEnvValue(const char* name, const QByteArray& value) : FName(name), FHad(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name))
    {
        qputenv(name, value);
    }
    // A variable that did not exist is removed again, because an empty value is not the same as an
    // unset one.
    ~TEnvValue()
    {
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    // Just the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* FName;
    bool FHad;
    QByteArray FOld;
};

// Beta is registered first, and its v2 before its v1, so the expected run of Beta 1, Beta 2, Alfa
// 1 proves both sortings. Running v2 first would fail as well, since it alters the table b that v1
// creates.
TEST_F(MigratorTest, RunsInModuleOrderOnceAndRecordsEachStep)
{
    // These two values make up the wykonal text expected below, BIURO\kadrowa.
    const TEnvValue domain("USERDOMAIN", "BIURO");
    const TEnvValue user("USERNAME", "kadrowa");
    int procRuns = 0;
    M.AddCommon(QStringLiteral("Beta"), 2, QStringLiteral("druga"), {QStringLiteral("ALTER TABLE b ADD COLUMN y INTEGER")});
    EXPECT_THROW(M.AddCommon(QStringLiteral("beta "), 2, QString(), {QStringLiteral("SELECT 1")}), EDbMigration);
    M.AddCommon(QStringLiteral("Alfa"), 1, QStringLiteral("alfa"), {QStringLiteral("CREATE TABLE a (x INTEGER)")});
    // A step given as code runs inside the migrator's transaction, so its changes and its record
    // stand or fall together. The counter shows later whether the step was run again.
    M.AddProc(QStringLiteral("Beta"), 1, S(u"Tabela b – pierwsza"), [&](TdmDatabase& db) {
        ++procRuns;
        EXPECT_TRUE(db.InTransaction());
        db.ExecSQL(QStringLiteral("CREATE TABLE b (x INTEGER)"));
    });
    // The order is reported with upper-case keys, while wersja_bazy keeps the spelling of the
    // registration.
    EXPECT_EQ(M.ModuleOrder(), (QStringList{QStringLiteral("BETA"), QStringLiteral("ALFA")}));

    QString error;
    ASSERT_TRUE(M.Migrate(&Db, error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(AppliedInOrder(), (QStringList{QStringLiteral("Beta|1"), QStringLiteral("Beta|2"), QStringLiteral("Alfa|1")}));
    QSqlQuery q = Db.OpenQuery(QStringLiteral("SELECT opis, data_wykonania, wykonal FROM wersja_bazy WHERE wersja = 1 AND modul = 'Beta'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), S(u"Tabela b – pierwsza"));
    EXPECT_TRUE(ReadDateTime(q.value(1)).isValid());
    EXPECT_EQ(q.value(1).toString().size(), 23);  // yyyy-MM-dd HH:mm:ss.zzz
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("BIURO\\kadrowa"));
    // Ends the read, so no open statement stays on the connection during the migrations that
    // follow.
    q.finish();
    EXPECT_TRUE(LogText().contains(S(u"Zaktualizowano strukturę bazy danych: Beta v1 - Tabela b – pierwsza")));

    // A second start changes nothing and logs nothing.
    const QString logBefore = LogText();
    ASSERT_TRUE(M.Migrate(&Db, error));
    EXPECT_EQ(procRuns, 1);
    EXPECT_EQ(VersionRows(), 3);
    EXPECT_EQ(LogText(), logBefore);
    // The lookup trims the name too, and a module with no recorded step is at version 0.
    EXPECT_EQ(M.CurrentVersion(Db, QStringLiteral("Beta ")), 2);
    EXPECT_EQ(M.CurrentVersion(Db, QStringLiteral("Nic")), 0);

    // A step added later runs on the next start, also below the highest
    // recorded version of its module; deferred modules wait for their own call.
    M.AddCommon(QStringLiteral("Alfa"), 3, QStringLiteral("trzecia"), {QStringLiteral("CREATE TABLE a3 (x INTEGER)")});
    M.AddCommon(QStringLiteral("Gamma"), 1, QStringLiteral("odroczona"), {QStringLiteral("CREATE TABLE g (x INTEGER)")});
    // Deferring takes the name in whatever case and spacing, and doing it twice changes nothing.
    M.DeferModule(QStringLiteral(" gamma"));
    M.DeferModule(QStringLiteral("GAMMA"));
    EXPECT_TRUE(M.IsDeferred(QStringLiteral("Gamma")));
    ASSERT_TRUE(M.Migrate(&Db, error));
    EXPECT_EQ(AppliedInOrder().last(), QStringLiteral("Alfa|3"));
    // Alfa already has 1 and 3 recorded. What is pending is decided by the missing module and
    // version pair, not by the highest version, so 2 still has to run.
    M.AddCommon(QStringLiteral("Alfa"), 2, QStringLiteral("luka"), {QStringLiteral("CREATE TABLE a2 (x INTEGER)")});
    QStringList pending;
    // Gamma v1 has not run either, but a deferred module is left out of the list.
    M.GetPending(Db, pending);
    EXPECT_EQ(pending, QStringList{QStringLiteral("Alfa v2 - luka")});
    ASSERT_TRUE(M.Migrate(&Db, error));
    EXPECT_TRUE(TableExists(Db, QStringLiteral("a2")));
    EXPECT_FALSE(TableExists(Db, QStringLiteral("g")));
    ASSERT_TRUE(M.MigrateModule(&Db, QStringLiteral("gamma"), error)) << error.toStdString();
    EXPECT_TRUE(TableExists(Db, QStringLiteral("g")));
}

TEST_F(MigratorTest, FailingStepRollsBackAndLeavesNoRecord)
{
    M.AddCommon(QStringLiteral("Firmy"), 1, QStringLiteral("dobra"), {QStringLiteral("CREATE TABLE ok1 (x INTEGER)")});
    // The third statement fails after the first two succeeded. SQLite rolls back CREATE TABLE as
    // well, so part1 must vanish, while ok1 from the committed step before it stays and v3 is not
    // tried.
    M.AddCommon(QStringLiteral("Firmy"), 2, QStringLiteral("zła"),
                {QStringLiteral("CREATE TABLE part1 (x INTEGER)"), QStringLiteral("INSERT INTO part1 VALUES (1)"),
                 QStringLiteral("INSERT INTO no_such_table VALUES (1)")});
    M.AddCommon(QStringLiteral("Firmy"), 3, QStringLiteral("dalsza"), {QStringLiteral("CREATE TABLE ok3 (x INTEGER)")});
    QString error;
    EXPECT_FALSE(M.Migrate(&Db, error));
    EXPECT_TRUE(error.startsWith(S(u"Aktualizacja struktury bazy danych przerwana na kroku Firmy v2 - zła: ")))
        << error.toStdString();
    EXPECT_FALSE(Db.InTransaction());
    EXPECT_TRUE(TableExists(Db, QStringLiteral("ok1")));
    EXPECT_FALSE(TableExists(Db, QStringLiteral("part1")));
    EXPECT_FALSE(TableExists(Db, QStringLiteral("ok3")));
    EXPECT_EQ(AppliedInOrder(), QStringList{QStringLiteral("Firmy|1")});
    EXPECT_TRUE(LogText().contains(error));
}

// Another program writing the file longer than the busy timeout (it goes
// from step to step of its own upgrade) is waited for, not reported as busy.
TEST_F(MigratorTest, AFileBusyLongerThanTheBusyTimeoutIsWaitedFor)
{
    M.AddCommon(QStringLiteral("Firmy"), 1, QStringLiteral("pierwsza"), {QStringLiteral("CREATE TABLE a (x INTEGER)")});
    QString error;
    ASSERT_TRUE(M.Migrate(&Db, error)) << error.toStdString();
    M.AddCommon(QStringLiteral("Firmy"), 2, QStringLiteral("druga"), {QStringLiteral("CREATE TABLE b (x INTEGER)")});

    // Set by the other thread and polled by this one, hence atomic.
    std::atomic<bool> locked{false};
    const QByteArray file = Dir.filePath(QStringLiteral("m.db")).toUtf8();
    std::thread other([&] {
        sqlite3* db = nullptr;
        // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write, so the
        // flag goes up with the file already locked.
        if (sqlite3_open(file.constData(), &db) == SQLITE_OK && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
            locked = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(6500));
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        // Set on the failure path too, or the loop below would wait forever.
        locked = true;
        sqlite3_close(db);
    });
    while (!locked)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The result is kept and asserted after the join: a failing ASSERT returns from the test, and
    // destroying a thread that is still joinable ends the whole program.
    const bool migrated = M.Migrate(&Db, error);
    other.join();
    ASSERT_TRUE(migrated) << error.toStdString();
    EXPECT_TRUE(TableExists(Db, QStringLiteral("b")));
    // Proves that the lock was really met; without this line the test could pass with no waiting
    // at all.
    EXPECT_TRUE(LogText().contains(S(u"Aktualizacja struktury bazy danych czeka na inny program: Firmy v2 - druga")));
}

TEST_F(MigratorTest, StepWithoutStatementsForThisDatabase)
{
    // The empty last list is the one used for SQLite, so the step exists but has nothing to run
    // here.
    M.Add(QStringLiteral("Tylko"), 1, QStringLiteral("serwer"), {QStringLiteral("CREATE TABLE s (x NVARCHAR(10))")}, {});
    QString error;
    EXPECT_FALSE(M.Migrate(&Db, error));
    EXPECT_TRUE(error.contains(S(u"Brak instrukcji dla typu bazy \"SQLite\"."))) << error.toStdString();
    // The count can be read because wersja_bazy is made before the step is refused.
    EXPECT_EQ(VersionRows(), 0);
}

TEST_F(MigratorTest, RefusalsBeforeAnyStep)
{
    M.AddCommon(QStringLiteral("Uzytkownicy"), 1, QStringLiteral("u"), {QStringLiteral("CREATE TABLE u (x INTEGER)")});
    M.AddCommon(QStringLiteral("Firmy"), 1, QStringLiteral("f"), {QStringLiteral("CREATE TABLE f (x INTEGER)")});
    QString error;
    EXPECT_FALSE(M.MigrateModule(&Db, QStringLiteral("  "), error));
    EXPECT_EQ(error, S(u"Aktualizacja struktury bazy danych: podaj nazwę modułu."));
    EXPECT_FALSE(M.MigrateModule(&Db, QStringLiteral("Brak"), error));
    EXPECT_EQ(error, S(u"Aktualizacja struktury bazy danych: moduł Brak nie ma zarejestrowanych kroków."));
    EXPECT_FALSE(M.Migrate(nullptr, error));
    EXPECT_EQ(error, S(u"Aktualizacja struktury bazy danych: brak połączenia z bazą."));

    Db.StartTransaction();
    EXPECT_FALSE(M.Migrate(&Db, error));
    EXPECT_EQ(error, S(u"Aktualizacja struktury bazy danych nie może być wykonana w otwartej transakcji."));
    Db.Rollback();
    // None of the refusals above got as far as creating the version table.
    EXPECT_FALSE(TableExists(Db, QStringLiteral("wersja_bazy")));

    // One module alone leaves the others pending.
    ASSERT_TRUE(M.MigrateModule(&Db, QStringLiteral("FIRMY"), error)) << error.toStdString();
    EXPECT_EQ(AppliedInOrder(), QStringList{QStringLiteral("Firmy|1")});
    EXPECT_FALSE(TableExists(Db, QStringLiteral("u")));
    // A module with nothing left to do is a success, and no second row is written.
    ASSERT_TRUE(M.MigrateModule(&Db, QStringLiteral("Firmy"), error));
    EXPECT_EQ(VersionRows(), 1);

    Db.Disconnect();
    EXPECT_FALSE(M.Migrate(&Db, error));
    EXPECT_EQ(error, S(u"Aktualizacja struktury bazy danych: brak połączenia z bazą."));
}

// Compared as whole texts, so a change of type, column order or constraint name shows up. The
// dialects differ in the key (IDENTITY against AUTOINCREMENT) and in the text and time types.
TEST(DbMigratorSql, VersionAndLogTables)
{
    const TSqlDialect server = TSqlDialect::FromProvider(QStringLiteral("SQL Server"));
    const TSqlDialect lite = TSqlDialect::FromProvider(QStringLiteral("SQLite"));
    EXPECT_EQ(TDbMigrator::VersionTableSql(server),
              QStringLiteral("CREATE TABLE wersja_bazy (id INT IDENTITY(1,1) NOT NULL PRIMARY KEY, modul NVARCHAR(50) "
                             "NOT NULL, wersja INTEGER NOT NULL, opis NVARCHAR(200), data_wykonania DATETIME2 NOT NULL, "
                             "wykonal NVARCHAR(100), CONSTRAINT uq_wersja_bazy_modul_wersja UNIQUE (modul, wersja))"));
    EXPECT_EQ(TDbMigrator::VersionTableSql(lite),
              QStringLiteral("CREATE TABLE wersja_bazy (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, modul "
                             "VARCHAR(50) NOT NULL, wersja INTEGER NOT NULL, opis VARCHAR(200), data_wykonania "
                             "TIMESTAMP NOT NULL, wykonal VARCHAR(100), CONSTRAINT uq_wersja_bazy_modul_wersja UNIQUE "
                             "(modul, wersja))"));
    EXPECT_EQ(LogTableSql(server),
              QStringLiteral("CREATE TABLE dziennik (id BIGINT IDENTITY(1,1) NOT NULL PRIMARY KEY, czas DATETIME2 NOT "
                             "NULL, poziom NVARCHAR(20) NOT NULL, program NVARCHAR(100), komputer NVARCHAR(100), "
                             "uzytkownik_windows NVARCHAR(100), tresc NVARCHAR(MAX))"));
}

TEST_F(MigratorTest, LogStepMakesTheLogTableOnce)
{
    // Has a single column, yet the step must succeed and be recorded: an existing table is
    // accepted as it is.
    Db.ExecSQL(QStringLiteral("CREATE TABLE dziennik (id INTEGER PRIMARY KEY)"));  // an older program made it
    RegisterLogSchemaSteps(M);
    QString error;
    ASSERT_TRUE(M.Migrate(&Db, error)) << error.toStdString();
    EXPECT_EQ(AppliedInOrder(), QStringList{QStringLiteral("Log|1")});

    // The table and its record are both removed, so the step is pending again and now has to
    // create everything, the index included.
    TDbMigrator fresh;
    RegisterLogSchemaSteps(fresh);
    Db.ExecSQL(QStringLiteral("DROP TABLE dziennik"));
    Db.ExecSQL(QStringLiteral("DELETE FROM wersja_bazy"));
    ASSERT_TRUE(fresh.Migrate(&Db, error)) << error.toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ix_dziennik_czas'")), 1);
}

}  // namespace
