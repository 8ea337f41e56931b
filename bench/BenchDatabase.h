#pragma once
// The database the storage and window benchmarks fill: a fresh SQLite file in
// a temporary folder with the tables of companies, indicators and civil-law
// contracts (and whatever further steps a benchmark registers), the
// indicator values and the indicator service over them.

#include "core/uDataModule.h"
#include "domain/indicators/uIndicatorCatalogValues.h"
#include "domain/indicators/uIndicatorRepository.h"
#include "domain/indicators/uIndicatorService.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>
#include <memory>

class TDbMigrator;

struct TBenchDatabase {
    QTemporaryDir Dir;
    std::unique_ptr<TdmDatabase> Db;
    std::unique_ptr<TIndicatorRepository> IndicatorRepo;
    std::unique_ptr<TIndicatorService> Indicators;

    // Stops the benchmark program when the database cannot be made.
    explicit TBenchDatabase(const std::function<void(TDbMigrator&)>& moreSteps = {},
                            const TIndicatorValues& values = IndicatorCatalogValues());
};

// Binds one named parameter of a prepared statement (bulk inserts).
inline void Bind(TdmDatabase& db, QSqlQuery& q, const char* name, const QVariant& value)
{
    db.BindValue(q, QString::fromLatin1(name), value);
}

// The id of the row the connection inserted last (SQLite).
inline qint32 LastId(TdmDatabase& db)
{
    return qint32(ReadInt64(db.GetValue(QStringLiteral("SELECT last_insert_rowid()"))));
}
