// Gross to net of prepared payroll items, and the preparation of one month's
// item for an employee with a full year of history, all in memory.

#include "domain/uMoney.h"
#include "domain/uPayrollAbsence.h"
#include "domain/uPayrollCalc.h"
#include "domain/uPayrollCalendar.h"
#include "domain/uPayrollPrepare.h"
#include "domain/uSicknessBase.h"
#include "tests/domain/PayrollCalcFixtures.h"

#include <benchmark/benchmark.h>

namespace {

// Times the payroll calculation at three depths: gross to net alone, the preparation of an item
// alone, and a whole December with absences and sickness bases. PreparedItems() supplies a varied
// list for the first, and GrossToNet() runs it with or without deductions. YearOfHistory()
// supplies the employee for the other two. All input is computed from loop counters and constants,
// so each run works on the same data. M() turns literal texts into exact amounts.
Currency M(const char* text)
{
    return Currency::fromString(QString::fromLatin1(text));
}

// The example rates plus the amounts free from deductions, which the test
// example leaves out.
TPayrollRates Rates()
{
    TPayrollRates r = ExamplePayrollRates();
    r.BenefitFreeAlimony = M("1000");
    r.BenefitFreeEnforcement = M("1200");
    return r;
}

// The arguments of one CalculatePayrollItem() call. Item takes the results as well, so it is the
// part that changes during a run.
struct TPrepared {
    TPayrollItem Item;
    TEmploymentContract Contract;
    TContractPerson Person;
    TPersonStatement Statement;
    TPayrollCalcContext Context;
};

// A mix of items as a company list holds them: different salaries, bonuses,
// sick pay, copyright, PPK, a relief, some year-to-date figures.
QList<TPrepared> PreparedItems(int count, bool withDeductions)
{
    QList<TPrepared> result;
    for (int i = 0; i < count; ++i) {
        TPrepared p;
        p.Contract = NewEmploymentContract(1, i + 1, QDate(2020, 1, 1));
        p.Contract.Id = i + 1;
        p.Contract.CopyrightPercent = (i % 7 == 0) ? 50 : 0;
        // Birth years run from 1960 to 2004, so in May 2025 the list holds people under 26 as well
        // as older ones.
        p.Person.BirthDate = QDate(1960 + i % 45, 1 + i % 12, 1 + i % 28);
        p.Person.Pesel = QStringLiteral("80010112345");
        p.Statement.Pit2 = (i % 3 == 0) ? TPit2Fraction::p2None : TPit2Fraction::p2Twelfth;
        TPayroll list = NewMonthPayroll(1, 2025, 5);
        list.Id = 1;
        p.Item = NewPayrollItem(list, p.Contract);
        p.Item.MonthHours = p.Item.PeriodHours = M("160");
        // Replaces the amount of the first component, which NewPayrollItem() has to supply.
        // Salaries lie between 4666 and 19,665: item 110 gets 15,070 modulo 15,000 = 70 on top, so
        // 4736.
        p.Item.Components[0].Amount = Currency::fromInt(4666 + (i * 137) % 15000);
        if (i % 4 == 0)
            p.Item.Components << NewPayComponent(pckBonus, Currency::fromInt(300 + i % 500));
        if (i % 5 == 0)
            p.Item.Components << NewPayComponent(pckSickPay, M("612.35"));
        if (i % 11 == 0) {
            p.Item.Components << NewPayComponent(pckBenefit, M("1450.20"));
            p.Item.BenefitDays = 12;
        }
        if (i % 2 == 0) {
            p.Context.Ppk.Active = true;
            p.Context.Ppk.EmployeeBasic = M("2");
            p.Context.Ppk.EmployerBasic = M("1.5");
            p.Context.PpkIncomeSameMonth = true;
        }
        // Earlier income of the year: the pension base goes from 0 to 247,000 and the tax base
        // from 0 to 126,000. With periods of 20 and 15 the same pair returns after 60 items.
        p.Context.YearPensionBaseBefore = Currency::fromInt((i % 20) * 13000);
        p.Context.YearTaxBaseBefore = Currency::fromInt((i % 15) * 9000);
        if (withDeductions) {
            TDeductionRequest r;
            r.Title = NewDeductionTitle(1, i + 1, QDate(2025, 1, 1));
            r.Title.Id = i + 1;
            // Even items get enforcement and odd ones alimony. The PPK test above uses the same
            // parity, so enforcement always comes together with PPK here.
            r.Title.Kind = (i % 2 == 0) ? dkEnforcement : dkAlimony;
            r.Title.Debt = M("20000");
            p.Context.Deductions << r;
        }
        result << p;
    }
    return result;
}

void GrossToNet(benchmark::State& state, bool withDeductions)
{
    const QList<TPrepared> items = PreparedItems(1000, withDeductions);
    const TPayrollRates rates = Rates();
    // The calculation writes into the items, so the loop needs a list it may change. QList shares
    // its data until the first write access, which is when the real copy is made.
    QList<TPrepared> work = items;
    qsizetype i = 0;
    for (auto _ : state) {
        // A reference, so the results stay in the list. From the second round on, an item comes in
        // with the figures of its previous calculation.
        TPrepared& p = work[i];
        CalculatePayrollItem(p.Item, p.Contract, p.Person, p.Statement, p.Context, rates, rates);
        benchmark::DoNotOptimize(p.Item.Net);
        if (++i == work.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PayrollGrossToNet(benchmark::State& state)
{
    GrossToNet(state, false);
}
BENCHMARK(BM_PayrollGrossToNet);

// Every item with a deduction title runs the trial calculation of the free amount too.
void BM_PayrollGrossToNetWithDeductions(benchmark::State& state)
{
    GrossToNet(state, true);
}
BENCHMARK(BM_PayrollGrossToNetWithDeductions);

// One employee with a year of history: twelve approved items, a raise, sick
// leaves, leave days and a care absence. One iteration does what payroll
// storage does for one December item: classify the year's absences, build the
// sickness base of each run from the approved months, fill the days' amounts
// and hours, prepare the item and take it from gross to net.
struct THistory {
    TEmploymentContract Contract;
    TEmploymentChanges Changes;
    TAbsences Absences;
    TSicknessSettings Settings;
    TPayrollItems Approved;
    TContractPerson Person;
    TPersonStatement Statement;
};

// Company 1 and person 5 are used for the contract and all absences alike, so the records belong
// together. The raise starts on 16 July, in the middle of a month, so July has two sets of terms.
THistory YearOfHistory()
{
    THistory h;
    h.Contract = NewEmploymentContract(1, 5, QDate(2023, 3, 1));
    h.Contract.Id = 1;
    h.Contract.MonthlySalary = M("7200");
    TEmploymentChange raise = NewEmploymentChange(h.Contract, TEmploymentContractHelper::InitialTerms(h.Contract),
                                                  QDate(2025, 7, 16));
    raise.Id = 1;
    raise.MonthlySalary = M("7800");
    h.Changes << raise;
    TInsurancePeriod period;
    period.DateFrom = h.Contract.StartDate;
    h.Settings.Periods << period;
    h.Settings.BirthDate = QDate(1980, 4, 2);
    h.Person.BirthDate = h.Settings.BirthDate;
    h.Statement.Pit2 = TPit2Fraction::p2Twelfth;
    int id = 0;
    // Numbers the absences 1 to 7 in the order of the calls, which is also the order of their
    // dates.
    auto add = [&](TAbsenceKind kind, QDate from, QDate to) {
        TAbsence a = NewAbsence(1, 5, kind, from, to);
        a.Id = ++id;
        h.Absences << a;
    };
    add(akSickness, QDate(2025, 2, 3), QDate(2025, 2, 14));
    add(akLeave, QDate(2025, 4, 22), QDate(2025, 4, 30));
    add(akSickness, QDate(2025, 6, 9), QDate(2025, 6, 27));
    add(akLeave, QDate(2025, 8, 4), QDate(2025, 8, 15));
    add(akCare, QDate(2025, 10, 6), QDate(2025, 10, 10));
    add(akSickness, QDate(2025, 12, 1), QDate(2025, 12, 12));
    add(akLeaveOnDemand, QDate(2025, 12, 22), QDate(2025, 12, 23));
    for (int m = 1; m <= 12; ++m) {
        // m from 1 to 11 gives January to November 2025, while 12 gives December 2024. Together
        // they are the twelve months before December 2025, the month the benchmark prepares, with
        // the oldest one last in the list.
        TPayroll list = NewMonthPayroll(1, 2024 + (m == 12 ? 0 : 1), m == 12 ? 12 : m);
        list.Status = prsApproved;
        TPayrollItem item = NewPayrollItem(list, h.Contract);
        item.PeriodFrom = TPayrollHelper::MonthStart(list);
        item.PeriodTo = TPayrollHelper::MonthEnd(list);
        item.Components[0].Amount = M("7200");
        item.Components << NewPayComponent(pckBonus, M("650"));
        item.RequiredDays = item.WorkedDays = 20;
        // 7200 plus the bonus of 650. The three contributions follow from it at 9.76%, 1.5% and
        // 2.45%: 766.16, 117.75 and 192.33.
        item.SocialBase = M("7850");
        item.PensionInsured = M("766.16");
        item.DisabilityInsured = M("117.75");
        item.Sickness = M("192.33");
        h.Approved << item;
    }
    return h;
}

void BM_PayrollPrepareMonthWithYearHistory(benchmark::State& state)
{
    const THistory h = YearOfHistory();
    const TPayrollRates rates = Rates();
    // The sum of the employee's three rates, 9.76 + 1.50 + 2.45, matching the contributions in the
    // approved items.
    const Currency socialRate = M("13.71");
    for (auto _ : state) {
        TAbsenceDays days = TAbsenceCalc::Classify(h.Absences, h.Settings);
        const TSicknessBaseMonths months = TSicknessBaseCalc::MonthsFromItems(h.Approved, {h.Contract});
        QDate chain;
        Currency base;
        for (TAbsenceDay& d : days) {
            const TEmploymentTerms terms = TEmploymentChangeArrayHelper::TermsOn(h.Changes, h.Contract, d.Date);
            d.Hours = Currency::fromInt(WorkingHoursNorm(d.Date, d.Date));
            if (d.Pay == apEmployer || d.Pay == apZus) {
                // The base is worked out once for each run of sickness and reused for its other
                // days. The chain starts as a null date, so the first paid day with a valid
                // ChainStart always triggers the calculation. The salary is the one in force on
                // the day that opens the run.
                if (d.ChainStart != chain) {
                    chain = d.ChainStart;
                    QString rule;
                    // The result is raised to the minimum base if it is lower. The text returned
                    // in rule is not used here.
                    base = MaxAmount(TSicknessBaseCalc::Calculate(chain, months, terms.MonthlySalary, 1, 1, socialRate,
                                                                  rule, h.Contract.StartDate),
                                     MinimumSicknessBase(rates.MinimumWage, socialRate, 1, 1));
                }
                d.Base = base;
                d.DailyPay = DailyBenefit(base, d.Rate);
            } else if (d.Pay == apPaidLeave) {
                d.DailyPay = Currency();
            }
        }
        TPayrollPrepareInput input;
        // The days are copied by value, so this must come after the loop above; otherwise the
        // preparation would miss the hours, bases and daily pay filled in there.
        input.AbsenceDays = days;
        input.MinimumWage = rates.MinimumWage;
        input.Granted = MaternityTopUpComponents(days, 2025, 12);
        TPayroll list = NewMonthPayroll(1, 2025, 12);
        TPayrollItem item = NewPayrollItem(list, h.Contract);
        item.Components << NewPayComponent(pckBonus, M("650"));
        // Preparation comes before the calculation, which needs the finished components. The bonus
        // is added before both, so it goes through them like the salary.
        PreparePayrollItem(item, h.Contract, h.Changes, input);
        TPayrollCalcContext context;
        // Eleven months of 2025 at 7850 each, in line with the approved items.
        context.YearPensionBaseBefore = M("86350");
        context.YearTaxBaseBefore = M("70000");
        CalculatePayrollItem(item, h.Contract, h.Person, h.Statement, context, rates, rates);
        benchmark::DoNotOptimize(item.Net);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PayrollPrepareMonthWithYearHistory);

// The preparation alone, with the year's classified days already at hand.
void BM_PayrollPrepareItemOnly(benchmark::State& state)
{
    const THistory h = YearOfHistory();
    TPayrollPrepareInput input;
    // Classified once outside the loop, and without the sickness bases and daily pay that the full
    // benchmark adds, so the two results differ by more than the calculation to net.
    input.AbsenceDays = TAbsenceCalc::Classify(h.Absences, h.Settings);
    input.MinimumWage = M("4666");
    const TPayroll list = NewMonthPayroll(1, 2025, 12);
    for (auto _ : state) {
        // A new item for each pass, because the preparation changes its components and a second
        // run on the same item would start from other input.
        TPayrollItem item = NewPayrollItem(list, h.Contract);
        PreparePayrollItem(item, h.Contract, h.Changes, input);
        benchmark::DoNotOptimize(item.Components);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PayrollPrepareItemOnly);

}  // namespace
