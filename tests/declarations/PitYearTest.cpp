// The yearly PIT figures from bills and payroll items: which documents count
// and in which month, the youth and senior rows, exemptions, maternity, the
// copyright part, the costs code, previous-program data, the monthly table
// of PIT-4R and PIT-8AR and the merge into one PIT-11.
#include "declarations/uPitYear.h"

#include "PitTestSupport.h"
#include "declarations/uPayerDeclarations.h"
#include "declarations/uPitForms.h"

#include <QHash>

#include <algorithm>

using namespace PitTest;

namespace {

const QDate Born2000(2000, 6, 15);  // 26 on 15 June 2026

// Googletest builds a new fixture object for each test, so the lists one test puts into Source are
// gone before the next test runs.
class PitYearTest : public ::testing::Test {
protected:
    TMemorySource Source;

    // Serves the tests with exactly one person in Source. A count other than one is reported as a
    // failure, but the test goes on.
    TPayerPit11 Only(int year)
    {
        const TPayerPit11List list = TPayerDeclarations::PitYear(Source, 1, year);
        // EXPECT rather than ASSERT, because the fatal form returns without a value and does not
        // compile in a function that returns one. The empty list therefore has to be handled on
        // the next line, where first() would be called on nothing.
        EXPECT_EQ(list.size(), 1);
        return list.isEmpty() ? TPayerPit11() : list.first();
    }
};

}  // namespace

TEST_F(PitYearTest, BillsCountWhenApprovedAndPaidInTheYear)
{
    const TContractPerson p = Person(1, "Jan", "Zleceniobiorca", QDate(1980, 1, 1));
    // The date lies within 2026, so only the draft status can keep this bill out of the figures.
    TContractBill draft = Bill(1, TContractKind::ckMandate, QDate(2026, 3, 10), "500", "100", "30");
    draft.Status = TContractBillStatus::cbsDraft;
    // One bill counts and each of the other two fails one condition: the draft is not approved,
    // and the last was paid on 31 December 2025, one day before the year starts.
    const TContractBills bills{Bill(1, TContractKind::ckMandate, QDate(2026, 1, 2), "1000", "200", "58.40"), draft,
                               Bill(1, TContractKind::ckMandate, QDate(2025, 12, 31), "700", "140", "40")};
    const TContractPit11 pit = NewContractPit11(p, bills, 2026);
    EXPECT_EQ(pit.BillCount, 1);
    EXPECT_EQ(pit.Mandate.Revenue, M("1000"));
    // Income is revenue less costs: 1000 - 200 = 800.
    EXPECT_EQ(pit.Mandate.Income, M("800"));
    EXPECT_EQ(pit.Mandate.Advance, M("58.40"));
    const TContractYearTax tax = NewContractYearTax(bills, 2026);
    // The monthly arrays start at zero, so index 0 is January, the month in which the counted bill
    // was paid.
    EXPECT_EQ(tax.Advances[0], M("58.40"));
    // The year's total equals January alone, which shows that neither the draft's 30 nor the 40 of
    // 2025 entered another month.
    EXPECT_EQ(TContractYearTaxHelper::AdvancesTotal(tax), M("58.40"));
}

TEST_F(PitYearTest, YouthRowsUpToAndIncludingThe26thBirthday)
{
    const TContractPerson p = Person(1, "Ola", "Młoda", Born2000, true);
    // Paid on the 26th birthday and on the day after. The birthday itself still belongs to the
    // youth row, so the 100 goes there and the 300 to the general row.
    const TContractBills bills{Bill(1, TContractKind::ckMandate, QDate(2026, 6, 15), "100", "20", "0"),
                               Bill(1, TContractKind::ckMandate, QDate(2026, 6, 16), "300", "60", "20")};
    const TContractPit11 pit = NewContractPit11(p, bills, 2026);
    EXPECT_EQ(pit.MandateYouth.Revenue, M("100"));
    EXPECT_EQ(pit.Mandate.Revenue, M("300"));
    // The same two days for payroll items: the payment date alone parts them, since person and
    // contract are the same. The 5000 falls in the youth row, the 6000 with its advance of 400 in
    // the general one.
    const TPayrollItems items{Item(1, 7, QDate(2026, 6, 15), "5000", "250", "0"),
                              Item(1, 7, QDate(2026, 6, 16), "6000", "250", "400")};
    const TPayrollPit11 pay = NewPayrollPit11(p, items, 2026, {Contract(7, 1, QDate(2024, 1, 1))}, {});
    EXPECT_EQ(pay.EmploymentYouth.Revenue, M("5000"));
    EXPECT_EQ(pay.Employment.Revenue, M("6000"));
    EXPECT_EQ(pay.Employment.Advance, M("400"));
    // Without a birth date neither youth nor senior rows.
    TContractPerson unknown = p;
    // With a null date the age cannot be told, so both bills fall into the general row: 100 + 300
    // = 400.
    unknown.BirthDate = {};
    EXPECT_EQ(NewContractPit11(unknown, bills, 2026).Mandate.Revenue, M("400"));
}

