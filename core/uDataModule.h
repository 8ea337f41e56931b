#pragma once
// The database data module: one connection of the program (the session's,
// the second one of the user session lock, or one of a background task) and
// what every repository needs on it.
//
// - SQLite files through Qt's QSQLITE driver. Every SQLite connection gets
//   foreign keys on, the collations POLISH, POLISH_CI, POLISH_CI_AI and the
//   functions PL_UPPER, PL_LOWER, PL_UNACCENT.
// - SQL Server through Qt's QODBC driver and the FreeTDS ODBC driver.
// - Kind() says which of the two the open connection is, decided once when it
//   connects; code that differs between them asks Kind() (or the helpers of
//   core/uSqlDialect.h), never the provider name.
//
// Repositories receive the data module (not owned) and run their SQL on it
// with named parameters (":name"); SQL is never built from user text. They
// describe their tables with TDbTable and read rows by column name with
// TDbRow (the storage kit: core/uDbTable.h, core/uDbRow.h).
//
// Values: QDate and QDateTime parameters are written to SQLite as ISO-8601
// text ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss.zzz"), so that comparisons in SQL
// are right, and to SQL Server as DATE and DATETIME2; a null date is NULL.
// Booleans are written as 1 and 0.
//
// Money (Currency, a count of ten-thousandths) - the rule:
// - Money columns are DECIMAL(18,2) (rates and limits DECIMAL(18,4)) on both
//   databases, as the schema steps write them.
// - Written exactly: to SQL Server as the exact decimal text of the amount,
//   which the server turns into its DECIMAL without loss; to SQLite as the
//   REAL nearest to the exact amount (the ten-thousandths divided by 10000,
//   one correctly rounded division). SQLite has no decimal type: DECIMAL gives
//   the column NUMERIC affinity, which keeps any amount with a fraction as that
//   same REAL even when it is bound as text; bound as a number it also stays a
//   number where no column affinity applies (SQLite orders every text above
//   every number, so a text 0.10 compared with 0 would be wrong). On SQL
//   Server a money parameter that stands outside an assignment to or a
//   comparison with a money column is written CAST(:name AS DECIMAL(18,4)).
// - Every money column is read to the ten-thousandth (TDbRow::Money,
//   ReadCurrency): a REAL is rounded to the nearest ten-thousandth, which gives
//   the stored amount back exactly up to 500 000 000 000 zł.
// - Every SQL sum of money is read to whole grosze (TDbRow::MoneySum,
//   ReadMoneySum) and written with SqlMoneySum (core/uSqlDialect.h): SUM()
//   over REALs adds binary fractions and drifts with the number of rows, so on
//   SQLite the grosze are added as integers, exact for any number of rows; SQL
//   Server adds its DECIMALs exactly.
//
// Errors: a failed statement raises EDatabaseError. Its message (what the
// user may see) is a Polish sentence: on SQLite chosen by the result code
// (core/uDatabaseErrors.h), on SQL Server the server's own complaint. The
// failing statement, the database's own text and code go to its Details(),
// which the data module writes to the program log when it raises. Parameter
// values are never logged.
//
// Transactions: Qt does not tell whether one is open, so the data module
// records it. RunInTransaction joins a transaction that is already open.
// RunInReadTransaction gives a read of several statements that must agree
// one state of the database (one snapshot): a commit of another workstation
// lands before or after the whole read, never between its statements.
//
// Another program's lock: a statement waits for it up to the busy time-out
// (5 s) and then fails as busy. Where a wait would only delay a text that can
// go later (the rows of the program log, the change stamp), nothing waits
// (TDbNoLockWait).
//
// A failed read of a SQLite file (a disk or a share that failed, a file that
// another program cut short while copying or synchronising it) is told as a
// read error; a restore from a backup is advised only when a new connection's
// quick check finds the file damaged. SQLite keeps the pages such a read gave
// it, so the connection is closed and opened again before the next command
// (under the same name, with its collations and functions); the session lock
// (a lock file) and the user's state are not the connection's and stay.
//
// One data module belongs to the thread that connected it. On SQL Server a
// connection carries one open result at a time: read a query to its end (or
// call finish()) before the next statement runs on the same connection.
//
// Binding a double is a compile error on purpose (money is Currency); wrap a
// non-money double in QVariant explicitly.

