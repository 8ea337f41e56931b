// A change of a company's PPK settings on a SQLite file: 200 (and 2,000)
// employees, each
// a PPK participant with three years of monthly items (2023-2025, all lists
// approved but the last), every person recalculated and checked against the
// approved lists in one transaction. The rates come from the indicator values
// as the program reads them.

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
#include <map>
#include <memory>

namespace {

// The database plus what the benchmark needs between saves. CompanyId stays 0 until FillCompany
// has inserted the company, so the settings can be made only after it. Settings is kept because
// the benchmark changes its note and saves this same object again.
struct PpkBenchData : TPayrollBenchDatabase {
    PpkBenchData() : TPayrollBenchDatabase(IndicatorValuesFrom2019()) {}
    qint32 CompanyId = 0;
    TPpkSettings Settings;
};

// Writes the rows with plain SQL rather than through the repository, so nothing is calculated here
// and the items carry only their gross pay. Each person gets one item with one component on each
// of 36 lists: 200 persons make 7,200 items and as many components, 2,000 persons make 72,000 of
// each.
void FillCompany(PpkBenchData& d, int persons)
{
    TdmDatabase& db = *d.Db;
    db.ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, 'PPK', 'PPK', "
                              "'5260250274')"));
    d.CompanyId = LastId(db);
    // Filled side by side: contracts[i] is the contract of people[i]. The items below rely on the
    // two having the same order.
    QList<qint32> people, contracts;
    // One transaction for all rows; outside one, SQLite would commit every insert on its own,
    // which would make the filling very slow. The queries are prepared once and only bound again
    // in the loops.
    db.RunInTransaction([&] {
        QSqlQuery person = db.NewQuery(QStringLiteral(
            "INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, data_urodzenia, aktywny, wersja) "
            "VALUES (:f, 'Anna', :n, :p, 'PL', '1990-04-12', 1, 0)"));
        QSqlQuery statement = db.NewQuery(QStringLiteral(
            "INSERT INTO umowa_oswiadczenie (id_umowa_wykonawca, obowiazuje_od, pit2) VALUES (:id, '2020-01-01', 1)"));
        QSqlQuery contract = db.NewQuery(QStringLiteral(
            "INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, data_rozpoczecia, "
            "stanowisko, etat_licznik, etat_mianownik, sposob_wynagrodzenia, wynagrodzenie, koszty, wersja) VALUES "
            "(:f, :id, :numer, 3, '2019-12-20', '2020-01-01', 'Specjalista', 1, 1, 1, 5000, 1, 0)"));
        QSqlQuery member = db.NewQuery(QStringLiteral(
            "INSERT INTO ppk_uczestnik (id_firma, id_umowa_wykonawca, data_od, wplata_podstawowa, wersja) VALUES (:f, "
            ":id, '2023-01-01', 2, 0)"));
        for (int i = 0; i < persons; ++i) {
            Bind(db, person, ":f", d.CompanyId);
            Bind(db, person, ":n", QStringLiteral("Nowak%1").arg(i));
            // The row number padded with zeros to eleven digits, so that it differs for each
            // person: i = 0 gives 00000000001, i = 199 gives 00000000200.
            Bind(db, person, ":p", QStringLiteral("%1").arg(i + 1, 11, 10, QChar(u'0')));
            db.Exec(person);
            // Read before the next insert, since the statement, the contract and the PPK
            // membership all refer to this person and each of those inserts makes an id of its
            // own.
            const qint32 id = LastId(db);
            people << id;
            Bind(db, statement, ":id", id);
            db.Exec(statement);
            Bind(db, contract, ":f", d.CompanyId);
            Bind(db, contract, ":id", id);
            Bind(db, contract, ":numer", QStringLiteral("UP/%1/2020").arg(i + 1));
            db.Exec(contract);
            contracts << LastId(db);
            Bind(db, member, ":f", d.CompanyId);
            Bind(db, member, ":id", id);
            db.Exec(member);
        }
        QSqlQuery list = db.NewQuery(QStringLiteral(
            "INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty, opis, stopa_wypadkowa, stan, wersja) "
            "VALUES (:f, :numer, :rok, :m, :dzien, 'Wynagrodzenia', 1.67, :stan, 0)"));
        QSqlQuery item = db.NewQuery(QStringLiteral(
            "INSERT INTO lista_plac_pozycja (id_lista_plac, id_umowa_o_prace, id_umowa_wykonawca, brutto) VALUES "
            "(:l, :u, :p, 5000)"));
        QSqlQuery component = db.NewQuery(QStringLiteral(
            "INSERT INTO lista_plac_skladnik (id_lista_plac_pozycja, rodzaj, nazwa, kwota, staly, zus, pit, chorobowe, "
            "z_umowy, kolejnosc) VALUES (:i, 1, 'Wynagrodzenie zasadnicze', 5000, 1, 1, 1, 1, 1, 1)"));
        for (int year = 2023; year <= 2025; ++year)
            for (int month = 1; month <= 12; ++month) {
                Bind(db, list, ":f", d.CompanyId);
                Bind(db, list, ":numer", QStringLiteral("LP/%1/%2").arg(month).arg(year));
                Bind(db, list, ":rok", year);
                Bind(db, list, ":m", month);
                // The last day of the list's month, found by going to the first day of the next
                // month and one day back: for February 2024 that is 2024-03-01, then 2024-02-29.
                Bind(db, list, ":dzien", QDate(year, month, 1).addMonths(1).addDays(-1));
                // Year and month compared as one number: November 2025 gives 202511, which is
                // below 202512, so the list is approved (2); December 2025 is not below it and
                // stays a draft (1). That leaves 35 approved lists and one draft.
                Bind(db, list, ":stan", year * 100 + month < 202512 ? 2 : 1);
                db.Exec(list);
                const qint32 listId = LastId(db);
                for (int i = 0; i < persons; ++i) {
                    Bind(db, item, ":l", listId);
                    Bind(db, item, ":u", contracts[i]);
                    Bind(db, item, ":p", people[i]);
                    db.Exec(item);
                    // The id is that of the item inserted just above, so this has to stay between
                    // the two inserts.
                    Bind(db, component, ":i", LastId(db));
                    db.Exec(component);
                }
            }
    });
}

