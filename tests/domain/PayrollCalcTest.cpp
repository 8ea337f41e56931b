/*
 * Checks the calculation of one employee's pay item to the last grosz, from contributions and tax
 * down to deductions and net. Case builds a plain full-month example; a test changes a few inputs,
 * calls Run and reads the results back from the item. Rates go in as two sets, one for the payroll
 * month and one for the pay date, and some rows exist to show which figure takes which. Relief,
 * insurance code, net minimum wage, the 2021 health cap and the warnings are also tested by
 * calling their functions directly.
 */
#include "domain/uPayrollCalc.h"
#include "tests/domain/PayrollCalcFixtures.h"
#include "tests/common/TestMoney.h"

#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// The example employee: 30 years old, full time the whole month of January
// 2025, PIT-2 for 1/12, no relief, no PPK, nothing before in the year.
struct Case {
    // Input and output at once: Run writes its figures into this item, so a second Run starts from
    // the figures and components the first one left.
    TPayrollItem item;
    TEmploymentContract contract;
    TContractPerson person;
    TPersonStatement statement;
    TPayrollCalcContext context;
    // Both sets start out equal, so a row that leaves them alone cannot tell which one a figure
    // came from. A row about that has to make them differ.
    TPayrollRates monthRates = ExamplePayrollRates();
    TPayrollRates payRates = ExamplePayrollRates();

    // The amount goes to the contract and to the item's first component alike. A test that needs
    // the two to differ, such as pay cut for sickness on a half-time contract, changes one of them
    // afterwards.
    explicit Case(const char* salary)
    {
        contract = NewEmploymentContract(1, 5, QDate(2020, 1, 1));
        contract.Id = 1;
        contract.MonthlySalary = M(salary);
        person.Id = 5;
        person.BirthDate = QDate(1995, 5, 10);
        person.Pesel = QStringLiteral("95051012351");
        statement.Pit2 = TPit2Fraction::p2Twelfth;
        TPayroll list = NewMonthPayroll(1, 2025, 1);
        list.Id = 1;
        // Made from the contract, so the contract is filled in first. The lines below count on the
        // new item having at least one component.
        item = NewPayrollItem(list, contract);
        // Equal hours mean a whole month, so pay is compared with the minimum wage unscaled. The
        // mid-month row lowers PeriodHours to get scaling.
        item.MonthHours = item.PeriodHours = M("168");
        item.Components[0].Amount = M(salary);
    }
    // Both rate sets have the same type, so swapping them would compile: the month's go first, the
    // pay date's second.
    void Run() { CalculatePayrollItem(item, contract, person, statement, context, monthRates, payRates); }
};

using Field = Currency TPayrollItem::*;
using Expectations = std::vector<std::pair<Field, const char*>>;

// Expands to two initializers, the member pointer and its name as text, which fill the first two
// fields of Named. The expected value follows as the third.
#define F(name) &TPayrollItem::name, #name
struct Named {
    Field field;
    const char* name;
    const char* value;
};
}  // namespace

