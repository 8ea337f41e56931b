#pragma once
// Storage of indicator values: one table, wskaznik_wartosc, shared by all
// companies of the database, one row per code and first day. Reads values by
// id, by code and day and by code valid on a day (an index seek on the unique
// key (kod, data_od), never a scan); saves and deletes values entered by hand;
// writes batches of built-in values in a transaction of its own.

#include "domain/indicators/uIndicatorCatalog.h"

#include <QHash>

#include <map>
#include <memory>

class TdmDatabase;
class TDbRow;
class TDbMigrator;

enum class TIndicatorSqlDialect { idSqlServer, idSQLite };

// The built-in tax limits that the second schema step writes.
struct TLimitValue {
    QString Code;
    quint16 Year = 0;
    Currency Amount;
    QString Act;
};
QList<TLimitValue> IndicatorLimitValues();

// Registers the schema steps of the module "Wskazniki": the table (1) and the
// built-in tax limits (2).
void RegisterIndicatorSchemaSteps(TDbMigrator& migrator);

// "CODE|day number" (days since 30 December 1899): the key of a stored value.
QString IndicatorValueKey(const QString& code, const QDate& day);

class TIndicatorRepository {
public:
    // Raises EArgumentNullException without a connection and EIndicatorError
    // for a database type other than SQL Server and SQLite.
    explicit TIndicatorRepository(TdmDatabase* connection);
    ~TIndicatorRepository();
    TIndicatorRepository(const TIndicatorRepository&) = delete;
    TIndicatorRepository& operator=(const TIndicatorRepository&) = delete;

    static bool IsSupportedProvider(const QString& provider);
    TIndicatorSqlDialect Dialect() const { return FDialect; }

    bool SchemaExists() const;
    // Runs the pending steps of "Wskazniki"; raises EIndicatorError on failure.
    void CreateSchema();

    bool FindById(qint32 id, TIndicatorValue& value);
    bool FindValue(const QString& code, const QDate& day, TIndicatorValue& value);
    // The value of the code whose first day is the latest not after the date.
    bool FindValidAt(const QString& code, const QDate& date, TIndicatorValue& value);
    // Of every stored code (or of the normalised codes given), the value
    // FindValidAt gives on the date (codes without a value valid then are
    // absent), in one read.
    QHash<QString, Currency> ValuesValidAt(const QDate& date, const QStringList& codes = {});
    // The same values as whole rows.
    TIndicatorValues RowsValidAt(const QDate& date, const QStringList& codes = {});
    // Values of one code (every value for an empty code), by code, newest first.
    TIndicatorValues GetValues(const QString& code = QString());
    int ValueCount();

    // Inserts (Id 0) or updates a manual value and reads it back into the
    // argument. Runs inside the caller's transaction, if any.
    void SaveManual(TIndicatorValue& value);
    // Deletes a manual value; built-in values are refused.
    void Delete(qint32 id);
    // Writes the values not stored yet (same code and day) as built-in
    // values, in a transaction of its own tried twice; the number written.
    int SaveCatalogValues(const TIndicatorValues& values);

private:
    qint32 InsertValue(const TIndicatorValue& value);
    int InsertCatalogValues(const TIndicatorValues& values);

    TdmDatabase* FConnection = nullptr;
    TIndicatorSqlDialect FDialect = TIndicatorSqlDialect::idSQLite;
    // The lookup on a date runs for every rate of every bill: its statement
    // is prepared once and bound anew on each call.
    std::unique_ptr<TDbRow> FValidAtQuery;
    // By the codes asked for (all of them under the empty key): a payroll
    // item reads the rates of two days, and its few dozen codes are a small
    // part of the table.
    std::map<QString, std::unique_ptr<TDbRow>> FValuesValidAtQueries;
};
