#include "domain/uLeavePay.h"
#include "tests/common/TestMoney.h"

#include <gtest/gtest.h>

namespace {

TPayComponent Part(TPayComponentKind kind, const char* amount, bool fixed = false, TBonusPeriod period = bnpNone)
{
    TPayComponent c = NewPayComponent(kind, M(amount));
    c.Fixed = fixed;
    c.Auto = kind == pckBasic;
    c.BonusPeriod = period;
    return c;
}

// An approved item of the month with its hours and days.
TPayrollItem Approved(qint32 contractId, int year, int month, const char* hours, const TPayComponents& parts,
                      int required = 20, int worked = 20, int justified = 0)
{
    TPayrollItem i;
    i.ContractId = contractId;
    i.PayrollStatus = prsApproved;
    i.Year = year;
    i.Month = month;
    i.WorkHours = M(hours);
    i.Components = parts;
    i.RequiredDays = required;
    i.WorkedDays = worked;
    i.JustifiedDays = justified;
    return i;
}

TEmploymentContracts Contracts()
{
    TEmploymentContract monthly = NewEmploymentContract(1, 5, QDate(2020, 1, 1));
    monthly.Id = 1;
    TEmploymentContract hourly = monthly;
    hourly.Id = 2;
    hourly.PayKind = epkHourly;
    return {monthly, hourly};
}

}  // namespace

// What enters leave pay and the equivalent: variable pay of the three months
// before; one-off and non-periodic pay, awards, jubilee awards, pay and
// benefits for excused absence never; quarterly and annual components over
// twelve months; pay set as a monthly or hourly rate at the rate due.
TEST(LeavePay, BasisRateAndEquivalentBase)
{
    const TPayComponent basic = Part(pckBasic, "6000", true);
    const TPayComponent bonus = Part(pckBonus, "600");
    TPayComponent oneOff = Part(pckBonusGrant, "500");
    TPayComponent quarterly = Part(pckBonusGrant, "900", false, bnpQuarterly);

    struct Row {
        const char* name;
        TPayrollItems items;
        QDate leave;
        Currency variable, hours, periodic, periodicHours, rate, fixed, equivalentBase;
    };
    const Row rows[] = {
        {"benefits, sick pay, jubilee award, award and one-off bonus are left out",
         {Approved(1, 2025, 2, "160", {basic, bonus}),
          Approved(1, 2025, 3, "80",
                   {basic, bonus, Part(pckBenefit, "1200"), Part(pckSickPay, "400"), Part(pckJubilee, "3000"),
                    Part(pckAward, "100"), oneOff, Part(pckLeavePay, "50"), Part(pckLeaveEquivalent, "70")},
                   20, 10, 10),
          Approved(1, 2025, 4, "160", {basic, bonus})},
         QDate(2025, 5, 12), M("1800"), M("400"), Currency(), M("400"), M("4.5"), M("6000"),
         // 6,000 + 1,800 × 60 / 50 / 3: the month of sickness topped up
         M("6720")},
        {"a quarterly bonus counts over the twelve months, paid 9 or 3 months back",
         [&] {
             TPayrollItems items;
             for (int m = 5; m <= 12; ++m)
                 items << Approved(1, 2024, m, "160", {basic});
             for (int m = 1; m <= 4; ++m)
                 items << Approved(1, 2025, m, "160", {basic});
             items[3].Components << quarterly;   // August 2024
             items[9].Components << quarterly;   // February 2025
             items << Approved(1, 2024, 4, "160", {basic, quarterly});  // 13 months back: out
             return items;
         }(),
         QDate(2025, 5, 5), Currency(), M("480"), M("1800"), M("1920"), M("0.9375"), M("6000"), M("6150")},
        {"hourly pay is left to the rate of the day; overtime and bonuses count",
         {Approved(2, 2025, 1, "168", {Part(pckBasic, "5040"), Part(pckOvertime, "450")}),
          Approved(2, 2025, 2, "160", {Part(pckBasic, "4800")}), Approved(2, 2025, 3, "168", {Part(pckBasic, "5040")})},
         QDate(2025, 4, 7), M("450"), M("496"), Currency(), M("496"), M("0.9073"), M("5400"), M("5550")},
        {"no approved month: nothing", {Approved(1, 2025, 4, "160", {basic, bonus})}, QDate(2025, 4, 7), Currency(),
         Currency(), Currency(), Currency(), Currency(), M("5100"), M("5100")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const TLeavePayBasis b = LeavePayBasisOf(r.items, Contracts(), r.leave);
        EXPECT_EQ(b.Variable, r.variable);
        EXPECT_EQ(b.Hours, r.hours);
        EXPECT_EQ(b.Periodic, r.periodic);
        EXPECT_EQ(b.PeriodicHours, r.periodicHours);
        EXPECT_EQ(LeaveVariableHourRate(b), r.rate);
        EXPECT_EQ(LeaveEquivalentPayBase(b, r.fixed), r.equivalentBase);
    }
    EXPECT_TRUE(LeavePayExcludes(oneOff));
    EXPECT_FALSE(LeavePayExcludes(quarterly));
    EXPECT_FALSE(LeavePayExcludes(bonus));
}
