/*
 * Makes the benchmark database step by step: connection, schema steps, catalog values, then the
 * indicator service. The order matters, because each stage works on what the one before it made,
 * and a failed connection or migration ends the program through qFatal.
 */
#include "BenchDatabase.h"

#include "contracts/uCivilContractSchema.h"
#include "core/uCompanyRepository.h"
#include "core/uDbMigrator.h"

TBenchDatabase::TBenchDatabase(const std::function<void(TDbMigrator&)>& moreSteps, const TIndicatorValues& values)
{
    Db = std::make_unique<TdmDatabase>();
    if (!Db->ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + Dir.filePath(QStringLiteral("Pelvo.db"))))
        qFatal("%s", qPrintable(Db->LastError()));
    TDbMigrator m;
    RegisterCompanySchemaSteps(m);
    RegisterIndicatorSchemaSteps(m);
    RegisterCivilContractSchemaSteps(m);
    // An empty function, the default argument, tests false here; calling it would throw
    // std::bad_function_call.
    if (moreSteps)
        moreSteps(m);
    QString error;
    if (!m.Migrate(Db.get(), error))
        qFatal("%s", qPrintable(error));
    IndicatorRepo = std::make_unique<TIndicatorRepository>(Db.get());
    IndicatorRepo->SaveCatalogValues(values);
    Indicators = std::make_unique<TIndicatorService>(IndicatorRepo.get());
}
