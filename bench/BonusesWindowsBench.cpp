// The bonuses and jubilee awards windows over a company of 300 employees
// with contracts started over thirty years, five jubilee thresholds and a
// quarterly bonus granted to everybody:
// - BM_BonusesWindowOpen: the bonuses window opened (types and the year's 300
//   grants, each amount worked out from the type, the salary and the absences);
// - BM_JubileeWindowOpen: the jubilee window opened (thresholds, awards, the
//   forecast, and every employee's seniority and next award).

#include "contracts/uCivilContractSchema.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "payroll/storage/uPayrollSchema.h"
#include "payroll/windows/bonuses/uBonusesForm.h"
#include "payroll/windows/bonuses/uJubileeForm.h"
#include "ui/uAppTheme.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int EmployeeCount = 300;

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

struct TBonusesWindowsBenchData {
    QTemporaryDir Dir;
    std::unique_ptr<TdmDatabase> Db;
    std::unique_ptr<TPayrollRepository> Payroll;
    TCompany Company;
    TPayrollAccess Access;
};

TBonusesWindowsBenchData* Data()
{
    static TBonusesWindowsBenchData* data = [] {
        InitializeAppUi();
        auto* d = new TBonusesWindowsBenchData;
        d->Db = std::make_unique<TdmDatabase>();
        if (!d->Db->ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") +
                                    d->Dir.filePath(QStringLiteral("Premie.db"))))
            qFatal("no database");
        TDbMigrator m;
        RegisterCompanySchemaSteps(m);
        RegisterCivilContractSchemaSteps(m);
        RegisterPayrollModuleSchemaSteps(m);
        QString error;
        if (!m.Migrate(d->Db.get(), error))
            qFatal("%s", qPrintable(error));
        TdmDatabase& db = *d->Db;
        db.ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, 'Premiowa', "
                                  "'Premiowa', '5260250274')"));
        const qint32 companyId = ReadInt(db.GetValue(QStringLiteral("SELECT MAX(id) FROM firma")));
        QList<qint32> persons;
        db.RunInTransaction([&] {
            for (int i = 0; i < EmployeeCount; ++i) {
                db.ExecSQL(QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, "
                                          "data_urodzenia, aktywny, wersja) VALUES (:f, 'Anna', :n, :p, 'PL', "
                                          "'1970-04-12', 1, 0)"),
                           {{QStringLiteral("f"), companyId},
                            {QStringLiteral("n"), QStringLiteral("Nowak%1").arg(i)},
                            {QStringLiteral("p"), QStringLiteral("%1").arg(i + 1, 11, 10, QChar(u'0'))}});
                const qint32 person = ReadInt(db.GetValue(QStringLiteral("SELECT MAX(id) FROM umowa_wykonawca")));
                persons.append(person);
                const QDate start = QDate(1995, 1, 1).addMonths(i).addDays(i % 28);
                db.ExecSQL(QStringLiteral("INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, "
                                          "data_zawarcia, data_rozpoczecia, stanowisko, etat_licznik, etat_mianownik, "
                                          "sposob_wynagrodzenia, wynagrodzenie, koszty, wersja) VALUES (:f, :id, :numer, "
                                          "3, :d, :d, 'Specjalista', 1, 1, 1, :kwota, 1, 0)"),
                           {{QStringLiteral("f"), companyId},
                            {QStringLiteral("id"), person},
                            {QStringLiteral("numer"), QStringLiteral("UP/%1").arg(i)},
                            {QStringLiteral("d"), start},
                            {QStringLiteral("kwota"), Currency::fromInt(5000 + i)}});
            }
        });
        d->Payroll = std::make_unique<TPayrollRepository>(d->Db.get(), std::make_shared<TFixedRates>(), nullptr);
        d->Payroll->Companies().FindById(companyId, d->Company);
        d->Access.UserName = QStringLiteral("kadry");
        d->Access.Payrolls = {upView, upAdd, upEdit, upDelete, upPrint};
        TPayrollBonusRepository bonuses(d->Payroll.get());
        TJubileeThresholds thresholds;
        for (int years : {20, 25, 30, 35, 40})
            thresholds.append({years, Currency::fromInt(years * 5)});
        bonuses.SaveJubileeThresholds(companyId, thresholds, d->Access.UserName);
        TBonusType type = NewBonusType(companyId);
        type.Name = QStringLiteral("Premia kwartalna");
        type.Period = bnpQuarterly;
        type.Method = bmPercent;
        type.Value = Currency::fromInt(10);
        bonuses.SaveBonusType(type, d->Access.UserName);
        TBonusGrant grant = NewBonusGrant(companyId, type.Id, 0);
        BonusPeriodDates(bnpQuarterly, 2025, 1, grant.ForFrom, grant.ForTo);
        grant.PayYear = 2025;
        grant.PayMonth = 4;
        bonuses.GrantToGroup(grant, persons, d->Access.UserName);
        return d;
    }();
    return data;
}

void BM_BonusesWindowOpen(benchmark::State& state)
{
    TBonusesWindowsBenchData* d = Data();
    qsizetype grants = 0;
    for (auto _ : state) {
        TfrmBonuses window(nullptr, d->Payroll.get(), d->Company, d->Access, QDate(2025, 3, 10));
        grants = window.Grants().size();
    }
    state.counters["grants"] = double(grants);
}
BENCHMARK(BM_BonusesWindowOpen)->Unit(benchmark::kMillisecond);

void BM_JubileeWindowOpen(benchmark::State& state)
{
    TBonusesWindowsBenchData* d = Data();
    qsizetype employees = 0;
    for (auto _ : state) {
        TfrmJubilee window(nullptr, d->Payroll.get(), d->Company, d->Access, QDate(2025, 3, 10));
        employees = window.Employees().size();
    }
    state.counters["employees"] = double(employees);
}
BENCHMARK(BM_JubileeWindowOpen)->Unit(benchmark::kMillisecond);

}  // namespace
