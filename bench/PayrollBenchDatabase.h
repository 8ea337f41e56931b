#pragma once
// The database of the payroll benchmarks: the bench database with the
// payroll tables and a payroll repository reading its rates from the stored
// indicator values, as the program does.

#include "BenchDatabase.h"

#include <QFile>

#include "domain/indicators/uPayrollRates.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"

// How far the resident memory rose above where it stood when the measure
// began: the peak is reset then (Linux), so the figure is that of the work
// measured, not of the data made before it.
class TPeakMemoryGrowth {
public:
    TPeakMemoryGrowth()
    {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
        FStart = StatusKb("VmRSS:");
    }
    // In megabytes.
    double Megabytes() const { return double(StatusKb("VmHWM:") - FStart) / 1024.0; }

private:
    static qint64 StatusKb(const char* field)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
        return 0;
    }
    qint64 FStart = 0;
};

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
