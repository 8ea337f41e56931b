// SQL Server database operations: the exact statements and parameters they
// send, checked against a fake "master" connection that answers from a
// script; names and rules as pure functions. A live server is asked only
// where PELVO_TEST_MSSQL names one.
#include "dbadmin/uDbMaintenance.h"
#include "dbadmin/uDbMasterConnection.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// Keeps the statement text and its bound values apart, so a test can see whether a value travelled
// as a parameter or was written into the SQL.
struct TCall {
    QString Sql;
    TMasterParams Params;
};

// Answers statements by the first scripted prefix they begin with; a script
// entry may raise instead. Every call is recorded.
class FakeMaster final : public IDbMasterConnection {
public:
    // The fields are filled by position, so the trailing {} in the scripts below is an empty Error
    // and means that the statement succeeds.
    struct Answer {
        QString Prefix;
        QList<TMasterRow> Rows;
        QString Error;  // raised when not empty
    };
    // The call list is held by reference and must outlive the connection; the script is copied, so
    // a change to the test's script reaches only connections opened afterwards.
    FakeMaster(QList<TCall>& calls, const QList<Answer>& script) : FCalls(calls), FScript(script) {}

    // Open and Execute share Run, which puts queries and commands into one log in the order they
    // were sent. Execute only drops the rows.
    QList<TMasterRow> Open(const QString& sql, const TMasterParams& params) override { return Run(sql, params); }
    void Execute(const QString& sql, const TMasterParams& params) override { Run(sql, params); }

private:
    QList<TMasterRow> Run(const QString& sql, const TMasterParams& params)
    {
        // Recorded before the script is searched, so a statement that raises still appears in the
        // log.
        FCalls.append({sql, params});
        // The first matching entry wins, so a short prefix placed early hides a longer one behind
        // it.
        for (const Answer& a : FScript)
            if (sql.startsWith(a.Prefix)) {
                if (!a.Error.isEmpty())
                    throw Exception(a.Error);
                return a.Rows;
            }
        // A statement without an entry succeeds with no rows. Scripts therefore name only the
        // statements whose answer matters to the test; BACKUP DATABASE, for example, passes
        // without being listed.
        return {};
    }
    QList<TCall>& FCalls;
    QList<Answer> FScript;
};

// Columns and values are parallel lists: the value at index i belongs to the column at index i.
TMasterRow Row(const QStringList& columns, const QVariantList& values) { return {columns, values}; }
// One row with one unnamed column, the shape in which SELECT COUNT(*) comes back. The restore
// tests also use it for the server's major version.
QList<TMasterRow> Count(int n) { return {Row({QString()}, {n})}; }

// Puts a fake in place of the connector that the operations use to reach "master". A test fills
// FScript or FConnectError, calls an operation and then reads FCalls.
class DbMaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The connector is shared by the whole process, so it has to be saved before it is
        // replaced. Without the restore in TearDown, later code would call a lambda whose captured
        // fixture is gone.
        FSaved = DbMasterConnector();
        // Each connect builds a new FakeMaster, but all of them write to the same FCalls, so an
        // operation that connects more than once still leaves one continuous log.
        DbMasterConnector() = [this](const TDbConnectionParams& p) -> std::unique_ptr<IDbMasterConnection> {
            // Stored before a possible raise, so the parameters are known even when the connection
            // fails.
            FConnected = p;
            if (!FConnectError.isEmpty())
                throw Exception(FConnectError);
            return std::make_unique<FakeMaster>(FCalls, FScript);
        };
        FParams.Provider = QStringLiteral("SQL Server");
        FParams.Server = QStringLiteral("srv\\QIR");
        FParams.Database = QStringLiteral("Firma");
    }
    void TearDown() override { DbMasterConnector() = FSaved; }

    // Drops the parameters, for checks where only the text and order of the statements count.
    QStringList Statements() const
    {
        QStringList s;
        for (const TCall& c : FCalls)
            s << c.Sql;
        return s;
    }

    // The connector that was active before the test; TearDown puts it back.
    TDbMasterConnector FSaved;
    QList<TCall> FCalls;
    QList<FakeMaster::Answer> FScript;
    // When not empty, connecting itself fails with this text and no statement can be sent.
    QString FConnectError;
    TDbConnectionParams FParams;
    TDbConnectionParams FConnected;
};

