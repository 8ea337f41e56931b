// Payroll storage on a SQLite file with stored history, the rates read from
// the indicator values as the program reads them:
// - one item of a person with five years of monthly items (2021-2025, all
//   approved but the last) calculated as the item dialog calculates it;
// - a list of 200 (and of 2,000) employees approved, each with three years of
//   monthly items (2023-2025, all approved but the last list), then its
//   approval withdrawn outside the measured time;
// - a company of 1,000 employees, each with the twelve lists of 2025 (January
//   to June approved), recalculated person by person.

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
#include <functional>
#include <memory>

namespace {

struct TCompanyData {
    qint32 CompanyId = 0;
    QList<qint32> Lists;  // oldest first
    QList<qint32> Persons;
};

struct PayrollBenchData : TPayrollBenchDatabase {
    PayrollBenchData() : TPayrollBenchDatabase(IndicatorValuesFrom2019()) {}
    TCompanyData History;   // one person, five years
    TCompanyData Approval;  // 200 persons, three years
    TCompanyData LargeApproval;  // 2,000 persons, three years
    TCompanyData Company;   // 1,000 persons, one year
    qint32 HistoryItem = 0;
};

// A company whose persons each have a contract from 2020 and an item with
// the basic salary on every monthly list from the first month given; lists
// before approvedUntil (year * 100 + month) are approved.
TCompanyData FillCompany(TdmDatabase& db, const QString& name, const QString& nip, int persons, int fromYear,
                         int toYear, int approvedUntil, int& peselSeq)
{
    TCompanyData d;
    db.ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, :n, :n, :nip)"),
               {{QStringLiteral("n"), name}, {QStringLiteral("nip"), nip}});
    d.CompanyId = LastId(db);
    QList<qint32> contracts;
    db.RunInTransaction([&] {
        QSqlQuery person = db.NewQuery(QStringLiteral(
            "INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, data_urodzenia, aktywny, wersja) "
            "VALUES (:f, 'Anna', :n, :p, 'PL', '1990-04-12', 1, 0)"));
        QSqlQuery statement = db.NewQuery(QStringLiteral(
            "INSERT INTO umowa_oswiadczenie (id_umowa_wykonawca, obowiazuje_od, pit2) VALUES (:id, '2020-01-01', 1)"));
        QSqlQuery contract = db.NewQuery(QStringLiteral(
            "INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, data_rozpoczecia, "
            "stanowisko, etat_licznik, etat_mianownik, sposob_wynagrodzenia, wynagrodzenie, koszty, wersja) VALUES "
            "(:f, :id, :numer, 3, '2019-12-20', '2020-01-01', 'Specjalista', 1, 1, 1, :kwota, 1, 0)"));
        for (int i = 0; i < persons; ++i) {
            Bind(db, person, ":f", d.CompanyId);
            Bind(db, person, ":n", QStringLiteral("Nowak%1").arg(i));
            Bind(db, person, ":p", QStringLiteral("%1").arg(++peselSeq, 11, 10, QChar(u'0')));
            db.Exec(person);
            const qint32 id = LastId(db);
            d.Persons << id;
            Bind(db, statement, ":id", id);
            db.Exec(statement);
            Bind(db, contract, ":f", d.CompanyId);
            Bind(db, contract, ":id", id);
            Bind(db, contract, ":numer", QStringLiteral("UP/%1/2020").arg(i + 1));
            Bind(db, contract, ":kwota", QVariant::fromValue(Currency::fromInt(5000 + 10 * (i % 300))));
            db.Exec(contract);
            contracts << LastId(db);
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
        for (int year = fromYear; year <= toYear; ++year)
            for (int month = 1; month <= 12; ++month) {
                Bind(db, list, ":f", d.CompanyId);
                Bind(db, list, ":numer", QStringLiteral("LP/%1/%2").arg(month).arg(year));
                Bind(db, list, ":rok", year);
                Bind(db, list, ":m", month);
                Bind(db, list, ":dzien", QDate(year, month, 1).addMonths(1).addDays(-1));
                Bind(db, list, ":stan", year * 100 + month < approvedUntil ? 2 : 1);
                db.Exec(list);
                const qint32 listId = LastId(db);
                d.Lists << listId;
                for (int i = 0; i < persons; ++i) {
                    Bind(db, item, ":l", listId);
                    Bind(db, item, ":u", contracts[i]);
                    Bind(db, item, ":p", d.Persons[i]);
                    db.Exec(item);
                    Bind(db, component, ":i", LastId(db));
                    db.Exec(component);
                }
            }
    });
    return d;
}