#include "base/uException.h"
#include "core/uDbConnectionConfig.h"
#include "core/uDbRow.h"
#include "core/uDbValues.h"
#include "core/uSqlDialect.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// An error of the database (a statement failed, the connection was lost).
class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(QString message, QString statement = QString(), QString databaseText = QString(),
                            QString nativeCode = QString())
        : Exception(std::move(message)), FStatement(std::move(statement)), FDatabaseText(std::move(databaseText)),
          FNativeCode(std::move(nativeCode))
    {
    }
    // The statement that failed (empty when none was running).
    const QString& Statement() const { return FStatement; }
    // The driver's own text and code of the error.
    const QString& DatabaseText() const { return FDatabaseText; }
    const QString& NativeCode() const { return FNativeCode; }
    // For the program log, never for the user: the statement, the driver's
    // text and code, on one line.
    QString Details() const;

private:
    QString FStatement;
    QString FDatabaseText;
    QString FNativeCode;
};

// Writes the error with its details to the program log, then raises it.
[[noreturn]] void RaiseDatabaseError(const EDatabaseError& error);

// Where the database stood at a moment: two equal stamps of one connection
// mean nothing was written in between, through it or through any other.
struct TDbChangeStamp {
    quint64 Connection = 0;
    qint64 OwnChanges = 0;
    qint64 OthersVersion = 0;
    bool operator==(const TDbChangeStamp&) const = default;
};

// While one lives, no statement of this thread waits for another
// program's lock: it fails as busy at once.
class TDbNoLockWait {
public:
    TDbNoLockWait();
    ~TDbNoLockWait();
    TDbNoLockWait(const TDbNoLockWait&) = delete;
    TDbNoLockWait& operator=(const TDbNoLockWait&) = delete;
    static bool Active();
};

class TdmDatabase {
public:
    TdmDatabase();
    ~TdmDatabase();  // disconnects; an open transaction is rolled back
    TdmDatabase(const TdmDatabase&) = delete;
    TdmDatabase& operator=(const TdmDatabase&) = delete;

    // --- Providers (class functions) ---
    // Every provider the data-access layer offers on this machine.
    static void GetProviderNames(QStringList& list);
    // "SQL Server Compact", "SQL Server", "SQLite".
    static void GetProgramProviderNames(QStringList& list);
    // GetProviderNames, then "SQL Server Compact" unless present.
    static void GetAllProviderNames(QStringList& list);
    static bool IsProviderAvailable(const QString& provider);
    static bool IsFileProvider(const QString& provider);
    static bool SupportsServerList(const QString& provider);
    static bool SupportsDatabaseList(const QString& provider);
    // Names of the servers the provider can find on the network (SQL Server:
    // the SQL Server Browser query, 2 s). False with a Polish reason in `error`.
    static bool GetServerList(const QString& provider, QStringList& list, QString& error);
    // Names of the databases on the connection's server (a temporary
    // connection to "master"). False with a Polish reason in `error`.
    static bool GetDatabaseList(const TDbConnectionParams& params, QStringList& list, QString& error);
    static bool SupportsWindowsAuthentication(const QString& provider);
    static bool SupportsUnicodeOption(const QString& provider);
    static bool IsSqlCompactProvider(const QString& provider);
    // "SQL Server" for SQL Server Compact, else unchanged.
    static QString UniProviderName(const QString& provider);
    // The connection's stored options plus the ones its provider implies.
    static QString BuildSpecificOptions(const TDbConnectionParams& params);
    // The ODBC connection string of a SQL Server connection (FreeTDS). Values
    // are quoted so that no typed text can add attributes. False with a Polish
    // reason when Windows authentication is asked for and the driver cannot
    // do an integrated login, or when FreeTDS is missing.
    static bool BuildOdbcConnectionString(const TDbConnectionParams& params, QString& connectString,
                                          QString& error);
    // The FreeTDS ODBC driver library, empty when it is not installed.
    static QString FreeTdsDriverPath();
    // Whether the FreeTDS driver can log in with the system's Kerberos ticket.
    static bool IntegratedLoginSupported();

