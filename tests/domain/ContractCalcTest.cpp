/*
 * Runs CalculateContractBill and its helper rules against worked 2025 figures for contributions,
 * tax and net pay. Builders prepare a complete set of inputs, a case's lambda adjusts it, and the
 * calculator writes its results into the bill held by that same set. The tests go from tables of
 * figures through the upper bound of the health contribution and a sum identity over many amounts
 * to the reducing amount, the age exemption and the hourly pay warnings. The context has to agree
 * with the bill, because monthly and yearly totals are taken from it.
 */
#include "domain/uContractCalc.h"

#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"
#include "tests/domain/ContractCalcFixtures.h"
#include "tests/common/TestMoney.h"

#include <functional>
#include <gtest/gtest.h>

namespace {


// What CalculateContractBill takes, kept together so that a case can change one circumstance and
// leave the rest. The bill is both input and output: gross and payment date go in, and the
// computed amounts come back in the same object.
struct Input {
    TContractBill bill;
    TCivilContract contract;
    TContractPerson person;
    TPersonStatement statement;
    TContractCalcContext context;
    TContractRates rates = ExampleContractRates();
};

// A mandate of a fixed amount for a person aged 30, the only bill of its month.
Input Mandate(const char* gross)
{
    Input in;
    in.contract.Id = 1;
    in.contract.Kind = TContractKind::ckMandate;
    in.contract.PayKind = TContractPayKind::cpkAmount;
    in.contract.Amount = M(gross);
    in.person.BirthDate = QDate(1995, 5, 10);
    in.bill.PaymentDate = QDate(2025, 3, 31);
    in.bill.Gross = M(gross);
    in.bill.Hours = M("100");
    // The month's total includes this bill, so two bills of 3000 are given as 6000. Raising only
    // this value stands for other bills in the month without building them.
    in.context.MonthGross = M(gross);
    return in;
}

Input SpecificWork(const char* gross, int copyrightPercent)
{
    Input in = Mandate(gross);
    in.contract.Kind = TContractKind::ckSpecificWork;
    in.contract.CopyrightPercent = copyrightPercent;
    return in;
}

using Money = Currency TContractBill::*;
struct Expect {
    Money field;
    const char* name;
    const char* value;
};
// Takes the member pointer and the printed name from one token, so they cannot drift apart: F(Tax,
// "256") becomes Expect{&TContractBill::Tax, "Tax", "256"}.
#define F(field, value) Expect{&TContractBill::field, #field, value}

struct Case {
    const char* name;
    std::function<Input()> input;
    TContractInsurance insurance;
    const char* insuranceCode;
    TContractTaxMode taxMode;
    TBillRelief relief;
    // Only the fields listed here are compared, so a case names the amounts its rule affects.
    std::vector<Expect> expected;
};

// The first case shows the order of the steps. 3000 less 337.80 of social contributions leaves a
// health base of 2662.20; costs are 20 % of that, 532.44; the remaining 2129.76 is rounded to 2130
// whole zloty, and 12 % of it, 255.60, becomes 256. Net is gross less social contributions, health
// 239.60 and tax: 2166.60. A gross of zero or below yields no insurance and a net of 0.
TEST(ContractBillCalculation, WorkedFigures)
{
    using I = TContractInsurance;
    using T = TContractTaxMode;
    using R = TBillRelief;
    const std::vector<Case> cases = {
        {"mandate 3000, only bill of the month", [] { return Mandate("3000.00"); },
         I::ciObligatory, "041100", T::ctmAdvance, R::brNone,
         {F(PensionBase, "3000"), F(SocialBase, "3000"), F(PensionInsured, "292.80"), F(PensionPayer, "292.80"),
          F(DisabilityInsured, "45.00"), F(DisabilityPayer, "195.00"), F(Sickness, "0"), F(Accident, "50.10"),
          F(Fgsp, "3.00"), F(LaborFund, "0"), F(HealthBase, "2662.20"), F(Health, "239.60"),
          F(DeductedSocial, "337.80"), F(Costs, "532.44"), F(CopyrightCosts, "0"), F(TaxBase, "2130"),
          F(Pit2Reduction, "0"), F(Tax, "256"), F(Net, "2166.60")}},
        {"mandate 5000 with PIT-2 1/12", [] {
             // The reduction comes off after the 12 %: 3550 gives 426, less 3600 / 12 = 300 leaves
             // 126. Labour Fund is due because 5000 reaches the minimum wage of 4666, unlike the
             // 3000 above.
             Input in = Mandate("5000.00");
             in.statement.Pit2 = TPit2Fraction::p2Twelfth;
             return in;
         },
         I::ciObligatory, "041100", T::ctmAdvance, R::brNone,
         {F(LaborFund, "122.50"), F(Health, "399.33"), F(Costs, "887.40"), F(TaxBase, "3550"),
          F(Pit2Reduction, "300.00"), F(Tax, "126"), F(Net, "3911.67")}},
        {"second bill of the month: PIT-2 already used", [] {
             Input in = Mandate("5000.00");
             in.statement.Pit2 = TPit2Fraction::p2Twelfth;
             in.context.MonthPit2Before = M("300");
             in.context.MonthGross = M("10000");
             return in;
         },
         I::ciObligatory, "041100", T::ctmAdvance, R::brNone,
         {F(Pit2Reduction, "0"), F(Tax, "426"), F(Net, "3611.67")}},
        {"two bills of 3000 in a month bring the Labour Fund", [] {
             // The month decides whether Labour Fund is due, and 6000 passes 4666, but the
             // contribution is taken on this bill's 3000 only: 73.50.
             Input in = Mandate("3000.00");
             in.context.MonthGross = M("6000");
             return in;
         },
         I::ciObligatory, "041100", T::ctmAdvance, R::brNone,
         {F(LaborFund, "73.50"), F(Fgsp, "3.00"), F(Tax, "256"), F(Net, "2166.60")}},
        {"lump sum at the threshold", [] { return Mandate("200.00"); },
         I::ciObligatory, "041100", T::ctmLumpSum, R::brNone,
         {F(TaxBase, "200"), F(Tax, "24"), F(Costs, "0"), F(DeductedSocial, "0"), F(Net, "137.51")}},
        // The lump sum is only for persons who are not the payer's employees.
        {"payer's own employee at the threshold: advance, not the lump sum", [] {
             // Employment by the payer also adds sickness insurance, 4.90. Tax is 12 % of the
             // rounded base of 138, so 17 instead of the lump sum's 24.
             Input in = Mandate("200.00");
             in.context.EmployedByPayer = true;
             return in;
         },
         I::ciObligatory, "011000", T::ctmAdvance, R::brNone,
         {F(PensionInsured, "19.52"), F(DisabilityInsured, "3.00"), F(Sickness, "4.90"), F(HealthBase, "172.58"),
          F(Health, "15.53"), F(DeductedSocial, "27.42"), F(Costs, "34.52"), F(TaxBase, "138"), F(Tax, "17"),
          F(Net, "140.05")}},
        // 6000.33 × 1.5 % = 90.00495: once rounded it is 90.00, not 90.01.
        {"a contribution just under half a grosz rounds down", [] { return Mandate("6000.33"); },
         I::ciObligatory, "041100", T::ctmAdvance, R::brNone,
         {F(DisabilityInsured, "90.00"), F(PensionInsured, "585.63"), F(DisabilityPayer, "390.02")}},
        {"just above the lump-sum threshold", [] { return Mandate("200.01"); },
         I::ciObligatory, "041100", T::ctmAdvance, R::brNone,
         {F(Costs, "35.50"), F(TaxBase, "142"), F(Tax, "17"), F(Net, "144.52")}},
        {"hourly contract is never taxed with the lump sum", [] {
             // 150 is below the threshold of 200, yet the lump sum needs a fixed amount in the
             // contract. The amount is cleared so that the contract matches 3 hours at 50.
             Input in = Mandate("150.00");
             in.contract.PayKind = TContractPayKind::cpkHourly;
             in.contract.Amount = Currency();
             in.contract.HourlyRate = M("50");
             in.bill.Hours = M("3");
             return in;
         },
         I::ciObligatory, "041100", T::ctmAdvance, R::brNone,
         {F(Costs, "26.62"), F(TaxBase, "106"), F(Tax, "13"), F(Net, "108.13")}},
        {"bill amount under the threshold, contract amount above it", [] {
             // The contract's amount is held against the threshold, not the bill's: 1000 is above
             // 200, so a part payment of 150 is taxed by advance.
             Input in = Mandate("150.00");
             in.contract.Amount = M("1000");
             return in;
         },
         I::ciObligatory, "041100", T::ctmAdvance, R::brNone, {F(Tax, "13")}},
        {"annual pension base limit", [] {
             // Only 260190 - 259000 = 1190 is left of the annual limit. Pension and disability
             // contributions use that base, while accident insurance is still counted on the full
             // 5000.
             Input in = Mandate("5000.00");
             in.context.YearPensionBaseBefore = M("259000");
             return in;
         },
         I::ciObligatory, "041100", T::ctmAdvance, R::brNone,
         {F(PensionBase, "1190"), F(SocialBase, "5000"), F(PensionInsured, "116.14"),
          F(DisabilityInsured, "17.85"), F(Accident, "83.50")}},
        {"specific work with 80% copyright", [] { return SpecificWork("10000.00", 80); },
         I::ciNone, "", T::ctmAdvance, R::brNone,
         {F(Health, "0"), F(HealthBase, "0"), F(PensionInsured, "0"), F(CopyrightCosts, "4000"),
          F(Costs, "4400"), F(TaxBase, "5600"), F(Tax, "672"), F(Net, "9328")}},
        {"specific work: copyright costs up to the annual limit", [] {
             Input in = SpecificWork("10000.00", 100);
             in.context.YearCopyrightCostsBefore = M("119900");
             return in;
         },
         I::ciNone, "", T::ctmAdvance, R::brNone,
         {F(CopyrightCosts, "100"), F(Costs, "100"), F(TaxBase, "9900"), F(Tax, "1188"), F(Net, "8812")}},
        {"pupil under 26: no insurance, youth relief", [] {
             Input in = Mandate("3000.00");
             in.person.BirthDate = QDate(2005, 1, 10);
             in.statement.Student = true;
             return in;
         },
         I::ciNone, "", T::ctmExempt, R::brYouth,
         {F(Health, "0"), F(ExemptRevenue, "3000"), F(TaxBase, "0"), F(Tax, "0"), F(Net, "3000")}},
        {"pupil on the 26th birthday: insured, still youth relief", [] {
             // The payment date is the 26th birthday. Insurance is already due that day while the
             // relief still applies, so the two age limits must not share one comparison.
             // DeductedSocial is 0, although contributions are paid, because no taxed revenue is
             // left to deduct them from.
             Input in = Mandate("3000.00");
             in.person.BirthDate = QDate(1999, 3, 31);
             in.statement.Student = true;
             return in;
         },
         I::ciObligatory, "041100", T::ctmExempt, R::brYouth,
         {F(PensionInsured, "292.80"), F(Health, "239.60"), F(ExemptRevenue, "3000"), F(DeductedSocial, "0"),
          F(Tax, "0"), F(Net, "2422.60")}},
        {"youth relief reaching its annual limit, health only", [] {
             // 85528 - 85000 leaves 528 exempt and 2472 taxed; costs of 494.40 bring that to
             // 1977.60, rounded to 1978. The health contribution ignores the split and is counted
             // on the full 3000.
             Input in = Mandate("3000.00");
             in.person.BirthDate = QDate(2003, 1, 1);
             in.statement.EmployedMinWage = true;
             in.context.YearExemptBefore = M("85000");
             return in;
         },
         I::ciHealthOnly, "041100", T::ctmAdvance, R::brYouth,
         {F(PensionInsured, "0"), F(HealthBase, "3000"), F(Health, "270"), F(ExemptRevenue, "528"),
          F(TaxBase, "1978"), F(Tax, "237"), F(Net, "2493")}},
        {"youth relief waived", [] {
             Input in = Mandate("3000.00");
             in.person.BirthDate = QDate(2003, 1, 1);
             in.statement.YouthReliefWaived = true;
             return in;
         },
         I::ciObligatory, "041100", T::ctmAdvance, R::brNone, {F(ExemptRevenue, "0"), F(Tax, "256")}},
        {"exempt revenue shares the deducted contributions", [] {
             // The limit leaves 1000 exempt. Only the deductible share of the contributions
             // shrinks; the contractor still pays the full 337.80, hence the net of 2252.60.
             Input in = Mandate("3000.00");
             in.person.BirthDate = QDate(2003, 1, 1);
             in.context.YearExemptBefore = M("84528");
             return in;
         },
         // T = 2000 of 3000: 337.80 × 2000 / 3000 = 225.20.
         I::ciObligatory, "041100", T::ctmAdvance, R::brYouth,
         {F(ExemptRevenue, "1000"), F(DeductedSocial, "225.20"), F(Costs, "354.96"), F(TaxBase, "1420"),
          F(Tax, "170"), F(Net, "2252.60")}},
        {"employed by the payer on specific work", [] {
             // Employment by the payer brings insurance even to specific work, and the 5000 of
             // employment pay lifts the month over the minimum wage, so Labour Fund is due on a
             // bill of 3000. The last two digits of 011012 reflect the retirement right and the
             // moderate degree; without them the code is 011000.
             Input in = SpecificWork("3000.00", 0);
             in.context.EmployedByPayer = true;
             in.context.MonthEmploymentBase = M("5000");
             in.statement.PensionRight = TPensionRight::prRetirement;
             in.statement.Disability = TDisabilityDegree::ddModerate;
             return in;
         },
         I::ciObligatory, "011012", T::ctmAdvance, R::brNone,
         {F(Sickness, "73.50"), F(LaborFund, "73.50"), F(Accident, "50.10")}},
        {"pension right and disability in the mandate code", [] {
             Input in = Mandate("3000.00");
             in.statement.PensionRight = TPensionRight::prDisability;
             in.statement.Disability = TDisabilityDegree::ddSevere;
             return in;
         },
         I::ciObligatory, "041123", T::ctmAdvance, R::brNone, {F(Sickness, "0")}},
        {"voluntary insurance with sickness, work at the payer's premises", [] {
             // Voluntary insurance brings no Labour Fund although the month totals 6000. Sickness
             // lowers the health base further: 3000 - 337.80 - 73.50 = 2588.70.
             Input in = Mandate("3000.00");
             in.statement.OtherMandateMinWage = true;
             in.statement.VoluntarySocial = true;
             in.statement.VoluntarySickness = true;
             in.contract.AtPayerPremises = true;
             in.context.MonthGross = M("6000");
             return in;
         },
         I::ciVoluntary, "041100", T::ctmAdvance, R::brNone,
         {F(Sickness, "73.50"), F(Accident, "50.10"), F(LaborFund, "0"), F(Fgsp, "0"), F(HealthBase, "2588.70")}},
        {"business below the minimum wage: health only", [] {
             Input in = Mandate("3000.00");
             in.statement.Business = TPersonBusiness::pbStandard;
             return in;
         },
         I::ciHealthOnly, "041100", T::ctmAdvance, R::brNone, {F(Accident, "0"), F(Health, "270")}},
        {"woman of 55 exempt from Labour Fund and FGŚP", [] {
             Input in = Mandate("5000.00");
             // The 55th birthday is the payment date and the 1st of the month, so the exemption
             // starts at once. The PESEL is needed for the sex: its tenth digit is even for a
             // woman.
             in.person.BirthDate = QDate(1970, 6, 1);
             in.person.Pesel = QStringLiteral("70060112346");
             in.bill.PaymentDate = QDate(2025, 6, 1);
             return in;
         },
         I::ciObligatory, "041100", T::ctmAdvance, R::brNone, {F(LaborFund, "0"), F(Fgsp, "0")}},
        {"woman turning 55 on the 2nd pays until the month ends", [] {
             Input in = Mandate("5000.00");
             // Born one day later than in the case above and paid after the birthday, yet still
             // liable, because the exemption then starts with the next month.
             in.person.BirthDate = QDate(1970, 6, 2);
             in.person.Pesel = QStringLiteral("70060212346");
             in.bill.PaymentDate = QDate(2025, 6, 30);
             return in;
         },
         I::ciObligatory, "041100", T::ctmAdvance, R::brNone, {F(LaborFund, "122.50"), F(Fgsp, "5.00")}},
        {"PPK below 1.2 minimum wage keeps the reduced rate, employer part taxed now", [] {
             // The month's 3000 is under 1.2 × 4666 = 5599.20, so the reduced 0.5 % applies. The
             // employer's 45.00 raises the income before costs to 2707.20, and with it the tax,
             // but is not paid out in the net.
             Input in = Mandate("3000.00");
             in.context.PpkActive = true;
             in.context.PpkEmployeeBasic = M("0.5");
             in.context.PpkEmployerBasic = M("1.5");
             in.context.PpkIncomeSameMonth = true;
             return in;
         },
         I::ciObligatory, "041100", T::ctmAdvance, R::brNone,
         {F(PpkBase, "3000"), F(PpkEmployee, "15.00"), F(PpkEmployer, "45.00"), F(PpkIncome, "45.00"),
          F(Costs, "541.44"), F(TaxBase, "2166"), F(Tax, "260"), F(Net, "2147.60")}},
        {"PPK above 1.2 minimum wage with other pay: basic rate 2%", [] {
             Input in = Mandate("3000.00");
             in.context.PpkActive = true;
             in.context.PpkEmployeeBasic = M("0.5");
             in.context.PpkEmployeeExtra = M("1");
             // Together with this bill the month reaches 6000, above 5599.20, so the employee's
             // 0.5 % gives way to 2 %, which is 60.00.
             in.context.MonthPpkBaseOther = M("3000");
             in.context.PpkEmployerIncome = M("20");
             return in;
         },
         I::ciObligatory, "041100", T::ctmAdvance, R::brNone,
         {F(PpkEmployee, "60.00"), F(PpkEmployeeExtra, "30.00"), F(PpkEmployer, "0"), F(PpkIncome, "20"),
          F(Tax, "258"), F(Net, "2074.60")}},
        {"gross zero", [] { return Mandate("0"); },
         I::ciNone, "", T::ctmAdvance, R::brNone,
         {F(PensionInsured, "0"), F(Health, "0"), F(Tax, "0"), F(Net, "0")}},
        {"negative gross", [] { return Mandate("-100"); },
         I::ciNone, "", T::ctmAdvance, R::brNone, {F(Health, "0"), F(Tax, "0"), F(Net, "0")}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input in = c.input();
        // Leftovers of an earlier calculation must not survive.
        in.bill.Tax = M("999");
        in.bill.InsuranceCode = QStringLiteral("XXXXXX");
        // Planted together with its total, since the two must be cleared together: a total without
        // rows would contradict the list.
        in.bill.Deductions.append(TBillDeduction{1, 1, M("5"), QString()});
        in.bill.DeductionTotal = M("5");
        CalculateContractBill(in.bill, in.contract, in.person, in.statement, in.context, in.rates);
        EXPECT_EQ(in.bill.Insurance, c.insurance);
        EXPECT_EQ(in.bill.InsuranceCode, QString::fromUtf8(c.insuranceCode));
        EXPECT_EQ(in.bill.TaxMode, c.taxMode);
        EXPECT_EQ(in.bill.Relief, c.relief);
        EXPECT_TRUE(in.bill.Deductions.isEmpty());
        EXPECT_TRUE(in.bill.DeductionTotal.isZero());
        for (const Expect& e : c.expected)
            EXPECT_EQ((in.bill.*e.field).toString().toStdString(), M(e.value).toString().toStdString()) << e.name;
    }
}

// From 2022 a mandate's health contribution may not pass the advance of the
// 2021 rules: 17 % of the revenue less social contributions and costs (20 %, or
// 50 % for authors' rights within 85,528 zł a year), with no reduction and no
// exemption. It binds only where 50 % costs bring that advance below 9 %.
TEST(ContractBillCalculation, HealthCappedByThe2021Advance)
{
    const auto copyright = [](const char* gross) {
        Input in = Mandate(gross);
        // The kind stays a mandate, because specific work by itself has no health contribution to
        // cap.
        in.contract.CopyrightPercent = 100;
        return in;
    };
    struct CapCase {
        const char* name;
        std::function<Input()> input;
        const char* health;
        const char* net;
    };
    const std::vector<CapCase> cases = {
        // 5000 - 563.00 social = 4437.00; 9 % = 399.33. 2021: 4437.00 - 2218.50
        // costs = 2219 zł; 17 % = 377.23. Tax 12 % of 2219 = 266.
        {"authors' rights, 50 % costs: capped", [&] { return copyright("5000.00"); }, "377.23", "3793.77"},
        // 2021: (2662.20 - 532.44) = 2130 zł; 17 % = 362.10 above 239.60.
        {"20 % costs: the cap does not bind", [] { return Mandate("3000.00"); }, "239.60", "2166.60"},
        // A young contractor's exempt revenue is capped as an older one's.
        {"exempt young contractor, 50 % costs", [&] {
             Input in = copyright("5000.00");
             // The relief removes the tax but not the cap: 5000 - 563.00 - 377.23 = 4059.77.
             in.person.BirthDate = QDate(2003, 1, 1);
             return in;
         },
         "377.23", "4059.77"},
        // Health only: 3000 less 1500 costs = 1500 zł; 17 % = 255.00 below 270.00.
        {"exempt young contractor with health only", [&] {
             Input in = copyright("3000.00");
             in.person.BirthDate = QDate(2003, 1, 1);
             in.statement.EmployedMinWage = true;
             return in;
         },
         "255.00", "2745.00"},
        // The 2021 limit of copyright costs is spent; today's is not. No 50 %
        // costs then: 17 % of 4437 zł passes 399.33.
        {"2021 limit of copyright costs spent", [&] {
             Input in = copyright("5000.00");
             // Equal to the 2021 limit, while 120000 still has room for this bill's 2218.50. Tax
             // therefore stays at 266, but the cap rises to 17 % of 4437, 754.29.
             in.context.YearCopyrightCostsBefore = M("85528");
             return in;
         },
         "399.33", "3771.67"},
        // Taxed with the lump sum in 2021 as now: no advance, no cap (the
        // advance would have been 17 % of 89 zł = 15.13).
        {"small mandate of the lump sum", [&] { return copyright("200.00"); }, "15.97", "137.51"},
        {"paid in 2021: no cap yet", [&] {
             Input in = copyright("5000.00");
             // The last day before the cap applies. The rates remain those of 2025, so only the
             // date explains the difference from the first case.
             in.bill.PaymentDate = QDate(2021, 12, 31);
             return in;
         },
         "399.33", "3771.67"},
    };
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.name);
        Input in = c.input();
        CalculateContractBill(in.bill, in.contract, in.person, in.statement, in.context, in.rates);
        EXPECT_EQ(in.bill.Health.toString().toStdString(), M(c.health).toString().toStdString());
        EXPECT_EQ(in.bill.Net.toString().toStdString(), M(c.net).toString().toStdString());
    }
}