// The complete statement rather than a shortened prefix, so it serves both as a script key and as
// the expected text in the log.
const QString SqlExists = QStringLiteral("SELECT COUNT(*) FROM sys.databases WHERE name = :baza");

TEST(DbMaintenanceNames, DatabaseNameRules)
{
    // An empty message marks a valid name. Inside this test the struct hides the Row function
    // above.
    struct Row {
        QString name;
        QString message;
    };
    // The lengths 128 and 129 sit on both sides of the limit. "Łódź" breaks the first-letter and
    // the character rule at once and must report the first-letter one, which fixes the order of
    // the checks. System names match in any letter case but are quoted in the message as typed.
    const Row rows[] = {
        {QStringLiteral("Firma_2024"), QString()},
        {QString(), QStringLiteral("Podaj nazwę bazy danych.")},
        {QString(129, u'a'), QStringLiteral("Nazwa bazy może mieć najwyżej 128 znaków.")},
        {QString(128, u'a'), QString()},
        {QStringLiteral("2024Firma"), QStringLiteral("Nazwa bazy musi zaczynać się literą (A-Z).")},
        {QStringLiteral("_a"), QStringLiteral("Nazwa bazy musi zaczynać się literą (A-Z).")},
        {QStringLiteral("Firma-2024"),
         QStringLiteral("Nazwa bazy może zawierać tylko litery A-Z (bez polskich znaków), cyfry i znak _.")},
        {QStringLiteral("Łódź"), QStringLiteral("Nazwa bazy musi zaczynać się literą (A-Z).")},
        {QStringLiteral("Firma "),  // not trimmed
         QStringLiteral("Nazwa bazy może zawierać tylko litery A-Z (bez polskich znaków), cyfry i znak _.")},
        {QStringLiteral("TEMPDB"), QStringLiteral("TEMPDB to baza systemowa SQL Server - podaj inną nazwę.")},
        {QStringLiteral("master"), QStringLiteral("master to baza systemowa SQL Server - podaj inną nazwę.")},
    };
    for (const Row& row : rows) {
        QString message;
        // One field drives both checks: the result must be true exactly when no message is
        // expected, and a valid name must leave the message empty.
        EXPECT_EQ(TDbMaintenance::ValidateDatabaseName(row.name, message), row.message.isEmpty()) << row.name.toStdString();
        EXPECT_EQ(message, row.message);
    }
    // In a bracketed T-SQL identifier a closing bracket would end the name, so it is doubled,
    // while the opening one needs no escape: a]b becomes [a]]b].
    EXPECT_EQ(TDbMaintenance::QuoteIdentifier(QStringLiteral("a]b")), QStringLiteral("[a]]b]"));
}

