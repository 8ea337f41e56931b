// The deductions window over a company of 300 employees with two deduction
// titles each and a year of lists deducting them, and the reply to an
// attachment for one of them (three months of pay, the other titles, the
// estimate of the monthly deduction).

#include "BenchDatabase.h"
#include "core/uCompanyRepository.h"
#include "core/uDbMigrator.h"
#include "domain/indicators/uPayrollRates.h"
#include "payroll/storage/uPayrollSchema.h"
#include "payroll/windows/deductions/uDeductionLetters.h"
#include "payroll/windows/deductions/uDeductionsForm.h"
#include "ui/uAppDateRange.h"
#include "ui/uAppTheme.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Measures two actions of the deductions module on one prepared company. Data() builds it on the
// first call through the repository's own methods: contracts and titles first, then twelve monthly
// lists, because adding employees to a list needs both in place. The window benchmark opens the
// form on that data, and the letter benchmark uses the one title remembered during set-up. Both
// only take the shared object before their loops, so the set-up is not timed.
constexpr int PersonCount = 300;

// Base comes first because Payroll uses its database and reads its indicators through a callback.
// The lambda in the initialiser passes the payroll schema steps to the migrator of the base.
struct TDeductionBenchData {
    TBenchDatabase Base{[](TDbMigrator& m) { RegisterPayrollModuleSchemaSteps(m); }};
    std::unique_ptr<TPayrollRepository> Payroll;
    TCompany Company;
    TPayrollAccess Access;
    TDeductionTitle Title;
    int HistoryLines = 0;
};

TDeductionBenchData& Data()
{
    static TDeductionBenchData* data = [] {
        InitializeAppUi();
        auto* d = new TDeductionBenchData;
        TdmDatabase* db = d->Base.Db.get();
        // The rates provider gets a function instead of a pointer, so it asks Base for the
        // indicator service at each use. The lambda copies the pointer d, which stays valid
        // because the object is never deleted.
        d->Payroll = std::make_unique<TPayrollRepository>(
            db, std::make_shared<TIndicatorPayrollRates>([d] { return d->Base.Indicators.get(); }), nullptr);
        db->ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip, adres_linia2) VALUES (1, "
                                   "'Alfa', 'Alfa', '5260250274', '00-950 Warszawa')"));
        // The company is read back from the table, so d->Company carries the new id, used in all
        // the rows below, and the stored address, from which the letter benchmark takes its place.
        d->Payroll->Companies().FindById(qint32(ReadInt64(db->GetValue(QStringLiteral("SELECT MAX(id) FROM firma")))),
                                         d->Company);
        d->Access.UserName = QStringLiteral("kadry");
        d->Access.Payrolls = {upView, upAdd, upEdit, upDelete, upPrint};
        // The PESEL is "850101" followed by 10000 + i, so 85010110000 to 85010110299: eleven
        // digits and no duplicates. Its last digit is simply part of the counter.
        for (int i = 0; i < PersonCount; ++i) {
            db->ExecSQL(QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, "
                                       "data_urodzenia) VALUES (:f, 'Anna', :n, :p, 'PL', '1985-01-01')"),
                        {{QStringLiteral("f"), d->Company.Id},
                         {QStringLiteral("n"), QStringLiteral("Kowalska%1").arg(i, 3, 10, QLatin1Char('0'))},
                         {QStringLiteral("p"), QStringLiteral("850101%1").arg(10000 + i)}});
            const qint32 person = qint32(ReadInt64(db->GetValue(QStringLiteral("SELECT MAX(id) FROM umowa_wykonawca"))));
            TEmploymentContract c = NewEmploymentContract(d->Company.Id, person, QDate(2024, 1, 1));
            c.Number = QStringLiteral("UP/%1/2024").arg(i + 1);
            c.Position = QStringLiteral("Magazynier");
            c.MonthlySalary = Currency::fromInt(7000);
            d->Payroll->SaveContract(c, d->Access.UserName);
            for (TDeductionKind kind : {dkAlimony, dkEnforcement}) {
                TDeductionTitle t = NewDeductionTitle(d->Company.Id, person, QDate(2025, 1, 1));
                t.Kind = kind;
                t.Creditor = QStringLiteral("Komornik Jan Nowak");
                t.Reference = QStringLiteral("KM %1/25").arg(i * 2 + int(kind));
                // The two kinds are limited in opposite ways: the enforcement title has a total
                // debt of 50,000 and no monthly amount, the alimony title 800 a month and no debt.
                t.Debt = kind == dkEnforcement ? Currency::fromInt(50000) : Currency();
                t.MonthlyAmount = kind == dkAlimony ? Currency::fromInt(800) : Currency();
                d->Payroll->SaveDeduction(t, d->Access.UserName);
                // Remembers the enforcement title of the first employee for the letter benchmark.
                // It is copied after the save, so it includes what SaveDeduction() may have set in
                // it.
                if (i == 0 && kind == dkEnforcement)
                    d->Title = t;
            }
        }
        // A year of lists with every employee, each item deducting both titles.
        for (int month = 1; month <= 12; ++month) {
            // The list is saved before employees are added, because AddEmployees() finds it by its
            // id. Contracts start in January 2024 and titles in January 2025, so both already
            // apply to the first list.
            TPayroll p = d->Payroll->NewPayroll(d->Company.Id, 2025, month);
            d->Payroll->SavePayroll(p, d->Access.UserName);
            d->Payroll->AddEmployees(p.Id);
        }
        // Counted once, after the last list is filled; the window benchmark reports it without
        // reading the history again for the counter.
        d->HistoryLines = int(d->Payroll->GetDeductionHistory(d->Company.Id, 0).size());
        return d;
    }();
    return *data;
}

// The window opened with both grids filled for the whole year (items: titles
// and history lines).
void BM_DeductionsWindowOpen(benchmark::State& state)
{
    // The form is built and destroyed in each pass, and both count towards the time. show() is not
    // called, so painting is not measured.
    TDeductionBenchData& d = Data();
    for (auto _ : state) {
        TfrmDeductions w(nullptr, d.Payroll.get(), d.Company, d.Access, QDate(2025, 12, 15));
        benchmark::DoNotOptimize(w.History().size());
    }
    state.counters["titles"] = double(PersonCount * 2);
    state.counters["lines"] = double(d.HistoryLines);
}
BENCHMARK(BM_DeductionsWindowOpen)->Unit(benchmark::kMillisecond);

// The reply to the attachment for one employee: twelve items, another title.
void BM_DeductionReplyLetter(benchmark::State& state)
{
    TDeductionBenchData& d = Data();
    // The options are the same for each letter and are prepared once; the loop measures only
    // BuildDeductionLetter(), which gets the repository and the title of the first employee.
    TDeductionLetterOptions o = TDeductionLetterOptions::New(dlkReply, QDate(2025, 12, 15));
    o.Place = CompanyPlace(d.Company);
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildDeductionLetter(d.Payroll.get(), d.Company, d.Title, o).Sections.size());
}
BENCHMARK(BM_DeductionReplyLetter)->Unit(benchmark::kMillisecond);

}  // namespace