TEST_F(PitYearTest, SeniorRowsOnlyInAYearWithASeniorReliefDocument)
{
    const TContractPerson woman = Person(1, "Ewa", "Starsza", QDate(1965, 2, 1), true);  // 60 on 1 Feb 2025
    TContractBill exempt = Bill(1, TContractKind::ckMandate, QDate(2026, 2, 10), "1000", "0", "0");
    // The whole 1000 is exempt under the senior relief. This bill is what switches the senior rows
    // on for the year.
    exempt.ExemptRevenue = M("1000");
    exempt.Relief = TBillRelief::brSenior;
    exempt.PensionInsured = M("97.60");
    exempt.DisabilityInsured = M("15");
    exempt.Sickness = M("24.50");
    exempt.Health = M("77.60");
    const TContractBill taxed = Bill(1, TContractKind::ckMandate, QDate(2026, 3, 10), "800", "160", "30");
    // She is 61 when this bill is paid, yet without a senior-relief document in the year the 800
    // stays in the general row. Age alone does not move it.
    EXPECT_EQ(NewContractPit11(woman, {taxed}, 2026).Mandate.Revenue, M("800"));
    const TContractPit11 pit = NewContractPit11(woman, {exempt, taxed}, 2026);
    // The same taxed bill now moves to the senior row although it carries no relief itself: the
    // other bill decides for the whole year, and the general row is left empty.
    EXPECT_EQ(pit.MandateSenior.Revenue, M("800"));
    EXPECT_TRUE(TPit11RowHelper::IsEmpty(pit.Mandate));
    // The exempt senior revenue has no field of its own. It goes to ExemptOther, and the
    // ExemptSenior flag tells which relief it came from.
    EXPECT_EQ(pit.ExemptOther, M("1000"));
    EXPECT_TRUE(pit.ExemptSenior);
    // Contributions of the exempt bill: 97.60 + 15 + 24.50 = 137.10.
    EXPECT_EQ(pit.SocialExempt, M("137.10"));
    EXPECT_EQ(pit.Health, M("77.60"));
    EXPECT_EQ(pit.BillCount, 2);
    // A man of 66 without a senior-relief bill stays in the general row.
    const TContractPerson man = Person(2, "Adam", "Senior", QDate(1960, 1, 1));
    // A man reaches the age at 65, here on 1 January 2025. The birthday counts and the day before
    // does not, while the woman above reached it at 60.
    EXPECT_TRUE(IsSeniorReliefAge(man, QDate(2025, 1, 1)));
    EXPECT_FALSE(IsSeniorReliefAge(man, QDate(2024, 12, 31)));
    EXPECT_EQ(NewContractPit11(man, {Bill(2, TContractKind::ckMandate, QDate(2026, 3, 1), "100", "20", "5")}, 2026)
                  .Mandate.Revenue,
              M("100"));
}