TEST(DbMaintenanceNames, DefaultDatabaseNameAndBackupFileName)
{
    // The program name is global state that this test overwrites; it is put back once the name
    // checks are done.
    const QString saved = DbProgramName();
    struct Row {
        QString program;
        QString path;
        QString name;
    };
    // The two sources are cleaned differently. From a program name unusable characters are dropped
    // and Polish letters become plain ones; in a file name each unusable character turns into an
    // underscore, so "2025 Łódź" gives 2025___d_. A leading digit gets the prefix Qir_, an empty
    // remainder becomes Qir, and a given path wins over the program name.
    const Row rows[] = {
        {QStringLiteral("Biuro Rachunkowe Łódź"), QString(), QStringLiteral("BiuroRachunkoweLodz")},
        {QStringLiteral("2 Biuro"), QString(), QStringLiteral("Qir_2Biuro")},
        {QStringLiteral("-- !!"), QString(), QStringLiteral("Qir")},
        {QStringLiteral("Pelvo i Płace"), QString(), QStringLiteral("PelvoiPlace")},
        {QString(), QStringLiteral("/opt/2025 Łódź.exe"), QStringLiteral("Qir_2025___d_")},
        {QString(), QStringLiteral("C:\\Program\\Biuro.exe"), QStringLiteral("Biuro")},
        {QString(), QStringLiteral("/opt/.exe"), QStringLiteral("Qir")},
        {QStringLiteral("Ignored"), QStringLiteral("/opt/Biuro.exe"), QStringLiteral("Biuro")},
    };
    for (const Row& row : rows) {
        DbProgramName() = row.program;
        EXPECT_EQ(TDbMaintenance::DefaultDatabaseName(row.path), row.name) << row.program.toStdString();
    }
    // 200 characters are cut to 128, the longest name ValidateDatabaseName accepts.
    DbProgramName() = QString(200, u'x');
    EXPECT_EQ(TDbMaintenance::DefaultDatabaseName().size(), 128);
    DbProgramName() = saved;

    // A fixed time with one-digit parts shows the zero padding: 14:05:09 becomes 140509.
    const QDateTime t(QDate(2025, 1, 31), QTime(14, 5, 9));
    // The separator follows the style of the folder: a backslash for D:\Kopie, none added when the
    // folder already ends with one, a slash for a Unix path. The local system cannot decide this,
    // because BACKUP writes to a path on the server's machine. Without a suffix the underscore
    // before it goes too.
    EXPECT_EQ(TDbMaintenance::BackupFileName(QStringLiteral("D:\\Kopie"), QStringLiteral("Firma"), t, QStringLiteral("auto")),
              QStringLiteral("D:\\Kopie\\Firma_20250131_140509_auto.bak"));
    EXPECT_EQ(TDbMaintenance::BackupFileName(QStringLiteral("D:\\Kopie\\"), QStringLiteral("Firma"), t),
              QStringLiteral("D:\\Kopie\\Firma_20250131_140509.bak"));
    EXPECT_EQ(TDbMaintenance::BackupFileName(QStringLiteral("/var/opt/mssql/kopie"), QStringLiteral("Firma"), t),
              QStringLiteral("/var/opt/mssql/kopie/Firma_20250131_140509.bak"));
}

TEST_F(DbMaintenanceTest, FrameRefusesOtherProvidersAndReportsConnectionFailures)
{
    // Starts as true, so the check at the end proves that a failing call sets it to false instead
    // of leaving the caller's old value.
    bool exists = true;
    QString error;
    TDbConnectionParams lite = FParams;
    lite.Provider = QStringLiteral("SQLite");
    EXPECT_FALSE(TDbMaintenance::DatabaseExists(lite, QStringLiteral("Firma"), exists, error));
    EXPECT_EQ(error, QStringLiteral("Sprawdzenie bazy danych: obsługiwane tylko dla bazy SQL Server (wybrano: SQLite)."));
    TDbConnectionParams noServer = FParams;
    // Blanks count as a missing server.
    noServer.Server = QStringLiteral("  ");
    EXPECT_FALSE(TDbMaintenance::DatabaseExists(noServer, QStringLiteral("Firma"), exists, error));
    EXPECT_EQ(error, QStringLiteral("Sprawdzenie bazy danych: podaj serwer."));
    // From here the connector raises. The operation must turn the exception into a false result,
    // with its own name put before the server's text.
    FConnectError = QStringLiteral("Login failed for user 'sa'.");
    EXPECT_FALSE(TDbMaintenance::DatabaseExists(FParams, QStringLiteral("Firma"), exists, error));
    EXPECT_EQ(error, QStringLiteral("Sprawdzenie bazy danych: Login failed for user 'sa'."));
    EXPECT_FALSE(exists);
    // None of the three failures let a statement through.
    EXPECT_TRUE(FCalls.isEmpty());
}

