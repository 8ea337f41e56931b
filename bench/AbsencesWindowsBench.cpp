// The absences window over a company of 300 employees, each with a contract
// from 2024, the draft lists of January to March 2025, a sickness of ten days
// and a week of leave in 2025 and a leave adjustment:
// - the absences tab loaded (every absence of the year with its priced days);
// - the leave cards and adjustments of 2025 loaded;
// - one change of the last day in the absence dialog (the days priced, the
//   payer of benefits and the leave year asked, the preview redrawn).

#include "bench/BenchDatabase.h"
#include "core/uDbMigrator.h"
#include "core/uDbValues.h"
#include "core/uCompanyRepository.h"
#include "domain/indicators/uPayrollRates.h"
#include "payroll/storage/uPayrollSchema.h"
#include "payroll/windows/uAbsencesForm.h"
#include "ui/uAppTheme.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int EmployeeCount = 300;

struct TAbsencesBenchData {
    std::unique_ptr<TBenchDatabase> Base;
    std::unique_ptr<TPayrollRepository> Payroll;
    TCompany Company;
    TPayrollAccess Access;
    TAbsence Sickness;
};

TAbsencesBenchData& Data()
{
    static TAbsencesBenchData* data = [] {
        InitializeAppUi();
        auto* d = new TAbsencesBenchData;
        d->Base = std::make_unique<TBenchDatabase>([](TDbMigrator& m) { RegisterPayrollModuleSchemaSteps(m); });
        TdmDatabase& db = *d->Base->Db;
        d->Payroll = std::make_unique<TPayrollRepository>(
            &db, std::make_shared<TIndicatorPayrollRates>([d] { return d->Base->Indicators.get(); }), nullptr);
        db.ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, 'Alfa', 'Alfa', "
                                  "'5260250274')"));
        d->Payroll->Companies().FindById(qint32(ReadInt64(db.GetValue(QStringLiteral("SELECT MAX(id) FROM firma")))),
                                         d->Company);
        d->Access.UserName = QStringLiteral("kadry");
        d->Access.Employment = {upView, upAdd, upEdit, upDelete, upPrint};
        d->Access.Payrolls = d->Access.Employment;
        const QString user = d->Access.UserName;
        for (int i = 0; i < EmployeeCount; ++i) {
            db.ExecSQL(QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, "
                                      "data_urodzenia, aktywny, wersja) VALUES (:f, 'Anna', :n, :p, 'PL', '1990-04-12', "
                                      "1, 0)"),
                       {{QStringLiteral("f"), d->Company.Id},
                        {QStringLiteral("n"), QStringLiteral("Nowak%1").arg(i, 3, 10, QLatin1Char('0'))},
                        {QStringLiteral("p"), QStringLiteral("9004121%1").arg(i, 4, 10, QLatin1Char('0'))}});
            const qint32 person =
                qint32(ReadInt64(db.GetValue(QStringLiteral("SELECT MAX(id) FROM umowa_wykonawca"))));
            TEmploymentContract c = NewEmploymentContract(d->Company.Id, person, QDate(2024, 1, 1));
            c.Number = QStringLiteral("UP/%1/2024").arg(i + 1);
            c.Position = QStringLiteral("Specjalista");
            c.MonthlySalary = Currency::fromInt(6000);
            d->Payroll->SaveContract(c, user);
            TAbsence sick = NewAbsence(d->Company.Id, person, akSickness, QDate(2025, 2, 3).addDays(i % 20),
                                       QDate(2025, 2, 12).addDays(i % 20));
            d->Payroll->SaveAbsence(sick, user);
            if (i == 0)
                d->Sickness = sick;
            TAbsence leave = NewAbsence(d->Company.Id, person, akLeave, QDate(2025, 3, 17), QDate(2025, 3, 23));
            d->Payroll->SaveAbsence(leave, user);
            TLeaveAdjustment k;
            k.CompanyId = d->Company.Id;
            k.PersonId = person;
            k.Year = 2025;
            k.Hours = Currency::fromInt(16);
            k.Description = QStringLiteral("urlop zaległy z poprzedniego programu");
            d->Payroll->AddLeaveAdjustment(k, user);
        }
        for (int month = 1; month <= 3; ++month) {
            TPayroll p = d->Payroll->NewPayroll(d->Company.Id, 2025, month);
            d->Payroll->SavePayroll(p, user);
            d->Payroll->AddEmployees(p.Id);
        }
        return d;
    }();
    return *data;
}

// The absences tab alone (the leave tabs left out): 600 absences of 300
// persons with their priced days.
void BM_AbsencesWindowAbsencesTab(benchmark::State& state)
{
    TAbsencesBenchData& d = Data();
    TfrmAbsences window(nullptr, d.Payroll.get(), d.Company, d.Access, QDate(2025, 4, 15));
    {
        const QSignalBlocker block(window.LeaveYearCombo());
        window.LeaveYearCombo()->setCurrentIndex(-1);
    }
    for (auto _ : state) {
        window.LoadAbsences(0);
        benchmark::DoNotOptimize(window.Items().size());
    }
    state.counters["absences"] = double(window.Items().size());
}
BENCHMARK(BM_AbsencesWindowAbsencesTab)->Unit(benchmark::kMillisecond);

// The leave cards and adjustments of 2025 for 300 employees.
void BM_AbsencesWindowLeaveCards(benchmark::State& state)
{
    TAbsencesBenchData& d = Data();
    TfrmAbsences window(nullptr, d.Payroll.get(), d.Company, d.Access, QDate(2025, 4, 15));
    for (auto _ : state) {
        window.LoadLeave();
        benchmark::DoNotOptimize(window.Cards().size());
    }
    state.counters["cards"] = double(window.Cards().size());
}
BENCHMARK(BM_AbsencesWindowLeaveCards)->Unit(benchmark::kMillisecond);

// One change of the last day of a sickness in the absence dialog.
void BM_AbsenceDialogPreview(benchmark::State& state)
{
    TAbsencesBenchData& d = Data();
    TfrmAbsence dialog(nullptr, d.Payroll.get(), d.Company, d.Sickness, d.Access);
    int i = 0;
    for (auto _ : state) {
        dialog.ToEdit()->setDate(d.Sickness.DateTo.addDays(++i % 2));
        benchmark::DoNotOptimize(dialog.PreviewSegments().size());
    }
    state.counters["days"] = double(dialog.Days().size());
}
BENCHMARK(BM_AbsenceDialogPreview)->Unit(benchmark::kMillisecond);

}  // namespace
