/*
 * Checks how a month's payroll item is worked out from a contract, its changes and the month's
 * absences. Most tests build a contract and an empty item, fill the input, run PreparePayrollItem
 * and read the results back from the same item: the basic salary, the deductions, the day and hour
 * counts and the added pay components. Hours, overtime and hand-entered components must be put on
 * the item before that call, because it reads them from there. Separate tests cover the parental
 * benefit minimum, the maternity top-up, and the choice between deducting thirtieths and paying
 * for hours worked.
 */
#include "domain/uPayrollPrepare.h"
#include "domain/uSicknessBase.h"
#include "tests/common/TestMoney.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The default start in 2020 lies well before the tested months, so the contract covers the whole
// month unless a case passes a later date.
TEmploymentContract Monthly(const char* salary, QDate start = QDate(2020, 1, 1))
{
    TEmploymentContract c = NewEmploymentContract(1, 5, start);
    c.Id = 10;
    c.MonthlySalary = M(salary);
    return c;
}

// The monthly salary is set to zero, so any basic pay found in an hourly case must come from the
// rate.
TEmploymentContract Hourly(const char* rate)
{
    TEmploymentContract c = Monthly("0");
    c.PayKind = epkHourly;
    c.HourlyRate = M(rate);
    return c;
}

TPayrollItem ItemFor(const TEmploymentContract& c, int year, int month)
{
    TPayroll p = NewMonthPayroll(1, year, month);
    p.Id = 1;
    return NewPayrollItem(p, c);
}

// With hours left at "0", the expected results still take a working day off the hours worked, so
// the length of the day then comes from the working-time norm. All days share absence 1 unless a
// test overwrites the id.
TAbsenceDay Day(QDate date, TAbsenceKind kind, TAbsencePay pay, const char* rate, const char* dailyPay = "0",
                const char* hours = "0")
{
    TAbsenceDay d;
    d.Date = date;
    d.Kind = kind;
    d.Pay = pay;
    d.Rate = M(rate);
    d.DailyPay = M(dailyPay);
    d.Hours = M(hours);
    d.AbsenceId = 1;
    return d;
}

// Returns the nth component of a kind, counted from zero, or null. The pointer leads into the
// item's own list, so look it up again after the item is prepared again or replaced.
const TPayComponent* Find(const TPayrollItem& item, TPayComponentKind kind, int nth = 0)
{
    // The kind is compared first, so nth goes down only on a match; components of other kinds do
    // not use up the count.
    for (const TPayComponent& c : item.Components)
        if (c.Kind == kind && nth-- == 0)
            return &c;
    return nullptr;
}

Currency Basic(const TPayrollItem& item)
{
    const int i = TPayComponentArrayHelper::IndexOfAuto(item.Components);
    // A missing salary component gives -1, which keeps it apart from a component that is present
    // with a zero amount. Several cases expect that zero.
    return i >= 0 ? item.Components[i].Amount : Currency::fromInt(-1);
}
}  // namespace

