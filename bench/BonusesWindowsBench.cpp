// The bonuses and jubilee awards windows over a company of 300 employees
// with contracts started over thirty years, five jubilee thresholds and a
// quarterly bonus granted to everybody:
// - BM_BonusesWindowOpen: the bonuses window opened (types and the year's 300
//   grants, each amount worked out from the type, the salary and the absences);
// - BM_JubileeWindowOpen: the jubilee window opened (thresholds, awards, the
//   forecast, and every employee's seniority and next award).

#include "JubileeBenchCompany.h"

#include "core/uCompanyRepository.h"
#include "payroll/windows/bonuses/uBonusesForm.h"
#include "payroll/windows/bonuses/uJubileeForm.h"
#include "ui/uAppTheme.h"

#include <benchmark/benchmark.h>

namespace {

struct TBonusesWindowsBenchData : TJubileeBenchCompany {
    TCompany Company;
    TPayrollAccess Access;

    TBonusesWindowsBenchData() : TJubileeBenchCompany(300, QStringLiteral("Premiowa"))
    {
        Payroll->Companies().FindById(CompanyId, Company);
        Access.UserName = QStringLiteral("kadry");
        Access.Payrolls = {upView, upAdd, upEdit, upDelete, upPrint};
        TPayrollBonusRepository bonuses(Payroll.get());
        TBonusType type = NewBonusType(CompanyId);
        type.Name = QStringLiteral("Premia kwartalna");
        type.Period = bnpQuarterly;
        type.Method = bmPercent;
        type.Value = Currency::fromInt(10);
        bonuses.SaveBonusType(type, Access.UserName);
        TBonusGrant grant = NewBonusGrant(CompanyId, type.Id, 0);
        BonusPeriodDates(bnpQuarterly, 2025, 1, grant.ForFrom, grant.ForTo);
        grant.PayYear = 2025;
        grant.PayMonth = 4;
        bonuses.GrantToGroup(grant, Persons, Access.UserName);
    }
};

TBonusesWindowsBenchData* Data()
{
    static TBonusesWindowsBenchData* data = [] {
        InitializeAppUi();
        return new TBonusesWindowsBenchData;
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
