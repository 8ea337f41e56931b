#pragma once
// The differences between the database types the program writes SQL for, in
// one place: the kind of database, the column-type texts of schema steps,
// TOP/LIMIT, the way a new row's id is read back and the sum of money.
//
// Provider names are turned into a TDbKind once (DbKindOfProvider): the data
// module does it when it connects (TdmDatabase::Kind), a TSqlDialect when it
// is made. Nothing else compares provider names.
//
// Every helper exists in two forms: one taking the connection (TdmDatabase),
// which is what repositories and schema steps use, and one taking a
// TSqlDialect, which can be made from a provider name without connecting.

#include <QString>

class TdmDatabase;

// Provider names of the data module.
inline constexpr char16_t ProviderSqlServer[] = u"SQL Server";
inline constexpr char16_t ProviderSqlite[] = u"SQLite";
inline constexpr char16_t ProviderSqlServerCompact[] = u"SQL Server Compact";

// The kind of a database. A connection of the program is SQLite or SqlServer
// (None while it is not connected); the other kinds exist for the column-type
// texts of providers that are only listed.
enum class TDbKind { None, SQLite, SqlServer, SqlServerCompact, Oracle, MySql, PostgreSql, InterBase, Other };

// "SQLite", "SQL Server", ...; ERangeError for a value outside the enumeration.
QString DbKindCaption(TDbKind kind);
// The kind of a provider name (compared without regard to case): "SQL Server"
// with the option Provider=prCompact is SQL Server Compact; an empty name is None.
TDbKind DbKindOfProvider(const QString& provider, const QString& specificOptions = QString());

struct TSqlDialect {
    // The provider name as the connection reports it ("SQL Server", "SQLite",
    // "PostgreSQL", ...). SQL Server Compact reaches the data module as
    // provider "SQL Server" with the option "SQL Server.Provider=prCompact".
    QString Provider;
    // The connection's provider options, one "name=value" per line.
    QString SpecificOptions;
    // DbKindOfProvider of the two, computed once by FromProvider.
    TDbKind Kind = TDbKind::None;

    static TSqlDialect FromProvider(const QString& provider, const QString& specificOptions = QString());
};

// --- Database type tests ---
bool IsSqlServer(const TSqlDialect& d);          // SQL Server, not Compact
bool IsSqlServerCompact(const TSqlDialect& d);   // "SQL Server" with Provider=prCompact
bool IsSqlite(const TSqlDialect& d);
// "SQL Server Compact" for Compact, else the provider name as given.
QString DatabaseTypeName(const TSqlDialect& d);

// --- Column-type texts of schema steps ---
QString SqlStringType(const TSqlDialect& d, int length);  // NVARCHAR(n) / VARCHAR(n)
QString SqlTextType(const TSqlDialect& d);                 // NVARCHAR(MAX) / NTEXT / TEXT
QString SqlDateTimeType(const TSqlDialect& d);             // DATETIME2 / DATETIME / TIMESTAMP
QString SqlSmallIntType(const TSqlDialect& d);
QString SqlIntType(const TSqlDialect& d);
// Type and constraints of an auto-numbered primary key, without the column
// name: SQL Server "INT IDENTITY(1,1) NOT NULL PRIMARY KEY" (BIGINT when
// wide), SQLite "INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT" for both widths.
QString SqlIdentityColumn(const TSqlDialect& d, bool wide = false);
// A whole day: DATE (DATETIME on Compact). SQLite keeps days as
// "yyyy-MM-dd" text, which the data module writes for QDate parameters.
QString SqlDateType(const TSqlDialect& d);
// An exact number, e.g. money as DECIMAL(18,2) or DECIMAL(18,4).
QString SqlDecimalType(const TSqlDialect& d, int precision, int scale);

// --- Statement pieces ---
// "TOP n " for SQL Server (to follow SELECT), empty elsewhere.
QString SqlTop(const TSqlDialect& d, int n);
// " LIMIT n" for every type but SQL Server (to end the statement), empty there.
QString SqlLimit(const TSqlDialect& d, int n);
// " OUTPUT INSERTED.<column>" on SQL Server (between the column list and
// VALUES of an INSERT), empty elsewhere, where last_insert_rowid() serves.
QString SqlOutputInsertedId(const TSqlDialect& d, const QString& idColumn = QStringLiteral("id"));
// The sum of a money column of whole grosze (DECIMAL(18,2)), exact for any
// number of rows; read it with TDbRow::MoneySum or ReadMoneySum. SQLite keeps
// such amounts as REAL, whose SUM() drifts with the number of rows, so there
// the grosze are added as integers: "(SUM(CAST(ROUND((x) * 100) AS INTEGER))
// / 100.0)"; SQL Server adds its DECIMALs exactly: "SUM(x)". The expression is
// a column name (or alias.column) written in code.
QString SqlMoneySum(const TSqlDialect& d, const QString& expression);

// --- The same on a connection (its kind, TdmDatabase::Kind) ---
bool IsSqlServer(const TdmDatabase& db);
bool IsSqlServerCompact(const TdmDatabase& db);
bool IsSqlite(const TdmDatabase& db);
QString DatabaseTypeName(const TdmDatabase& db);
QString SqlStringType(const TdmDatabase& db, int length);
QString SqlTextType(const TdmDatabase& db);
QString SqlDateTimeType(const TdmDatabase& db);
QString SqlSmallIntType(const TdmDatabase& db);
QString SqlIntType(const TdmDatabase& db);
QString SqlIdentityColumn(const TdmDatabase& db, bool wide = false);
QString SqlDateType(const TdmDatabase& db);
QString SqlDecimalType(const TdmDatabase& db, int precision, int scale);
QString SqlTop(const TdmDatabase& db, int n);
QString SqlLimit(const TdmDatabase& db, int n);
QString SqlOutputInsertedId(const TdmDatabase& db, const QString& idColumn = QStringLiteral("id"));
QString SqlMoneySum(const TdmDatabase& db, const QString& expression);

// True when the connection lists a table of that name. Listed names are
// compared without regard to case after double quotes, square brackets and
// backticks are removed and a schema prefix up to the first "." is cut off.
bool TableExists(const TdmDatabase& db, const QString& tableName);
// The comparison rule of TableExists for one listed name.
bool TableNameMatches(const QString& listedName, const QString& tableName);