TEST_F(PitYearTest, SpecificWorkLumpSumAndYouthExemption)
{
    const TContractPerson p = Person(1, "Piotr", "Twórca", Born2000);
    // Paid before the 26th birthday and still expected in the SpecificWork row, as the youth row
    // checked below is the one for mandates.
    TContractBill work = Bill(1, TContractKind::ckSpecificWork, QDate(2026, 4, 1), "2000", "1000", "120");
    work.PpkIncome = M("30");
    work.ExemptRevenue = M("0");
    TContractBill lump = Bill(1, TContractKind::ckMandate, QDate(2026, 4, 5), "150", "0", "18");
    // A lump-sum bill stays out of the yearly record and shows up only in the monthly table, which
    // is why BillCount below is 2 for three bills.
    lump.TaxMode = TContractTaxMode::ctmLumpSum;
    TContractBill youth = Bill(1, TContractKind::ckMandate, QDate(2026, 5, 5), "3000", "0", "0");
    youth.ExemptRevenue = M("3000");
    youth.Relief = TBillRelief::brYouth;
    youth.PensionInsured = M("292.80");
    youth.DisabilityInsured = M("45");
    youth.Sickness = M("73.50");
    // Nothing was deducted from taxable revenue, so all the contributions of this bill count as
    // paid on exempt revenue.
    youth.DeductedSocial = M("0");
    const TContractPit11 pit = NewContractPit11(p, {work, lump, youth}, 2026);
    // The employer's PPK is added to the revenue, 2000 + 30 = 2030, and carries no costs, so the
    // income is 2030 - 1000 = 1030.
    EXPECT_EQ(pit.SpecificWork.Revenue, M("2030"));
    EXPECT_EQ(pit.SpecificWork.Income, M("1030"));
    // The bill is exempt in full, so nothing is left for the taxable youth row. Its 3000 appears
    // in ExemptYouth instead.
    EXPECT_TRUE(TPit11RowHelper::IsEmpty(pit.MandateYouth));
    EXPECT_EQ(pit.ExemptYouth, M("3000"));
    // 292.80 + 45 + 73.50 = 411.30.
    EXPECT_EQ(pit.SocialExempt, M("411.30"));
    EXPECT_EQ(pit.BillCount, 2);
    const TContractYearTax tax = NewContractYearTax({work, lump, youth}, 2026);
    // Index 3 is April. The lump-sum tax and the ordinary advances of the same month are kept in
    // separate arrays, 18 and 120.
    EXPECT_EQ(tax.LumpSum[3], M("18"));
    EXPECT_EQ(tax.Advances[3], M("120"));
}

TEST_F(PitYearTest, PayrollExemptionsMaternityBenefitsAndCopyright)
{
    const TContractPerson p = Person(1, "Maria", "Matka", Born2000, true);
    TPayrollItem exempt = Item(1, 7, QDate(2026, 1, 10), "4000", "250", "0");
    // The January item is wholly exempt and was paid before the 26th birthday. The July one comes
    // after it, so its taxable part belongs to the general row.
    exempt.ExemptRevenue = M("4000");
    exempt.Relief = TBillRelief::brYouth;
    exempt.PensionInsured = M("390.40");
    exempt.DisabilityInsured = M("60");
    exempt.Sickness = M("98");
    exempt.Health = M("310.59");
    // One item that has to be split over several rows: general employment, maternity, benefit from
    // other sources and exempt revenue. The expectations below check that no part is counted
    // twice.
    TPayrollItem maternity = Item(1, 7, QDate(2026, 7, 10), "5000", "250", "300");
    maternity.Maternity = M("3000");
    maternity.MaternityExempt = M("1000");
    maternity.MaternityTax = M("120");
    // The same 1000 as MaternityExempt: the exempt amount of this item lies entirely in its
    // maternity part.
    maternity.ExemptRevenue = M("1000");
    maternity.Relief = TBillRelief::brFamily;
    maternity.Benefit = M("500");
    maternity.BenefitTax = M("40");
    maternity.CopyrightCosts = M("100");
    maternity.DeductedSocial = M("200");
    TEmploymentContract c = Contract(7, 1, QDate(2024, 1, 1));
    c.CopyrightPercent = 40;
    const TPayrollPit11 pit = NewPayrollPit11(p, {exempt, maternity}, 2026, {c}, {});
    EXPECT_EQ(pit.ItemCount, 2);
    EXPECT_TRUE(TPit11RowHelper::IsEmpty(pit.EmploymentYouth));
    EXPECT_EQ(pit.ExemptYouth, M("4000"));
    // Exempt maternity has its own field, apart from the exempt pay of the January item, and the
    // family relief only sets a flag.
    EXPECT_EQ(pit.ExemptOtherMaternity, M("1000"));
    EXPECT_TRUE(pit.ExemptFamily);
    // The year's contributions less those deducted from taxable revenue: 390.40 + 60 + 98 =
    // 548.40, less the 200 deducted in July, gives 348.40.
    EXPECT_EQ(pit.SocialExempt, M("548.40") - M("200"));
    EXPECT_EQ(pit.Health, M("310.59"));
    EXPECT_EQ(pit.OtherSources.Revenue, M("500"));
    EXPECT_EQ(pit.OtherSources.Advance, M("40"));
    // The taxable rest of the maternity pay: 3000 - 1000 exempt = 2000.
    EXPECT_EQ(pit.Maternity.Revenue, M("2000"));
    EXPECT_EQ(pit.Maternity.Advance, M("120"));
    // 5000 - 1000 exempt - 500 benefit - 2000 taxable maternity.
    EXPECT_EQ(pit.Employment.Revenue, M("1500"));
    // The tax of 300 is split like the revenue: 300 - 120 on maternity - 40 on the benefit = 140.
    EXPECT_EQ(pit.Employment.Advance, M("140"));
    // The contract's 40 percent is taken from the employment revenue left after the split, 40% of
    // 1500 = 600, and not from the item's full 5000.
    EXPECT_EQ(pit.Employment.CopyrightRevenue, M("600"));
    EXPECT_EQ(pit.Employment.CopyrightCosts, M("100"));
    EXPECT_EQ(pit.SocialDeductible, M("200"));
    EXPECT_EQ(pit.CostsCode, 1);
}

