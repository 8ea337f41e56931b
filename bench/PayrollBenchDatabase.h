#pragma once
// The database of the payroll benchmarks: the bench database with the
// payroll tables and a payroll repository reading its rates from the stored
// indicator values, as the program does.

#include "BenchDatabase.h"

#include "domain/indicators/uPayrollRates.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"

// The catalogue's values, and the same from 2019 so that a stored history has
// rates of its own days.
inline TIndicatorValues IndicatorValuesFrom2019()
{
    TIndicatorValues values = IndicatorCatalogValues();
    for (TIndicatorValue v : IndicatorCatalogValues()) {
        v.ValidFrom = QDate(2019, 1, 1);
        values << v;
    }
    return values;
}

struct TPayrollBenchDatabase : TBenchDatabase {
    std::unique_ptr<TPayrollRepository> Payroll;

    explicit TPayrollBenchDatabase(const TIndicatorValues& values = IndicatorCatalogValues())
        : TBenchDatabase(RegisterPayrollModuleSchemaSteps, values)
    {
        Payroll = std::make_unique<TPayrollRepository>(
            Db.get(), std::make_shared<TIndicatorPayrollRates>([this] { return Indicators.get(); }), nullptr);
    }
};
