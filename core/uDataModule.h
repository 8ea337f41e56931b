#pragma once
// The database data module: one connection of the program (the session's,
// the second one of the user session lock, or one of a background task) and
// what every repository needs on it.
//
// - SQLite files through Qt's QSQLITE driver. Every SQLite connection gets
//   foreign keys on, the collations POLISH, POLISH_CI, POLISH_CI_AI and the
//   functions PL_UPPER, PL_LOWER, PL_UNACCENT.
// - SQL Server through Qt's QODBC driver and the FreeTDS ODBC driver.
//
// Repositories receive the data module (not owned) and run their SQL on it
// with named parameters (":name"); SQL is never built from user text.
//
// Values: QDate and QDateTime parameters are written to SQLite as ISO-8601
// text ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss.zzz"), so that comparisons in SQL
// are right, and to SQL Server as DATE and DATETIME2; a null date is NULL.
// Currency parameters go to DECIMAL columns exactly (SQL Server) or as the
// nearest REAL (SQLite); ReadCurrency turns what comes back into the exact
// amount again. Use ReadDate/ReadDateTime/ReadCurrency to read columns.
//
// Transactions: Qt does not tell whether one is open, so the data module
// records it. RunInTransaction joins a transaction that is already open.
//
// One data module belongs to the thread that connected it. On SQL Server a
// connection carries one open result at a time: read a query to its end (or
// call finish()) before the next statement runs on the same connection.
//
// Binding a double is a compile error on purpose (money is Currency); wrap a
// non-money double in QVariant explicitly.

#include "base/uCurrency.h"
#include "core/uDbConnectionConfig.h"
#include "base/uException.h"
#include "core/uSqlDialect.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <type_traits>

Q_DECLARE_METATYPE(Currency)

// An error of the database (a statement failed, the connection was lost).
class EDatabaseError : public Exception {
public:
    EDatabaseError(QString message, QString databaseText = QString(), QString nativeCode = QString())
        : Exception(std::move(message)), FDatabaseText(std::move(databaseText)), FNativeCode(std::move(nativeCode)) {}
    // The driver's own text and code of the error.
    const QString& DatabaseText() const { return FDatabaseText; }
    const QString& NativeCode() const { return FNativeCode; }

private:
    QString FDatabaseText;
    QString FNativeCode;
};

// One named parameter. The name is written without the colon.
struct TSqlParam {
    QString Name;
    QVariant Value;

    TSqlParam(QString name, QVariant value) : Name(std::move(name)), Value(std::move(value)) {}
    TSqlParam(QString name, const QString& value) : Name(std::move(name)), Value(value) {}
    TSqlParam(QString name, const char16_t* value) : Name(std::move(name)), Value(QString::fromUtf16(value)) {}
    TSqlParam(QString name, int value) : Name(std::move(name)), Value(value) {}
    TSqlParam(QString name, qint64 value) : Name(std::move(name)), Value(value) {}
    TSqlParam(QString name, bool value) : Name(std::move(name)), Value(value) {}
    // Other integer types (long, qsizetype, unsigned, short) as 64-bit values.
    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                               !std::is_same_v<T, int> && !std::is_same_v<T, qint64> &&
                                               !std::is_same_v<T, char>,
                                           int> = 0>
    TSqlParam(QString name, T value) : Name(std::move(name)), Value(qlonglong(value))
    {
    }
    TSqlParam(QString name, const QDate& value) : Name(std::move(name)), Value(value) {}
    TSqlParam(QString name, const QDateTime& value) : Name(std::move(name)), Value(value) {}
    TSqlParam(QString name, Currency value) : Name(std::move(name)), Value(QVariant::fromValue(value)) {}
    // A narrow literal would silently become a Boolean; write QStringLiteral.
    TSqlParam(QString name, const char* value) = delete;
};
using TSqlParams = QList<TSqlParam>;

// --- Values for parameters ---
// NULL for an empty text (the storage rule for empty strings).
QVariant SqlTextOrNull(const QString& text);
// NULL for 0 (an id that is not given).
QVariant SqlIdOrNull(qint64 id);
// A Currency as a parameter value.
inline QVariant SqlCurrency(Currency value) { return QVariant::fromValue(value); }

// --- Reading column values (whatever the driver gave back) ---
// NULL reads as an empty text.
QString ReadString(const QVariant& v);
// NULL or a non-number reads as 0.
qint64 ReadInt64(const QVariant& v);
int ReadInt(const QVariant& v);
bool ReadBool(const QVariant& v);
// NULL reads as 0. A REAL (SQLite) is rounded to the nearest ten-thousandth,
// a decimal text (SQL Server) is read exactly.
Currency ReadCurrency(const QVariant& v);
// NULL or an unreadable text gives a null QDate. Reads QDate, QDateTime and
// ISO text ("yyyy-MM-dd", also with a time after it).
QDate ReadDate(const QVariant& v);
// NULL gives an invalid QDateTime. Reads QDateTime, QDate and ISO text.
QDateTime ReadDateTime(const QVariant& v);

// The text form of dates and times in SQLite.
QString SqliteDateText(const QDate& date);
QString SqliteDateTimeText(const QDateTime& time);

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
    // "SQL Server", "SQLite" (the provider of the open connection, or of the
    // last connect attempt).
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
    // Runs `work` in a transaction: joins an open one, otherwise starts one,
    // commits after `work` and rolls back when it raises (and raises again).
    void RunInTransaction(const std::function<void()>& work);

    // --- Queries (all raise EDatabaseError on a database error) ---
    // A prepared, forward-only query on the connection; bind with BindValue.
    QSqlQuery NewQuery(const QString& sql);
    // Binds one value the way the data module writes it for this database.
    void BindValue(QSqlQuery& query, const QString& name, const QVariant& value) const;
    // The value as it is handed to the driver for this database.
    QVariant ToDbValue(const QVariant& value) const;
    // Executes a query made by NewQuery; raises on failure.
    void Exec(QSqlQuery& query);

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

    // Names of the tables of the connection.
    QStringList Tables() const;

private:
    bool OpenSqlite(const QString& fileName, bool forceCreate);
    bool OpenOdbc(const QString& connectString);
    void BindAll(QSqlQuery& query, const TSqlParams& params) const;
    [[noreturn]] void RaiseQueryError(const QSqlQuery& query, const QString& sql) const;
    void SetProvider(const QString& provider, const QString& options);

    QString FConnectionName;
    QString FLastError;
    QString FProvider;
    QString FSpecificOptions;
    TSqlDialect FDialect;
    TDbConnectionParams FParams;
    bool FInTransaction = false;
};

// Builds a TSqlParams from parallel name and value lists; different lengths
// raise EArgumentException "Liczba nazw parametrów różni się od liczby wartości.".
TSqlParams MakeSqlParams(const QStringList& names, const QVariantList& values);
