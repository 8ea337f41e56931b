// Speed of the contract bill calculation (in memory, one thread) and of the
// lookup of an indicator value valid on a date, which must stay flat however
// many values the table holds (an index seek, not a scan).
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "domain/uContractCalc.h"
#include "domain/indicators/uContractRates.h"
#include "domain/indicators/uIndicatorRepository.h"
#include "domain/indicators/uIndicatorService.h"
#include "tests/domain/ContractCalcFixtures.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

// Measures the bill calculation on plain objects, and indicator lookups on SQLite tables of
// different sizes. The lookup benchmarks get their database from LookupData(), which keeps one per
// number of extra rows, so runs with the same number share it. Each benchmark changes its input
// from pass to pass, the gross amount or the date, so that it does not time one repeated case. C()
// turns literal texts into exact amounts for all of them.
Currency C(const char* text)
{
    return Currency::fromString(QString::fromLatin1(text));
}

void BM_ContractBillCalculation(benchmark::State& state)
{
    const TContractRates rates = ExampleContractRates();
    TCivilContract contract;
    contract.Kind = state.range(0) == 0 ? TContractKind::ckMandate : TContractKind::ckSpecificWork;
    contract.Amount = C("5000");
    contract.CopyrightPercent = state.range(0) == 0 ? 0 : 80;
    TContractPerson person;
    person.BirthDate = QDate(1980, 4, 12);
    person.Pesel = QStringLiteral("80041212345");
    TPersonStatement statement;
    statement.Pit2 = TPit2Fraction::p2Twelfth;
    statement.VoluntarySickness = true;
    TContractCalcContext context;
    context.YearPensionBaseBefore = C("200000");
    context.PpkActive = true;
    context.PpkEmployeeBasic = C("2");
    context.PpkEmployerBasic = C("1.5");
    TContractBill bill;
    bill.PaymentDate = QDate(2025, 3, 31);
    qint64 grosze = 100000;
    for (auto _ : state) {
        // Currency counts ten-thousandths, so grosze are multiplied by 100: 100000 grosze become
        // raw 10,000,000, which is 1000.00.
        bill.Gross = Currency::fromRaw(grosze * 100);
        context.MonthGross = bill.Gross;
        CalculateContractBill(bill, contract, person, statement, context, rates);
        benchmark::DoNotOptimize(bill.Net);
        // Gross climbs from 1000.00 in steps of 1.37 and starts again once it has reached 20,000.
        // The test comes before the addition, so the highest value is 20,000.53.
        grosze = grosze >= 2000000 ? 100000 : grosze + 137;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ContractBillCalculation)->Arg(0)->Arg(1)->ArgName("specificWork");

// One database per table size: the built-in values plus `extra` daily values
// of one code.
struct TLookupData {
    // Each member uses the one above it: the file lies in Dir, Repo points to Db and Service to
    // Repo. They are created in the same order.
    QTemporaryDir Dir;
    std::unique_ptr<TdmDatabase> Db;
    std::unique_ptr<TIndicatorRepository> Repo;
    std::unique_ptr<TIndicatorService> Service;
};

TLookupData& LookupData(int extra)
{
    // Kept until the process ends, after Qt's own globals are gone.
    static auto* cache = new std::map<int, std::unique_ptr<TLookupData>>;
    // operator[] adds an empty pointer for a new size, so an empty slot means that the database
    // still has to be built. The reference stays valid when other sizes are added later, as
    // std::map does not move its elements.
    auto& slot = (*cache)[extra];
    if (slot)
        return *slot;
    // Made only if the process has no application object yet. QCoreApplication keeps references to
    // argc and argv, so these are static and outlive this call.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "pelvo_bench";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    slot = std::make_unique<TLookupData>();
    TLookupData& d = *slot;
    d.Db = std::make_unique<TdmDatabase>();
    d.Db->ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + d.Dir.filePath(QStringLiteral("Pelvo.db")));
    TDbMigrator migrator;
    RegisterIndicatorSchemaSteps(migrator);
    QString error;
    migrator.Migrate(d.Db.get(), error);
    d.Repo = std::make_unique<TIndicatorRepository>(d.Db.get());
    d.Service = std::make_unique<TIndicatorService>(d.Repo.get());
    // Has to run before the daily rows: INSERT OR IGNORE keeps the row that is already there, so
    // the built-in values win only if they come first.
    d.Service->UpdateFromCatalog();
    d.Db->RunInTransaction([&] {
        // Daily values from 1990 on run past the built-in days of the code;
        // those days keep their built-in row.
        QSqlQuery q = d.Db->NewQuery(QStringLiteral(
            "INSERT OR IGNORE INTO wskaznik_wartosc (kod, data_od, wartosc, zrodlo, data_wprowadzenia) "
            "VALUES (:kod, :data_od, :wartosc, 2, :data_wprowadzenia)"));
        const QDate first(1990, 1, 1);
        const QDateTime now = QDateTime::currentDateTime();
        // With 10,000 rows the daily values end on 2017-05-18, before all the dates looked up
        // below; with 40,000 they reach 2099 and surround them. With 0 the loop adds nothing.
        for (int i = 0; i < extra; ++i) {
            d.Db->BindValue(q, QStringLiteral("kod"), QStringLiteral("ZUS_WYPADKOWA"));
            d.Db->BindValue(q, QStringLiteral("data_od"), first.addDays(i));
            d.Db->BindValue(q, QStringLiteral("wartosc"), QVariant::fromValue(C("1.67")));
            d.Db->BindValue(q, QStringLiteral("data_wprowadzenia"), now);
            d.Db->Exec(q);
        }
    });
    return d;
}

void BM_IndicatorValueOnDate(benchmark::State& state)
{
    TLookupData& d = LookupData(int(state.range(0)));
    int day = 0;
    for (auto _ : state) {
        const QDate date = QDate(2025, 1, 1).addDays(day);
        benchmark::DoNotOptimize(d.Service->GetValue(IndicatorCodes::ZUS_WYPADKOWA, date));
        // 37 and 3000 have no common factor, so the lookups visit all 3000 days from 2025-01-01
        // before repeating, in jumps: after day 2997 comes day 34.
        day = (day + 37) % 3000;
    }
    state.SetItemsProcessed(state.iterations());
    // The real number of rows in the table, which can be below built-in plus extra because
    // clashing days were ignored.
    state.counters["rows"] = d.Repo->ValueCount();
}
BENCHMARK(BM_IndicatorValueOnDate)->Arg(0)->Arg(10000)->ArgName("extraRows");

// All twenty rates of one bill.
void BM_ContractRatesOn(benchmark::State& state)
{
    TLookupData& d = LookupData(int(state.range(0)));
    TIndicatorContractRates provider([&d] { return d.Service.get(); });
    int day = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(provider.RatesOn(QDate(2025, 1, 1).addDays(day)));
        // The same stepping over 700 days, so the dates run from 2025-01-01 to 2026-12-01.
        day = (day + 11) % 700;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ContractRatesOn)->Arg(0)->Arg(40000)->ArgName("extraRows");

}  // namespace