// Steps of 79.19 zł run from 0.01 to 19955.89. The first three amounts are under 200 and fall
// under the lump sum, the later ones under the advance, so the identity is tested in both tax
// modes.
TEST(ContractBillCalculation, NetIsGrossLessEveryDeductionOfTheContractor)
{
    // Over a range of amounts the parts must add up and nothing may go negative.
    for (int grosze = 1; grosze < 2000000; grosze += 7919) {
        Input in = Mandate("0");
        in.bill.Gross = Currency::fromRaw(qint64(grosze) * 100);
        // The contract amount decides on the lump sum and the month's total on Labour Fund, so
        // both have to follow the gross.
        in.contract.Amount = in.bill.Gross;
        in.context.MonthGross = in.bill.Gross;
        CalculateContractBill(in.bill, in.contract, in.person, in.statement, in.context, in.rates);
        const TContractBill& b = in.bill;
        SCOPED_TRACE(b.Gross.toString().toStdString());
        // SocialInsured is used and not DeductedSocial, which is 0 under the lump sum although the
        // contributions are still withheld. PPK is not active here, so it has no term in the sum.
        EXPECT_EQ(b.Net, b.Gross - TContractBillHelper::SocialInsured(b) - b.Health - b.Tax);
        EXPECT_GE(b.Tax, Currency());
        EXPECT_GE(b.Net, Currency());
        // Tax is in whole zloty, so rounding it again must change nothing.
        EXPECT_EQ(b.Tax, RoundZloty(b.Tax));
    }
}

