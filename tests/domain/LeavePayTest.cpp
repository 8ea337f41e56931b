#include "domain/uLeavePay.h"
#include "domain/uPayrollLeave.h"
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

// Full-time terms paid by the month or by the hour at the amount.
TEmploymentTerms Terms(TEmploymentPayKind kind, const char* amount, int numerator = 1, int denominator = 1)
{
    TEmploymentTerms t;
    t.PayKind = kind;
    (kind == epkHourly ? t.HourlyRate : t.MonthlySalary) = M(amount);
    t.WorkTimeNumerator = numerator;
    t.WorkTimeDenominator = denominator;
    return t;
}

// Days paid as leave from `from` to `to`, 8 hours on working days.
TAbsenceDays LeaveDays(const QDate& from, const QDate& to)
{
    TAbsenceDays days;
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        TAbsenceDay day;
        day.Date = d;
        day.Kind = akLeave;
        day.Pay = apPaidLeave;
        day.Hours = d.dayOfWeek() <= 5 ? M("8") : Currency();
        days << day;
    }
    return days;
}

}  // namespace

// What enters leave pay and the equivalent: variable pay of the three months
// before; one-off and non-periodic pay, awards, jubilee awards, pay and
// benefits for excused absence never; quarterly and annual components over
// twelve months; a monthly salary at the amount due, the hourly wage in the
// equivalent as variable pay.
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
        Currency variable, hours, periodic, periodicHours, rate;
        TEmploymentTerms terms;
        Currency equivalentBase;
    };
    const Row rows[] = {
        {"benefits, sick pay, jubilee award, award and one-off bonus are left out",
         {Approved(1, 2025, 2, "160", {basic, bonus}),
          Approved(1, 2025, 3, "80",
                   {basic, bonus, Part(pckBenefit, "1200"), Part(pckSickPay, "400"), Part(pckJubilee, "3000"),
                    Part(pckAward, "100"), oneOff, Part(pckLeavePay, "50"), Part(pckLeaveEquivalent, "70")},
                   20, 10, 10),
          Approved(1, 2025, 4, "160", {basic, bonus})},
         QDate(2025, 5, 12), M("1800"), M("400"), Currency(), M("400"), M("4.5"), Terms(epkMonthly, "6000"),
         // 6,000 + 1,800 / 50 days worked × 60 days to work / 3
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
         QDate(2025, 5, 5), Currency(), M("480"), M("1800"), M("1920"), M("0.9375"), Terms(epkMonthly, "6000"),
         M("6150")},
        // The equivalent tops up the components for longer periods as the
        // monthly ones, over the twelve months: 3,600.00 / 230 days worked =
        // 15.65 × 240 days to work = 3,756.00; / 12 = 313.00. Leave pay takes
        // them per hour worked instead (3,600.00 / 1,840 h), which the missed
        // days already raise.
        {"ten days of sickness in November top up the quarterly bonuses of the equivalent",
         [&] {
             TPayrollItems items;
             for (int m = 5; m <= 12; ++m)
                 items << (m == 11 ? Approved(1, 2024, m, "80", {basic}, 20, 10, 10)
                                   : Approved(1, 2024, m, "160", {basic}));
             for (int m = 1; m <= 4; ++m)
                 items << Approved(1, 2025, m, "160", {basic});
             for (int at : {2, 5, 8, 11})  // July, October, January, April
                 items[at].Components << quarterly;
             return items;
         }(),
         QDate(2025, 5, 5), Currency(), M("480"), M("3600"), M("1840"), M("1.9565"), Terms(epkMonthly, "6000"),
         M("6313")},
        {"hourly pay is left to the rate of the day in leave pay, averaged in the equivalent; overtime counts",
         {Approved(2, 2025, 1, "168", {Part(pckBasic, "5040"), Part(pckOvertime, "450")}),
          Approved(2, 2025, 2, "160", {Part(pckBasic, "4800")}), Approved(2, 2025, 3, "168", {Part(pckBasic, "5040")})},
         QDate(2025, 4, 7), M("450"), M("496"), Currency(), M("496"), M("0.9073"), Terms(epkHourly, "32"),
         // (5,040 + 450 + 4,800 + 5,040) / 3, whatever the rate of April
         M("5110")},
        {"no approved month: the monthly salary", {Approved(1, 2025, 4, "160", {basic, bonus})}, QDate(2025, 4, 7),
         Currency(), Currency(), Currency(), Currency(), Currency(), Terms(epkMonthly, "5100"), M("5100")},
        {"no approved month: the hourly rate times the norm of April at half time",
         {Approved(2, 2025, 4, "80", {Part(pckBasic, "2400")})}, QDate(2025, 4, 7), Currency(), Currency(), Currency(),
         Currency(), Currency(), Terms(epkHourly, "30.01", 1, 2), M("2520.84")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const TLeavePayBasis b = LeavePayBasisOf(r.items, Contracts(), r.leave);
        EXPECT_EQ(b.Variable, r.variable);
        EXPECT_EQ(b.Hours, r.hours);
        EXPECT_EQ(b.Periodic, r.periodic);
        EXPECT_EQ(b.PeriodicHours, r.periodicHours);
        EXPECT_EQ(LeaveVariableHourRate(b), r.rate);
        EXPECT_EQ(LeaveEquivalentPayBase(b, r.terms, r.leave.year(), r.leave.month()), r.equivalentBase);
    }
    EXPECT_TRUE(LeavePayExcludes(oneOff));
    EXPECT_FALSE(LeavePayExcludes(quarterly));
    EXPECT_FALSE(LeavePayExcludes(bonus));
}

