#pragma once
// The differences between the database types the program writes SQL for, in
// one place: the tests for the database type, the column-type texts of schema
// steps, TOP/LIMIT and the way a new row's id is read back.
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

struct TSqlDialect {
    // The provider name as the connection reports it ("SQL Server", "SQLite",
    // "PostgreSQL", ...). SQL Server Compact reaches the data module as
    // provider "SQL Server" with the option "SQL Server.Provider=prCompact".
    QString Provider;
    // The connection's provider options, one "name=value" per line.
    QString SpecificOptions;

    static TSqlDialect FromProvider(const QString& provider, const QString& specificOptions = QString());
};

// --- Database type tests (provider names compared without regard to case) ---
bool IsSqlServer(const TSqlDialect& d);          // "SQL Server" and not Compact
bool IsSqlServerCompact(const TSqlDialect& d);   // "SQL Server" with Provider=prCompact
bool IsSqlite(const TSqlDialect& d);             // "SQLite"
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

// --- The same on a connection ---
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

// True when the connection lists a table of that name. Listed names are
// compared without regard to case after double quotes, square brackets and
// backticks are removed and a schema prefix up to the first "." is cut off.
bool TableExists(const TdmDatabase& db, const QString& tableName);
// The comparison rule of TableExists for one listed name.
bool TableNameMatches(const QString& listedName, const QString& tableName);
