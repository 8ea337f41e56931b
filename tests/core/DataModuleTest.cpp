/*
 * Tests the database layer on SQLite files in temporary folders and, where an environment variable
 * names a server, on SQL Server. It covers connecting, Polish sorting, conversion of values, named
 * parameters, transactions, error texts and the SQL that differs between databases. Failures come
 * in two forms: connecting and listing return false with a reason in text, while statements on a
 * connection raise exceptions. Several tests open a second connection to the same file, because
 * collations, SQL functions and foreign key checking belong to a connection and not to the file.
 */
#include "core/uDataModule.h"
#include "base/uPolishText.h"
#include "core/uDbMigrator.h"
#include "base/uLog.h"
#include "core/uSqlCompactRuntime.h"
#include "tests/common/FileModes.h"
#include "tests/common/TestLog.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Reads up to the terminating zero, so it suits literals and not texts with a zero inside.
QString S(const char16_t* s) { return QString::fromUtf16(s); }

// Without forceCreate no option is set at all, neither creation nor foreign keys. Tests use that
// form to refuse a missing file and to check what a connection gets by default.
TDbConnectionParams SqliteParams(const QString& file, bool forceCreate = true)
{
    TDbConnectionParams p;
    p.Name = QStringLiteral("test");
    p.Provider = QStringLiteral("SQLite");
    p.Database = file;
    if (forceCreate)
        p.SpecificOptions = QStringLiteral("SQLite.ForceCreateDatabase=True\nSQLite.ForeignKeys=True");
    return p;
}

// Gives each test its own folder and an open connection to a new database. A fatal failure in
// SetUp keeps the body from running on a closed one.
class SqliteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(Db.Connect(SqliteParams(File()))) << Db.LastError().toStdString();
    }
    // Gives the same path on every call, so a test can open the file a second time or connect
    // again after closing it.
    QString File() const { return Dir.filePath(QStringLiteral("test.db")); }
    // Collects the first column of all rows in the order the database returns them, which is what
    // the sorting tests compare.
    QStringList Column(const QString& sql)
    {
        QStringList list;
        QSqlQuery q = Db.OpenQuery(sql);
        while (q.next())
            list << ReadString(q.value(0));
        return list;
    }

    QTemporaryDir Dir;
    // Declared after the folder and so destroyed before it: the connection object is gone when the
    // folder with its file is removed.
    TdmDatabase Db;
};

// ---------------------------------------------------------------- Polish text

TEST_F(SqliteTest, PolishCollationSortsPolishLetters)
{
    Db.ExecSQL(QStringLiteral("CREATE TABLE t (name TEXT)"));
    for (const QString& n : {S(u"Mława"), S(u"Łódź"), S(u"Lublin"), S(u"Zabrze"), S(u"Żory"), S(u"Źródła"),
                             S(u"Ostrów"), S(u"Ćmielów"), S(u"Cieszyn")})
        Db.ExecSQL(QStringLiteral("INSERT INTO t VALUES (:n)"), {{QStringLiteral("n"), n}});
    // A comparison by bytes would put Ćmielów, Łódź, Źródła and Żory after Zabrze, since their
    // first letters lie outside ASCII. In the Polish alphabet each follows its base letter, and Ź
    // comes before Ż.
    EXPECT_EQ(Column(QStringLiteral("SELECT name FROM t ORDER BY name COLLATE POLISH")),
              (QStringList{S(u"Cieszyn"), S(u"Ćmielów"), S(u"Lublin"), S(u"Łódź"), S(u"Mława"), S(u"Ostrów"),
                           S(u"Zabrze"), S(u"Źródła"), S(u"Żory")}));
}