// The equivalent from the approved items to the amount paid, figures worked out
// by hand from the regulation on leave pay and the equivalent.
TEST(LeavePay, EquivalentFromItemsToTheAmount)
{
    const TPayComponent bonus617 = Part(pckBonus, "617");
    const TPayComponent quarterly = Part(pckBonusGrant, "1000", false, bnpQuarterly);
    const TPayComponent salary = Part(pckBasic, "12000", true);

    struct Row {
        const char* name;
        TPayrollItems items;
        TEmploymentTerms terms;
        int year, month;  // of the end of employment
        Currency hours, base, amount;
        TAbsenceDays days;
    };
    const Row rows[] = {
        {"hourly wage at 57.46 without a raise: the average of July to September, not October's 176 norm hours",
         {Approved(2, 2026, 7, "184", {Part(pckBasic, "10572.64"), bonus617}),
          Approved(2, 2026, 8, "160", {Part(pckBasic, "9193.60"), bonus617}),
          Approved(2, 2026, 9, "176", {Part(pckBasic, "10112.96"), bonus617})},
         Terms(epkHourly, "57.46"), 2026, 10, M("248"),
         // (29,879.20 + 1,851.00) / 3; ÷ 20.92 = 505.58 a day, 63.20 an hour
         M("10576.7333"), M("15673.60"), {}},
        {"five days of leave in August top up its hourly wage and bonus as sickness would",
         {Approved(2, 2026, 7, "184", {Part(pckBasic, "10572.64"), bonus617}),
          Approved(2, 2026, 8, "120", {Part(pckBasic, "6895.20"), Part(pckLeavePay, "2298.40"), Part(pckBonus, "462.75")}),
          Approved(2, 2026, 9, "176", {Part(pckBasic, "10112.96"), bonus617})},
         Terms(epkHourly, "57.46"), 2026, 10, M("248"),
         // the period's 29,277.55 / 55 days worked = 532.32 × 60 days to work / 3; ÷ 20.92 = 508.91 a day,
         // 63.61 an hour
         M("10646.40"), M("15775.28"), LeaveDays(QDate(2026, 8, 10), QDate(2026, 8, 16))},
        {"sickness 5-8 January tops up the period; quarterly bonuses over twelve months",
         [&] {
             TPayrollItems items;
             for (int m = 4; m <= 12; ++m)
                 items << Approved(1, 2025, m, "160", {salary});
             items[0].Components << quarterly;  // April 2025
             items[3].Components << quarterly;  // July
             items[6].Components << quarterly;  // October
             items << Approved(1, 2026, 1, "136",
                               {Part(pckBasic, "10400", true), Part(pckSickPay, "1280"), Part(pckBonus, "1830"),
                                quarterly},
                               20, 17, 3);
             items << Approved(1, 2026, 2, "160", {salary, Part(pckBonus, "1840")});
             items << Approved(1, 2026, 3, "176", {salary, Part(pckBonus, "1840")}, 22, 22);
             return items;
         }(),
         Terms(epkMonthly, "12000"), 2026, 4, M("176"),
         // 12,000 + 5,510 / 59 days worked = 93.39 × 62 days to work / 3 + the quarterly bonuses topped up
         // over the twelve months, 4,000 / 239 days worked = 16.74 × 242 days to work / 12 = 337.59;
         // ÷ 20.92 = 682.01 a day, 85.25 an hour
         M("14267.65"), M("15004.00"), {}},
        {"commissions of a period with five days of sickness: 4,900.00 / 58 days worked × 63 days to work",
         {Approved(1, 2026, 1, "120", {Part(pckBonus, "1550")}, 20, 15, 5),
          Approved(1, 2026, 2, "176", {Part(pckBonus, "1650")}, 22, 22),
          Approved(1, 2026, 3, "168", {Part(pckBonus, "1700")}, 21, 21)},
         Terms(epkMonthly, "0"), 2026, 4, M("8"),
         // 84.48 a day worked × 63 / 3 = 1,774.08 a month; ÷ 20.92 = 84.80 a day, 10.60 an hour
         M("1774.08"), M("84.80"), {}},
        {"the day rate rounded once: 14,916.09 / 15.69 = 950.67495 is 950.67",
         {Approved(1, 2024, 11, "120", {Part(pckBasic, "14916.09", true)})}, Terms(epkMonthly, "14916.09", 3, 4), 2024,
         12, M("125"),
         // 950.67 a day, 118.83 an hour
         M("14916.09"), M("14853.75"), {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Currency base =
            LeaveEquivalentPayBase(LeaveEquivalentBasisOf(r.items, Contracts(), QDate(r.year, r.month, 1), r.days),
                                   r.terms, r.year, r.month);
        EXPECT_EQ(base, r.base);
        EXPECT_EQ(LeaveEquivalentAmount(base, r.year, r.terms.WorkTimeNumerator, r.terms.WorkTimeDenominator, r.hours),
                  r.amount);
    }
}