TEST_F(PitYearTest, CostsCodeFromTheContractsOfTheYear)
{
    // Contract 1 ends on 30 June and contract 2 starts the next day, so they follow each other.
    // Contract 3 starts on 30 June and shares that single day with contract 1.
    TEmploymentContract a = Contract(1, 1, QDate(2025, 1, 1), QDate(2025, 6, 30));
    TEmploymentContract b = Contract(2, 1, QDate(2025, 7, 1));
    TEmploymentContract overlapping = Contract(3, 1, QDate(2025, 6, 30));
    // The second argument names the contracts to look at. With none named the code is 0, whatever
    // the first list holds.
    EXPECT_EQ(Pit11CostsCode({a, b, overlapping}, {}), 0);
    EXPECT_EQ(Pit11CostsCode({a, b, overlapping}, {1, 2}), 1);
    // One common day is enough to count as concurrent contracts and turns code 1 into 2.
    EXPECT_EQ(Pit11CostsCode({a, b, overlapping}, {1, 3}), 2);
    b.CostsKind = eckIncreased;
    // Increased costs on one of the two contracts are enough to change the code: 1 becomes 3 for
    // consecutive contracts, and 2 becomes 4 for overlapping ones.
    EXPECT_EQ(Pit11CostsCode({a, b}, {1, 2}), 3);
    EXPECT_EQ(Pit11CostsCode({a, b, overlapping}, {2, 3}), 4);
    TPayrollItem item = Item(1, 9, QDate(2025, 1, 1), "100", "0", "0");
    item.CopyrightCosts = M("10");
    // The item points to contract 9, which is not in the list, so there is no percentage to apply
    // and the part is zero.
    EXPECT_EQ(CopyrightRevenuePart({a}, item, M("100")), M("0"));
    item.ContractId = 1;
    a.CopyrightPercent = 33;
    // 33% of 100.05 is 33.0165, rounded to the grosz as 33.02.
    EXPECT_EQ(CopyrightRevenuePart({a}, item, M("100.05")), M("33.02"));
}

