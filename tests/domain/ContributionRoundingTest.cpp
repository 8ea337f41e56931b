// Every contribution is its base times its rate, rounded once to the grosz
// (halves up), each share separately. Random payroll years and bills (raises,
// bonuses, the yearly limit of the pension base, the second tax rate) are
// compared with that rule computed here in plain integers.

#include "domain/uContractCalc.h"
#include "domain/uMoney.h"
#include "domain/uPayrollCalc.h"
#include "tests/common/TestMoney.h"
#include "tests/domain/ContractCalcFixtures.h"
#include "tests/domain/PayrollCalcFixtures.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// Base in grosze times the rate in millionths of a per cent, over 10^6, with
// a half rounded up: the contribution in grosze.
qint64 ContributionGrosze(qint64 baseGrosze, qint64 rateMillionths)
{
    // The raw rate counts 0.0001 of a per cent, so dividing by 10^6 removes both that scale and
    // the per cent. Example: 100 grosze at 1.5 % gives 100 x 15000 = 1500000, so q is 1, and the
    // remainder 500000 doubled reaches 1000000 and lifts the result to 2. Base and rate must not
    // be negative, because a negative remainder would never round.
    const PelvoInt128 product = PelvoInt128(baseGrosze) * rateMillionths;
    qint64 q = qint64(product / 1000000);
    if ((product % 1000000) * 2 >= 1000000)
        ++q;
    return q;
}

qint64 Grosze(Currency amount)
{
    // One grosz is 100 raw units. A finer amount is reported and the test goes on with the
    // truncated value, since a fatal assertion cannot be used in a function that returns a value.
    EXPECT_EQ(amount.raw() % 100, 0) << "not whole grosze: " << amount.toString().toStdString();
    return amount.raw() / 100;
}

// The rounding in two steps that the contributions must not use: the product
// to 0.0001 and the hundredth again to 0.0001 (halves to even), then grosze.
Currency TwoStepPercent(Currency amount, Currency percent)
{
    // Example: 0.33 at 1.5 % is exactly 0.00495, which one rounding turns into 0.00. Here the
    // division by 100 first gives 0.0050, a half that did not exist before, and rounding that half
    // up gives 0.01.
    return RoundGrosze((amount * percent) / qint64(100));
}

// A fixed seed makes each run repeat the same data, so a failing year or bill can be reproduced.
// Every draw moves the engine on, so adding, removing or reordering draws changes all the cases
// after it. The range must have low <= high.
class RandomAmounts {
public:
    explicit RandomAmounts(quint64 seed) : FEngine(seed) {}
    // A whole number in [low, high]; the engine's own output keeps the
    // sequence the same with every standard library.
    qint64 Between(qint64 low, qint64 high) { return low + qint64(FEngine() % quint64(high - low + 1)); }
    // The bounds are in grosze, and the factor 100 converts to raw units, so the result is a whole
    // number of grosze, as Grosze() expects.
    Currency GroszeBetween(qint64 low, qint64 high) { return Currency::fromRaw(Between(low, high) * 100); }
    // Needs n of at least 1; zero would make the range empty and the modulo divide by zero.
    bool OneIn(int n) { return Between(1, n) == 1; }

private:
    std::mt19937_64 FEngine;
};

// One contribution as the calculator left it: the base it used, the rate in per cent (held as
// Currency, 1.5 for 1.5 %) and the amount it produced.
struct Share {
    const char* name;
    Currency base;
    Currency rate;
    Currency actual;
};

class ContributionRounding : public ::testing::Test {
protected:
    // Checks one share and counts those where two roundings would differ.
    void Check(const Share& s, const std::string& where)
    {
        ++FChecked;
        const qint64 expected = ContributionGrosze(Grosze(s.base), s.rate.raw());
        EXPECT_EQ(Grosze(s.actual), expected)
            << where << ' ' << s.name << ": " << s.base.toString(2).toStdString() << " x "
            << s.rate.toString().toStdString() << " %";
        // Compared with the calculated amount, so this counts cases that really tell the two
        // methods apart, not errors.
        if (TwoStepPercent(s.base, s.rate) != s.actual)
            ++FTwoStepDiffers;
    }

    // GoogleTest builds a new fixture object for each test, so both counters start at zero in the
    // payroll test and again in the bill test.
    int FChecked = 0;
    int FTwoStepDiffers = 0;
};