TEST(PayrollPrepare, WorkedFigures)
{
    struct Row {
        const char* name;
        // Each row carries its own steps, since the cases set up and check different fields. An
        // ASSERT leaves only the lambda it stands in, so the remaining rows still run.
        std::function<void()> check;
    };
    const Row rows[] = {
        {"full month of 6,000.00 without absences",
         [] {
             // January 2025 has 23 weekdays, less the holidays on the 1st and the 6th: 21 days of
             // 8 hours make 168.
             const TEmploymentContract c = Monthly("6000");
             TPayrollItem item = ItemFor(c, 2025, 1);
             PreparePayrollItem(item, c, {}, {});
             EXPECT_EQ(item.WorkHours, M("168"));
             EXPECT_EQ(item.MonthHours, M("168"));
             ASSERT_EQ(item.Components.size(), 1);
             EXPECT_EQ(Basic(item), M("6000"));
             EXPECT_EQ(item.JustifiedDeduction, Currency());
             EXPECT_EQ(item.RequiredDays, 21);
             EXPECT_EQ(item.WorkedDays, 21);
         }},
        {"contract from the 16th: 6,000.00 × 96 / 168",
         [] {
             // The 16th to the 31st holds 12 working days, 96 hours, so 6,000.00 × 96 / 168 =
             // 3,428.571, rounded to 3,428.57.
             const TEmploymentContract c = Monthly("6000", QDate(2025, 1, 16));
             TPayrollItem item = ItemFor(c, 2025, 1);
             PreparePayrollItem(item, c, {}, {});
             EXPECT_EQ(item.PeriodFrom, QDate(2025, 1, 16));
             EXPECT_EQ(item.PeriodHours, M("96"));
             EXPECT_EQ(Basic(item), M("3428.57"));
         }},
        {"raise from 6,000.00 to 6,600.00 on the 16th: 88/168 and 80/168",
         [] {
             const TEmploymentContract c = Monthly("6000");
             // Each part comes to 3,142.857: 6,000.00 × 88 / 168 and 6,600.00 × 80 / 168. They
             // must be added before rounding; rounding each to 3,142.86 first would give 6,285.72
             // instead of 6,285.71.
             TEmploymentChange ch = NewEmploymentChange(c, TEmploymentContractHelper::InitialTerms(c), QDate(2025, 4, 16));
             ch.Id = 1;
             ch.MonthlySalary = M("6600");
             TPayrollItem item = ItemFor(c, 2025, 4);
             PreparePayrollItem(item, c, {ch}, {});
             EXPECT_EQ(Basic(item), M("6285.71"));
             Currency hours;
             // The same split is also available without an item; the hours covered come back
             // through the last argument.
             EXPECT_EQ(PeriodBasicSalary(c, {ch}, 2025, 4, QDate(2025, 4, 1), QDate(2025, 4, 30), Currency(), hours),
                       M("6285.71"));
             EXPECT_EQ(hours, M("168"));
         }},
        {"five calendar days of employer sick pay, three of them working days",
         [] {
             const TEmploymentContract c = Monthly("6000");
             TPayrollItem item = ItemFor(c, 2025, 1);
             TPayrollPrepareInput in;
             for (int d = 10; d <= 14; ++d)  // Friday to Tuesday
                 in.AbsenceDays << Day(QDate(2025, 1, d), akSickness, apEmployer, "80", "138.06");
             PreparePayrollItem(item, c, {}, in);
             // The deduction counts calendar days: 6,000.00 / 30 × 5 = 1,000.00. Hours and worked
             // days count working days only: 168 − 3 × 8 = 144 and 21 − 3 = 18. The sick pay again
             // covers all five days, 5 × 138.06 = 690.30.
             EXPECT_EQ(item.JustifiedDeduction, M("1000"));
             EXPECT_EQ(Basic(item), M("5000"));
             EXPECT_EQ(item.WorkedDays, 18);
             EXPECT_EQ(item.JustifiedDays, 3);
             EXPECT_EQ(item.SickPayDays, 5);
             const TPayComponent* sick = Find(item, pckSickPay);
             ASSERT_NE(sick, nullptr);
             EXPECT_EQ(sick->Name, QStringLiteral("Wynagrodzenie chorobowe 80% (5 dni)"));
             EXPECT_EQ(sick->Amount, M("690.30"));
             EXPECT_EQ(item.WorkHours, M("144"));
         }},
        {"absence over every scheduled hour takes the whole salary",
         [] {
             const TEmploymentContract c = Monthly("6000", QDate(2025, 1, 30));
             TPayrollItem item = ItemFor(c, 2025, 1);
             TPayrollPrepareInput in;
             // With a schedule, the month and period hours are taken from the input: 6,000.00 × 16
             // / 168 = 571.43 is due for the period before the absence.
             in.HasSchedule = true;
             in.ScheduleMonthHours = M("168");
             in.SchedulePeriodHours = M("16");
             in.ScheduleWorkDays = 2;
             in.AbsenceDays << Day(QDate(2025, 1, 30), akSickness, apEmployer, "80", "100", "8")
                            << Day(QDate(2025, 1, 31), akSickness, apEmployer, "80", "100", "8");
             PreparePayrollItem(item, c, {}, in);
             // Two thirtieths (400.00) would leave 171.43 of the 571.43 paid for the period.
             EXPECT_EQ(item.JustifiedDeduction, M("571.43"));
             EXPECT_EQ(Basic(item), Currency());
             EXPECT_EQ(item.WorkedDays, 0);
             EXPECT_EQ(item.WorkHours, Currency());
         }},
        {"one day of unexcused absence of a 6,720.00 salary at a norm of 168",
         [] {
             const TEmploymentContract c = Monthly("6720");
             TPayrollItem item = ItemFor(c, 2025, 1);
             TPayrollPrepareInput in;
             in.AbsenceDays << Day(QDate(2025, 1, 8), akUnexcused, apNone, "0");
             PreparePayrollItem(item, c, {}, in);
             // The hourly value is 6,720.00 / 168 = 40.00, and 8 hours make 320.00. An unexcused
             // day goes to the other deduction and must not raise the justified amount or day
             // count, though it still lowers the days worked.
             EXPECT_EQ(item.OtherDeduction, M("320"));
             EXPECT_EQ(item.JustifiedDeduction, Currency());
             EXPECT_EQ(item.JustifiedDays, 0);
             EXPECT_EQ(item.WorkedDays, 20);
             EXPECT_EQ(Basic(item), M("6400"));
         }},
        {"a day of leave at 50 % takes half its hourly value; ordinary leave nothing",
         [] {
             const TEmploymentContract c = Monthly("4800");
             TPayrollItem item = ItemFor(c, 2025, 2);
             TPayrollPrepareInput in;
             in.AbsenceDays << Day(QDate(2025, 2, 5), akForceMajeure, apPaidLeave, "50", "0", "8")
                            << Day(QDate(2025, 2, 6), akLeave, apPaidLeave, "100", "0", "8");
             PreparePayrollItem(item, c, {}, in);
             // February 2025 has 160 hours, so an hour is worth 30.00 and half of 8 hours is
             // 120.00. Leave days still count as worked, and the leave stays inside the basic
             // salary instead of forming a component of its own.
             EXPECT_EQ(item.JustifiedDeduction, M("120"));
             EXPECT_EQ(item.WorkedDays, item.RequiredDays);
             EXPECT_EQ(Basic(item), M("4680"));
             EXPECT_EQ(Find(item, pckLeavePay), nullptr);
         }},
        {"benefits become components only when the payer pays them",
         [] {
             const TEmploymentContract c = Monthly("6000");
             TPayrollPrepareInput in;
             for (int d = 20; d <= 22; ++d)
                 in.AbsenceDays << Day(QDate(2025, 1, d), akSickness, apZus, "80", "120");
             in.AbsenceDays << Day(QDate(2025, 1, 23), akCare, apZus, "80", "100");
             TPayrollItem item = ItemFor(c, 2025, 1);
             PreparePayrollItem(item, c, {}, in);
             // The four days are counted even when the payer does not pay the benefit; only the
             // components depend on the switch.
             EXPECT_EQ(item.BenefitDays, 4);
             EXPECT_EQ(Find(item, pckBenefit), nullptr);
             in.PayerPaysBenefits = true;
             // A new item is built so that nothing from the first run can affect the second.
             item = ItemFor(c, 2025, 1);
             PreparePayrollItem(item, c, {}, in);
             const TPayComponent* b = Find(item, pckBenefit);
             ASSERT_NE(b, nullptr);
             EXPECT_EQ(b->Name, QStringLiteral("Zasiłek chorobowy 80% (3 dni)"));
             EXPECT_EQ(b->Amount, M("360"));
             ASSERT_NE(Find(item, pckBenefit, 1), nullptr);
             EXPECT_EQ(Find(item, pckBenefit, 1)->Name, QStringLiteral("Zasiłek opiekuńczy 80% (1 dzień)"));
             // Four calendar days at 6,000.00 / 30 = 200.00 are taken off the salary. The care day
             // is deducted like the sickness days, although it forms a benefit component of its
             // own.
             EXPECT_EQ(item.JustifiedDeduction, M("800"));
         }},
        {"sick pay at 80 % and at 100 % gives two components, 80 % first",
         [] {
             const TEmploymentContract c = Monthly("6000");
             TPayrollPrepareInput in;
             // The 100 % day comes first in the calendar and in the list, so the expected order
             // can only come from sorting by rate.
             in.AbsenceDays << Day(QDate(2025, 1, 8), akCommute, apEmployer, "100", "200")
                            << Day(QDate(2025, 1, 20), akSickness, apEmployer, "80", "160");
             TPayrollItem item = ItemFor(c, 2025, 1);
             PreparePayrollItem(item, c, {}, in);
             ASSERT_NE(Find(item, pckSickPay, 1), nullptr);
             EXPECT_EQ(Find(item, pckSickPay, 0)->Name, QStringLiteral("Wynagrodzenie chorobowe 80% (1 dzień)"));
             EXPECT_EQ(Find(item, pckSickPay, 1)->Name, QStringLiteral("Wynagrodzenie chorobowe 100% (1 dzień)"));
             EXPECT_EQ(Find(item, pckSickPay, 1)->Amount, M("200"));
         }},
        {"hourly pay with 100 hours entered by hand uses the rate at the end of the period",
         [] {
             const TEmploymentContract c = Hourly("30");
             TEmploymentChange ch = NewEmploymentChange(c, TEmploymentContractHelper::InitialTerms(c), QDate(2025, 1, 20));
             ch.Id = 1;
             ch.HourlyRate = M("32.5");
             TPayrollItem item = ItemFor(c, 2025, 1);
             // This flag makes the entered 100 hours stand instead of the norm. The rate valid at
             // the end of the period applies to all of them: 100 × 32.50 = 3,250.00, with no split
             // at the change on the 20th.
             item.ManualHours = true;
             item.WorkHours = M("100");
             PreparePayrollItem(item, c, {ch}, {});
             EXPECT_EQ(Basic(item), M("3250"));
             EXPECT_EQ(item.WorkHours, M("100"));
         }},
        {"hourly pay without hours entered: norm at the fraction less absence hours",
         [] {
             TEmploymentContract c = Hourly("30");
             c.WorkTimeNumerator = 1;
             c.WorkTimeDenominator = 2;
             TPayrollPrepareInput in;
             in.AbsenceDays << Day(QDate(2025, 1, 8), akExcusedUnpaid, apNone, "0");
             TPayrollItem item = ItemFor(c, 2025, 1);
             PreparePayrollItem(item, c, {}, in);
             EXPECT_EQ(item.WorkHours, M("80"));  // 168 / 2 − 8 / 2
             // 80 hours × 30.00. The fraction is also copied to the item, as the next check shows.
             EXPECT_EQ(Basic(item), M("2400"));
             EXPECT_EQ(item.WorkTimeDenominator, 2);
         }},
        {"10 overtime hours at 50 % of a 4,800.00 salary at a norm of 160: 450.00",
         [] {
             const TEmploymentContract c = Monthly("4800");
             TPayrollItem item = ItemFor(c, 2025, 2);
             // An hour is worth 4,800.00 / 160 = 30.00. Ten hours at 150 % give 450.00 and 2.5
             // hours at 200 % give 150.00, each as its own component. The hours in the names use a
             // decimal comma and drop trailing zeros.
             item.Overtime50 = M("10");
             item.Overtime100 = M("2.5");
             PreparePayrollItem(item, c, {}, {});
             ASSERT_NE(Find(item, pckOvertime), nullptr);
             EXPECT_EQ(Find(item, pckOvertime)->Amount, M("450"));
             EXPECT_EQ(Find(item, pckOvertime)->Name, QStringLiteral("Nadgodziny z dodatkiem 50% (10 godz.)"));
             ASSERT_NE(Find(item, pckOvertime, 1), nullptr);
             EXPECT_EQ(Find(item, pckOvertime, 1)->Amount, M("150"));
             EXPECT_EQ(Find(item, pckOvertime, 1)->Name, QStringLiteral("Nadgodziny z dodatkiem 100% (2,5 godz.)"));
         }},
        {"20 night hours with a minimum wage of 4,666.00 at a norm of 160: 116.65",
         [] {
             const TEmploymentContract c = Monthly("4800");
             TPayrollItem item = ItemFor(c, 2025, 2);
             TPayrollPrepareInput in;
             in.MinimumWage = M("4666");
             in.HasSchedule = true;
             in.ScheduleMonthHours = M("160");
             in.SchedulePeriodHours = M("160");
             in.ScheduleWorkDays = 20;
             // When there is a schedule, the night hours come from the input and are written to
             // the item. The supplement rests on the minimum wage, not on the salary: 4,666.00 /
             // 160 × 20 % × 20 = 116.65.
             in.NightHours = M("20");
             PreparePayrollItem(item, c, {}, in);
             ASSERT_NE(Find(item, pckNightWork), nullptr);
             EXPECT_EQ(Find(item, pckNightWork)->Amount, M("116.65"));
             EXPECT_EQ(Find(item, pckNightWork)->Name, QStringLiteral("Dodatek za pracę w nocy 20% (20 godz.)"));
             EXPECT_EQ(item.NightHours, M("20"));
         }},
        // Hours × rate × 150 % and the night supplement are rounded once to the
        // grosz: 2.62 × 34.7188 × 1.5 = 136.444884 and 2.06 × 4,666.00 / 160 × 0.2
        // = 12.01495 (rounded first to 0.0001 they would gain a grosz each).
        {"overtime and night supplement rounded once",
         [] {
             const TEmploymentContract c = Monthly("5555");
             TPayrollItem item = ItemFor(c, 2025, 2);
             item.Overtime50 = M("2.62");
             TPayrollPrepareInput in;
             in.MinimumWage = M("4666");
             PreparePayrollItem(item, c, {}, in);
             ASSERT_NE(Find(item, pckOvertime), nullptr);
             EXPECT_EQ(Find(item, pckOvertime)->Amount, M("136.44"));
             // Without a schedule the night hours are read from the item itself, so they are set
             // here and the item is prepared a second time.
             item.NightHours = M("2.06");
             PreparePayrollItem(item, c, {}, in);
             ASSERT_NE(Find(item, pckNightWork), nullptr);
             EXPECT_EQ(Find(item, pckNightWork)->Amount, M("12.01"));
         }},
        {"hand-entered bonus survives, hand-entered overtime is replaced; granted components first",
         [] {
             const TEmploymentContract c = Monthly("4800");
             TPayrollItem item = ItemFor(c, 2025, 2);
             // The item has no overtime hours, so the 999.00 entered by hand disappears without a
             // successor, while the bonus is kept. That leaves four components, with the granted
             // jubilee award ahead of the leave equivalent.
             item.Components << NewPayComponent(pckBonus, M("500")) << NewPayComponent(pckOvertime, M("999"));
             TPayrollPrepareInput in;
             in.Granted << NewPayComponent(pckJubilee, M("2400"));
             in.EquivalentAmount = M("1234.567");
             in.EquivalentHours = M("7.5");
             PreparePayrollItem(item, c, {}, in);
             ASSERT_EQ(item.Components.size(), 4);
             EXPECT_EQ(item.Components[1].Kind, pckBonus);
             EXPECT_EQ(item.Components[2].Kind, pckJubilee);
             EXPECT_EQ(item.Components[3].Kind, pckLeaveEquivalent);
             EXPECT_EQ(item.Components[3].Amount, M("1234.57"));
             EXPECT_EQ(item.Components[3].Name, QStringLiteral("Ekwiwalent za niewykorzystany urlop (7,5 godz.)"));
         }},
        {"a contract outside the month: no period, no salary, granted components kept",
         [] {
             const TEmploymentContract c = Monthly("4800", QDate(2025, 3, 1));
             TPayrollItem item = ItemFor(c, 2025, 2);
             // These hours must not produce pay: with no period in the month, only the salary
             // component and the granted one remain.
             item.Overtime50 = M("10");
             TPayrollPrepareInput in;
             in.Granted << NewPayComponent(pckBonusGrant, M("100"));
             PreparePayrollItem(item, c, {}, in);
             EXPECT_FALSE(item.PeriodFrom.isValid());
             EXPECT_EQ(item.RequiredDays, 0);
             // Zero here, not -1, shows that the salary component still exists for a month without
             // a period.
             EXPECT_EQ(Basic(item), Currency());
             ASSERT_EQ(item.Components.size(), 2);
             EXPECT_EQ(item.Components[1].Kind, pckBonusGrant);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        r.check();
    }
}

TEST(PayrollPrepare, ParentalBenefitAmountAndInputs)
{
    struct Row { int days, ofMonth; const char* amount; };
    // The share of 1,000.00 is rounded to a full 0.10 only at the end: 10 of 31 days give 322.58,
    // hence 322.60, whereas rounding the daily 32.258 first would give 323.00. Days beyond the
    // month stop at the full amount, and a month length of zero gives zero rather than a division
    // by zero.
    const Row rows[] = {{15, 30, "500"}, {10, 31, "322.60"}, {0, 30, "0"}, {5, 0, "0"}, {31, 30, "1000"}, {1, 31, "32.30"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.days << "/" << r.ofMonth);
        EXPECT_EQ(ParentalBenefitAmount(r.days, r.ofMonth), M(r.amount));
    }

    // Maternity benefit paid by the payer for 10 days of a 31-day month, with other titles.
    const TEmploymentContract c = Monthly("3000");
    TPayrollPrepareInput in;
    in.PayerPaysBenefits = true;
    for (int d = 22; d <= 31; ++d) {
        TAbsenceDay day = Day(QDate(2025, 1, d), akMaternity, apZus, "100", "50");
        day.OtherTitles = motThisPayer;
        // An amount for the whole month, repeated on every day. It is prorated, not summed: 31.00
        // × 10 / 31 = 10.00, as checked below.
        day.OtherBenefit = M("31");
        in.AbsenceDays << day;
    }
    TPayrollItem item = ItemFor(c, 2025, 1);
    PreparePayrollItem(item, c, {}, in);
    EXPECT_EQ(item.ParentalMinimum, M("322.60"));
    // The payer's own benefit for the same days, 10 × 50.00, kept beside the minimum it is
    // compared with.
    EXPECT_EQ(item.ParentalMinimumBenefit, M("500"));
    EXPECT_EQ(item.ParentalOtherBenefit, M("10"));
    ASSERT_NE(Find(item, pckMaternity), nullptr);
    EXPECT_EQ(Find(item, pckMaternity)->Name, QStringLiteral("Zasiłek macierzyński 100% (10 dni)"));
}

TEST(PayrollPrepare, MaternityTopUpToFullBenefit)
{
    // Builds n consecutive maternity days that share one absence id, one chain start and the same
    // request date. The daily pay of 110.05 is what was already paid at 81.5 %.
    auto chain = [](int absenceId, QDate from, int n, TMaternityLeave leave) {
        TAbsenceDays days;
        for (int i = 0; i < n; ++i) {
            TAbsenceDay d = Day(from.addDays(i), akMaternity, apZus, "81.5", "110.05");
            d.AbsenceId = absenceId;
            d.MaternityLeave = leave;
            d.ChainStart = from;
            d.Base = M("4050");  // 100 % is 135.00 a day
            d.CompensationRequest = QDate(2025, 6, 10);
            days << d;
        }
        return days;
    };
    TAbsenceDays days = chain(1, QDate(2025, 1, 1), 4, mlMaternityAll);
    EXPECT_EQ(MaternityTopUpDays(days, 1).size(), 4);
    // The optional predicate receives a year; refusing 2025 removes every day of this chain.
    EXPECT_EQ(MaternityTopUpDays(days, 1, [](int y) { return y != 2025; }).size(), 0);
    // Absence 7 has no days in the list, which gives an empty result.
    EXPECT_TRUE(MaternityTopUpDays(days, 7).isEmpty());

    // One component per chain although every day carries the request.
    const TPayComponents comps = MaternityTopUpComponents(days, 2025, 6);
    // The year and month passed in select the chain by its request date, 10 June 2025, not by the
    // January days it covers. That is why July gives nothing below.
    ASSERT_EQ(comps.size(), 1);
    EXPECT_EQ(comps[0].Amount, M("99.80"));  // 4 × (135.00 − 110.05)
    EXPECT_EQ(comps[0].Name, QStringLiteral("Wyrównanie zasiłku macierzyńskiego do 100% (art. 31 ust. 4; 4 dni)"));
    EXPECT_EQ(comps[0].SourceId, 1);
    EXPECT_EQ(comps[0].Kind, pckMaternity);
    EXPECT_TRUE(MaternityTopUpComponents(days, 2025, 7).isEmpty());

    // A parental leave within twelve months of the chain start cancels the top-up.
    TAbsenceDays withParental = days + chain(2, QDate(2025, 5, 1), 1, mlParental);
    // The parental day has another absence id and its own chain start, yet it cancels the top-up
    // of absence 1. The search must therefore look at the whole list, not only at the days of the
    // absence asked for.
    EXPECT_TRUE(MaternityTopUpDays(withParental, 1).isEmpty());
    EXPECT_TRUE(MaternityTopUpComponents(withParental, 2025, 6).isEmpty());
}

// Sickness in a month in which work began or ended, or with another absence:
// the monthly rate over the month's hours times the hours worked, no thirtieths.
TEST(PayrollPrepare, SicknessWithAStartOrAnotherAbsencePaysTheHoursWorked)
{
    struct Row {
        const char* name;
        const char* salary;
        QDate start;
        int year, month;
        QList<TAbsenceDay> days;
        // Expected split of the salary for the period: what is paid, what justified absences take
        // and what other absences take.
        Currency basic, justified, other;
    };
    // Adds every calendar day from first to last, both included, weekends too. The thirtieths need
    // those days, while the hours must ignore them.
    const auto run = [](const QDate& from, const QDate& to, TAbsenceKind kind, TAbsencePay pay) {
        QList<TAbsenceDay> days;
        for (QDate d = from; d <= to; d = d.addDays(1))
            days << Day(d, kind, pay, "80", "100");
        return days;
    };
    // The justified deduction is what remains after the rest is worked out, so the parts add up to
    // the grosz. For October, 20 working days from the 3rd give 6,547.88 × 160 / 176 = 5,952.62,
    // less 892.89 worked = 5,059.73. In the March row with an unexcused day, 6,000.00 − 4,285.71 −
    // 285.71 leaves 1,428.58, although 40 / 168 of the salary alone would round to 1,428.57. The
    // last row takes 7 × 200.00, weekend included.
    const Row rows[] = {
        // 3 October 2026 is a Saturday: 5-7 October worked, 3 × 8 h × 6,547.88 / 176.
        {"hired on 3 October, sick pay from the 8th", "6547.88", QDate(2026, 10, 3), 2026, 10,
         run(QDate(2026, 10, 8), QDate(2026, 10, 31), akSickness, apEmployer), M("892.89"), M("5059.73"), Currency()},
        // November 2025: 144 hours; 3 and 4 November worked.
        {"hired on 3 November, ZUS benefit 5-28 November", "6000", QDate(2025, 11, 3), 2025, 11,
         run(QDate(2025, 11, 5), QDate(2025, 11, 28), akSickness, apZus), M("666.67"), M("5666.66"), Currency()},
        // March 2025: 168 hours; 5 days sick (40 h), one unexcused day (8 h): 6000 × 120 / 168.
        {"a whole month with sickness and an unexcused day", "6000", QDate(2020, 1, 1), 2025, 3,
         run(QDate(2025, 3, 3), QDate(2025, 3, 7), akSickness, apEmployer) +
             run(QDate(2025, 3, 10), QDate(2025, 3, 10), akUnexcused, apNone),
         M("4285.71"), M("1428.58"), M("285.71")},
        // Sickness alone in a whole month keeps the thirtieths: 7 calendar days.
        {"a whole month with sickness alone", "6000", QDate(2020, 1, 1), 2025, 3,
         run(QDate(2025, 3, 3), QDate(2025, 3, 9), akSickness, apEmployer), M("4600"), M("1400"), Currency()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const TEmploymentContract c = Monthly(r.salary, r.start);
        TPayrollItem item = ItemFor(c, r.year, r.month);
        TPayrollPrepareInput in;
        in.AbsenceDays = r.days;
        PreparePayrollItem(item, c, {}, in);
        EXPECT_EQ(Basic(item), r.basic);
        EXPECT_EQ(item.JustifiedDeduction, r.justified);
        EXPECT_EQ(item.OtherDeduction, r.other);
    }
}