TEST_F(PitYearTest, DecemberListPaidInJanuaryBelongsToTheNextYear)
{
    Source.PersonList = {Person(1, "Jan", "Etatowy", QDate(1980, 1, 1)), Person(2, "Adam", "Drugi", QDate(1985, 1, 1))};
    TPayrollItem december = Item(1, 7, QDate(2026, 1, 5), "6000", "250", "400");
    // The list is for December 2025 but was paid on 5 January 2026. The payment date has to win
    // over Year and Month.
    december.Year = 2025;
    december.Month = 12;
    TPayrollItem draft = Item(2, 8, QDate(2026, 2, 10), "5000", "250", "300");
    // Same person, contract and day as the approved item below, so any trace of 5000 or 300 in the
    // results would come from the status being ignored.
    draft.PayrollStatus = prsDraft;
    Source.ItemList = {december, Item(1, 7, QDate(2026, 1, 28), "6000", "250", "410.50"), draft,
                       Item(2, 8, QDate(2026, 2, 10), "5000", "250", "0")};
    Source.ContractList = {Contract(7, 1, QDate(2020, 1, 1)), Contract(8, 2, QDate(2020, 1, 1))};
    const TContractYearTax tax = TPayerDeclarations::PitMonthTable(Source, 1, 2026);
    // Both lists were paid in January: 400 + 410.50 = 810.50.
    EXPECT_EQ(tax.EmploymentAdvances[0], M("810.50"));
    // Two items of one person make one taxpayer, as people are counted and not lists.
    EXPECT_EQ(tax.EmploymentTaxpayers[0], 1);
    // An approved payment with no advance still makes its person a taxpayer of the month.
    EXPECT_EQ(tax.EmploymentTaxpayers[1], 1);
    EXPECT_EQ(tax.EmploymentAdvances[1], M("0"));
    EXPECT_EQ(TPayerDeclarations::PitMonthTable(Source, 1, 2025).EmploymentTaxpayers[11], 0);
    const TPayerPit11List list = TPayerDeclarations::PitYear(Source, 1, 2026);
    // Fatal, because the list is indexed below.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].Payroll.ItemCount, 2);
    EXPECT_EQ(list[0].Payroll.Employment.Revenue, M("12000"));
    EXPECT_EQ(list[1].Payroll.ItemCount, 1);
    // The December item is the only one with a 2025 period, and it does not count there, so nobody
    // is left to report for that year.
    EXPECT_TRUE(TPayerDeclarations::PitYear(Source, 1, 2025).isEmpty());
}

TEST_F(PitYearTest, PreviousProgramDataAloneKeepThePerson)
{
    Source.PersonList = {Person(1, "Jan", "Przeniesiony", Born2000)};
    // Source holds no bills and no items here, so the opening figures alone must produce the
    // person's record.
    TPayrollOpening o = NewPayrollOpening(1, 1, 2026, QDate(2026, 7, 1));
    o.Revenue = M("30000");
    o.Costs = M("1500");
    o.Advance = M("0");
    o.SocialDeducted = M("4113");
    o.Health = M("2330");
    Source.OpeningList = {o};
    const TPayerPit11 pit = Only(2026);
    EXPECT_TRUE(pit.Payroll.Opening);
    // The last day of the carried figures, 30 June, is after the 26th birthday.
    EXPECT_EQ(pit.Payroll.Employment.Revenue, M("30000"));
    EXPECT_EQ(pit.Payroll.SocialDeductible, M("4113"));
    EXPECT_EQ(pit.Payroll.Health, M("2330"));
    // The carried figures now end on 15 June, the 26th birthday itself, which still counts as
    // youth, so the whole 30000 changes rows.
    o.TransitionDate = QDate(2026, 6, 16);
    // The list holds a copy of the opening made before the date changed, so it has to be assigned
    // again.
    Source.OpeningList = {o};
    EXPECT_EQ(Only(2026).Payroll.EmploymentYouth.Revenue, M("30000"));
}