TEST_F(ContributionRounding, PayrollYearsMatchTheRateTimesTheBaseRoundedOnce)
{
    RandomAmounts rnd(20250131);
    const TPayrollRates rates = ExamplePayrollRates();
    const Currency limit = rates.AnnualPensionLimit;
    int limitReached = 0;
    int secondRate = 0;
    // 250 years of 12 months with 13 shares each give 39000 checks.
    for (int year = 0; year < 250; ++year) {
        TEmploymentContract contract = NewEmploymentContract(1, 5, QDate(2020, 1, 1));
        contract.Id = 1;
        TContractPerson person;
        person.Id = 5;
        person.BirthDate = QDate(1990, 3, 14);
        person.Pesel = QStringLiteral("90031412351");
        TPersonStatement statement;
        statement.Pit2 = rnd.OneIn(2) ? TPit2Fraction::p2Twelfth : TPit2Fraction::p2None;
        // Salaries from the minimum wage to far above the yearly limit of the base.
        Currency salary = rnd.OneIn(4) ? rnd.GroszeBetween(2000000, 4500000) : rnd.GroszeBetween(466600, 1500000);
        // Lives for the whole year: the months below read and extend its running totals, so it
        // must be created outside the month loop.
        TPayrollCalcContext context;
        context.Ppk.Active = rnd.OneIn(3);
        context.Ppk.EmployeeBasic = Currency::fromInt(2);
        // Steps of 0.5 from 0 to 2 %, so a zero rate is covered as well.
        context.Ppk.EmployeeExtra = Currency::fromParts(0, 5000) * rnd.Between(0, 4);
        context.Ppk.EmployerBasic = Currency::fromParts(1, 5000);
        context.Ppk.EmployerExtra = Currency::fromParts(0, 2500) * rnd.Between(0, 10);
        // From 0.67 to 3.33 % in steps of 0.01, drawn once a year.
        const Currency accident = Currency::fromRaw(rnd.Between(67, 333) * 100);
        for (int month = 1; month <= 12; ++month) {
            // The division comes first and drops the fraction of a zloty: for 6000.50 and a draw
            // of 1500 the raise is 6000 x 1500 raw units, or 900.00. The new salary stays for the
            // following months.
            if (rnd.OneIn(5))  // a raise of up to 15 %, to the grosz
                salary = RoundGrosze(salary + Currency::fromRaw(salary.raw() / 10000 * rnd.Between(1, 1500)));
            TPayroll list = NewMonthPayroll(1, 2025, month);
            list.Id = month;
            contract.MonthlySalary = salary;
            TPayrollItem item = NewPayrollItem(list, contract);
            item.MonthHours = item.PeriodHours = Currency::fromInt(160);
            item.Components[0].Amount = salary;
            if (rnd.OneIn(3))
                item.Components.append(NewPayComponent(pckBonus, rnd.GroszeBetween(1, 300000)));
            // Zero means the item has no accident rate of its own; the expected rate is then taken
            // from the general rates below.
            item.AccidentRate = rnd.OneIn(2) ? accident : Currency();
            CalculatePayrollItem(item, contract, person, statement, context, rates, rates);

            const std::string where = "year " + std::to_string(year) + " month " + std::to_string(month);
            // Room left under the yearly limit, never below zero. With 5000 left and a social base
            // of 8000 the pension base must be 5000, and in later months 0.
            const Currency room = MaxAmount(Currency(), limit - context.YearPensionBaseBefore);
            EXPECT_EQ(item.PensionBase, MinAmount(item.SocialBase, room)) << where;
            if (item.PensionBase < item.SocialBase)
                ++limitReached;
            if (item.TaxBaseHigh > Currency())
                ++secondRate;
            const Currency accidentRate = item.AccidentRate > Currency() ? item.AccidentRate : rates.Accident;
            const Share shares[] = {
                {"PensionInsured", item.PensionBase, rates.PensionInsured, item.PensionInsured},
                {"PensionPayer", item.PensionBase, rates.PensionPayer, item.PensionPayer},
                {"DisabilityInsured", item.PensionBase, rates.DisabilityInsured, item.DisabilityInsured},
                {"DisabilityPayer", item.PensionBase, rates.DisabilityPayer, item.DisabilityPayer},
                {"Sickness", item.SocialBase, rates.Sickness, item.Sickness},
                {"Accident", item.SocialBase, accidentRate, item.Accident},
                {"LaborFund", item.SocialBase, rates.LaborFund, item.LaborFund},
                {"Fgsp", item.SocialBase, rates.Fgsp, item.Fgsp},
                {"HealthFull", item.HealthBase, rates.Health, item.HealthFull},
                {"PpkEmployee", item.PpkBase, context.Ppk.EmployeeBasic, item.PpkEmployee},
                {"PpkEmployeeExtra", item.PpkBase, context.Ppk.EmployeeExtra, item.PpkEmployeeExtra},
                {"PpkEmployer", item.PpkBase, context.Ppk.EmployerBasic, item.PpkEmployer},
                {"PpkEmployerExtra", item.PpkBase, context.Ppk.EmployerExtra, item.PpkEmployerExtra},
            };
            for (const Share& s : shares)
                Check(s, where);
            // The health base must be reduced by the insured person's contributions as already
            // rounded, not by a fresh percentage of the social base.
            EXPECT_EQ(item.HealthBase, item.SocialBase - TPayrollItemHelper::SocialInsured(item)) << where;

            // Updated only after the checks, because the room above needs the totals from before
            // this month. The two yearly bases add up, while the employer's PPK income is
            // replaced, so the next month sees just this month's amount.
            context.YearPensionBaseBefore += item.PensionBase;
            context.YearTaxBaseBefore += item.TaxBase;
            context.PpkEmployerIncome = item.PpkEmployer + item.PpkEmployerExtra;
        }
    }
    // The fixture must reach the cases it is meant for.
    EXPECT_GT(limitReached, 100);
    EXPECT_GT(secondRate, 100);
    // Without enough differing shares the test would pass for a calculator that rounds twice, so
    // the random data must keep producing them.
    EXPECT_GT(FTwoStepDiffers, 20) << "of " << FChecked << " shares";
}

