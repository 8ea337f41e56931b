// The jubilee reminder the main window builds on every refresh of its user
// panel, for a company of 300 employees with contracts started over thirty
// years and five thresholds:
// - BM_JubileeReminderFirstOfTheDay: the first call of a day (the forecast
//   read and computed);
// - BM_JubileeReminderAgain: every later call of the same day and company.

#include "JubileeBenchCompany.h"

#include <benchmark/benchmark.h>

namespace {

TJubileeBenchCompany* Data()
{
    static auto* data = new TJubileeBenchCompany(300, QStringLiteral("Jubilat"));
    return data;
}

void BM_JubileeReminderFirstOfTheDay(benchmark::State& state)
{
    TJubileeBenchCompany* d = Data();
    // Every iteration a day not asked before, in every repetition too.
    static QDate day(2025, 1, 1);
    qsizetype length = 0;
    for (auto _ : state) {
        // The main window makes the repository for the moment.
        TPayrollBonusRepository bonuses(d->Payroll.get());
        length = bonuses.JubileeReminder(d->CompanyId, day).size();
        day = day.addDays(1);
    }
    state.counters["chars"] = double(length);
}
BENCHMARK(BM_JubileeReminderFirstOfTheDay)->Unit(benchmark::kMillisecond);

void BM_JubileeReminderAgain(benchmark::State& state)
{
    TJubileeBenchCompany* d = Data();
    const QDate day(2025, 6, 1);
    TPayrollBonusRepository(d->Payroll.get()).JubileeReminder(d->CompanyId, day);
    for (auto _ : state) {
        TPayrollBonusRepository bonuses(d->Payroll.get());
        benchmark::DoNotOptimize(bonuses.JubileeReminder(d->CompanyId, day));
    }
}
BENCHMARK(BM_JubileeReminderAgain)->Unit(benchmark::kMillisecond);

}  // namespace