// One database per size, filled on first use.
PpkBenchData& Data(int persons)
{
    // Keyed by the number of persons, so the runs for 200 and 2,000 never share a company. The
    // databases are not deleted, which keeps the returned references valid until the process ends.
    static std::map<int, PpkBenchData*> data;
    auto at = data.find(persons);
    if (at != data.end())
        return *at->second;
    // Qt loads its SQL drivers as plugins and expects an application object by then, so one is
    // made before the database unless the program already has it. QCoreApplication keeps
    // references to argc and argv, which is why they are static.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "pelvo_bench";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    auto* d = new PpkBenchData;
    FillCompany(*d, persons);
    // The settings start on the same day as the memberships written by FillCompany. This first
    // save happens here, outside the measured loop, so the benchmark times a change of existing
    // settings.
    d->Settings = NewPpkSettings(d->CompanyId, QDate(2023, 1, 1));
    d->Settings.Institution = QStringLiteral("Alfa TFI S.A.");
    d->Payroll->SavePpkSettings(d->Settings, QStringLiteral("bench"));
    // Entered only when everything above has succeeded, so a failure on the way leaves no
    // half-filled company to be found by the next call.
    data.emplace(persons, d);
    return *d;
}

// A note of the settings changed: every person's draft recalculated, all in
// one transaction; a note changes no figure, so the 35 approved items, all
// paid before the draft, are out of reach (argument: employees; items:
// employees).
void BM_PpkSettingsChangeWithThreeYears(benchmark::State& state)
{
    const int persons = int(state.range(0));
    PpkBenchData& d = Data(persons);
    int reported = 0;
    d.Payroll->SetProgress([&](int done, int) { reported = done; });
    int n = 0;
    // Made after Data() has returned, because its constructor resets the peak; placed earlier, it
    // would count the filling of the database too.
    const TPeakMemoryGrowth memory;
    for (auto _ : state) {
        // The counter gives every iteration of a run a different note (zmiana 1, zmiana 2), so no
        // save repeats the text of the one before.
        d.Settings.Notes = QStringLiteral("zmiana %1").arg(++n);
        d.Payroll->SavePpkSettings(d.Settings, QStringLiteral("bench"));
    }
    // The last count passed to the progress callback, not the argument: it shows how many persons
    // the save really went through, and 0 would mean that no progress was reported.
    state.counters["persons"] = reported;
    state.counters["peak_growth_MB"] = memory.Megabytes();
    state.SetItemsProcessed(state.iterations() * persons);
}
// One iteration per size; otherwise the library would choose the number itself, and the memory
// peak would cover several saves instead of one.
BENCHMARK(BM_PpkSettingsChangeWithThreeYears)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
