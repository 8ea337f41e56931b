// Absences on a SQLite file: one person with a contract from 2020, monthly
// items of 2021-2025 (all approved but December 2025), two sick leaves and
// two weeks of leave in every year, the rates read from the indicator values:
// - saving a sick leave in December 2025 (checks, absence days before and
//   after, leave limits, recalculation of the draft, approved-list recheck);
//   the delete that undoes it is outside the measured time;
// - the pay preview of an absence the dialog is editing.

#include "contracts/uCivilContractSchema.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "domain/indicators/uIndicatorCatalogValues.h"
#include "domain/indicators/uIndicatorRepository.h"
#include "domain/indicators/uIndicatorService.h"
#include "domain/indicators/uPayrollRates.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include "PayrollBenchDatabase.h"
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The base opens the database and gives the services. The two ids stay 0 until Fill stores those
// of the inserted rows, and both benchmarks build their absences from them.
struct AbsenceBenchData : TPayrollBenchDatabase {
    AbsenceBenchData() : TPayrollBenchDatabase(IndicatorValuesFrom2019()) {}
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
};

void Exec(TdmDatabase& db, const QString& sql, const TSqlParams& params = {}) { db.ExecSQL(sql, params); }

// Inserts one company, one person with a tax declaration and a contract, then 60 months of payroll
// and 15 absences. The 199 inserts share one transaction, because SQLite would otherwise commit
// each statement on its own, which is far slower on a file. The rows are written directly with
// SQL, so the payroll service's own checks do not run on them.
void Fill(AbsenceBenchData& d)
{
    TdmDatabase& db = *d.Db;
    db.RunInTransaction([&] {
        Exec(db, QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, 'Alfa', 'Alfa', "
                                "'5260250274')"));
        // LastId gives the id of the latest insert, so it has to be read before the next Exec. The
        // same holds for the person, the contract and each list below.
        d.CompanyId = LastId(db);
        Exec(db, QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, "
                                "data_urodzenia, aktywny, wersja) VALUES (:f, 'Anna', 'Nowak', '90041212345', 'PL', "
                                "'1990-04-12', 1, 0)"),
             {{QStringLiteral("f"), d.CompanyId}});
        d.PersonId = LastId(db);
        Exec(db, QStringLiteral("INSERT INTO umowa_oswiadczenie (id_umowa_wykonawca, obowiazuje_od, pit2) VALUES "
                                "(:id, '2020-01-01', 1)"),
             {{QStringLiteral("id"), d.PersonId}});
        Exec(db, QStringLiteral("INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, "
                                "data_rozpoczecia, stanowisko, etat_licznik, etat_mianownik, sposob_wynagrodzenia, "
                                "wynagrodzenie, koszty, wersja) VALUES (:f, :id, 'UP/1/2020', 3, '2019-12-20', "
                                "'2020-01-01', 'Specjalista', 1, 1, 1, 6000, 1, 0)"),
             {{QStringLiteral("f"), d.CompanyId}, {QStringLiteral("id"), d.PersonId}});
        const qint32 contract = LastId(db);
        for (int year = 2021; year <= 2025; ++year) {
            for (int month = 1; month <= 12; ++month) {
                // The first of the next month less one day gives the right end for any month
                // length: for February 2024 it is 1 March less a day, 29 February.
                const QDate last = QDate(year, month, 1).addMonths(1).addDays(-1);
                // The state comes from year * 100 + month compared with 202512. November 2025
                // gives 202511 and state 2, approved; December 2025 gives 202512 and state 1, the
                // one draft that a saved absence can recalculate.
                Exec(db, QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty, opis, "
                                        "stopa_wypadkowa, stan, wersja) VALUES (:f, :n, :r, :m, :d, 'Wynagrodzenia', "
                                        "1.67, :s, 0)"),
                     {{QStringLiteral("f"), d.CompanyId},
                      {QStringLiteral("n"), QStringLiteral("LP/%1/%2").arg(month).arg(year)},
                      {QStringLiteral("r"), year},
                      {QStringLiteral("m"), month},
                      {QStringLiteral("d"), last},
                      {QStringLiteral("s"), year * 100 + month < 202512 ? 2 : 1}});
                const qint32 list = LastId(db);
                Exec(db, QStringLiteral("INSERT INTO lista_plac_pozycja (id_lista_plac, id_umowa_o_prace, "
                                        "id_umowa_wykonawca, brutto, okres_od, okres_do, godziny_pracy) VALUES (:l, :u, "
                                        ":p, 6000, :od, :do, 168)"),
                     {{QStringLiteral("l"), list},
                      {QStringLiteral("u"), contract},
                      {QStringLiteral("p"), d.PersonId},
                      {QStringLiteral("od"), QDate(year, month, 1)},
                      {QStringLiteral("do"), last}});
                // LastId is evaluated while the parameters are built, before this insert runs, so
                // it still names the item inserted just above. The component's 6000 equals the
                // item's gross pay and the contract's salary, and the three must be changed
                // together.
                Exec(db, QStringLiteral("INSERT INTO lista_plac_skladnik (id_lista_plac_pozycja, rodzaj, nazwa, kwota, "
                                        "staly, zus, pit, chorobowe, z_umowy, kolejnosc) VALUES (:i, 1, "
                                        "'Wynagrodzenie zasadnicze', 6000, 1, 1, 1, 1, 1, 1)"),
                     {{QStringLiteral("i"), LastId(db)}});
            }
            // Sick leaves in February and October, leave in July; none in
            // December 2025, where the measured save goes.
            const QList<std::tuple<int, QDate, QDate>> absences{
                {1, QDate(year, 2, 10), QDate(year, 2, 14)},
                {1, QDate(year, 10, 6), QDate(year, 10, 8)},
                {11, QDate(year, 7, 7), QDate(year, 7, 18)}};
            // Each year gets sick leaves of 5 and 3 days and a leave of 12 calendar days, so the
            // five years hold 40 sick days. The dates are the same every year, so they fall on
            // different weekdays.
            for (const auto& [kind, from, to] : absences)
                Exec(db, QStringLiteral("INSERT INTO nieobecnosc (id_firma, id_umowa_wykonawca, rodzaj, data_od, "
                                        "data_do, wersja) VALUES (:f, :p, :k, :od, :do, 0)"),
                     {{QStringLiteral("f"), d.CompanyId},
                      {QStringLiteral("p"), d.PersonId},
                      {QStringLiteral("k"), kind},
                      {QStringLiteral("od"), from},
                      {QStringLiteral("do"), to}});
        }
    });
}