TEST_F(PitYearTest, MergedRecordJoinsBothParts)
{
    Source.PersonList = {Person(1, "Jan", "Obaj", QDate(1980, 1, 1))};
    TContractBill bill = Bill(1, TContractKind::ckMandate, QDate(2026, 3, 10), "1000", "200", "58.40");
    bill.DeductedSocial = M("137.10");
    bill.Health = M("77.66");
    TContractBill lump = Bill(1, TContractKind::ckMandate, QDate(2026, 3, 11), "100", "0", "12");
    lump.TaxMode = TContractTaxMode::ctmLumpSum;
    Source.BillList = {bill, lump};
    TPayrollItem item = Item(1, 7, QDate(2026, 3, 10), "6000", "250", "400");
    item.DeductedSocial = M("822.60");
    item.Health = M("465.97");
    item.Benefit = M("100");
    item.BenefitTax = M("9");
    // The taxable revenue includes the benefit of 100. Once that goes to other sources, 6000 is
    // left for employment.
    item.TaxRevenue = M("6100");
    Source.ItemList = {item};
    Source.ContractList = {Contract(7, 1, QDate(2020, 1, 1))};
    const TPayerPit11 pit = Only(2026);
    EXPECT_TRUE(TPayerPit11Helper::HasCivil(pit));
    EXPECT_TRUE(TPayerPit11Helper::HasPayroll(pit));
    const TContractPit11 m = TPayerPit11Helper::Merged(pit);
    EXPECT_EQ(m.Year, 2026);
    EXPECT_EQ(m.Mandate.Revenue, M("1000"));
    EXPECT_EQ(m.Employment.Revenue, M("6000"));
    EXPECT_EQ(m.OtherSources.Revenue, M("100"));
    EXPECT_EQ(m.EmploymentCostsCode, 1);
    // Both parts are added: 137.10 + 822.60 = 959.70, and likewise for health, 77.66 + 465.97 =
    // 543.63.
    EXPECT_EQ(m.SocialDeductible, M("959.70"));
    EXPECT_EQ(m.Health, M("543.63"));
    EXPECT_EQ(m.EmploymentItemCount, 1);
    EXPECT_EQ(m.BillCount, 1);
    // 1000 + 6000 + 100 = 7100. The lump-sum bill's 100 is in none of the totals.
    EXPECT_EQ(TPayerPit11Helper::TotalRevenue(pit), M("7100"));
    EXPECT_EQ(TPayerPit11Helper::TotalCosts(pit), M("450"));
    // 58.40 + 400, where the 400 already contains the 9 withheld on the benefit.
    EXPECT_EQ(TPayerPit11Helper::TotalAdvance(pit), M("458.40"));
    EXPECT_EQ(TPayerPit11Helper::TotalSocial(pit), M("959.70"));
    EXPECT_EQ(TPayerPit11Helper::TotalHealth(pit), M("543.63"));
    const TContractYearTax tax = TPayerDeclarations::PitMonthTable(Source, 1, 2026);
    // MonthAdvances takes the month's number, 3 for March, while the arrays are indexed from zero,
    // so the same month is LumpSum[2].
    EXPECT_EQ(TContractYearTaxHelper::MonthAdvances(tax, 3), M("458.40"));
    EXPECT_EQ(tax.LumpSum[2], M("12"));
    EXPECT_EQ(PitPayer(Source, Company()).TaxOfficeCode, QStringLiteral("0202"));
}