TEST(ContractBillCalculation, HelperRules)
{
    const TContractRates rates = ExampleContractRates();
    EXPECT_EQ(MonthlyReducingAmount(rates, TPit2Fraction::p2None), Currency());
    EXPECT_EQ(MonthlyReducingAmount(rates, TPit2Fraction::p2Twelfth), M("300"));
    EXPECT_EQ(MonthlyReducingAmount(rates, TPit2Fraction::p2TwentyFourth), M("150"));
    EXPECT_EQ(MonthlyReducingAmount(rates, TPit2Fraction::p2ThirtySixth), M("100"));
    // 3600 divides evenly into 300, 150 and 100; an annual 1000 brings in the rounding, as 1000 /
    // 12 gives 83.33.
    TContractRates odd = rates;
    odd.AnnualReducingAmount = M("1000");
    EXPECT_EQ(MonthlyReducingAmount(odd, TPit2Fraction::p2Twelfth), M("83.33"));

    // Women are exempt from 55 and men from 60, with the sex read from the tenth PESEL digit, here
    // 4 for a woman and 5 for a man. A birthday on the 1st counts at once, a later one from the
    // 1st of the next month: born on 2 June means liable on 30 June and exempt on 1 July. Without
    // a birth date the answer is no, even though the PESEL encodes one.
    struct AgeCase { const char* pesel; QDate born; QDate on; bool exempt; };
    const AgeCase ages[] = {
        {"70060112346", QDate(1970, 6, 1), QDate(2025, 5, 31), false},
        {"70060112346", QDate(1970, 6, 1), QDate(2025, 6, 1), true},
        {"70060212346", QDate(1970, 6, 2), QDate(2025, 6, 30), false},
        {"70060212346", QDate(1970, 6, 2), QDate(2025, 7, 1), true},
        {"65060212351", QDate(1965, 6, 2), QDate(2025, 7, 1), true},   // man of 60
        {"65060212351", QDate(1965, 6, 2), QDate(2025, 6, 30), false},
        {"70060212351", QDate(1970, 6, 2), QDate(2025, 7, 1), false},  // man of 55
        {"7006021235", QDate(1970, 6, 2), QDate(2030, 1, 1), false},   // not a full PESEL
        {"70060212346", QDate(), QDate(2030, 1, 1), false},
    };
    for (const AgeCase& a : ages) {
        SCOPED_TRACE(std::string(a.pesel) + " " + a.on.toString(Qt::ISODate).toStdString());
        TContractPerson p;
        p.Pesel = QString::fromUtf8(a.pesel);
        p.BirthDate = a.born;
        EXPECT_EQ(LaborFundAgeExempt(p, a.on), a.exempt);
    }
}

