// The payroll windows over a company with 1,000 lists: the lists window
// opened with every list shown, and one change in the item dialog of an
// employee with a year of earlier items (the item calculated afresh through
// the repository and the breakdown redrawn).

#include "contracts/uCivilContractRepository.h"
#include "contracts/uCivilContractSchema.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "domain/indicators/uIndicatorCatalogValues.h"
#include "domain/indicators/uIndicatorRepository.h"
#include "domain/indicators/uIndicatorService.h"
#include "domain/indicators/uPayrollRates.h"
#include "payroll/storage/uPayrollSchema.h"
#include "payroll/windows/uPayrollItemForm.h"
#include "payroll/windows/uPayrollsForm.h"
#include "ui/uAppDateRange.h"
#include "ui/uAppTheme.h"

#include <QTemporaryDir>
#include "PayrollBenchDatabase.h"
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int ListCount = 1000;

struct TPayrollWindowsBenchData : TPayrollBenchDatabase {
    TCompany Company;
    TPayrollAccess Access;
    TPayroll December;
    TPayrollItem Item;
};

TPayrollWindowsBenchData& Data()
{
    static TPayrollWindowsBenchData* data = [] {
        InitializeAppUi();
        auto* d = new TPayrollWindowsBenchData;
        d->Db->ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, 'Alfa', "
                                      "'Alfa', '5260250274')"));
        d->Payroll->Companies().FindById(
            qint32(ReadInt64(d->Db->GetValue(QStringLiteral("SELECT MAX(id) FROM firma")))), d->Company);
        d->Access.UserName = QStringLiteral("kadry");
        d->Access.Payrolls = {upView, upAdd, upEdit, upDelete, upPrint};
        d->Access.Employment = d->Access.Payrolls;

        d->Db->ExecSQL(QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, "
                                      "data_urodzenia) VALUES (:f, 'Anna', 'Kowalska', '95051012351', 'PL', "
                                      "'1995-05-10')"),
                       {{QStringLiteral("f"), d->Company.Id}});
        const qint32 person = qint32(ReadInt64(d->Db->GetValue(QStringLiteral("SELECT MAX(id) FROM umowa_wykonawca"))));
        TEmploymentContract c = NewEmploymentContract(d->Company.Id, person, QDate(2025, 1, 1));
        c.Number = QStringLiteral("UP/1/2025");
        c.Position = QStringLiteral("Księgowa");
        c.MonthlySalary = Currency::fromInt(6000);
        d->Payroll->SaveContract(c, d->Access.UserName);
        // A year of the employee's lists through the repository...
        for (int month = 1; month <= 12; ++month) {
            TPayroll p = d->Payroll->NewPayroll(d->Company.Id, 2025, month);
            d->Payroll->SavePayroll(p, d->Access.UserName);
            d->Payroll->AddEmployees(p.Id);
            d->December = p;
        }
        d->Item = d->Payroll->GetItems(d->December.Id).first();
        // ...and the rest of the thousand lists written directly.
        d->Db->RunInTransaction([&] {
            for (int i = 12; i < ListCount; ++i) {
                const int year = 2024 - i / 12;
                const int month = i % 12 + 1;
                d->Db->ExecSQL(QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty) "
                                              "VALUES (:f, :n, :r, :m, :d)"),
                               {{QStringLiteral("f"), d->Company.Id},
                                {QStringLiteral("n"), QStringLiteral("LP/%1/%2").arg(month).arg(year)},
                                {QStringLiteral("r"), year},
                                {QStringLiteral("m"), month},
                                {QStringLiteral("d"), QDate(year, month, 1).addMonths(1).addDays(-1)}});
            }
        });
        return d;
    }();
    return *data;
}

// The lists window opened on every list of the company (items: lists).
void BM_PayrollListsWindowAllLists(benchmark::State& state)
{
    TPayrollWindowsBenchData& d = Data();
    for (auto _ : state) {
        TfrmPayrolls w(nullptr, d.Payroll.get(), d.Company, d.Access, QDate(2025, 12, 15));
        w.DateFilter()->SetPreset(TAppDateRangePreset::drpAll);
        benchmark::DoNotOptimize(w.Items().size());
    }
    state.counters["lists"] = double(ListCount);
}
BENCHMARK(BM_PayrollListsWindowAllLists)->Unit(benchmark::kMillisecond);

// One change of the overtime hours in the item dialog: the item calculated
// against the employee's eleven earlier items and the breakdown redrawn.
void BM_PayrollItemPreview(benchmark::State& state)
{
    TPayrollWindowsBenchData& d = Data();
    TfrmPayrollItem dialog(nullptr, d.Payroll.get(), d.December, d.Item, d.Access);
    int i = 0;
    for (auto _ : state) {
        dialog.Overtime50Edit()->SetValue(Currency::fromInt(++i % 2 ? 8 : 0));
        dialog.Recalculate();
    }
    state.counters["net"] = dialog.CalcValue(QStringLiteral("Do wypłaty")).value<Currency>().toDouble();
}
BENCHMARK(BM_PayrollItemPreview)->Unit(benchmark::kMillisecond);

}  // namespace