// The employer's PPK of a leaver's last list reaches the institution the
// month after the payment, when no pay of his carries it: it is his revenue
// from the employment in that month and year, and the PIT-11 shows it.
TEST_F(PitYearTest, LeaversLastEmployerPpkIsRevenueInTheMonthItIsPaid)
{
    Source.PersonList = {Person(1, "Jan", "Odchodzący", QDate(1980, 1, 1)),
                         Person(2, "Ewa", "Grudniowa", QDate(1985, 3, 3), true),
                         Person(3, "Adam", "Pracujący", QDate(1990, 4, 4))};
    Source.ContractList = {Contract(7, 1, QDate(2020, 1, 1), QDate(2026, 3, 31)),
                           Contract(8, 2, QDate(2020, 1, 1), QDate(2025, 11, 30)),
                           Contract(9, 3, QDate(2020, 1, 1))};
    auto ppkItem = [](qint32 person, qint32 contract, const QDate& paid, const char* revenue, const char* costs,
                      const char* tax, const char* employerPpk) {
        TPayrollItem i = Item(person, contract, paid, revenue, costs, tax);
        i.PpkEmployer = M(employerPpk);
        i.Health = M("700");
        return i;
    };
    Source.ItemList = {
        // Left on 31 March; the March list paid on 10 April, its employer
        // PPK of 174.16 paid in May.
        ppkItem(1, 7, QDate(2026, 2, 10), "8830.50", "250", "700", "130.50"),
        ppkItem(1, 7, QDate(2026, 3, 10), "8830.50", "250", "700", "130.50"),
        ppkItem(1, 7, QDate(2026, 4, 10), "11610.88", "250", "900", "174.16"),
        // Left on 30 November 2025: the employer PPK of the last list is
        // revenue of January 2026, the only revenue of that year.
        ppkItem(2, 8, QDate(2025, 12, 10), "6000", "250", "400", "90"),
        // Still working: each month's pay carries the month before's PPK.
        ppkItem(3, 9, QDate(2026, 11, 10), "6000", "250", "400", "90"),
        ppkItem(3, 9, QDate(2026, 12, 10), "6090", "250", "400", "90"),
    };

    const TPayerPit11List list = TPayerDeclarations::PitYear(Source, 1, 2026);
    // Person 2 has no payment dated 2026 and must still be listed, because of the PPK alone.
    ASSERT_EQ(list.size(), 3);
    QHash<qint32, TContractPit11> merged;
    for (const TPayerPit11& pit : list)
        merged[pit.Person.Id] = TPayerPit11Helper::Merged(pit);

    struct Row {
        qint32 person;
        const char* revenue;
        const char* p29;
    };
    // Person 1: 8830.50 + 8830.50 + 11610.88 + 174.16 = 29446.04, only the last PPK being added.
    // Person 3 has no end of contract, so nothing is added to 6000 + 6090.
    const Row rows[] = {{1, "29446.04", "<P_29>29446.04</P_29>"},
                        {2, "90", "<P_29>90.00</P_29>"},
                        {3, "12090", "<P_29>12090.00</P_29>"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.person);
        // value() returns a temporary, which the const reference keeps alive to the end of the
        // loop body.
        const TContractPit11& pit = merged.value(r.person);
        EXPECT_EQ(pit.Employment.Revenue, M(r.revenue));
        const QString xml = TCivilContractDeclarations::Pit11Xml(Payer(), pit, false);
        EXPECT_TRUE(xml.contains(QString::fromUtf8(r.p29))) << xml.toStdString();
        EXPECT_EQ(XmllintErrors(xml, Pit11Schema()), QString());
    }
    // No advance was withheld from that revenue.
    EXPECT_EQ(merged.value(1).Employment.Advance, M("2300"));
    // The 400 was withheld in December 2025 and stays in that year.
    EXPECT_EQ(merged.value(2).Employment.Advance, Currency());
}