TEST_F(DbMaintenanceTest, ExistsCreateAndDefaultFolderStatements)
{
    FScript = {{SqlExists, Count(1), {}}};
    bool exists = false;
    QString error;
    ASSERT_TRUE(TDbMaintenance::DatabaseExists(FParams, QStringLiteral("Firma"), exists, error));
    EXPECT_TRUE(exists);
    ASSERT_EQ(FCalls.size(), 1);
    EXPECT_EQ(FCalls[0].Sql, SqlExists);
    // The database name is bound as a parameter here, unlike in CREATE DATABASE below, where T-SQL
    // accepts no parameter for it.
    EXPECT_EQ(FCalls[0].Params, (TMasterParams{{QStringLiteral("baza"), QStringLiteral("Firma")}}));

    FCalls.clear();
    // The script still answers 1, so the creation stops after the existence query and no CREATE
    // DATABASE is sent.
    EXPECT_FALSE(TDbMaintenance::CreateDatabase(FParams, QStringLiteral("Firma"), error));
    EXPECT_EQ(error, QStringLiteral("Baza Firma już istnieje na serwerze srv\\QIR."));
    EXPECT_EQ(Statements(), QStringList{SqlExists});

    FCalls.clear();
    // With a count of 0 the creation goes on to its second statement.
    FScript = {{SqlExists, Count(0), {}}};
    EXPECT_TRUE(TDbMaintenance::CreateDatabase(FParams, QStringLiteral("Nowa"), error)) << error.toStdString();
    // The name is part of the text, which is why it is quoted in brackets and has to pass
    // ValidateDatabaseName first.
    EXPECT_EQ(Statements(), (QStringList{SqlExists, QStringLiteral("CREATE DATABASE [Nowa] COLLATE Polish_CI_AS")}));
    EXPECT_TRUE(FCalls[1].Params.isEmpty());
    FCalls.clear();
    EXPECT_FALSE(TDbMaintenance::CreateDatabase(FParams, QStringLiteral("tempdb"), error));
    EXPECT_TRUE(FCalls.isEmpty());  // refused before connecting

    // The server returns an empty default backup path, so the operation falls back to the folder
    // of the master data file: C:\SQL\DATA\master.mdf gives C:\SQL\DATA.
    FScript = {{QStringLiteral("SELECT CAST(SERVERPROPERTY('InstanceDefaultBackupPath')"), {Row({QString()}, {QString()})}, {}},
               {QStringLiteral("SELECT physical_name FROM sys.master_files"),
                {Row({QStringLiteral("physical_name")}, {QStringLiteral("C:\\SQL\\DATA\\master.mdf")})}, {}}};
    QString folder;
    ASSERT_TRUE(TDbMaintenance::DefaultBackupDirectory(FParams, folder, error));
    EXPECT_EQ(folder, QStringLiteral("C:\\SQL\\DATA"));
    // Shows that the connection was opened with the caller's server.
    EXPECT_EQ(FConnected.Server, QStringLiteral("srv\\QIR"));
}