// Both benchmarks share this one database, so each must leave it as it found it. It is built on
// the first call, which the benchmarks make before their timed loops, so filling it is not
// measured. The object is not deleted and stays valid until the process ends.
AbsenceBenchData& Data()
{
    static AbsenceBenchData* data = [] {
        // An application object made earlier is used as it is, since Qt allows only one at a time.
        if (!QCoreApplication::instance()) {
            // QCoreApplication keeps a reference to argc and the argv pointer, so all three must
            // live as long as it does. Plain locals would be gone once this lambda returns.
            static int argc = 1;
            static char name[] = "pelvo_bench";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        auto* d = new AbsenceBenchData;
        Fill(*d);
        return d;
    }();
    return *data;
}

// A three-day sick leave saved in December 2025 (goal under 1 s).
void BM_SaveAbsenceWithFiveYearsOfHistory(benchmark::State& state)
{
    AbsenceBenchData& d = Data();
    for (auto _ : state) {
        // A new record is made for each pass, because SaveAbsence sets the Id and Version that the
        // delete below needs. Reusing the saved one would no longer measure the saving of a new
        // absence.
        TAbsence a = NewAbsence(d.CompanyId, d.PersonId, akSickness, QDate(2025, 12, 8), QDate(2025, 12, 10));
        d.Payroll->SaveAbsence(a, QStringLiteral("bench"));
        state.PauseTiming();
        // Without the delete, the next pass would save over days that already hold a sick leave.
        // It also clears December 2025 for the preview benchmark, which uses the same first three
        // days.
        d.Payroll->DeleteAbsence(a.Id, a.Version);
        state.ResumeTiming();
    }
}
// The count is fixed at 5 iterations in each of 3 repetitions, so 15 saves are made and the
// library does not raise the number to fill its usual running time.
BENCHMARK(BM_SaveAbsenceWithFiveYearsOfHistory)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

// The pay preview of the absence dialog after one change (goal under 200 ms).
void BM_AbsencePayPreview(benchmark::State& state)
{
    AbsenceBenchData& d = Data();
    // Five days, Monday to Friday, for a person with no other absence in that month. The record is
    // never saved, so one constant object serves all passes and nothing has to be undone.
    const TAbsence a = NewAbsence(d.CompanyId, d.PersonId, akSickness, QDate(2025, 12, 8), QDate(2025, 12, 12));
    for (auto _ : state) {
        const TAbsenceDays days = d.Payroll->PreviewAbsence(a);
        // Using the size keeps the compiler from treating the preview's result as unused.
        benchmark::DoNotOptimize(days.size());
    }
}
// No iteration count is given, so the library picks one that runs long enough for a steady time.
// The three repetitions show how much that time varies.
BENCHMARK(BM_AbsencePayPreview)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace
