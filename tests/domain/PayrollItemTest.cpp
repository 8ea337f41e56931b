/*
 * Checks the payroll records and their helper functions: default flags and captions, code-to-enum
 * conversion, due dates, and the sums taken over components, deductions and items. A payroll made
 * by NewMonthPayroll is combined with a contract by NewPayrollItem, and the resulting item is then
 * changed by hand to see how the helpers react. The amounts are chosen so that a component put in
 * the wrong sum changes the expected total. The tests share no state, but within a test the order
 * matters, because later checks use records altered by earlier steps.
 */
#include "domain/uPayrollItem.h"
#include "tests/common/TestMoney.h"

#include <gtest/gtest.h>

namespace {
}  // namespace

TEST(PayrollItemRecords, ComponentDefaultsAndFlags)
{
    // Sick pay is taxed but carries no ZUS contributions, while the parental top-up below has
    // neither flag.
    const TPayComponent sick = NewPayComponent(pckSickPay, M("100"));
    EXPECT_FALSE(sick.Zus);
    EXPECT_TRUE(sick.Pit);
    EXPECT_EQ(sick.Name, QStringLiteral("Wynagrodzenie chorobowe"));
    const TPayComponent topUp = NewPayComponent(pckParentalTopUp, M("10"));
    EXPECT_FALSE(topUp.Zus);
    EXPECT_FALSE(topUp.Pit);
    EXPECT_EQ(TPayComponentKindHelper::Caption(pckOther), QStringLiteral("Inny składnik"));
    // The amount plays no part in the flags text, so an empty Currency is enough. Basic pay and
    // overtime differ in the first and last words.
    EXPECT_EQ(TPayComponentHelper::FlagsText(NewPayComponent(pckBasic, Currency())),
              QStringLiteral("stały; ZUS; PIT; chorobowe; z umowy"));
    EXPECT_EQ(TPayComponentHelper::FlagsText(NewPayComponent(pckOvertime, Currency())),
              QStringLiteral("zmienny; ZUS; PIT; chorobowe; wyliczany"));
    // 16 is accepted and 17 is refused, so adding a component kind with code 17 means changing
    // this pair of checks. The message must quote the rejected code.
    EXPECT_EQ(TPayComponentKindHelper::FromCode(16), pckJubilee);
    try {
        TPayComponentKindHelper::FromCode(17);
        FAIL();
    } catch (const EPayrollError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nieznany rodzaj składnika wynagrodzenia: 17."));
    }
    // Zero is a valid code for the bonus period, meaning none, but it is refused for the payroll
    // status.
    EXPECT_EQ(TBonusPeriodHelper::FromCode(0), bnpNone);
    EXPECT_EQ(TBonusPeriodHelper::Months(bnpQuarterly), 3);
    EXPECT_THROW(TBonusPeriodHelper::FromCode(4), EPayrollError);
    EXPECT_THROW(TPayrollStatusHelper::FromCode(0), EPayrollError);
    EXPECT_THROW(TDeductionKindHelper::FromCode(7), EPayrollError);
    EXPECT_EQ(TDeductionKindHelper::FreePercent(dkVoluntaryOther), 80);
    EXPECT_TRUE(TDeductionKindHelper::IsEnforcement(dkAlimony));
    EXPECT_FALSE(TDeductionKindHelper::NeedsCreditor(dkAdvance));
}