TEST_F(DbMaintenanceTest, BackupHistoryListAndDelete)
{
    QString error;
    FScript = {{SqlExists, Count(1), {}}};
    ASSERT_TRUE(TDbMaintenance::Backup(FParams, QStringLiteral("D:\\K\\Firma.bak"), error)) << error.toStdString();
    // A backup is three statements: the existence query, BACKUP DATABASE and a verification of the
    // file just written.
    ASSERT_EQ(FCalls.size(), 3);
    // COPY_ONLY keeps this backup out of the database's regular backup sequence, so later
    // differential backups are not based on it. INIT overwrites backup sets already in the file
    // instead of appending to them.
    EXPECT_EQ(FCalls[1].Sql, QStringLiteral("BACKUP DATABASE [Firma] TO DISK = :plik WITH COPY_ONLY, INIT, CHECKSUM, NAME = :opis"));
    EXPECT_EQ(FCalls[1].Params, (TMasterParams{{QStringLiteral("plik"), QStringLiteral("D:\\K\\Firma.bak")},
                                               {QStringLiteral("opis"), QStringLiteral("Firma - kopia pełna (Qir Software)")}}));
    // CHECKSUM can be demanded here because the BACKUP statement before it wrote checksums into
    // the file.
    EXPECT_EQ(FCalls[2].Sql, QStringLiteral("RESTORE VERIFYONLY FROM DISK = :plik WITH CHECKSUM"));
    EXPECT_EQ(FCalls[2].Params, (TMasterParams{{QStringLiteral("plik"), QStringLiteral("D:\\K\\Firma.bak")}}));

    // Without the database no backup is attempted; the message names the database that was asked
    // for.
    FScript = {{SqlExists, Count(0), {}}};
    EXPECT_FALSE(TDbMaintenance::Backup(FParams, QStringLiteral("D:\\K\\Firma.bak"), error));
    EXPECT_EQ(error, QStringLiteral("Kopia bazy danych: baza Firma nie istnieje na serwerze"));
    // A blank database and a blank file are refused with separate messages that say what to
    // choose.
    TDbConnectionParams noDb = FParams;
    noDb.Database = QStringLiteral(" ");
    EXPECT_FALSE(TDbMaintenance::Backup(noDb, QStringLiteral("x.bak"), error));
    EXPECT_EQ(error, QStringLiteral("Kopia bazy danych: wybierz bazę."));
    EXPECT_FALSE(TDbMaintenance::Backup(FParams, QStringLiteral(" "), error));
    EXPECT_EQ(error, QStringLiteral("Kopia bazy danych: podaj plik kopii."));

    // The order of the values in the scripted row below must follow this list.
    const QStringList columns = {QStringLiteral("physical_device_name"), QStringLiteral("database_name"),
                                 QStringLiteral("backup_finish_date"), QStringLiteral("backup_size"), QStringLiteral("name")};
    FCalls.clear();
    // A short prefix is enough to select the answer; the filter and the order of the query are
    // checked separately below.
    FScript = {{QStringLiteral("SELECT TOP 100"),
                {Row(columns, {QStringLiteral("D:\\K\\b.bak"), QStringLiteral("Firma"),
                               QDateTime(QDate(2025, 2, 1), QTime(8, 0)), 1536.6, QStringLiteral("opis")})},
                {}}};
    TDbBackupList history;
    ASSERT_TRUE(TDbMaintenance::GetBackupHistory(FParams, history, error));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].FileName, QStringLiteral("D:\\K\\b.bak"));
    // The size arrives as a fraction and is rounded, not cut: 1536.6 gives 1537.
    EXPECT_EQ(history[0].SizeBytes, 1537);
    EXPECT_EQ(history[0].Description, QStringLiteral("opis"));
    // Type 'D' limits the history to full database backups. The set id settles the order of
    // backups that finished at the same moment, so the newest is first in that case too.
    EXPECT_TRUE(FCalls[0].Sql.contains(QStringLiteral("WHERE bs.database_name = :baza AND bs.type = 'D' ORDER BY "
                                                      "bs.backup_finish_date DESC, bs.backup_set_id DESC")));

    FCalls.clear();
    // The rows have no column names, so the values are read by position: name, depth, and 1 for a
    // file or 0 for a folder. c.zip falls out by its extension and d.bak because it is a folder,
    // while B.BAK shows that letter case does not matter.
    FScript = {{QStringLiteral("EXEC master.sys.xp_dirtree"),
                {Row({}, {QStringLiteral("a.bak"), 1, 1}), Row({}, {QStringLiteral("B.BAK"), 1, 1}),
                 Row({}, {QStringLiteral("c.zip"), 1, 1}), Row({}, {QStringLiteral("d.bak"), 1, 0})},
                {}}};
    QStringList files;
    ASSERT_TRUE(TDbMaintenance::ListBackupFiles(FParams, QStringLiteral("D:\\K"), files, error));
    EXPECT_EQ(files, (QStringList{QStringLiteral("a.bak"), QStringLiteral("B.BAK")}));
    EXPECT_EQ(FCalls[0].Params, (TMasterParams{{QStringLiteral("katalog"), QStringLiteral("D:\\K")}}));
    EXPECT_FALSE(TDbMaintenance::ListBackupFiles(FParams, QStringLiteral(" "), files, error));
    EXPECT_EQ(error, QStringLiteral("Lista kopii: podaj katalog."));

    // The upper-case extension is accepted, and the path goes to the server as a parameter.
    FCalls.clear();
    EXPECT_TRUE(TDbMaintenance::DeleteBackupFile(FParams, QStringLiteral("D:\\K\\A.BAK"), error));
    EXPECT_EQ(Statements(), QStringList{QStringLiteral("EXEC master.dbo.xp_delete_file 0, :plik")});
    FCalls.clear();
    // Another extension is refused before any statement is sent, so this operation cannot be used
    // to delete other kinds of files.
    EXPECT_FALSE(TDbMaintenance::DeleteBackupFile(FParams, QStringLiteral("D:\\K\\a.zip"), error));
    EXPECT_EQ(error, QStringLiteral("Usunięcie kopii: plik D:\\K\\a.zip nie jest plikiem kopii (.bak)."));
    EXPECT_TRUE(FCalls.isEmpty());
}