// The first row traced: 585.60 + 90 + 147 = 822.60 of social contributions leaves a health base of
// 5,177.40, and 9 % of it is 465.97. Less 250.00 of costs the tax base is 4,927.40, rounded to
// 4,927. The tax is 12 %, 591.24, less 300.00, rounded to 291. Net: 6,000.00 − 822.60 − 465.97 −
// 291.00 = 4,420.43.
TEST(PayrollCalc, WorkedFigures)
{
    struct Row {
        const char* name;
        const char* salary;
        // Runs after the constructor and before Run, so it can override whatever the constructor
        // set.
        std::function<void(Case&)> setup;
        // A row lists just the fields it is about; the others go unchecked in it.
        std::vector<Named> expected;
    };
    const Row rows[] = {
        {"6,000.00 with PIT-2", "6000", [](Case&) {},
         {{F(PensionInsured), "585.60"}, {F(PensionPayer), "585.60"}, {F(DisabilityInsured), "90"},
          {F(DisabilityPayer), "390"}, {F(Sickness), "147"}, {F(Accident), "100.20"}, {F(LaborFund), "147"},
          {F(Fgsp), "6"}, {F(HealthBase), "5177.40"}, {F(Health), "465.97"}, {F(DeductedSocial), "822.60"},
          {F(Costs), "250"}, {F(TaxBase), "4927"}, {F(Pit2Reduction), "300"}, {F(Tax), "291"}, {F(Net), "4420.43"},
          {F(Gross), "6000"}, {F(PensionBase), "6000"}, {F(SocialBase), "6000"}, {F(Fep), "0"}}},
        {"6,000.00 without PIT-2", "6000", [](Case& c) { c.statement.Pit2 = TPit2Fraction::p2None; },
         {{F(Tax), "591"}, {F(Net), "4120.43"}, {F(Pit2Reduction), "0"}}},
        {"PPK 2 % and 1.5 % with 90.00 of last month's employer contributions as revenue", "6000",
         [](Case& c) {
             c.context.Ppk.Active = true;
             c.context.Ppk.EmployeeBasic = M("2");
             c.context.Ppk.EmployerBasic = M("1.5");
             // This amount raises the taxed revenue but not the net: 6,090.00 − 822.60 − 250.00
             // gives the base of 5,017 and a tax of 302. The employee's own 120.00 then comes off
             // the net.
             c.context.PpkEmployerIncome = M("90");
         },
         {{F(PpkEmployee), "120"}, {F(PpkEmployer), "90"}, {F(PpkBase), "6000"}, {F(PpkIncome), "90"},
          {F(TaxRevenue), "6090"}, {F(TaxBase), "5017"}, {F(Tax), "302"}, {F(Net), "4289.43"}}},
        {"PPK 0.5 % stays at a base of 5,599.20", "5599.20",
         [](Case& c) {
             c.context.Ppk.Active = true;
             // The limit is 120 % of the minimum wage, 4,666.00 × 1.2 = 5,599.20, and pay equal to
             // it still keeps the lower rate: 0.5 % is 27.996, rounded to 28.00.
             c.context.Ppk.EmployeeBasic = M("0.5");
         },
         {{F(PpkEmployee), "28"}}},
        {"PPK 0.5 % becomes 2 % with other pay above 5,599.20", "5000",
         [](Case& c) {
             c.context.Ppk.Active = true;
             c.context.Ppk.EmployeeBasic = M("0.5");
             // 5,000.00 + 599.21 is one grosz over the limit. The other pay counts for the test
             // but not for the contribution, which is 2 % of this item's 5,000.00.
             c.context.MonthPpkBaseOther = M("599.21");
         },
         {{F(PpkEmployee), "100"}}},
        {"20,000.00 reaching the pension limit and the second tax rate", "20000",
         [](Case& c) {
             // Leaves 10,190.00 of the yearly pension limit, which caps the pension base. Sickness
             // is still counted on the full 20,000.00, so SocialBase stays whole.
             c.context.YearPensionBaseBefore = M("250000");
             // The tax base is 18,113, of which 5,000 still fits under the first threshold. The
             // tax is 600.00 + 32 % of 13,113 (4,196.16) − 300.00, rounded to 4,496.
             c.context.YearTaxBaseBefore = M("115000");
         },
         {{F(PensionBase), "10190"}, {F(SocialBase), "20000"}, {F(TaxBaseHigh), "13113"}, {F(Tax), "4496"},
          {F(Net), "12213.98"}}},
        {"1,000.00: no Labour Fund, health capped by the 2021 tax", "1000", [](Case&) {},
         {{F(LaborFund), "0"}, {F(HealthFull), "77.66"}, {F(Health), "60.45"}, {F(Pit2Reduction), "73.56"},
          {F(Tax), "0"}, {F(Net), "802.45"}}},
        {"the health cap follows the pay date's rates", "1000", [](Case& c) { c.monthRates.HealthLimit2021 = false; },
         {{F(HealthFull), "77.66"}, {F(Health), "60.45"}}},
        {"10,000.00 with 50 % copyright", "10000", [](Case& c) { c.contract.CopyrightPercent = 50; },
         {{F(CopyrightCosts), "2157.25"}, {F(Costs), "2407.25"}, {F(TaxBase), "6222"}, {F(Tax), "447"},
          {F(Net), "7405.39"}}},
        {"Labour Fund on 3,000.00 with 2,000.00 of other items", "3000",
         [](Case& c) { c.context.MonthZusBaseOther = M("2000"); }, {{F(LaborFund), "73.50"}}},
        {"no Labour Fund on 2,500.00 alone in a full month", "2500", [](Case&) {}, {{F(LaborFund), "0"}, {F(Fgsp), "2.50"}}},
        {"2,500.00 from mid-month scaled to 5,250.00 bears the Labour Fund", "2500",
         [](Case& c) {
             c.item.PeriodFrom = QDate(2025, 1, 17);
             // Pay is scaled by hours for the minimum wage test: 2,500.00 × 168 / 80 = 5,250.00.
             // The contribution itself stays on the pay received, 2.45 % of 2,500.00 = 61.25.
             c.item.PeriodHours = M("80");
         },
         {{F(LaborFund), "61.25"}}},
        {"born 31 December 1948: no FEP", "6000",
         [](Case& c) {
             // Set together with a rate here and in the next row, so the birth date alone decides
             // between nothing and 1.5 % of 6,000.00.
             c.contract.SpecialConditions = true;
             c.monthRates.Fep = M("1.5");
             c.person.BirthDate = QDate(1948, 12, 31);
             // The first six digits repeat the birth date, so the two are changed together.
             c.person.Pesel = QStringLiteral("48123112351");
         },
         {{F(Fep), "0"}}},
        {"born 1 January 1949: FEP on the pension base", "6000",
         [](Case& c) {
             c.contract.SpecialConditions = true;
             c.monthRates.Fep = M("1.5");
             c.person.BirthDate = QDate(1949, 1, 1);
             c.person.Pesel = QStringLiteral("49010112351");
         },
         {{F(Fep), "90"}}},
        {"a man of 60 from the first day of the month", "6000",
         [](Case& c) {
             // He turned 60 in December, before the payroll month began, so both funds drop out.
             c.person.BirthDate = QDate(1964, 12, 15);
             c.person.Pesel = QStringLiteral("64121512351");
         },
         {{F(LaborFund), "0"}, {F(Fgsp), "0"}}},
        {"a contract exempt from the funds until the first day of the month", "6000",
         [](Case& c) { c.contract.FundsExemptTo = QDate(2025, 1, 1); }, {{F(LaborFund), "0"}, {F(Fgsp), "0"}}},
        {"a contract exempt from the funds until the day before the month", "6000",
         [](Case& c) { c.contract.FundsExemptTo = QDate(2024, 12, 31); }, {{F(LaborFund), "147"}, {F(Fgsp), "6"}}},
        {"a man turning 60 in the payroll month pays the funds even when paid next month", "6000",
         [](Case& c) {
             c.person.BirthDate = QDate(1965, 1, 10);
             c.person.Pesel = QStringLiteral("65011012351");
             // The 60th birthday falls inside January. The exemption looks at the payroll month,
             // so being 60 by the pay date changes nothing.
             c.item.PaymentDate = QDate(2025, 2, 5);
         },
         {{F(LaborFund), "147"}, {F(Fgsp), "6"}}},
        {"exempt from the funds by the context", "6000", [](Case& c) { c.context.FundsExempt = true; },
         {{F(LaborFund), "0"}, {F(Fgsp), "0"}}},
        {"contributions from the month's rates, tax and costs from the pay date's", "6000",
         [](Case& c) {
             // The month's set gets unusable tax figures and the pay date's set unusable
             // contribution figures. The expected values are those of the first row, so any figure
             // read from the wrong set shows up: pension at 20 %, for example, would be 1,200.00
             // instead of 585.60.
             TPayrollRates& m = c.monthRates;
             m.TaxRate = m.TaxRate2 = M("50");
             m.TaxThreshold = M("1");
             m.AnnualReducingAmount = m.StandardCosts = m.IncreasedCosts = m.ReliefLimit = Currency();
             m.HealthLimit2021 = false;
             TPayrollRates& p = c.payRates;
             p.PensionPayer = p.PensionInsured = p.DisabilityPayer = p.DisabilityInsured = M("20");
             p.Sickness = p.Accident = p.LaborFund = p.Fgsp = p.Health = M("20");
             p.AnnualPensionLimit = M("1");
         },
         {{F(PensionInsured), "585.60"}, {F(DisabilityPayer), "390"}, {F(Sickness), "147"}, {F(Accident), "100.20"},
          {F(LaborFund), "147"}, {F(Fgsp), "6"}, {F(Health), "465.97"}, {F(Costs), "250"}, {F(TaxBase), "4927"},
          {F(Pit2Reduction), "300"}, {F(Tax), "291"}, {F(Net), "4420.43"}}},
        {"Labour Fund test on the month's minimum wage, PPK test on the pay date's", "5000",
         [](Case& c) {
             // The two wages pull the tests apart. 5,000.00 reaches 4,000.00, so the Labour Fund
             // is due; it is below 120 % of 6,000.00, so PPK stays at 0.5 %, 25.00. With the sets
             // swapped the results would be 0 and 100.00.
             c.monthRates.MinimumWage = M("4000");
             c.payRates.MinimumWage = M("6000");
             c.context.Ppk.Active = true;
             c.context.Ppk.EmployeeBasic = M("0.5");
         },
         {{F(LaborFund), "122.50"}, {F(PpkEmployee), "25"}}},
        {"the minimum wage alone: the net that stays free from deductions", "4666", [](Case&) {},
         {{F(Health), "362.37"}, {F(HealthFull), "362.37"}, {F(Tax), "153"}, {F(Net), "3510.92"}}},
        {"accident rate 0.93 from the list", "6000", [](Case& c) { c.item.AccidentRate = M("0.93"); },
         {{F(Accident), "55.80"}}},
        {"a month of sickness benefit only, without PIT-2", "0",
         [](Case& c) {
             c.statement.Pit2 = TPit2Fraction::p2None;
             // Replaces the basic pay altogether. A benefit carries tax but no social or health
             // contributions: 12 % of 1,500.00 is 180.00 and 1,320.00 is left.
             c.item.Components = {NewPayComponent(pckBenefit, M("1500"))};
         },
         {{F(SocialBase), "0"}, {F(Health), "0"}, {F(Benefit), "1500"}, {F(Tax), "180"}, {F(BenefitTax), "180"},
          {F(Net), "1320"}}},
        {"benefit and maternity benefit share the tax", "0",
         [](Case& c) {
             c.statement.Pit2 = TPit2Fraction::p2None;
             // The tax of 360.00 on 3,000.00 is split in proportion, 120.00 and 240.00. Pension
             // and disability are counted on the maternity part alone: 19.52 % and 8 % of
             // 2,000.00.
             c.item.Components = {NewPayComponent(pckBenefit, M("1000")), NewPayComponent(pckMaternity, M("2000"))};
         },
         {{F(Tax), "360"}, {F(BenefitTax), "120"}, {F(MaternityTax), "240"}, {F(Maternity), "2000"},
          {F(MaternityPensionBase), "2000"}, {F(MaternityPension), "390.40"}, {F(MaternityDisability), "160"}}},
        {"youth relief with 85,000.00 exempt before and 3,000.00 of pay", "3000",
         [](Case& c) {
             c.person.BirthDate = QDate(2001, 6, 1);
             // 528.00 of the 85,528.00 limit is left, so 2,472.00 is taxed. Social contributions
             // are deducted in the same proportion, 411.30 × 2,472 / 3,000 = 338.91, and less
             // 250.00 of costs the base is 1,883.
             c.context.YearExemptBefore = M("85000");
         },
         {{F(ExemptRevenue), "528"}, {F(DeductedSocial), "338.91"}, {F(TaxBase), "1883"}}},
        {"youth relief exempting everything: no costs, no tax, health not capped", "3000",
         [](Case& c) { c.person.BirthDate = QDate(2001, 6, 1); },
         {{F(ExemptRevenue), "3000"}, {F(Costs), "0"}, {F(TaxBase), "0"}, {F(Tax), "0"}, {F(Health), "232.98"},
          {F(HealthFull), "232.98"}}},
        {"maternity benefit topped up to the parental-benefit amount", "0",
         [](Case& c) {
             c.statement.Pit2 = TPit2Fraction::p2None;
             // The 999.00 is a stale amount that Run has to replace, not add to.
             c.item.Components = {NewPayComponent(pckMaternity, M("200")), NewPayComponent(pckParentalTopUp, M("999"))};
             c.item.ParentalMinimum = M("322.60");
             c.item.ParentalMinimumBenefit = M("200");
             // The top-up fills the gap after tax: 322.60 less 176.00 (200.00 without its 24.00
             // tax) less this 10.00 gives 136.60. It joins the gross and the pension base but is
             // not taxed.
             c.item.ParentalOtherBenefit = M("10");
         },
         {{F(MaternityTax), "24"}, {F(ParentalTopUp), "136.60"}, {F(Gross), "336.60"},
          {F(MaternityPensionBase), "336.60"}, {F(MaternityPension), "65.70"}, {F(MaternityDisability), "26.93"},
          {F(Net), "312.60"}}},
        {"enforcement with the net minimum wage as the free amount", "6000",
         [](Case& c) {
             TDeductionRequest r;
             r.Title = NewDeductionTitle(1, 5, QDate(2025, 1, 1));
             r.Title.Id = 7;
             r.Title.Debt = M("5000");
             // The net of 4,420.43 less the free 3,510.92 gives 909.51, which is below the other
             // limit of half the net.
             c.context.Deductions << r;
         },
         {{F(FreeAmount), "3510.92"}, {F(DeductionTotal), "909.51"}, {F(Net), "3510.92"}}},
        {"enforcement without a minimum wage: free amount 0", "6000",
         [](Case& c) {
             // With nothing free, half the net is the limit that binds. Half of 4,420.43 is
             // rounded down to 2,210.21, so the odd grosz stays with the employee.
             c.payRates.MinimumWage = Currency();
             TDeductionRequest r;
             r.Title = NewDeductionTitle(1, 5, QDate(2025, 1, 1));
             r.Title.Id = 7;
             r.Title.Debt = M("5000");
             c.context.Deductions << r;
         },
         {{F(FreeAmount), "0"}, {F(DeductionTotal), "2210.21"}, {F(Net), "2210.22"}}},
        {"enforcement from work pay and from the benefit on one entry", "6000",
         [](Case& c) {
             c.item.Components << NewPayComponent(pckBenefit, M("1500"));
             // Work pay and benefit have separate limits. The work part is 4,350.43 − 3,510.92 =
             // 839.51. From the benefit 25 % of the gross, 375.00, may go, less than the 890.00
             // left above a free amount halved for 15 days. Together that is 1,214.51.
             c.item.BenefitDays = 15;
             c.payRates.BenefitFreeAlimony = M("500");
             c.payRates.BenefitFreeEnforcement = M("1000");
             TDeductionRequest r;
             r.Title = NewDeductionTitle(1, 5, QDate(2025, 1, 1));
             r.Title.Id = 7;
             r.Title.Debt = M("5000");
             c.context.Deductions << r;
         },
         {{F(Tax), "471"}, {F(BenefitTax), "110"}, {F(FreeAmount), "3510.92"}, {F(DeductionTotal), "1214.51"},
          {F(Net), "4525.92"}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh Case for each row, so one row's changes cannot reach the next.
        Case c(r.salary);
        r.setup(c);
        c.Run();
        for (const Named& e : r.expected) {
            SCOPED_TRACE(e.name);
            EXPECT_EQ(c.item.*(e.field), M(e.value));
        }
    }
}

TEST(PayrollCalc, CodesReliefTopUpAndDeductionEntries)
{
    Case c("6000");
    c.Run();
    EXPECT_EQ(c.item.InsuranceCode, QStringLiteral("011000"));
    EXPECT_EQ(c.item.Relief, TBillRelief::brNone);
    c.statement.PensionRight = TPensionRight::prRetirement;
    c.statement.Disability = TDisabilityDegree::ddModerate;
    // Called directly after changing the statement, because the item still holds the code of the
    // earlier Run.
    EXPECT_EQ(EmployeeInsuranceCode(c.statement), QStringLiteral("011012"));

    TContractPerson young;
    young.BirthDate = QDate(2000, 2, 29);
    TPersonStatement st;
    // Born on 29 February: in a common year the relief lasts through 28 February, and on 1 March
    // it is gone.
    EXPECT_EQ(EmployeeRelief(young, st, QDate(2026, 2, 28)), TBillRelief::brYouth);
    EXPECT_EQ(EmployeeRelief(young, st, QDate(2026, 3, 1)), TBillRelief::brNone);
    Case youth("3000");
    youth.person.BirthDate = QDate(2001, 6, 1);
    youth.context.YearExemptBefore = M("85000");
    youth.Run();
    EXPECT_EQ(youth.item.Relief, TBillRelief::brYouth);
    youth.context.YearExemptBefore = M("85528");  // the limit used up: taxed as usual, no relief
    youth.Run();
    EXPECT_EQ(youth.item.Relief, TBillRelief::brNone);
    EXPECT_EQ(youth.item.ExemptRevenue, Currency());
    st.YouthReliefWaived = true;
    st.Relief = TTaxRelief::trReturn;
    // The date is one on which youth relief would apply; once it is waived the other relief
    // declared in the statement takes over.
    EXPECT_EQ(EmployeeRelief(young, st, QDate(2026, 2, 28)), TBillRelief::brReturn);

    // Recalculating gives the same figures; the parental top-up is not doubled.
    Case m("0");
    m.item.Components = {NewPayComponent(pckMaternity, M("200"))};
    m.item.ParentalMinimum = M("322.60");
    m.item.ParentalMinimumBenefit = M("200");
    m.Run();
    // A copy, since the second Run overwrites the item.
    const TPayrollItem first = m.item;
    m.Run();
    // The maternity benefit and the one top-up that Run itself added.
    EXPECT_EQ(m.item.Components.size(), 2);
    EXPECT_EQ(m.item.Gross, first.Gross);
    EXPECT_EQ(m.item.Net, first.Net);

    // The benefit part lands on the title's entry.
    Case d("6000");
    d.item.Components << NewPayComponent(pckBenefit, M("1500"));
    d.item.BenefitDays = 15;
    d.payRates.BenefitFreeAlimony = M("500");
    d.payRates.BenefitFreeEnforcement = M("1000");
    TDeductionRequest r;
    r.Title = NewDeductionTitle(1, 5, QDate(2025, 1, 1));
    r.Title.Id = 7;
    r.Title.Debt = M("5000");
    d.context.Deductions << r;
    d.Run();
    // One title gives one entry, although its amount comes from two sources. Asserted, because the
    // next lines index the list.
    ASSERT_EQ(d.item.Deductions.size(), 1);
    EXPECT_EQ(d.item.Deductions[0].TitleId, 7);
    EXPECT_EQ(d.item.Deductions[0].Amount, M("1214.51"));
}

TEST(PayrollCalc, NetMinimumWageHealthCapAndRatesHelpers)
{
    Case c("6000");
    struct Row { int num, den; const char* net; };
    // Half time gives half the full net, 3,510.92 / 2 = 1,755.46, not the net of half the wage. A
    // fraction of 0/0 counts as full time.
    const Row rows[] = {{1, 1, "3510.92"}, {1, 2, "1755.46"}, {0, 0, "3510.92"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.num << "/" << r.den);
        EXPECT_EQ(NetMinimumWage(c.item, c.contract, c.person, c.statement, c.context, c.payRates, r.num, r.den),
                  M(r.net));
    }
    TPayrollRates none = c.payRates;
    // Without a minimum wage there is no amount to protect, so the result is zero.
    none.MinimumWage = Currency();
    EXPECT_EQ(NetMinimumWage(c.item, c.contract, c.person, c.statement, c.context, none, 1, 1), Currency());

    // 17 % of 613 is 104.21, less the 43.76 reduction 60.45. Without PIT-2 the reduction is not
    // taken.
    EXPECT_EQ(HealthCap2021(M("613"), Currency(), TPit2Fraction::p2Twelfth), M("60.45"));
    EXPECT_EQ(HealthCap2021(M("613"), Currency(), TPit2Fraction::p2None), M("104.21"));
    // The second argument is the year's earlier tax base. Here it puts the whole 613 in the 32 %
    // band: 196.16 − 43.76 = 152.40.
    EXPECT_EQ(HealthCap2021(M("613"), M("100000"), TPit2Fraction::p2Twelfth), M("152.40"));
    EXPECT_EQ(HealthCap2021(M("100"), Currency(), TPit2Fraction::p2ThirtySixth), M("2.41"));  // 17.00 − 14.59

    EXPECT_EQ(TPayrollRatesHelper::Pit2Reduction(c.payRates, TPit2Fraction::p2TwentyFourth), M("150"));
    EXPECT_EQ(TPayrollRatesHelper::Pit2Reduction(c.payRates, TPit2Fraction::p2None), Currency());
    EXPECT_EQ(TPayrollRatesHelper::MonthlyCosts(c.payRates, eckIncreased), M("300"));
}

TEST(PayrollCalc, Warnings)
{
    const TPayrollRates rates = ExamplePayrollRates();
    Case half("2000");
    half.item.WorkTimeNumerator = 1;
    half.item.WorkTimeDenominator = 2;
    half.item.RequiredDays = half.item.WorkedDays = 21;
    // Comparing with a whole list also proves that no other warning was given. The minimum for
    // half time is 4,666.00 / 2 = 2,333.00.
    EXPECT_EQ(PayrollItemWarnings(half.item, half.contract, {}, rates),
              QStringList{QStringLiteral("Wynagrodzenie (2\u00A0000,00 zł, bez nagród) jest niższe niż minimalne za ten okres "
                                         "przy etacie 1/2 (2\u00A0333,00 zł) - wymagane wyrównanie do minimalnego "
                                         "wynagrodzenia.")});
    half.item.Components << NewPayComponent(pckAward, M("1000"));
    EXPECT_EQ(PayrollItemWarnings(half.item, half.contract, {}, rates).size(), 1);  // awards do not count
    // A bonus counts, and 2,000.00 + 333.00 equals the minimum exactly, which is enough.
    half.item.Components << NewPayComponent(pckBonus, M("333"));
    EXPECT_TRUE(PayrollItemWarnings(half.item, half.contract, {}, rates).isEmpty());

    Case absent("1000");
    absent.item.RequiredDays = 21;
    absent.item.WorkedDays = 20;
    // One day of absence silences the minimum wage warning, even at 1,000.00.
    EXPECT_TRUE(PayrollItemWarnings(absent.item, absent.contract, {}, rates).isEmpty());
    absent.contract.PayKind = epkHourly;
    EXPECT_EQ(PayrollItemWarnings(absent.item, absent.contract, {}, rates),
              QStringList{QStringLiteral("Stawka godzinowa: w miesiącu są nieobecności - sprawdź godziny pracy do zapłaty.")});

    Case outside("1000");
    // An invalid start date marks an item whose contract covers no day of the month. This warning
    // then stands alone, without the one about low pay.
    outside.item.PeriodFrom = QDate();
    EXPECT_EQ(PayrollItemWarnings(outside.item, outside.contract, {}, rates),
              QStringList{QStringLiteral("Umowa o pracę nie obejmuje żadnego dnia miesiąca listy płac - pozycja bez "
                                         "wynagrodzenia z umowy.")});
}

// The Labour Fund is due when the month's pay reaches the minimum wage converted
// to a whole month: days of sickness, benefit and other excused absence count
// as the pay the contract gives for them, a part-time fraction never does.
TEST(PayrollCalc, LaborFundConvertsExcusedAbsenceToTheWholeMonth)
{
    struct Row {
        const char* name;
        const char* pay;  // the month's basic pay after the cut
        std::function<void(Case&)> setup;
        const char* laborFund;
    };
    const Row rows[] = {
        {"6,000.00 cut to 4,000.00 for ten days of sickness", "4000",
         [](Case& c) {
             // 4,000.00 + 2,000.00 reaches 4,666.00, so the contribution is due, on the 4,000.00
             // actually paid: 98.00.
             c.item.JustifiedDeduction = M("2000");
             c.item.RequiredDays = 21, c.item.WorkedDays = 13, c.item.JustifiedDays = 8;
         },
         "98"},
        {"6,000.00 cut to 1,400.00 the next month", "1400",
         [](Case& c) {
             c.item.JustifiedDeduction = M("4600");
             c.item.RequiredDays = 21, c.item.WorkedDays = 4, c.item.JustifiedDays = 17;
         },
         "34.30"},
        {"half time at 3,000.00 with sickness: never scaled to full time", "2000",
         [](Case& c) {
             c.contract.MonthlySalary = M("3000");
             c.item.WorkTimeNumerator = 1, c.item.WorkTimeDenominator = 2;
             // 2,000.00 + 1,000.00 is the whole half-time pay and stays below 4,666.00. Doubling
             // it for the fraction would wrongly make the contribution due.
             c.item.JustifiedDeduction = M("1000");
         },
         "0"},
        {"an unexcused absence is a real cut", "4000", [](Case& c) { c.item.OtherDeduction = M("2000"); }, "0"},
        {"hourly pay scaled from the days worked to the days of excused absence", "3000",
         [](Case& c) {
             c.contract.PayKind = epkHourly;
             // Hourly pay has no deduction to add back, so it is scaled by days: 3,000.00 × (12 +
             // 9) / 12 = 5,250.00.
             c.item.RequiredDays = 21, c.item.WorkedDays = 12, c.item.JustifiedDays = 9;
         },
         "73.50"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Case c(r.pay);
        r.setup(c);
        c.Run();
        EXPECT_EQ(c.item.LaborFund, M(r.laborFund));
    }
}

// The 2021 advance that caps the health contribution is one advance for the
// payment month with its 43.76 reduction taken once: a later payment of the
// month is capped at what the earlier payments' health left of it.
TEST(PayrollCalc, HealthCapOfALaterPaymentOfTheMonth)
{
    struct Row {
        const char* name;
        const char* first;
        const char* second;
        const char* firstHealth;
        const char* secondHealth;
    };
    // The last row traced: the first 300.00 leaves a base of 9 after costs, and 17 % of it is
    // below 43.76, so health is 0. The second has no costs left and a base of 259. Together 268 ×
    // 17 % − 43.76 = 1.80.
    const Row rows[] = {
        {"5,000.00 on the 10th, a 300.00 bonus on the 20th: the bonus pays its 9 %", "5000", "300", "388.31", "23.30"},
        {"1,000.00 uses the month's whole cap, a 300.00 bonus gets what 17 % of it adds", "1000", "300", "60.45",
         "23.30"},
        {"1,000.00 then 50.00: the bonus alone would be capped at nothing", "1000", "50", "60.45", "3.88"},
        {"300.00 twice: the month's reduction is taken once, the second is capped at 1.80", "300", "300", "0",
         "1.80"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Case salary(r.first);
        // Both payments fall in February, so they share one payment month although the payroll is
        // January's.
        salary.item.PaymentDate = QDate(2025, 2, 10);
        salary.Run();
        EXPECT_EQ(salary.item.Health, M(r.firstHealth));

        Case bonus(r.second);
        bonus.item.PaymentDate = QDate(2025, 2, 20);
        // The earlier payment's results are handed over by hand. Year and month bases are equal,
        // as nothing else was paid before; without the month's costs and reduction the bonus would
        // take them a second time.
        bonus.context.YearTaxBaseBefore = salary.item.TaxBase;
        bonus.context.MonthTaxBaseBefore = salary.item.TaxBase;
        bonus.context.MonthHealthBefore = salary.item.Health;
        bonus.context.MonthPit2Before = salary.item.Pit2Reduction;
        bonus.context.MonthCostsBefore = salary.item.Costs;
        bonus.Run();
        EXPECT_EQ(bonus.item.Health, M(r.secondHealth));
    }
}
