// The working-time window over an employee with a three-month settlement
// period planned in 12-hour shifts: the window loading a month (schedule,
// check and time card read from SQLite), and one pattern fill of the whole
// period with its labour-code check and the grid redrawn.

#include "contracts/uCivilContractSchema.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "domain/indicators/uIndicatorCatalogValues.h"
#include "domain/indicators/uIndicatorRepository.h"
#include "domain/indicators/uIndicatorService.h"
#include "domain/indicators/uPayrollRates.h"
#include "payroll/storage/uPayrollSchema.h"
#include "payroll/windows/uWorkSchedulesForm.h"
#include "ui/uAppTheme.h"

#include <QTemporaryDir>
#include "PayrollBenchDatabase.h"
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct TWorkTimeBenchData : TPayrollBenchDatabase {
    TCompany Company;
    TPayrollAccess Access;
};

TWorkTimeBenchData& Data()
{
    static TWorkTimeBenchData* data = [] {
        InitializeAppUi();
        auto* d = new TWorkTimeBenchData;
        d->Db->ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, 'Alfa', "
                                      "'Alfa', '5260250274')"));
        d->Payroll->Companies().FindById(
            qint32(ReadInt64(d->Db->GetValue(QStringLiteral("SELECT MAX(id) FROM firma")))), d->Company);
        d->Access.UserName = QStringLiteral("kadry");
        d->Access.Employment = {upView, upAdd, upEdit, upDelete, upPrint};
        d->Db->ExecSQL(QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, "
                                      "data_urodzenia) VALUES (:f, 'Anna', 'Kowalska', '95051012351', 'PL', "
                                      "'1995-05-10')"),
                       {{QStringLiteral("f"), d->Company.Id}});
        const qint32 person = qint32(ReadInt64(d->Db->GetValue(QStringLiteral("SELECT MAX(id) FROM umowa_wykonawca"))));
        TEmploymentContract c = NewEmploymentContract(d->Company.Id, person, QDate(2024, 1, 1));
        c.Number = QStringLiteral("UP/1/2024");
        c.Position = QStringLiteral("Ratownik");
        c.MonthlySalary = Currency::fromInt(6000);
        c.WorkTimeSystem = wtsEquivalent;
        c.SettlementMonths = 3;
        d->Payroll->SaveContract(c, d->Access.UserName);
        // The period before, so that the check and the offset look back at stored days.
        TfrmWorkSchedules w(nullptr, d->Payroll.get(), d->Company, d->Access, QDate(2025, 1, 15));
        w.Confirm = [](const QString&) { return true; };
        w.SelectMonth(2024, 12);
        w.FillPattern(1, 0);
        w.SaveSchedule();
        w.SelectMonth(2025, 1);
        w.FillPattern(1, w.SuggestedOffset(1));
        w.SaveSchedule();
        return d;
    }();
    return *data;
}

// The window switching to February: settings, the period's schedule, its check and the card.
void BM_WorkTimeWindowLoadMonth(benchmark::State& state)
{
    TWorkTimeBenchData& d = Data();
    TfrmWorkSchedules w(nullptr, d.Payroll.get(), d.Company, d.Access, QDate(2025, 1, 15));
    for (auto _ : state) {
        w.SelectMonth(2025, 2);
        benchmark::DoNotOptimize(w.Card().WorkedMinutes);
    }
    state.counters["days"] = double(w.Dates().size());
}
BENCHMARK(BM_WorkTimeWindowLoadMonth)->Unit(benchmark::kMillisecond);

// A fill of the 90 days of the period from a pattern, checked and shown.
void BM_WorkTimeFillAndCheckPeriod(benchmark::State& state)
{
    TWorkTimeBenchData& d = Data();
    TfrmWorkSchedules w(nullptr, d.Payroll.get(), d.Company, d.Access, QDate(2025, 1, 15));
    w.Confirm = [](const QString&) { return true; };
    int i = 0;
    for (auto _ : state) {
        w.FillPattern(++i % 2 ? 1 : 3, 0);
        benchmark::DoNotOptimize(w.Problems().size());
    }
    state.counters["problems"] = double(w.Problems().size());
}
BENCHMARK(BM_WorkTimeFillAndCheckPeriod)->Unit(benchmark::kMillisecond);

}  // namespace