TEST_F(DbMaintenanceTest, RestoreRunsItsStepsInOrderWithNumberedMoves)
{
    // The two queries describe files differently: sys.master_files uses 0 for data and 1 for log,
    // RESTORE FILELISTONLY uses D and L. The restore has to match them by kind.
    const QStringList fileColumns = {QStringLiteral("type"), QStringLiteral("physical_name")};
    const QStringList listColumns = {QStringLiteral("LogicalName"), QStringLiteral("Type")};
    // The backup comes from version 15 and the server is 16, so the version check lets it pass.
    // The existence entry answers all three times that query is sent.
    FScript = {{SqlExists, Count(1), {}},
               {QStringLiteral("RESTORE HEADERONLY"), {Row({QStringLiteral("SoftwareVersionMajor")}, {15})}, {}},
               {QStringLiteral("SELECT CAST(SERVERPROPERTY('ProductMajorVersion')"), Count(16), {}},
               {QStringLiteral("SELECT type, physical_name"),
                {Row(fileColumns, {0, QStringLiteral("E:\\Data\\Firma.mdf")}),
                 Row(fileColumns, {1, QStringLiteral("E:\\Data\\Firma_log.ldf")})},
                {}},
               {QStringLiteral("RESTORE FILELISTONLY"),
                {Row(listColumns, {QStringLiteral("Stara"), QStringLiteral("D")}),
                 Row(listColumns, {QStringLiteral("Stara_log"), QStringLiteral("L")}),
                 Row(listColumns, {QStringLiteral("Dodatkowy"), QStringLiteral("D")})},
                {}}};
    QStringList progress;
    // A safety folder is given, so the server is not asked for its default one.
    const TDbRestoreResult r = TDbMaintenance::Restore(FParams, QStringLiteral("D:\\K\\b.bak"), QStringLiteral("D:\\Bezp"),
                                                       [&](const QString& t) { progress << t; });
    ASSERT_TRUE(r.Success) << r.Message.toStdString();
    // The middle of the name holds the current time, so only its beginning and end can be
    // compared.
    EXPECT_TRUE(r.SafetyBackupFile.startsWith(QStringLiteral("D:\\Bezp\\Firma_")));
    EXPECT_TRUE(r.SafetyBackupFile.endsWith(QStringLiteral("_przed_odtworzeniem.bak")));
    EXPECT_EQ(r.Message, QStringLiteral("Odtworzono bazę Firma z kopii D:\\K\\b.bak. Kopia bazy sprzed odtworzenia: %1.")
                             .arg(r.SafetyBackupFile));
    // The order is the point. The file is checked and the safety backup written and verified while
    // users still have access; SINGLE_USER comes only right before the restore, and MULTI_USER
    // ends it. The chosen file is verified without CHECKSUM, since that option fails on a backup
    // written without checksums. "Dodatkowy" is a second data file while the target has only one,
    // so it gets no MOVE.
    const QStringList expected = {
        SqlExists,
        QStringLiteral("RESTORE VERIFYONLY FROM DISK = :plik"),
        QStringLiteral("RESTORE HEADERONLY FROM DISK = :plik"),
        QStringLiteral("SELECT CAST(SERVERPROPERTY('ProductMajorVersion') AS INT)"),
        SqlExists,
        QStringLiteral("BACKUP DATABASE [Firma] TO DISK = :plik WITH COPY_ONLY, INIT, CHECKSUM, NAME = :opis"),
        QStringLiteral("RESTORE VERIFYONLY FROM DISK = :plik WITH CHECKSUM"),
        QStringLiteral("SELECT type, physical_name FROM sys.master_files WHERE database_id = DB_ID(:baza) ORDER BY file_id"),
        QStringLiteral("RESTORE FILELISTONLY FROM DISK = :plik"),
        QStringLiteral("ALTER DATABASE [Firma] SET SINGLE_USER WITH ROLLBACK IMMEDIATE"),
        QStringLiteral("RESTORE DATABASE [Firma] FROM DISK = :plik WITH REPLACE, RECOVERY, MOVE :logiczny1 TO :fizyczny1, "
                       "MOVE :logiczny3 TO :fizyczny3"),
        SqlExists,
        QStringLiteral("ALTER DATABASE [Firma] SET MULTI_USER"),
    };
    // Comparing whole lists means that an extra, missing or moved statement fails the test.
    EXPECT_EQ(Statements(), expected);
    // Index 10 is the RESTORE DATABASE statement. Logical names come from the backup and physical
    // paths from the existing database, so the data lands in the files already in use. The numbers
    // 1 and 3 equal the parameters already bound before each pair: the file alone, then the file
    // and the first pair.
    EXPECT_EQ(FCalls[10].Params, (TMasterParams{{QStringLiteral("plik"), QStringLiteral("D:\\K\\b.bak")},
                                                {QStringLiteral("logiczny1"), QStringLiteral("Stara")},
                                                {QStringLiteral("fizyczny1"), QStringLiteral("E:\\Data\\Firma.mdf")},
                                                {QStringLiteral("logiczny3"), QStringLiteral("Stara_log")},
                                                {QStringLiteral("fizyczny3"), QStringLiteral("E:\\Data\\Firma_log.ldf")}}));
    EXPECT_EQ(progress.first(), QStringLiteral("Sprawdzanie pliku kopii..."));
}