// Lists are compared whole, so the wording, the number and the order of the warnings count; a low
// rate comes before missing hours.
TEST(ContractBillCalculation, HourlyRateWarnings)
{
    const QString hoursMissing = QStringLiteral(
        "Nie podano liczby godzin - przy umowie zlecenia płatnik prowadzi ewidencję godzin (chyba że "
        "wykonawca sam decyduje o miejscu i czasie pracy i otrzymuje wyłącznie prowizję).");
    const QString rateLow =
        QStringLiteral("Stawka 25,00 zł za godzinę jest niższa niż minimalna stawka godzinowa (30,50 zł).");
    const QString perHourLow =
        QStringLiteral("Wynagrodzenie za godzinę (25,00 zł) jest niższe niż minimalna stawka godzinowa (30,50 zł).");

    struct WCase { const char* name; std::function<Input()> input; QStringList expected; };
    const std::vector<WCase> cases = {
        {"hourly rate below the minimum", [] {
             // 2500 for the builder's 100 hours is also 25.00 an hour, but only one warning is
             // expected: an hourly contract is judged by its rate.
             Input in = Mandate("2500");
             in.contract.PayKind = TContractPayKind::cpkHourly;
             in.contract.HourlyRate = M("25");
             return in;
         }, {rateLow}},
        {"hourly rate below the minimum, no hours", [] {
             Input in = Mandate("2500");
             in.contract.PayKind = TContractPayKind::cpkHourly;
             in.contract.HourlyRate = M("25");
             in.bill.Hours = Currency();
             return in;
         }, {rateLow, hoursMissing}},
        {"fixed 3000 for 120 hours", [] {
             Input in = Mandate("3000");
             // 3000 / 120 = 25.00, under 30.50. For a fixed amount the hourly pay is derived this
             // way, so it needs the hours.
             in.bill.Hours = M("120");
             return in;
         }, {perHourLow}},
        {"fixed 3660 for 120 hours is exactly the minimum", [] {
             Input in = Mandate("3660");
             // 3660 / 120 = 30.50, and equality gives no warning.
             in.bill.Hours = M("120");
             return in;
         }, {}},
        {"fixed amount without hours", [] {
             Input in = Mandate("3000");
             in.bill.Hours = Currency();
             return in;
         }, {hoursMissing}},
        {"specific work gets no warnings", [] {
             Input in = SpecificWork("100", 0);
             // Missing hours would bring a warning for a mandate; specific work is outside these
             // rules.
             in.bill.Hours = Currency();
             return in;
         }, {}},
    };
    for (const WCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Input in = c.input();
        EXPECT_EQ(ContractRateWarnings(in.bill, in.contract, in.rates), c.expected);
    }
}

}  // namespace