    // --- Polish collations on SQLite (the comparison itself: base/uPolishText.h) ---
    // Install the collations / functions on an open SQLite connection.
    static void RegisterSQLitePolishCollations(const QSqlDatabase& connection);
    static void RegisterSQLitePolishFunctions(const QSqlDatabase& connection);
    // Small and unsigned integers widened to 32/64-bit signed ones.
    static QVariant NormalizeParamValue(const QVariant& value);

    // --- Connection ---
    // False with the reason in LastError, never raises for a failed connect.
    bool Connect(const TDbConnectionParams& params);
    // "Provider Name=SQLite;Database=<file>" or "Provider Name=SQL Server;"
    // followed by ODBC attributes; a string without "Provider Name" is taken
    // as an ODBC connection string to SQL Server.
    bool ConnectByString(const QString& connectString);
    void Disconnect();
    bool IsConnected() const;
    const QString& LastError() const { return FLastError; }

    // The connection itself, for code that needs Qt's handle (e.g. the log).
    QSqlDatabase Connection() const;
    const QString& ConnectionName() const { return FConnectionName; }
    // SQLite or SqlServer while connected, None otherwise.
    TDbKind Kind() const { return FKind; }
    // "SQL Server", "SQLite" (the provider of the open connection, or of the
    // last connect attempt), for messages; decisions ask Kind().
    const QString& ProviderName() const { return FProvider; }
    const QString& SpecificOptions() const { return FSpecificOptions; }
    const TSqlDialect& Dialect() const { return FDialect; }
    // The parameters of the last Connect (empty after ConnectByString).
    const TDbConnectionParams& Params() const { return FParams; }

    // --- Transactions ---
    // Raises when one is open already or it cannot be started.
    void StartTransaction();
    // Commits when a transaction is open, else nothing.
    void Commit();
    // Rolls back when a transaction is open, else nothing; never raises.
    void Rollback() noexcept;
    bool InTransaction() const { return FInTransaction; }
    // For SQLite, the stamp of this moment (the rows changed through this
    // connection and the file's version as other connections leave it);
    // none for other databases or when it cannot be read.
    std::optional<TDbChangeStamp> ChangeStamp() const noexcept;
    // Runs `work` in a transaction: joins an open one, otherwise starts one,
    // commits after `work` and rolls back when it raises (and raises again).
    void RunInTransaction(const std::function<void()>& work);
    // Runs the reads of `work` on one state of the database: joins an open
    // transaction (a write or a read), otherwise reads in a transaction of
    // its own (SQLite: a deferred one, whose first read fixes the state;
    // SQL Server: SNAPSHOT isolation where the database allows it, else
    // SERIALIZABLE). `work` must not write.
    void RunInReadTransaction(const std::function<void()>& work);
    bool InReadTransaction() const { return FReadDepth > 0; }

    // --- Another program's lock (SQLite) ---
    // How long a statement waits for another connection's lock (ms).
    void SetBusyTimeout(int ms);
    int BusyTimeout() const { return FBusyTimeoutMs; }
    // Statements of this connection that met another connection's lock and
    // waited for it (not those under TDbNoLockWait, which fail at once).
    int LockWaits() const { return FLockWaits; }

    // Called before every statement runs, with its text; for tests that do
    // something between two statements of one read.
    std::function<void(const QString& statement)> BeforeStatement;

    // Another value for every connection made (also when it is opened
    // again after a read error): what was prepared on an earlier one is gone.
    quint64 ConnectionSerial() const { return FConnectionSerial; }
    // The Polish text of a failed SQLite call on `handle`, whose result code
    // is `code` (extended); a read failure of the file marks the data
    // module that owns the handle to open its connection again.
    static QString SqliteFailureText(void* handle, int code, const QString& fileName = QString());
    // Opens the connection again when a read of the file failed since, and
    // no transaction or read is open; raises when the file cannot be read.
    void ReopenIfDue()
    {
        if (FReopenDue) [[unlikely]]
            ReopenAfterReadFailure();
    }