TEST_F(DbMaintenanceTest, RestoreFailuresSayWhetherTheDataChanged)
{
    QString error;
    // A backup of a newer server: stopped before anything changed.
    FScript = {{SqlExists, Count(1), {}},
               {QStringLiteral("RESTORE HEADERONLY"), {Row({QStringLiteral("SoftwareVersionMajor")}, {17})}, {}},
               {QStringLiteral("SELECT CAST(SERVERPROPERTY('ProductMajorVersion')"), Count(16), {}}};
    // Version 17 is above the server's 16, so the restore ends in its checking stage. No safety
    // backup was begun, hence the empty file name and the message that the data is unchanged.
    TDbRestoreResult r = TDbMaintenance::Restore(FParams, QStringLiteral("b.bak"), QString());
    EXPECT_FALSE(r.Success);
    EXPECT_EQ(r.Message, QStringLiteral("Odtworzenie nie zostało rozpoczęte - dane bez zmian (etap: sprawdzenie pliku "
                                        "kopii). Odtworzenie bazy danych: kopia pochodzi z nowszej wersji SQL Server "
                                        "(17) niż serwer (16)"));
    EXPECT_TRUE(r.SafetyBackupFile.isEmpty());

    // The database does not exist: the restore never creates it.
    FScript = {{SqlExists, Count(0), {}}};
    r = TDbMaintenance::Restore(FParams, QStringLiteral("b.bak"), QString());
    EXPECT_TRUE(r.Message.endsWith(QStringLiteral("baza Firma nie istnieje - utwórz ją, a potem odtwórz kopię")));

    // The restore statement fails after single-user mode: multi-user again.
    FCalls.clear();
    // The version queries have no entries and return no rows, yet the restore goes on, so an
    // unknown version does not block it. The RESTORE DATABASE prefix does not match the
    // VERIFYONLY, HEADERONLY and FILELISTONLY statements, so only the restore itself raises.
    FScript = {{SqlExists, Count(1), {}},
               {QStringLiteral("SELECT CAST(SERVERPROPERTY('InstanceDefaultBackupPath')"),
                {Row({QString()}, {QStringLiteral("F:\\Kopie")})}, {}},
               {QStringLiteral("RESTORE DATABASE"), {}, QStringLiteral("The media set has 2 media families")}};
    // The empty safety folder makes the operation use the server's default backup path, F:\Kopie.
    r = TDbMaintenance::Restore(FParams, QStringLiteral("b.bak"), QString());
    EXPECT_FALSE(r.Success);
    EXPECT_TRUE(r.SafetyBackupFile.startsWith(QStringLiteral("F:\\Kopie\\Firma_")));
    // After this point the data may have changed, so the message no longer says otherwise and
    // points to the safety backup.
    EXPECT_EQ(r.Message, QStringLiteral("Odtworzenie nie powiodło się: Odtworzenie bazy danych: The media set has 2 "
                                        "media families. Bieżące dane zapisano w kopii %1 - można ją odtworzyć.")
                             .arg(r.SafetyBackupFile));
    // The database must not stay in single-user mode after a failure, or other users would be
    // locked out.
    EXPECT_EQ(Statements().last(), QStringLiteral("ALTER DATABASE [Firma] SET MULTI_USER"));

    // Missing input is refused with a short message that has no stage in it.
    TDbConnectionParams noDb = FParams;
    noDb.Database.clear();
    EXPECT_EQ(TDbMaintenance::Restore(noDb, QStringLiteral("b.bak"), QString()).Message,
              QStringLiteral("Odtworzenie bazy danych: wybierz bazę."));
    EXPECT_EQ(TDbMaintenance::Restore(FParams, QStringLiteral(" "), QString()).Message,
              QStringLiteral("Odtworzenie bazy danych: wybierz plik kopii."));
}