PayrollBenchData& Data()
{
    static PayrollBenchData* data = [] {
        auto* d = new PayrollBenchData;
        d->Payroll = std::make_unique<TPayrollRepository>(
            d->Db.get(), std::make_shared<TIndicatorPayrollRates>([d] { return d->Indicators.get(); }), nullptr);
        int pesel = 0;
        d->History = FillCompany(*d->Db, QStringLiteral("Historia"), QStringLiteral("5260250274"), 1, 2021, 2025, 202512, pesel);
        d->Approval = FillCompany(*d->Db, QStringLiteral("Zatwierdzanie"), QStringLiteral("7010000011"), 200, 2023, 2025, 202512, pesel);
        d->LargeApproval = FillCompany(*d->Db, QStringLiteral("Zatwierdzanie duże"), QStringLiteral("7010000022"), 2000,
                                       2023, 2025, 202512, pesel);
        d->Company = FillCompany(*d->Db, QStringLiteral("Firma"), QStringLiteral("9510000009"), 1000, 2025, 2025, 202507, pesel);
        d->HistoryItem = qint32(ReadInt64(d->Db->GetValue(
            QStringLiteral("SELECT id FROM lista_plac_pozycja WHERE id_lista_plac = :l"),
            {{QStringLiteral("l"), d->History.Lists.last()}})));
        return d;
    }();
    return *data;
}

// One item of December 2025 calculated against 59 earlier items of the
// person, each time after `between` (outside the measured time).
void CalculateHistoryItem(benchmark::State& state, const std::function<void()>& between)
{
    PayrollBenchData& d = Data();
    TPayrollItem item;
    d.Payroll->FindItem(d.HistoryItem, item);
    for (auto _ : state) {
        if (between) {
            state.PauseTiming();
            between();
            state.ResumeTiming();
        }
        TPayrollItem calculated = item;
        d.Payroll->Calculate(calculated);
        benchmark::DoNotOptimize(calculated.Net);
    }
}

void BM_PayrollItemWithFiveYearsOfHistory(benchmark::State& state) { CalculateHistoryItem(state, {}); }
BENCHMARK(BM_PayrollItemWithFiveYearsOfHistory)->Unit(benchmark::kMillisecond);

// The same after another workstation wrote to the file: the rates are read
// afresh, as for the first calculation of the item.
void BM_PayrollItemWithFiveYearsOfHistoryAfterAWrite(benchmark::State& state)
{
    PayrollBenchData& d = Data();
    TdmDatabase other;
    if (!other.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + d.Dir.filePath(QStringLiteral("Pelvo.db")))) {
        state.SkipWithError("no second connection");
        return;
    }
    int n = 0;
    CalculateHistoryItem(state, [&] {
        other.ExecSQL(QStringLiteral("UPDATE firma SET telefon = :n WHERE id = :id"),
                      {{QStringLiteral("n"), QString::number(++n)}, {QStringLiteral("id"), d.History.CompanyId}});
    });
}
BENCHMARK(BM_PayrollItemWithFiveYearsOfHistoryAfterAWrite)->Unit(benchmark::kMillisecond);

// December 2025's list approved: each person's lone draft calculated once; the
// 35 approved items, all paid before it, are out of the approval's reach and
// not calculated (argument: employees; items: employees).
void BM_ApproveListWithThreeYears(benchmark::State& state)
{
    PayrollBenchData& d = Data();
    const TCompanyData& company = state.range(0) == 2000 ? d.LargeApproval : d.Approval;
    const qint32 list = company.Lists.last();
    const TPeakMemoryGrowth memory;
    for (auto _ : state) {
        d.Payroll->ApprovePayroll(list, QStringLiteral("bench"));
        state.PauseTiming();
        d.Payroll->UnapprovePayroll(list, QStringLiteral("bench"));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * company.Persons.size());
    state.counters["peak_growth_MB"] = memory.Megabytes();
}
BENCHMARK(BM_ApproveListWithThreeYears)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The company's 1,000 employees, each with twelve items of 2025, recalculated
// one transaction per person (items: employees).
void BM_RecalculateCompanyOf1000(benchmark::State& state)
{
    PayrollBenchData& d = Data();
    int reported = 0;
    const TPeakMemoryGrowth memory;
    for (auto _ : state)
        d.Payroll->RecalculateCompany(d.Company.CompanyId, [&](int done, int) { reported = done; });
    state.counters["persons"] = reported;
    state.counters["peak_growth_MB"] = memory.Megabytes();
    state.SetItemsProcessed(state.iterations() * d.Company.Persons.size());
}
BENCHMARK(BM_RecalculateCompanyOf1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