// The same PPK of a leaver under 26 is revenue like the rest of his pay: with
// the youth relief it is exempt within what his year left of the limit
// (85,528.00), and taxable past it or where he waived the relief.
TEST_F(PitYearTest, LeaversLastEmployerPpkUnder26FallsUnderTheYouthRelief)
{
    const QDate born(2001, 6, 15);  // 25 all through 2026
    Source.PersonList = {Person(1, "Ola", "Młoda", born, true), Person(2, "Kamil", "Limitowy", born),
                         Person(3, "Piotr", "Zrzekający", born)};
    Source.ContractList = {Contract(7, 1, QDate(2020, 1, 1), QDate(2026, 3, 31)),
                           Contract(8, 2, QDate(2020, 1, 1), QDate(2026, 3, 31)),
                           Contract(9, 3, QDate(2020, 1, 1), QDate(2026, 3, 31))};
    // The March list paid on 10 April; its employer PPK of 174.16 is paid in May.
    auto last = [](qint32 person, qint32 contract, const char* revenue, const char* exempt, bool youth) {
        // The youth flag switches costs and tax to zero together with the relief, so person 3
        // differs from the others by a normally taxed item.
        TPayrollItem i = Item(person, contract, QDate(2026, 4, 10), revenue, youth ? "0" : "250", youth ? "0" : "900");
        i.ExemptRevenue = M(exempt);
        i.Relief = youth ? TBillRelief::brYouth : TBillRelief::brNone;
        i.PpkEmployer = M("174.16");
        return i;
    };
    auto earlier = [](qint32 person, qint32 contract, const char* revenue) {
        TPayrollItem i = Item(person, contract, QDate(2026, 3, 10), revenue, "0", "0");
        i.ExemptRevenue = M(revenue);
        i.Relief = TBillRelief::brYouth;
        return i;
    };
    Source.ItemList = {earlier(1, 7, "8000"), last(1, 7, "8000", "8000", true),
                       // 85,500.00 of the limit used before the PPK: 28.00 left.
                       earlier(2, 8, "77500"), last(2, 8, "8000", "8000", true),
                       last(3, 9, "8000", "0", false)};

    const TPayerPit11List list = TPayerDeclarations::PitYear(Source, 1, 2026);
    ASSERT_EQ(list.size(), 3);
    struct Row {
        qint32 person;
        const char* exempt;
        const char* taxable;
    };
    // Person 1: 8000 + 8000 + 174.16, all within the limit. Person 2: 28.00 of the PPK fills the
    // limit and 174.16 - 28.00 = 146.16 is taxable. Person 3: 8000 + 174.16, all taxable.
    const Row rows[] = {{1, "16174.16", "0"}, {2, "85528", "146.16"}, {3, "0", "8174.16"}};
    for (const TPayerPit11& pit : list) {
        const Row* r = std::find_if(std::begin(rows), std::end(rows),
                                    [&](const Row& x) { return x.person == pit.Person.Id; });
        // Stops before r is dereferenced when the list holds a person who is not in the table.
        ASSERT_NE(r, std::end(rows));
        SCOPED_TRACE(r->person);
        const TContractPit11 merged = TPayerPit11Helper::Merged(pit);
        EXPECT_EQ(merged.ExemptYouthEmployment, M(r->exempt));
        // The taxable part stays in the youth row even for the person without the relief, since
        // age chooses the row. The general row is therefore zero for all three.
        EXPECT_EQ(merged.EmploymentYouth.Revenue, M(r->taxable));
        EXPECT_EQ(merged.Employment.Revenue, Currency());
        EXPECT_EQ(XmllintErrors(TCivilContractDeclarations::Pit11Xml(Payer(), merged, false), Pit11Schema()), QString());
    }
}

// The limit of the youth relief is the one the catalogue holds for the year,
// as the payroll reads it: with a higher limit the leaver's last PPK, which
// 85,528.00 left taxable but for 28.00, is exempt whole.
TEST_F(PitYearTest, LeaversPpkUnder26TakesTheReliefLimitOfTheYear)
{
    const QDate born(2001, 6, 15);
    Source.PersonList = {Person(2, "Kamil", "Limitowy", born)};
    Source.ContractList = {Contract(8, 2, QDate(2020, 1, 1), QDate(2026, 3, 31))};
    TPayrollItem earlier = Item(2, 8, QDate(2026, 3, 10), "77500", "0", "0");
    earlier.ExemptRevenue = M("77500");
    earlier.Relief = TBillRelief::brYouth;
    TPayrollItem last = Item(2, 8, QDate(2026, 4, 10), "8000", "0", "0");
    last.ExemptRevenue = M("8000");
    last.Relief = TBillRelief::brYouth;
    last.PpkEmployer = M("174.16");
    Source.ItemList = {earlier, last};

    struct Row {
        const char* limit;
        const char* exempt;
        const char* taxable;
    };
    // 85,500.00 is used before the PPK in each run. A limit of 90000 has room for all of it, 85500
    // + 174.16 = 85674.16, while 85500 has none and leaves the whole 174.16 taxable.
    const Row rows[] = {{"85528", "85528", "146.16"}, {"90000", "85674.16", "0"}, {"85500", "85500", "174.16"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.limit);
        Source.ReliefLimit = M(r.limit);
        const TPayerPit11List list = TPayerDeclarations::PitYear(Source, 1, 2026);
        ASSERT_EQ(list.size(), 1);
        const TContractPit11 merged = TPayerPit11Helper::Merged(list.first());
        EXPECT_EQ(merged.ExemptYouthEmployment, M(r.exempt));
        EXPECT_EQ(merged.EmploymentYouth.Revenue, M(r.taxable));
    }
    // Asked for the month the PPK became his revenue.
    EXPECT_EQ(Source.ReliefLimitAsked, QDate(2026, 5, 1));
}
