// The jubilee reminder the main window builds on every refresh of its user
// panel, for a company of 300 employees with contracts started over thirty
// years and five thresholds:
// - BM_JubileeReminderFirstOfTheDay: the first call of a day (the forecast
//   read and computed);
// - BM_JubileeReminderAgain: every later call of the same day and company.

#include "contracts/uCivilContractSchema.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "payroll/storage/uPayrollBonusRepository.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

class TFixedRates : public IPayrollRatesProvider {
public:
    TPayrollRates RatesOn(const QDate& date) override
    {
        TPayrollRates r;
        r.Date = date;
        r.PensionPayer = Currency::fromString(u"9.76");
        r.DisabilityPayer = Currency::fromString(u"6.5");
        r.Accident = Currency::fromString(u"1.67");
        r.LaborFund = Currency::fromString(u"2.45");
        r.Fgsp = Currency::fromString(u"0.1");
        r.MinimumWage = Currency::fromInt(4666);
        return r;
    }
};

struct TJubileeBenchData {
    QTemporaryDir Dir;
    std::unique_ptr<TdmDatabase> Db;
    std::unique_ptr<TPayrollRepository> Payroll;
    qint32 CompanyId = 0;
};

TJubileeBenchData* Data()
{
    static TJubileeBenchData* data = [] {
        auto* d = new TJubileeBenchData;
        d->Db = std::make_unique<TdmDatabase>();
        if (!d->Db->ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") +
                                    d->Dir.filePath(QStringLiteral("Jubilee.db"))))
            qFatal("no database");
        TDbMigrator m;
        RegisterCompanySchemaSteps(m);
        RegisterCivilContractSchemaSteps(m);
        RegisterPayrollModuleSchemaSteps(m);
        QString error;
        if (!m.Migrate(d->Db.get(), error))
            qFatal("%s", qPrintable(error));
        TdmDatabase& db = *d->Db;
        db.ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, 'Jubilat', "
                                  "'Jubilat', '5260250274')"));
        d->CompanyId = ReadInt(db.GetValue(QStringLiteral("SELECT MAX(id) FROM firma")));
        db.RunInTransaction([&] {
            for (int i = 0; i < 300; ++i) {
                db.ExecSQL(QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, "
                                          "data_urodzenia, aktywny, wersja) VALUES (:f, 'Anna', :n, :p, 'PL', "
                                          "'1970-04-12', 1, 0)"),
                           {{QStringLiteral("f"), d->CompanyId},
                            {QStringLiteral("n"), QStringLiteral("Nowak%1").arg(i)},
                            {QStringLiteral("p"), QStringLiteral("%1").arg(i + 1, 11, 10, QChar(u'0'))}});
                const qint32 person = ReadInt(db.GetValue(QStringLiteral("SELECT MAX(id) FROM umowa_wykonawca")));
                const QDate start = QDate(1995, 1, 1).addMonths(i).addDays(i % 28);
                db.ExecSQL(QStringLiteral("INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, "
                                          "data_zawarcia, data_rozpoczecia, stanowisko, etat_licznik, etat_mianownik, "
                                          "sposob_wynagrodzenia, wynagrodzenie, koszty, wersja) VALUES (:f, :id, :numer, "
                                          "3, :d, :d, 'Specjalista', 1, 1, 1, :kwota, 1, 0)"),
                           {{QStringLiteral("f"), d->CompanyId},
                            {QStringLiteral("id"), person},
                            {QStringLiteral("numer"), QStringLiteral("UP/%1").arg(i)},
                            {QStringLiteral("d"), start},
                            {QStringLiteral("kwota"), Currency::fromInt(5000 + i)}});
            }
        });
        d->Payroll = std::make_unique<TPayrollRepository>(d->Db.get(), std::make_shared<TFixedRates>(), nullptr);
        TPayrollBonusRepository bonuses(d->Payroll.get());
        TJubileeThresholds thresholds;
        for (int years : {20, 25, 30, 35, 40})
            thresholds.append({years, Currency::fromInt(years * 5)});
        bonuses.SaveJubileeThresholds(d->CompanyId, thresholds, QStringLiteral("kadry"));
        return d;
    }();
    return data;
}

void BM_JubileeReminderFirstOfTheDay(benchmark::State& state)
{
    TJubileeBenchData* d = Data();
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
    TJubileeBenchData* d = Data();
    const QDate day(2025, 6, 1);
    TPayrollBonusRepository(d->Payroll.get()).JubileeReminder(d->CompanyId, day);
    for (auto _ : state) {
        TPayrollBonusRepository bonuses(d->Payroll.get());
        benchmark::DoNotOptimize(bonuses.JubileeReminder(d->CompanyId, day));
    }
}
BENCHMARK(BM_JubileeReminderAgain)->Unit(benchmark::kMillisecond);

}  // namespace