    // --- Queries (all raise EDatabaseError on a database error) ---
    // A prepared, forward-only query on the connection; bind with BindValue.
    QSqlQuery NewQuery(const QString& sql);
    // Binds one value the way the data module writes it for this database.
    void BindValue(QSqlQuery& query, const QString& name, const QVariant& value) const;
    // The value as it is handed to the driver for this database.
    QVariant ToDbValue(const QVariant& value) const;
    // Executes a query made by NewQuery; raises on failure.
    void Exec(QSqlQuery& query);
    // Binds the parameters (each one of the statement must be given) and
    // executes a statement made by NewQuery and kept in `row` to be
    // executed many times; the row then stands before the first result
    // row. On SQLite the statement is bound, executed and stepped straight
    // from the library: the driver would build its result description and
    // a copy of the first row on every execution.
    void ExecRow(TDbRow& row, const TSqlParams& params);

    // The rows of a statement executed with the parameters, read by column
    // name; positioned before the first row.
    TDbRow Select(const QString& sql, const TSqlParams& params = {});
    // A query executed with the parameters, positioned before its first row.
    QSqlQuery OpenQuery(const QString& sql, const TSqlParams& params = {});
    // Rows affected.
    int ExecSQL(const QString& sql, const TSqlParams& params = {});
    // First field of the first row; a null QVariant when there is no row.
    QVariant GetValue(const QString& sql, const TSqlParams& params = {});
    // The same with the names and values as two parallel lists; different
    // lengths raise EArgumentException.
    QSqlQuery OpenQuery(const QString& sql, const QStringList& names, const QVariantList& values);
    int ExecSQL(const QString& sql, const QStringList& names, const QVariantList& values);
    QVariant GetValue(const QString& sql, const QStringList& names, const QVariantList& values);

    // INSERT INTO <table> (<columns>) VALUES (:<columns>) and the id the
    // database gave the new row (OUTPUT INSERTED.<idColumn> on SQL Server,
    // last_insert_rowid() on SQLite). Table and column names are identifiers
    // written in code; anything else raises EArgumentException.
    qint64 InsertAndGetId(const QString& table, const TSqlParams& columns,
                          const QString& idColumn = QStringLiteral("id"));
    // Executes an INSERT that carries SqlOutputInsertedId (SQL Server) and
    // returns the new row's id: the statement's first column there, the last
    // inserted rowid on SQLite.
    qint64 ExecInsertReturningId(const QString& sql, const TSqlParams& params);

    // Names of the tables of the connection.
    QStringList Tables() const;

private:
    bool OpenSqlite(const QString& fileName, bool forceCreate);
    // Closes the connection and opens it again after a read failure; raises
    // when the file cannot be read yet (the reopen stays due).
    void ReopenAfterReadFailure();
    void RunBeforeStatement(const QSqlQuery& query)
    {
        if (BeforeStatement) [[unlikely]]
            BeforeStatement(query.lastQuery());
    }
    static int BusyWait(void* module, int count);
    void InstallBusyHandler();
    bool OpenOdbc(const QString& connectString);
    void BindAll(QSqlQuery& query, const TSqlParams& params) const;
    [[noreturn]] void RaiseQueryError(const QSqlQuery& query, const QString& sql) const;
    void SetProvider(const QString& provider, const QString& options);

    QString FConnectionName;
    QString FLastError;
    TDbKind FKind = TDbKind::None;
    QString FProvider;
    QString FSpecificOptions;
    TSqlDialect FDialect;
    TDbConnectionParams FParams;
    bool FInTransaction = false;
    int FReadDepth = 0;
    // Another value for every connection made, so stamps of an earlier one
    // never match.
    quint64 FConnectionSerial = 0;
    int FBusyTimeoutMs = 5000;
    int FLockWaits = 0;
    // A read of the file failed: the connection is opened again before the
    // next statement that runs outside a transaction.
    bool FReopenDue = false;
    // The file held tables when it was opened: an empty schema seen later
    // is a file cut short, not a new database.
    bool FHadSchema = false;
    // SQL Server: whether the database allows SNAPSHOT isolation (asked
    // once a connection).
    std::optional<bool> FSnapshotAllowed;
    // The SQLite file of the open connection.
    QString FSqliteFile;
};