TEST_F(ContributionRounding, BillsMatchTheRateTimesTheBaseRoundedOnce)
{
    RandomAmounts rnd(20250331);
    const TContractRates rates = ExampleContractRates();
    // Each bill is independent: the yearly and monthly totals are drawn instead of carried over.
    for (int i = 0; i < 20000; ++i) {
        TCivilContract contract;
        contract.Id = 1;
        contract.Kind = TContractKind::ckMandate;
        contract.PayKind = TContractPayKind::cpkAmount;
        TContractPerson person;
        person.BirthDate = QDate(1990, 3, 14);
        TPersonStatement statement;
        statement.VoluntarySickness = rnd.OneIn(2);
        TContractCalcContext context;
        TContractBill bill;
        bill.PaymentDate = QDate(2025, 3, 31);
        bill.Gross = rnd.GroszeBetween(20001, 2500000);
        contract.Amount = bill.Gross;
        // The month's gross includes this bill, so it is never smaller than the bill itself.
        context.MonthGross = bill.Gross + (rnd.OneIn(2) ? rnd.GroszeBetween(0, 500000) : Currency());
        context.YearPensionBaseBefore = rnd.OneIn(5) ? rnd.GroszeBetween(24000000, 27000000) : Currency();
        context.EmployedByPayer = rnd.OneIn(6);
        // The base is drawn only for a person the payer employs, and stays zero otherwise.
        context.MonthEmploymentBase = context.EmployedByPayer ? rnd.GroszeBetween(0, 800000) : Currency();
        context.PpkActive = rnd.OneIn(3);
        context.PpkEmployeeBasic = Currency::fromInt(2);
        context.PpkEmployerBasic = Currency::fromParts(1, 5000);
        CalculateContractBill(bill, contract, person, statement, context, rates);

        const std::string where = "bill " + std::to_string(i);
        const Share shares[] = {
            {"PensionInsured", bill.PensionBase, rates.PensionInsured, bill.PensionInsured},
            {"PensionPayer", bill.PensionBase, rates.PensionPayer, bill.PensionPayer},
            {"DisabilityInsured", bill.PensionBase, rates.DisabilityInsured, bill.DisabilityInsured},
            {"DisabilityPayer", bill.PensionBase, rates.DisabilityPayer, bill.DisabilityPayer},
            {"Accident", bill.SocialBase, rates.Accident, bill.Accident},
            {"Fgsp", bill.SocialBase, rates.Fgsp, bill.Fgsp},
            {"Health", bill.HealthBase, rates.Health, bill.Health},
            {"PpkEmployee", bill.PpkBase, context.PpkEmployeeBasic, bill.PpkEmployee},
            {"PpkEmployer", bill.PpkBase, context.PpkEmployerBasic, bill.PpkEmployer},
        };
        for (const Share& s : shares)
            Check(s, where);
        // Sickness and labor fund are not charged on every bill. A zero is taken as not charged
        // and left out, so these two lines check the rounding, not whether the contribution is
        // due.
        if (bill.Sickness > Currency())
            Check({"Sickness", bill.SocialBase, rates.Sickness, bill.Sickness}, where);
        if (bill.LaborFund > Currency())
            Check({"LaborFund", bill.SocialBase, rates.LaborFund, bill.LaborFund}, where);
    }
    EXPECT_GT(FTwoStepDiffers, 20) << "of " << FChecked << " shares";
}

}  // namespace