// A real server, when PELVO_TEST_MSSQL holds an ODBC connection string
// ("Server=...;UID=...;PWD=..."; the port as "Port=" or "Server=host,port").
TEST(DbMaintenanceLive, BackupAndHistoryOnARealServer)
{
    const QString config = qEnvironmentVariable("PELVO_TEST_MSSQL");
    // Skipped rather than passed, so the report shows that no server was tested.
    if (config.isEmpty())
        GTEST_SKIP() << "PELVO_TEST_MSSQL is not set";
    TDbConnectionParams p;
    p.Provider = QStringLiteral("SQL Server");
    for (const QString& part : config.split(u';', Qt::SkipEmptyParts)) {
        // Keys are compared in upper case, so their spelling in the variable is free.
        const QString key = part.section(u'=', 0, 0).trimmed().toUpper();
        // Takes everything after the first equals sign, so a value such as a=b stays whole. A
        // semicolon cannot be part of a value, because the text is split on it first.
        const QString value = part.section(u'=', 1).trimmed();
        // "host,1433" gives the server host and the port 1433. The comma operator keeps both
        // assignments in this one unbraced branch.
        if (key == QStringLiteral("SERVER"))
            p.Server = value.section(u',', 0, 0), p.Port = value.section(u',', 1).toInt();
        else if (key == QStringLiteral("PORT"))
            p.Port = value.toInt();
        else if (key == QStringLiteral("UID") || key == QStringLiteral("USER ID"))
            p.UserName = value;
        else if (key == QStringLiteral("PWD") || key == QStringLiteral("PASSWORD"))
            p.Password = value;
    }
    p.Database = QStringLiteral("PelvoTestKopia");
    QString error;
    bool exists = false;
    ASSERT_TRUE(TDbMaintenance::DatabaseExists(p, p.Database, exists, error)) << error.toStdString();
    // The database is created when absent and is not dropped at the end, so later runs find it and
    // skip this step.
    if (!exists) {
        ASSERT_TRUE(TDbMaintenance::CreateDatabase(p, p.Database, error)) << error.toStdString();
    }
    QString folder;
    ASSERT_TRUE(TDbMaintenance::DefaultBackupDirectory(p, folder, error)) << error.toStdString();
    // The current time in the name keeps the files of separate runs apart, and the folder is one
    // the server itself reported.
    const QString file = TDbMaintenance::BackupFileName(folder, p.Database, QDateTime::currentDateTime(), QStringLiteral("test"));
    ASSERT_TRUE(TDbMaintenance::Backup(p, file, error)) << error.toStdString();
    TDbBackupList history;
    ASSERT_TRUE(TDbMaintenance::GetBackupHistory(p, history, error)) << error.toStdString();
    ASSERT_FALSE(history.isEmpty());
    // The history is sorted from the newest, so the backup just made must be the first entry.
    EXPECT_EQ(history.first().FileName, file);
    EXPECT_TRUE(TDbMaintenance::DeleteBackupFile(p, file, error)) << error.toStdString();
}

}  // namespace