TEST(PayrollItemRecords, ListsDatesAndTexts)
{
    // The default payment date is the last day of the payroll month. A leap year is used, so
    // February must give the 29th.
    const TPayroll p = NewMonthPayroll(1, 2024, 2);
    EXPECT_EQ(p.PaymentDate, QDate(2024, 2, 29));
    EXPECT_EQ(p.Description, QStringLiteral("Wynagrodzenia za luty 2024"));
    EXPECT_EQ(p.Status, prsDraft);
    TPayroll dec = NewMonthPayroll(1, 2025, 12);
    // The due date follows the payment date, not the payroll month. December pay defaults to 31
    // December and is due on 15 January; moving the payment to 10 January shifts it to 15
    // February.
    EXPECT_EQ(TPayrollHelper::ZusDueDate(dec, TZusPayerKind::zpkLegalPerson), QDate(2026, 1, 15));
    dec.PaymentDate = QDate(2026, 1, 10);
    // Paid in January: the contributions are January's.
    EXPECT_EQ(TPayrollHelper::ZusDueDate(dec, TZusPayerKind::zpkLegalPerson), QDate(2026, 2, 15));
    EXPECT_EQ(TPayrollHelper::ZusMonthText(dec), QStringLiteral("styczeń 2026"));
    EXPECT_EQ(TPayrollHelper::PitDueDate(dec), QDate(2026, 2, 20));
    // The month end still comes from the payroll's own year and month, so the payment moved to
    // January does not change it.
    EXPECT_EQ(TPayrollHelper::MonthEnd(dec), QDate(2025, 12, 31));
    EXPECT_TRUE(MonthYearText(2025, 13).isEmpty());
    EXPECT_EQ(MonthYearText(2025, 10), QStringLiteral("październik 2025"));
    EXPECT_EQ(FractionText(3, 4), QStringLiteral("3/4"));
}

TEST(PayrollItemRecords, NewItemFullMonthAndClearResults)
{
    TPayroll p = NewMonthPayroll(1, 2025, 4);
    p.Id = 4;
    p.AccidentRate = M("0.93");
    // The contract starts on the second day of April, so the item's period must begin on 2 April
    // instead of the first of the month.
    TEmploymentContract c = NewEmploymentContract(1, 8, QDate(2025, 4, 2));
    c.Id = 12;
    TPayrollItem item = NewPayrollItem(p, c);
    EXPECT_EQ(item.PayrollId, 4);
    EXPECT_EQ(item.ContractId, 12);
    EXPECT_EQ(item.PersonId, 8);
    EXPECT_EQ(item.AccidentRate, M("0.93"));
    EXPECT_EQ(item.PeriodFrom, QDate(2025, 4, 2));
    EXPECT_EQ(item.PeriodTo, QDate(2025, 4, 30));
    // ASSERT stops the test here if the list is empty, since the next line reads element 0.
    ASSERT_EQ(item.Components.size(), 1);
    EXPECT_TRUE(item.Components[0].Auto);
    EXPECT_FALSE(TPayrollItemHelper::FullMonth(item));
    item.PeriodFrom = QDate(2025, 4, 1);
    EXPECT_TRUE(TPayrollItemHelper::FullMonth(item));
    // Without a valid year there is no month to compare the period with, and the answer must be
    // false even though the period dates are unchanged.
    item.Year = 0;
    EXPECT_FALSE(TPayrollItemHelper::FullMonth(item));

    // Gross and the three parental amounts must survive ClearResults; tax, relief, net and
    // deductions must be reset.
    item.Gross = M("5000");
    item.ParentalMinimum = M("1");
    item.ParentalMinimumBenefit = M("2");
    item.ParentalOtherBenefit = M("3");
    item.Tax = M("300");
    item.Relief = TBillRelief::brYouth;
    item.Net = M("4000");
    item.Deductions.append(TItemDeduction());
    TPayrollItemHelper::ClearResults(item);
    EXPECT_EQ(item.Gross, M("5000"));
    EXPECT_EQ(item.ParentalMinimum, M("1"));
    EXPECT_EQ(item.ParentalMinimumBenefit, M("2"));
    EXPECT_EQ(item.ParentalOtherBenefit, M("3"));
    EXPECT_EQ(item.Tax, Currency());
    EXPECT_EQ(item.Net, Currency());
    EXPECT_EQ(item.Relief, TBillRelief::brNone);
    EXPECT_TRUE(item.Deductions.isEmpty());
}