// Compares the three collations on the same words: POLISH_CI_AI ignores case and accents,
// POLISH_CI ignores case, and plain POLISH ignores neither.
TEST_F(SqliteTest, CollationsAndFunctionsCompareAsPolishReaderExpects)
{
    struct Case {
        const char16_t* Sql;
        const char16_t* Expected;
    };
    // COLLATE binds to the right operand and still decides the whole comparison. Its result is the
    // number 1 or 0, read here as text. The functions pass NULL through as NULL and take a number
    // as its text, so 12 stays "12".
    const Case cases[] = {
        {u"SELECT 'łódź' = 'LODZ' COLLATE POLISH_CI_AI", u"1"},
        {u"SELECT 'Łódź' = 'łódź' COLLATE POLISH_CI", u"1"},
        {u"SELECT 'Łódź' = 'Lodz' COLLATE POLISH_CI", u"0"},
        {u"SELECT 'Łódź' = 'łódź' COLLATE POLISH", u"0"},
        {u"SELECT 'Łódź' < 'Mława' COLLATE POLISH", u"1"},
        {u"SELECT 'Lublin' < 'Łódź' COLLATE POLISH", u"1"},
        {u"SELECT PL_UNACCENT('Zażółć gęślą jaźń')", u"Zazolc gesla jazn"},
        {u"SELECT PL_UPPER('zażółć gęślą jaźń')", u"ZAŻÓŁĆ GĘŚLĄ JAŹŃ"},
        {u"SELECT PL_LOWER('ŹDŹBŁO Ąę')", u"źdźbło ąę"},
        {u"SELECT PL_UPPER(NULL) IS NULL", u"1"},
        {u"SELECT PL_UNACCENT(NULL) IS NULL", u"1"},
        {u"SELECT PL_UPPER(12)", u"12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.Sql).toStdString());
        EXPECT_EQ(ReadString(Db.GetValue(QString::fromUtf16(c.Sql))), QString::fromUtf16(c.Expected));
    }
}

TEST(PolishText, RemoveAccentsAndCompare)
{
    // The é stays: the function replaces the Polish letters and not accents in general.
    EXPECT_EQ(RemovePolishAccents(S(u"Zażółć gęślą jaźń ĄĆĘŁŃÓŚŹŻ é")),
              S(u"Zazolc gesla jazn ACELNOSZZ é"));
    EXPECT_LT(ComparePolish(S(u"Lublin"), S(u"Łódź"), false, false), 0);
    EXPECT_GT(ComparePolish(S(u"Mława"), S(u"Łódź"), false, false), 0);
    // Both flags are needed to make łódź equal to LODZ. With the first one alone, as on the next
    // line, they still differ.
    EXPECT_EQ(ComparePolish(S(u"łódź"), S(u"LODZ"), true, true), 0);
    EXPECT_NE(ComparePolish(S(u"łódź"), S(u"LODZ"), true, false), 0);
    EXPECT_NE(ComparePolish(S(u"łódź"), S(u"Łódź"), false, false), 0);
}

// Runs the same checks on a connection made with the option lines and on one made without them, so
// these settings must come from connecting itself.
TEST_F(SqliteTest, EverySqliteConnectionHasForeignKeysPolishCollationsAndNoMemoryMap)
{
    Db.ExecSQL(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY)"));
    Db.ExecSQL(QStringLiteral("CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER REFERENCES parent (id))"));
    // A second connection to the same file, made without the option line.
    TdmDatabase second;
    ASSERT_TRUE(second.Connect(SqliteParams(File(), false))) << second.LastError().toStdString();
    for (TdmDatabase* db : {&Db, &second}) {
        // In SQLite this setting belongs to the connection and is off unless the library was built
        // otherwise, so each new connection has to switch it on.
        EXPECT_EQ(ReadInt(db->GetValue(QStringLiteral("PRAGMA foreign_keys"))), 1);
        // A mapped file turns a disk's failed read into SIGBUS.
        EXPECT_EQ(ReadInt(db->GetValue(QStringLiteral("PRAGMA mmap_size"))), 0);
        // No parent has the id 99. The insert fails on both connections, so the second turn does
        // not meet a row left by the first.
        EXPECT_THROW(db->ExecSQL(QStringLiteral("INSERT INTO child (id, parent_id) VALUES (1, 99)")), EDatabaseError);
        EXPECT_EQ(ReadInt(db->GetValue(S(u"SELECT 'ŁÓDŹ' = 'lodz' COLLATE POLISH_CI_AI"))), 1);
    }
}

TEST_F(SqliteTest, ABackgroundConnectionHasTheSameCollations)
{
    Db.ExecSQL(QStringLiteral("CREATE TABLE t (name TEXT)"));
    for (const QString& n : {S(u"Mława"), S(u"Łódź"), S(u"Lublin")})
        Db.ExecSQL(QStringLiteral("INSERT INTO t VALUES (:n)"), {{QStringLiteral("n"), n}});
    QStringList seen;
    QString error;
    // Qt wants a connection to stay in the thread that made it, so the worker creates its own. The
    // texts it fills need no lock, as they are read after join.
    std::thread worker([&] {
        TdmDatabase background;
        if (!background.Connect(SqliteParams(File(), false))) {
            error = background.LastError();
            return;
        }
        // Uses a function and a collation in one statement, since each has to be registered on
        // this connection separately.
        QSqlQuery q = background.OpenQuery(QStringLiteral("SELECT PL_UPPER(name) FROM t ORDER BY name COLLATE POLISH"));
        while (q.next())
            seen << q.value(0).toString();
    });
    worker.join();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(seen, (QStringList{S(u"LUBLIN"), S(u"ŁÓDŹ"), S(u"MŁAWA")}));
}

// ---------------------------------------------------------------- connecting

TEST(DataModuleConnect, RefusalsGiveAReasonInsteadOfRaising)
{
    QTemporaryDir dir;
    QFile junk(dir.filePath(QStringLiteral("junk.db")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // A file of x characters lacks the header of an SQLite database, so it can be opened as a file
    // but not read as a database.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    const QString missing = dir.filePath(QStringLiteral("brak.db"));

    TDbConnectionParams compact;
    compact.Provider = QStringLiteral("SQL Server Compact");
    compact.Database = dir.filePath(QStringLiteral("baza.sdf"));
    TDbConnectionParams compactNoFile = compact;
    // A name made of spaces counts as no name and gets its own message, ahead of the one about the
    // unavailable engine.
    compactNoFile.Database = QStringLiteral("  ");
    TDbConnectionParams noServer;
    noServer.Provider = QStringLiteral("SQL Server");
    noServer.Server = QStringLiteral("127.0.0.1");
    // The attempt fails at the network, so no server is needed for this test.
    noServer.Port = 1;  // nothing listens there
    noServer.UserName = QStringLiteral("sa");
    noServer.Password = QStringLiteral("tajne-haslo");
    TDbConnectionParams postgres;
    postgres.Provider = QStringLiteral("PostgreSQL");
    postgres.Server = QStringLiteral("localhost");

    struct Case {
        const char* Name;
        TDbConnectionParams Params;
        QString ErrorPart;
    };
    // ErrorPart is searched for within the message. The file names are put in with arg, so those
    // rows also check that the message tells which file was meant.
    const Case cases[] = {
        {"missing file without force-create", SqliteParams(missing, false),
         QStringLiteral("Nie znaleziono pliku bazy danych %1.").arg(missing)},
        // Polish through and through, not "file is not a database" with the
        // driver's phrase after it.
        {"not a database", SqliteParams(junk.fileName(), false),
         QStringLiteral("Plik bazy danych %1 nie jest bazą danych SQLite albo jest uszkodzony. Wybierz inny plik w "
                        "ustawieniach połączenia z bazą danych.")
             .arg(junk.fileName())},
        {"SQL Server Compact", compact, QStringLiteral("SQL Server Compact 4.0 nie jest dostępny")},
        {"SQL Server Compact without a file", compactNoFile,
         QStringLiteral("Podaj plik bazy danych SQL Server Compact (.sdf).")},
        {"unknown provider", postgres, QStringLiteral("PostgreSQL")},
    };
    // Without the FreeTDS driver this attempt could not get as far as the network, so it is made
    // only where the driver is found.
    if (!TdmDatabase::FreeTdsDriverPath().isEmpty()) {
        TdmDatabase db;
        EXPECT_FALSE(db.Connect(noServer));
        EXPECT_FALSE(db.LastError().trimmed().isEmpty());
        // LastError is shown to the user, so the password must not be part of it, even if the
        // driver's text quotes the connection.
        EXPECT_FALSE(db.LastError().contains(QStringLiteral("tajne-haslo")));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TdmDatabase db;
        EXPECT_FALSE(db.Connect(c.Params));
        EXPECT_FALSE(db.IsConnected());
        EXPECT_FALSE(db.LastError().trimmed().isEmpty());
        if (!c.ErrorPart.isEmpty()) {
            EXPECT_TRUE(db.LastError().contains(c.ErrorPart)) << db.LastError().toStdString();
        }
        // The names are const char pointers. Wrapping one in QByteArray compares the characters
        // and not the addresses.
        if (QByteArray(c.Name) == "not a database") {
            EXPECT_EQ(db.LastError(), c.ErrorPart);
        }
    }
    // SQLite can create a missing file when it opens one, so a refused connection must not leave
    // an empty database at that path.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(DataModuleConnect, ForceCreateMakesFolderAndFileAndReconnectClearsError)
{
    // With this mask a plain create would give 0644 for files and 0755 for folders, so the modes
    // 0600 and 0700 checked below must be set by the code itself.
    TestFiles::TUmask usual(022);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Qir Software/Pelvo/Pelvo.db"));
    TdmDatabase db;
    // Fails because neither folder nor file exists, and leaves a reason in LastError that the
    // successful call after it has to clear.
    EXPECT_FALSE(db.Connect(SqliteParams(file, false)));
    ASSERT_TRUE(db.Connect(SqliteParams(file, true))) << db.LastError().toStdString();
    EXPECT_TRUE(db.LastError().isEmpty());
    EXPECT_TRUE(QFile::exists(file));
    // Payroll data: the new file and the folders made for it are the
    // owner's alone, and so is the journal of a write.
    EXPECT_EQ(TestFiles::Mode(file), 0600);
    EXPECT_EQ(TestFiles::Mode(dir.filePath(QStringLiteral("Qir Software"))), 0700);
    EXPECT_EQ(TestFiles::Mode(dir.filePath(QStringLiteral("Qir Software/Pelvo"))), 0700);
    // SQLite creates its rollback journal at the first write of a transaction and by default
    // deletes it at the commit, so the mode of that file has to be read in between.
    db.StartTransaction();
    db.ExecSQL(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    EXPECT_EQ(TestFiles::Mode(file + QStringLiteral("-journal")), 0600);
    db.Commit();
    EXPECT_TRUE(IsSqlite(db));
    EXPECT_EQ(db.ProviderName(), QStringLiteral("SQLite"));
    db.Disconnect();
    EXPECT_FALSE(db.IsConnected());
    db.Disconnect();  // harmless twice
}

TEST(SqlCompact, CannotExistHere)
{
    QString error;
    EXPECT_FALSE(SqlCompactAvailable());
    // Leaves the full reason in error, which the last row of the table below expects again from
    // the attempt to create a database.
    EXPECT_FALSE(ActivateSqlCompact(error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("SQL Server Compact 4.0 nie jest dostępny")));
    EXPECT_FALSE(TdmDatabase::IsProviderAvailable(QStringLiteral("SQL Server Compact")));
    // The option is recognised whatever the case, with or without the provider prefix, and with
    // spaces around the equals sign or at the end.
    EXPECT_TRUE(IsCompactProviderOption(QStringLiteral("SQL Server.Provider = PRCOMPACT ")));
    EXPECT_TRUE(IsCompactProviderOption(QStringLiteral("Provider=prCompact")));
    EXPECT_FALSE(IsCompactProviderOption(QStringLiteral("SQL Server.Provider=prAuto")));

    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("kadry.sdf"));
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(existing).open(QIODevice::WriteOnly);
    struct Case { QString File; QString Error; };
    // The rows follow the order of the checks: a blank name and an existing file get their own
    // messages even though the engine is missing in each case.
    const Case cases[] = {
        {QStringLiteral("  "), QStringLiteral("Podaj plik bazy danych SQL Server Compact.")},
        {existing, QStringLiteral("Plik bazy danych %1 już istnieje.").arg(existing)},
        {dir.filePath(QStringLiteral("nowa.sdf")), error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        QString e;
        EXPECT_FALSE(CreateSqlCompactDatabase(c.File, 1045, e));
        EXPECT_EQ(e, c.Error);
    }
    // The file must not appear when creation is refused.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("nowa.sdf"))));
}

// ---------------------------------------------------------------- options

TEST(DataModuleOptions, BuildSpecificOptions)
{
    struct Case {
        const char* Name;
        QString Provider;
        QString Stored;
        bool Windows;
        QStringList Expected;
    };
    // Stored lines come first in their own order and missing defaults are added after them. A bare
    // LockingMode line counts as the prefixed one, so no second line contradicts it. For Compact
    // the force-create line is dropped in both spellings, while the unrelated X=1 stays.
    const Case cases[] = {
        {"sqlite adds unicode and locking", QStringLiteral("SQLite"), QStringLiteral("SQLite.Direct=True"), false,
         {QStringLiteral("SQLite.Direct=True"), QStringLiteral("SQLite.UseUnicode=True"),
          QStringLiteral("SQLite.LockingMode=lmNormal")}},
        {"bare locking line counts", QStringLiteral("SQLite"), QStringLiteral("LockingMode=lmExclusive"), false,
         {QStringLiteral("LockingMode=lmExclusive"), QStringLiteral("SQLite.UseUnicode=True")}},
        {"sql server windows authentication", QStringLiteral("SQL Server"), QString(), true,
         {QStringLiteral("SQL Server.Authentication=auWindows")}},
        {"sql server password", QStringLiteral("SQL Server"), QString(), false, {}},
        {"compact drops force-create", QStringLiteral("SQL Server Compact"),
         QStringLiteral("ForceCreateDatabase=True\nSQL Server.ForceCreateDatabase=True\nX=1"), false,
         {QStringLiteral("X=1"), QStringLiteral("SQL Server.Provider=prCompact")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDbConnectionParams p;
        p.Provider = c.Provider;
        p.SpecificOptions = c.Stored;
        p.WindowsAuthentication = c.Windows;
        const QString built = TdmDatabase::BuildSpecificOptions(p);
        // Splitting without empty parts checks the lines and their order, but leaves a trailing
        // line break open.
        EXPECT_EQ(built.split(u'\n', Qt::SkipEmptyParts), c.Expected) << built.toStdString();
    }
}

TEST(DataModuleOptions, OdbcConnectionStringQuotesTypedValues)
{
    // A missing driver fails this test and does not skip it, so the message says which package to
    // install.
    ASSERT_FALSE(TdmDatabase::FreeTdsDriverPath().isEmpty())
        << "Brak sterownika FreeTDS (pakiet tdsodbc; ./test.sh instaluje go sam).";
    TDbConnectionParams p;
    p.Provider = QStringLiteral("SQL Server");
    p.Server = QStringLiteral("srv\\SQLEXPRESS");
    p.Port = 1433;
    p.Database = QStringLiteral("Pelvo");
    p.UserName = QStringLiteral("sa");
    // Holds the characters that have a meaning in a connection string: unquoted, the semicolon
    // would end the password and the rest would be read as a setting of its own.
    p.Password = QStringLiteral("a;b}c;DATABASE=master");
    QString cs, error;
    ASSERT_TRUE(TdmDatabase::BuildOdbcConnectionString(p, cs, error)) << error.toStdString();
    EXPECT_TRUE(cs.contains(QStringLiteral(";SERVER=srv\\SQLEXPRESS;PORT=1433;DATABASE=Pelvo;UID=sa;")));
    // In ODBC a value in braces runs up to a single closing brace, and a brace inside is doubled.
    // So a;b}c becomes {a;b}}c}, with the text after it still part of the password.
    EXPECT_TRUE(cs.contains(QStringLiteral(";PWD={a;b}}c;DATABASE=master};"))) << cs.toStdString();
    EXPECT_EQ(cs.count(QStringLiteral("DATABASE=")), 2);  // the real one and the one inside the password

    p.WindowsAuthentication = true;
    const bool ok = TdmDatabase::BuildOdbcConnectionString(p, cs, error);
    // Login with the Windows account depends on the machine, so the result is compared with what
    // the class reports and both outcomes are checked.
    EXPECT_EQ(ok, TdmDatabase::IntegratedLoginSupported());
    if (ok) {
        EXPECT_TRUE(cs.contains(QStringLiteral("Trusted_Connection=Yes")));
        // With the Windows account the typed password has no use and must not be written into the
        // string.
        EXPECT_FALSE(cs.contains(QStringLiteral("PWD=")));
    } else {
        EXPECT_TRUE(error.startsWith(QStringLiteral("Logowanie kontem Windows nie jest dostępne")));
    }
}

TEST(DataModuleLists, RefusalsOfServerAndDatabaseLists)
{
    // The list starts with an old entry, so the check for an empty list shows that a refusal also
    // clears it.
    QStringList list{QStringLiteral("stare")};
    QString error;
    EXPECT_FALSE(TdmDatabase::GetServerList(QStringLiteral("SQLite"), list, error));
    EXPECT_EQ(error, S(u"Typ bazy \"SQLite\" nie obsługuje wyszukiwania serwerów."));
    EXPECT_TRUE(list.isEmpty());
    // Where SQL Server cannot be used at all the reason would be a different one, so the message
    // about the blank server name is checked only where it can.
    if (TdmDatabase::IsProviderAvailable(QStringLiteral("SQL Server"))) {
        TDbConnectionParams p;
        p.Provider = QStringLiteral("SQL Server");
        p.Server = QStringLiteral("   ");
        EXPECT_FALSE(TdmDatabase::GetDatabaseList(p, list, error));
        EXPECT_EQ(error, S(u"Podaj serwer, aby pobrać listę baz danych."));
    }
    TDbConnectionParams lite;
    lite.Provider = QStringLiteral("SQLite");
    EXPECT_FALSE(TdmDatabase::GetDatabaseList(lite, list, error));
    EXPECT_EQ(error, S(u"Dla typu bazy \"SQLite\" nie można pobrać listy baz danych."));
}

// ---------------------------------------------------------------- values

TEST_F(SqliteTest, DatesAreIsoTextAndNullDatesAreNull)
{
    Db.ExecSQL(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, d DATE, ts TIMESTAMP)"));
    // The 7 milliseconds show whether the fraction is padded: the stored text has to end in .007
    // and not in .7.
    const QDateTime ts(QDate(2025, 1, 31), QTime(15, 45, 2, 7));
    Db.ExecSQL(QStringLiteral("INSERT INTO t VALUES (1, :d, :ts)"),
               {{QStringLiteral("d"), QDate(2025, 2, 3)}, {QStringLiteral("ts"), ts}});
    // Invalid Qt dates are bound as NULL. An empty text in their place would be sorted and
    // compared like a value.
    Db.ExecSQL(QStringLiteral("INSERT INTO t VALUES (2, :d, :ts)"),
               {{QStringLiteral("d"), QDate()}, {QStringLiteral("ts"), QDateTime()}});
    // The typeof columns show how SQLite stored each value, which the value read back would not
    // tell.
    QSqlQuery q = Db.OpenQuery(QStringLiteral("SELECT d, typeof(d), ts, typeof(ts) FROM t ORDER BY id"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2025-02-03"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("text"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("2025-01-31 15:45:02.007"));
    EXPECT_EQ(ReadDate(q.value(0)), QDate(2025, 2, 3));
    EXPECT_EQ(ReadDateTime(q.value(2)), ts);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("null"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("null"));
    EXPECT_TRUE(ReadDate(q.value(0)).isNull());
    EXPECT_FALSE(ReadDateTime(q.value(2)).isValid());
    // Releases the statement, which would otherwise stay active during the next query on this
    // connection.
    q.finish();
    // Text comparison of ISO days is date comparison.
    EXPECT_EQ(ReadInt(Db.GetValue(QStringLiteral("SELECT COUNT(*) FROM t WHERE d BETWEEN :a AND :b"),
                                  {{QStringLiteral("a"), QDate(2025, 2, 1)}, {QStringLiteral("b"), QDate(2025, 2, 28)}})),
              1);
}

TEST_F(SqliteTest, MoneyComesBackExactToTheTenThousandth)
{
    // SQLite does not enforce the declared number of decimals, so column a also gives back all
    // four of them, as the row with 1234.5678 shows.
    Db.ExecSQL(QStringLiteral("CREATE TABLE m (id INTEGER PRIMARY KEY, a DECIMAL(18,2), b DECIMAL(18,4))"));
    const char16_t* amounts[] = {u"0.01",      u"0.1",        u"0.3",           u"-0.0001",
                                 u"1234.5678", u"4242.42",    u"999999999.9999", u"-1000000.01",
                                 u"0",         u"123456789.1"};
    int id = 0;
    for (const char16_t* text : amounts) {
        const Currency c = Currency::fromString(QString::fromUtf16(text));
        Db.ExecSQL(QStringLiteral("INSERT INTO m VALUES (:id, :a, :b)"),
                   {{QStringLiteral("id"), ++id}, {QStringLiteral("a"), c}, {QStringLiteral("b"), c}});
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        QSqlQuery q = Db.OpenQuery(QStringLiteral("SELECT a, b FROM m WHERE id = :id"), {{QStringLiteral("id"), id}});
        ASSERT_TRUE(q.next());
        // The raw values are whole numbers of ten-thousandths, so they are compared exactly and
        // without a tolerance.
        EXPECT_EQ(ReadCurrency(q.value(0)).raw(), c.raw());
        EXPECT_EQ(ReadCurrency(q.value(1)).raw(), c.raw());
    }
    // A sum of REALs that is not exact in binary still reads as the exact amount.
    Db.ExecSQL(QStringLiteral("CREATE TABLE s (v DECIMAL(18,2))"));
    for (int i = 0; i < 10; ++i)
        Db.ExecSQL(QStringLiteral("INSERT INTO s VALUES (:v)"), {{QStringLiteral("v"), Currency::fromString(u"0.1")}});
    // Adding 0.1 ten times in binary gives a little less than 1. Rounded to ten-thousandths it has
    // to be 10000, which is 1.0000.
    EXPECT_EQ(ReadCurrency(Db.GetValue(QStringLiteral("SELECT SUM(v) FROM s"))).raw(), 10000);
    // NULL reads as zero, while text that is no number raises an error and is not taken for zero.
    EXPECT_EQ(ReadCurrency(QVariant()).raw(), 0);
    EXPECT_EQ(ReadCurrency(QVariant(QStringLiteral("12.3456"))).raw(), 123456);
    EXPECT_THROW(ReadCurrency(QVariant(QStringLiteral("abc"))), EConvertError);
}

TEST_F(SqliteTest, ParametersByName)
{
    Db.ExecSQL(QStringLiteral("CREATE TABLE p (id INTEGER PRIMARY KEY, name TEXT, flag INTEGER)"));
    // Repeated placeholder, unknown names skipped, Boolean as 0/1, text that looks like SQL stays text.
    Db.ExecSQL(QStringLiteral("INSERT INTO p (id, name, flag) VALUES (:id, :name, :flag)"),
               {{QStringLiteral("id"), 1},
                {QStringLiteral("name"), S(u"x'); DROP TABLE p; --")},
                {QStringLiteral("flag"), true},
                {QStringLiteral("unused"), 5}});
    // The placeholder :id occurs twice and is given once, so one value has to fill both places.
    EXPECT_EQ(ReadString(Db.GetValue(QStringLiteral("SELECT name FROM p WHERE id = :id AND :id = 1"),
                                     {{QStringLiteral("id"), 1}})),
              S(u"x'); DROP TABLE p; --"));
    EXPECT_EQ(ReadInt(Db.GetValue(QStringLiteral("SELECT flag FROM p"))), 1);
    // Two further integer types as parameters. The value 4000000000 exceeds the 2147483647 of a
    // signed 32-bit number, so a narrowing on the way would show in the sum.
    const qsizetype count = 3;
    const uint big = 4000000000u;
    EXPECT_EQ(ReadInt64(Db.GetValue(QStringLiteral("SELECT :a + :b"),
                                    {{QStringLiteral("a"), count}, {QStringLiteral("b"), big}})),
              4000000003LL);
    // This form takes names and values in two lists of equal length and returns the number of
    // changed rows.
    EXPECT_EQ(Db.ExecSQL(QStringLiteral("UPDATE p SET flag = 0 WHERE id = :id"), QStringList{QStringLiteral("id")},
                         QVariantList{1}),
              1);
    // A query that finds no row gives a null value and does not raise, so the caller cannot tell
    // it from a stored NULL.
    EXPECT_TRUE(Db.GetValue(QStringLiteral("SELECT name FROM p WHERE id = 99")).isNull());
    EXPECT_TRUE(ReadString(Db.GetValue(QStringLiteral("SELECT :t"), {{QStringLiteral("t"), SqlTextOrNull(QString())}}))
                    .isNull());
    try {
        // Two names stand against three values. The statement is refused outright and no pairs are
        // guessed.
        Db.ExecSQL(QStringLiteral("UPDATE p SET flag = :f WHERE id = :id"),
                   QStringList{QStringLiteral("f"), QStringLiteral("id")}, QVariantList{1, 2, 3});
        FAIL() << "expected an error";
    } catch (const EArgumentException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Liczba nazw parametrów różni się od liczby wartości."));
    }
    EXPECT_THROW(Db.ExecSQL(QStringLiteral("SELECT * FROM no_such_table")), EDatabaseError);
}

TEST(DataModuleValues, NormalizeParamValueWidensSmallIntegers)
{
    // A short, a quint8 and a quint16 all fit in an int, so widening them loses nothing, not even
    // for 65535.
    EXPECT_EQ(TdmDatabase::NormalizeParamValue(QVariant::fromValue<short>(-5)).metaType().id(), QMetaType::Int);
    EXPECT_EQ(TdmDatabase::NormalizeParamValue(QVariant::fromValue<quint8>(200)).toInt(), 200);
    EXPECT_EQ(TdmDatabase::NormalizeParamValue(QVariant::fromValue<quint16>(65535)).metaType().id(), QMetaType::Int);
    const QVariant u = TdmDatabase::NormalizeParamValue(QVariant::fromValue<quint32>(4000000000u));
    // A quint32 can go beyond the range of int, as 4000000000 does, so it becomes a 64-bit number.
    EXPECT_EQ(u.metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(u.toLongLong(), 4000000000LL);
    // Values that are not small integers come back as they were.
    EXPECT_EQ(TdmDatabase::NormalizeParamValue(QVariant(QStringLiteral("x"))), QVariant(QStringLiteral("x")));
}

TEST_F(SqliteTest, InsertAndGetIdReturnsTheNewRowsId)
{
    Db.ExecSQL(QStringLiteral("CREATE TABLE f (id ") + SqlIdentityColumn(Db) + QStringLiteral(", name TEXT)"));
    EXPECT_EQ(Db.InsertAndGetId(QStringLiteral("f"), {{QStringLiteral("name"), S(u"Alfa")}}), 1);
    EXPECT_EQ(Db.InsertAndGetId(QStringLiteral("f"), {{QStringLiteral("name"), S(u"Beta")}}), 2);
    // Table and column names cannot be bound as parameters and become part of the statement's
    // text, so a name with other characters in it is refused.
    EXPECT_THROW(Db.InsertAndGetId(QStringLiteral("f; DROP TABLE f"), {{QStringLiteral("name"), S(u"x")}}),
                 EArgumentException);
    EXPECT_THROW(Db.InsertAndGetId(QStringLiteral("f"), {{QStringLiteral("name) VALUES ('a');--"), S(u"x")}}),
                 EArgumentException);
    // Still the two rows from above: the refused calls added nothing and the table is still there.
    EXPECT_EQ(ReadInt(Db.GetValue(QStringLiteral("SELECT COUNT(*) FROM f"))), 2);
}

// ---------------------------------------------------------------- transactions

TEST_F(SqliteTest, TransactionsCommitRollBackAndJoin)
{
    Db.ExecSQL(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    // Counts on the same connection, so it also sees rows that are not yet committed.
    auto count = [this] { return ReadInt(Db.GetValue(QStringLiteral("SELECT COUNT(*) FROM t"))); };
    auto insert = [this](int v) { Db.ExecSQL(QStringLiteral("INSERT INTO t VALUES (:v)"), {{QStringLiteral("v"), v}}); };

    Db.RunInTransaction([&] { insert(1); });
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(Db.InTransaction());

    // A failing inner write joined the outer transaction: everything is undone.
    EXPECT_THROW(Db.RunInTransaction([&] {
        insert(2);
        EXPECT_TRUE(Db.InTransaction());
        // An inner call opens no transaction of its own. Its exception passes through the outer
        // call too, and rows 2 and 3 are undone together.
        Db.RunInTransaction([&] {
            insert(3);
            throw EInvalidOperation(QStringLiteral("stop"));
        });
    }),
                 EInvalidOperation);
    EXPECT_FALSE(Db.InTransaction());
    EXPECT_EQ(count(), 1);

    Db.StartTransaction();
    // Joining is left to RunInTransaction. An explicit second start raises, since it would not be
    // clear which commit ends the transaction.
    EXPECT_THROW(Db.StartTransaction(), EInvalidOperation);
    insert(4);
    Db.Rollback();
    Db.Rollback();  // nothing open: nothing happens
    Db.Commit();
    EXPECT_EQ(count(), 1);

    // Disconnecting rolls back what is open.
    Db.StartTransaction();
    insert(5);
    // Row 5 is still uncommitted here. The count after connecting again stays at 1, the row that
    // the first call committed.
    Db.Disconnect();
    EXPECT_FALSE(Db.InTransaction());
    ASSERT_TRUE(Db.Connect(SqliteParams(File())));
    EXPECT_EQ(count(), 1);
}

// What the user reads is Polish; SQLite's own English and the statement go
// to the details, which only the log receives.
TEST_F(SqliteTest, DatabaseErrorsReachTheUserInPolish)
{
    Db.ExecSQL(QStringLiteral("CREATE TABLE t (a INTEGER NOT NULL UNIQUE)"));
    Db.ExecSQL(QStringLiteral("INSERT INTO t (a) VALUES (1)"));
    // The field message is the whole text for the user, while english is a fragment looked for in
    // the details.
    struct Case { const char* name; const char* sql; QString message; const char* english; };
    const Case cases[] = {
        {"unique value", "INSERT INTO t (a) VALUES (1)",
         S(u"Zapis narusza regułę bazy danych (np. powtórzona wartość, która musi być jedyna, albo odwołanie do "
           u"wiersza, którego nie ma)."),
         "UNIQUE constraint failed"},
        {"missing table", "SELECT * FROM brak",
         S(u"Polecenie bazy danych nie powiodło się (szczegóły zapisano w dzienniku programu)."), "no such table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Db.ExecSQL(QString::fromUtf8(c.sql));
            FAIL() << "no error";
        } catch (const EDatabaseError& e) {
            // Compared as a whole, so any English added by the driver would fail the row.
            EXPECT_EQ(e.message(), c.message);
            EXPECT_TRUE(e.Details().contains(QString::fromUtf8(c.english))) << e.Details().toStdString();
            // The details also carry the statement, so the log shows which command failed.
            EXPECT_TRUE(e.Details().contains(QString::fromUtf8(c.sql))) << e.Details().toStdString();
        }
    }
}

TEST_F(SqliteTest, QueriesOnAClosedConnectionRaise)
{
    Db.Disconnect();
    // A closed connection raises like any other database error, so callers need no separate check
    // before each statement.
    EXPECT_THROW(Db.ExecSQL(QStringLiteral("SELECT 1")), EDatabaseError);
    EXPECT_THROW(Db.StartTransaction(), EDatabaseError);
}

// ---------------------------------------------------------------- dialect

TEST(SqlDialect, TypeTextsByDatabase)
{
    const TSqlDialect server = TSqlDialect::FromProvider(QStringLiteral("SQL Server"));
    // Compact is told from the full server by the option line and not by the provider's name,
    // which is the same here apart from letter case.
    const TSqlDialect compact =
        TSqlDialect::FromProvider(QStringLiteral("sql server"), QStringLiteral("SQL Server.Provider=prCompact"));
    const TSqlDialect lite = TSqlDialect::FromProvider(QStringLiteral("SQLite"));
    const TSqlDialect oracle = TSqlDialect::FromProvider(QStringLiteral("Oracle"));
    struct Case {
        const char* Name;
        QString Got;
        const char16_t* Expected;
    };
    // TOP stands before the columns and LIMIT at the end of the statement. A query can therefore
    // contain both calls, and one of them gives an empty text. SQLite accepts AUTOINCREMENT only
    // on a column declared INTEGER PRIMARY KEY, so the wide and the normal identity are the same
    // there.
    const Case cases[] = {
        {"string server", SqlStringType(server, 50), u"NVARCHAR(50)"},
        {"string compact", SqlStringType(compact, 50), u"NVARCHAR(50)"},
        {"string sqlite", SqlStringType(lite, 50), u"VARCHAR(50)"},
        {"string oracle", SqlStringType(oracle, 50), u"NVARCHAR2(50)"},
        {"text server", SqlTextType(server), u"NVARCHAR(MAX)"},
        {"text compact", SqlTextType(compact), u"NTEXT"},
        {"text sqlite", SqlTextType(lite), u"TEXT"},
        {"datetime server", SqlDateTimeType(server), u"DATETIME2"},
        {"datetime compact", SqlDateTimeType(compact), u"DATETIME"},
        {"datetime sqlite", SqlDateTimeType(lite), u"TIMESTAMP"},
        {"smallint oracle", SqlSmallIntType(oracle), u"NUMBER(5)"},
        {"int sqlite", SqlIntType(lite), u"INTEGER"},
        {"identity server", SqlIdentityColumn(server, false), u"INT IDENTITY(1,1) NOT NULL PRIMARY KEY"},
        {"identity server wide", SqlIdentityColumn(server, true), u"BIGINT IDENTITY(1,1) NOT NULL PRIMARY KEY"},
        {"identity sqlite", SqlIdentityColumn(lite, false), u"INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"},
        {"identity sqlite wide", SqlIdentityColumn(lite, true), u"INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"},
        {"top server", SqlTop(server, 1) + QStringLiteral("|") + SqlLimit(server, 1), u"TOP 1 |"},
        {"top sqlite", SqlTop(lite, 1) + QStringLiteral("|") + SqlLimit(lite, 1), u"| LIMIT 1"},
        {"decimal", SqlDecimalType(lite, 18, 2), u"DECIMAL(18,2)"},
        {"type name compact", DatabaseTypeName(compact), u"SQL Server Compact"},
        {"type name sqlite", DatabaseTypeName(lite), u"SQLite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Got, QString::fromUtf16(c.Expected));
    }
    EXPECT_TRUE(IsSqlServer(server));
    // Compact does not count as SQL Server, so code that has to cover both must ask both
    // questions.
    EXPECT_FALSE(IsSqlServer(compact));
    EXPECT_TRUE(IsSqlServerCompact(compact));
    EXPECT_TRUE(IsSqlite(TSqlDialect::FromProvider(QStringLiteral("sqlite"))));
}

TEST(SqlDialect, TableNameMatching)
{
    struct Case {
        const char16_t* Listed;
        bool Matches;
    };
    // Brackets, quotes, backquotes and a schema prefix are ignored, and so is case. What remains
    // is compared as a whole, which is why dbo.firma_x does not match firma.
    const Case cases[] = {{u"[dbo].[firma]", true}, {u"\"FIRMA\"", true}, {u"main.firma", true},
                          {u"`firma`", true},       {u"firmy", false},    {u"dbo.firma_x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.Listed).toStdString());
        EXPECT_EQ(TableNameMatches(QString::fromUtf16(c.Listed), QStringLiteral("firma")), c.Matches);
    }
}

TEST_F(SqliteTest, TableExists)
{
    EXPECT_FALSE(TableExists(Db, QStringLiteral("firma")));
    // Created as Firma and asked for as FIRMA: SQLite ignores case in table names, and the lookup
    // has to do the same.
    Db.ExecSQL(QStringLiteral("CREATE TABLE Firma (id INTEGER)"));
    EXPECT_TRUE(TableExists(Db, QStringLiteral("FIRMA")));
}

// ---------------------------------------------------------------- SQL Server

// Runs only when PELVO_TEST_MSSQL holds an ODBC connection string to a
// database in which the test may create and drop a table.
TEST(SqlServer, RoundTripOverOdbc)
{
    const QString cs = qEnvironmentVariable("PELVO_TEST_MSSQL");
    if (cs.isEmpty())
        GTEST_SKIP() << "PELVO_TEST_MSSQL is not set";
    TdmDatabase db;
    ASSERT_TRUE(db.ConnectByString(cs)) << db.LastError().toStdString();
    ASSERT_TRUE(IsSqlServer(db));
    // A run that stopped halfway may have left the table behind, and creating it again would fail.
    if (TableExists(db, QStringLiteral("pelvo_test_t")))
        db.ExecSQL(QStringLiteral("DROP TABLE pelvo_test_t"));
    db.ExecSQL(QStringLiteral("CREATE TABLE pelvo_test_t (id ") + SqlIdentityColumn(db) + QStringLiteral(", name ") +
               SqlStringType(db, 50) + QStringLiteral(", d DATE, ts ") + SqlDateTimeType(db) +
               QStringLiteral(", a DECIMAL(18,4))"));
    // Thirteen digits, four of them decimals, so an amount shortened on the way to the server or
    // back would no longer match.
    const Currency amount = Currency::fromString(u"123456789.0123");
    const QDateTime ts(QDate(2025, 1, 31), QTime(15, 45, 2, 7));
    const qint64 id = db.InsertAndGetId(QStringLiteral("pelvo_test_t"), {{QStringLiteral("name"), S(u"Łódź")},
                                                                       {QStringLiteral("d"), QDate(2025, 2, 3)},
                                                                       {QStringLiteral("ts"), ts},
                                                                       {QStringLiteral("a"), amount}});
    EXPECT_GT(id, 0);
    db.RunInTransaction([&] {
        db.ExecSQL(QStringLiteral("UPDATE pelvo_test_t SET name = :n WHERE id = :id"),
                   {{QStringLiteral("n"), S(u"Zażółć")}, {QStringLiteral("id"), id}});
    });
    // Written the same way for both databases: on SQL Server the call at the end adds nothing, on
    // SQLite the one at the front does.
    QSqlQuery q = db.OpenQuery(QStringLiteral("SELECT ") + SqlTop(db, 1) +
                               QStringLiteral("name, d, ts, a FROM pelvo_test_t WHERE id = :id") + SqlLimit(db, 1),
                               {{QStringLiteral("id"), id}});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(ReadString(q.value(0)), S(u"Zażółć"));
    EXPECT_EQ(ReadDate(q.value(1)), QDate(2025, 2, 3));
    EXPECT_EQ(ReadDateTime(q.value(2)), ts);
    EXPECT_EQ(ReadCurrency(q.value(3)).raw(), amount.raw());
    // Ends the open result, so that it does not stand in the way of dropping the table.
    q.finish();
    db.ExecSQL(QStringLiteral("DROP TABLE pelvo_test_t"));
}

// The schema-step run on SQL Server: DDL rolled back with its failing step.
TEST(SqlServer, FailingStepRollsBackItsTable)
{
    const QString cs = qEnvironmentVariable("PELVO_TEST_MSSQL");
    if (cs.isEmpty())
        GTEST_SKIP() << "PELVO_TEST_MSSQL is not set";
    TdmDatabase db;
    ASSERT_TRUE(db.ConnectByString(cs)) << db.LastError().toStdString();
    QTemporaryDir dir;
    // The step below is meant to fail, so the log is sent to the temporary folder for the length
    // of this test.
    SetLogFileName(dir.filePath(QStringLiteral("test.log")));
    // The database may keep data between runs, so the time in milliseconds gives the module and
    // the table names of their own.
    const QString module = QStringLiteral("PelvoTest%1").arg(QDateTime::currentMSecsSinceEpoch());
    const QString table = QStringLiteral("pelvo_test_%1").arg(QDateTime::currentMSecsSinceEpoch());
    TDbMigrator m;
    // The first statement succeeds and the second fails on a missing table, so the step breaks off
    // with its own table already created.
    m.AddProc(module, 1, QStringLiteral("tabela"), [&](TdmDatabase& c) {
        c.ExecSQL(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (id ") + SqlIdentityColumn(c) +
                  QStringLiteral(")"));
        c.ExecSQL(QStringLiteral("INSERT INTO no_such_table_pelvo VALUES (1)"));
    });
    QString error;
    EXPECT_FALSE(m.Migrate(&db, error));
    EXPECT_FALSE(TableExists(db, table));
    // A step is recorded only when it succeeds. With no row for the module, the next run would try
    // the step again.
    EXPECT_EQ(ReadInt(db.GetValue(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = :m"),
                                  {{QStringLiteral("m"), module}})),
              0);
    // Set back before the temporary folder is deleted at the end of the test, so that later tests
    // do not log into a folder that is gone.
    SetLogFileName(TestMainLogFile());
}

}  // namespace