TEST(PayrollItemRecords, ComponentSumsAndRemoval)
{
    TPayComponents a;
    a << NewPayComponent(pckBasic, M("5000")) << NewPayComponent(pckSickPay, M("400"))
      << NewPayComponent(pckBonus, M("300")) << NewPayComponent(pckLeavePay, M("200"))
      << NewPayComponent(pckBenefit, M("100")) << NewPayComponent(pckRehabilitation, M("50"))
      << NewPayComponent(pckMaternity, M("70"));
    EXPECT_EQ(TPayComponentArrayHelper::Total(a), M("6120"));
    // Basic 5000, bonus 300 and leave pay 200 make 5500; the other four kinds stay outside the ZUS
    // base.
    EXPECT_EQ(TPayComponentArrayHelper::TotalZus(a), M("5500"));
    EXPECT_EQ(TPayComponentArrayHelper::TotalPit(a), M("6120"));
    EXPECT_EQ(TPayComponentArrayHelper::SickPayOutsideZus(a), M("400"));
    // Rehabilitation counts both here (100 + 50) and in its own total below, while maternity's 70
    // is left out of the benefits.
    EXPECT_EQ(TPayComponentArrayHelper::TotalBenefits(a), M("150"));
    EXPECT_EQ(TPayComponentArrayHelper::TotalRehabilitation(a), M("50"));
    EXPECT_EQ(TPayComponentArrayHelper::TotalMaternity(a), M("70"));
    EXPECT_EQ(TPayComponentArrayHelper::IndexOfAuto(a), 0);
    // Basic pay stays although it is flagged Auto: being added automatically is not the same as
    // being calculated. The five calculated kinds go, and the order of the rest is kept.
    TPayComponentArrayHelper::RemoveCalculated(a);
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0].Kind, pckBasic);
    EXPECT_EQ(a[1].Kind, pckBonus);
    EXPECT_THROW(TPayComponentArrayHelper::Delete(a, 2), ERangeError);
    TPayComponentArrayHelper::Delete(a, 0);
    EXPECT_EQ(TPayComponentArrayHelper::IndexOfAuto(a), -1);

    TItemDeductions d;
    EXPECT_EQ(TItemDeductionArrayHelper::TotalOfTitle(d, 1), Currency());
    TItemDeduction x;
    x.TitleId = 1;
    x.Amount = M("10");
    d << x;
    x.TitleId = 2;
    x.Amount = M("5");
    // The same record is added twice, so title 2 sums to 5 + 5 = 10 and the whole list to 20.
    d << x << x;
    EXPECT_EQ(TItemDeductionArrayHelper::TotalOfTitle(d, 2), M("10"));
    EXPECT_EQ(TItemDeductionArrayHelper::Total(d), M("20"));
}

TEST(PayrollItemRecords, ItemTotals)
{
    TPayrollItem i;
    i.Gross = M("6000");
    i.PensionInsured = M("585.60");
    i.DisabilityInsured = M("90");
    i.Sickness = M("147");
    i.PensionPayer = M("585.60");
    i.DisabilityPayer = M("390");
    i.Accident = M("100.20");
    i.Health = M("465.97");
    i.LaborFund = M("147");
    i.Fgsp = M("6");
    i.PpkEmployee = M("120");
    i.PpkEmployer = M("90");
    i.Net = M("4000");
    i.DeductionTotal = M("100");
    EXPECT_EQ(TPayrollItemHelper::SocialInsured(i), M("822.60"));
    EXPECT_EQ(TPayrollItemHelper::SocialPayer(i), M("1075.80"));
    // Insured 822.60, payer 1075.80, health 465.97, labour fund 147 and FGSP 6 add up to 2517.37;
    // PPK is not part of it.
    EXPECT_EQ(TPayrollItemHelper::ZusTotal(i), M("2517.37"));
    // Gross 6000 plus payer contributions 1075.80, both funds 153 and the employer's PPK 90. The
    // employee's own contributions are already inside gross.
    EXPECT_EQ(TPayrollItemHelper::EmployerCost(i), M("7318.80"));
    EXPECT_EQ(TPayrollItemHelper::PpkTotal(i), M("210"));
    EXPECT_EQ(TPayrollItemHelper::NetBeforeDeductions(i), M("4100"));
    TPayrollItems items{i, i};
    items[1].Id = 5;
    EXPECT_EQ(TPayrollItemArrayHelper::TotalGross(items), M("12000"));
    EXPECT_EQ(TPayrollItemArrayHelper::TotalEmployerCost(items), M("14637.60"));
    EXPECT_EQ(TPayrollItemArrayHelper::IndexOfId(items, 5), 1);
    EXPECT_EQ(TPayrollItemArrayHelper::IndexOfId(items, 6), -1);
}
