// The payer's ZUS month from records in memory: which documents make which
// RCA lines, RSA entries and side figures, one named row per case.

#include "ZusFixture.h"

#include "declarations/uPayerDeclarations.h"
#include "domain/uMoney.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ZusTest;

namespace {

// One row of the table: Arrange changes a fresh BaseSource(), ZusMonth runs for Year and Month,
// and Check examines the result. Name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct TMonthCase {
    const char* Name;
    int Year;
    int Month;
    std::function<void(TZusMemorySource&)> Arrange;
    std::function<void(const TPayerZusMonth&)> Check;
};

// Holds the company and persons 1 to 5 but no items, bills, absences or rates, so whatever appears
// in a month comes from the case's own Arrange.
TZusMemorySource BaseSource()
{
    TZusMemorySource s;
    s.CompanyRecord = NaturalPersonCompany();
    s.PersonList = {Person(1, "Kowalska", "Anna", "92020256781"), Person(2, "Zieliński", "Piotr", "77030345676"),
                    Person(3, "Bąk", "Tomasz", "75121299019"), Person(4, "Lis", "Ewa", "90121234569"),
                    Person(5, "Mazur", "Karolina", "66010155547")};
    return s;
}

// Returns the first line of the person whose code starts with the prefix, or nullptr. The prefix
// lets a case find a line without fixing the last digits of its code. The pointer leads into
// m.Reports, so it is good only while m lives unchanged.
const TPayerZusReport* Line(const TPayerZusMonth& m, qint32 personId, const char* codePrefix)
{
    for (const TPayerZusReport& r : m.Reports)
        if (r.Report.Person.Id == personId && r.Report.InsuranceCode.startsWith(QString::fromUtf8(codePrefix)))
            return &r;
    return nullptr;
}

// Compares the whole code, unlike Line(), and keeps the order of m.Rsa, so cases may check the
// entries by index.
QList<TPayerRsaEntry> RsaOf(const TPayerZusMonth& m, qint32 personId, const char* code)
{
    QList<TPayerRsaEntry> list;
    for (const TPayerRsaEntry& e : m.Rsa)
        if (e.Person.Id == personId && e.Code == QString::fromUtf8(code))
            list.append(e);
    return list;
}

const QList<TMonthCase>& Cases()
{
    // A local static is built on the first call, so the table does not depend on the order in
    // which globals of different files are initialised.
    static const QList<TMonthCase> cases = {
        {"HealthOnlyAndObligatoryBillsMergeUnderTheObligatoryCode", 2025, 4,
         [](TZusMemorySource& s) {
             // Both bills are for person 3 and paid in April, but under different codes: the first
             // has health insurance only, the second social insurance too.
             s.Bills = {Bill(1, 3, QDate(2025, 4, 5), TContractInsurance::ciHealthOnly, QStringLiteral("041100"), "1000"),
                        Bill(2, 3, QDate(2025, 4, 25), TContractInsurance::ciObligatory, QStringLiteral("041110"), "1000")};
         },
         [](const TPayerZusMonth& m) {
             // ASSERT rather than EXPECT, because first() on an empty list would be invalid; a
             // failed ASSERT leaves the lambda at once.
             ASSERT_EQ(m.Reports.size(), 1);
             const TContractZusReport& r = m.Reports.first().Report;
             EXPECT_EQ(r.InsuranceCode, QStringLiteral("041110"));
             EXPECT_EQ(r.Insurance, TContractInsurance::ciObligatory);
             EXPECT_EQ(r.BillCount, 2);
             // Health adds up over both bills, 1000 + 1000 and 90.00 + 90.00, while the pension
             // base of 1000 comes from the second bill alone.
             EXPECT_EQ(r.HealthBase, M("2000"));
             EXPECT_EQ(r.Health, M("180.00"));
             EXPECT_EQ(r.PensionBase, M("1000"));
             EXPECT_EQ(TPayerZusReportHelper::SourceCaption(m.Reports.first()), QStringLiteral("rachunki"));
         }},
        // Contributions belong to the month the pay is paid in: the March list
        // paid on 10 April is April's, and March holds nothing of it.
        {"MarchItemPaidInAprilIsNotInMarch", 2025, 3,
         [](TZusMemorySource& s) {
             // The item is of the March list but has an April payment date, and the maternity, FEP
             // and day records are filled in too, so that each of them could wrongly show up in
             // March.
             TPayrollItem i = Item(1, 1, 2025, 3, QDate(2025, 4, 10), "5000");
             i.Maternity = M("3000");
             i.MaternityPensionBase = M("3000");
             i.MaternityPension = M("585.60");
             i.MaternityDisability = M("45.00");
             i.Fep = M("75.00");
             s.Items = {i};
             // Marks 2025 as a year in which the payer pays the benefits itself.
             s.PayerPaysIn = {{2025, true}};
             s.DaysOf[1] = {Day(QDate(2025, 3, 30), akMaternity, apZus, "100"),
                            Day(QDate(2025, 3, 31), akMaternity, apZus, "100")};
         },
         [](const TPayerZusMonth& m) {
             // Even the maternity days dated 30 and 31 March stay out, because they follow the
             // payment of the list and not their own dates.
             EXPECT_TRUE(m.Reports.isEmpty());
             EXPECT_TRUE(m.Rsa.isEmpty());
             EXPECT_TRUE(m.SicknessBenefits.isZero());
             EXPECT_TRUE(m.Fep.isZero());
         }},
        {"MarchItemPaidInAprilGivesAprilContributionsMaternityLineAndRsaDays", 2025, 4,
         [](TZusMemorySource& s) {
             // The same records as in the case before, now seen from April; keep the two in step,
             // since together they show that nothing is lost or counted twice.
             TPayrollItem i = Item(1, 1, 2025, 3, QDate(2025, 4, 10), "5000");
             i.Maternity = M("3000");
             i.MaternityPensionBase = M("3000");
             i.MaternityPension = M("585.60");
             i.MaternityDisability = M("45.00");
             i.Fep = M("75.00");
             s.Items = {i};
             s.PayerPaysIn = {{2025, true}};
             s.DaysOf[1] = {Day(QDate(2025, 3, 30), akMaternity, apZus, "100"),
                            Day(QDate(2025, 3, 31), akMaternity, apZus, "100")};
         },
         [](const TPayerZusMonth& m) {
             // One payroll item gives two lines for the same person: the pay under 011000 and the
             // maternity benefit under 124000.
             ASSERT_EQ(m.Reports.size(), 2);
             const TPayerZusReport* pay = Line(m, 1, "0110");
             ASSERT_NE(pay, nullptr);
             EXPECT_EQ(pay->Report.PensionBase, M("5000"));
             EXPECT_EQ(pay->Report.PensionInsured, M("488.00"));
             EXPECT_EQ(m.Fep, M("75.00"));
             const TPayerZusReport* maternity = Line(m, 1, "1240");
             ASSERT_NE(maternity, nullptr);
             const TPayerZusReport& r = *maternity;
             EXPECT_EQ(r.Report.InsuranceCode, QStringLiteral("124000"));
             EXPECT_EQ(r.Report.PensionBase, M("3000"));
             // The maternity contributions go to the budget fields: 19.52% of 3000 is 585.60 and
             // 1.5% is 45.00, as set on the item.
             EXPECT_EQ(r.PensionBudget, M("585.60"));
             EXPECT_EQ(r.DisabilityBudget, M("45.00"));
             EXPECT_EQ(TPayerZusReportHelper::SourceCaption(r),
                       QStringLiteral("zasiłek macierzyński (składki z budżetu państwa)"));
             // The entry keeps its March dates although it is reported in April, and two adjoining
             // days become one entry. Its amount is the sum of the day records, 2 x 100 = 200, not
             // the 3000 of the item's Maternity field.
             const QList<TPayerRsaEntry> days = RsaOf(m, 1, "311");
             ASSERT_EQ(days.size(), 1);
             EXPECT_EQ(days.first().DateFrom, QDate(2025, 3, 30));
             EXPECT_EQ(days.first().DateTo, QDate(2025, 3, 31));
             EXPECT_EQ(days.first().Days, 2);
             EXPECT_EQ(days.first().Amount, M("200"));
             EXPECT_EQ(m.SicknessBenefits, M("200"));
         }},
        // A December list paid in January is January's, in the new year.
        {"DecemberListPaidInJanuaryIsJanuarys", 2026, 1,
         [](TZusMemorySource& s) {
             // The second item belongs to the January list but is paid in February. It is there to
             // be left out: a selection by list month would give 6000, and one that took both
             // would give 11000.
             s.Items = {Item(1, 2, 2025, 12, QDate(2026, 1, 9), "5000"), Item(2, 2, 2026, 1, QDate(2026, 2, 10), "6000")};
         },
         [](const TPayerZusMonth& m) {
             ASSERT_EQ(m.Reports.size(), 1);
             EXPECT_EQ(m.Reports.first().Report.PensionBase, M("5000"));
         }},
        {"SickPayDaysWithAGapMakeTwoRsaEntries", 2025, 4,
         [](TZusMemorySource& s) {
             // The approved item paid in April brings the person's April days into the month.
             s.Items = {Item(1, 2, 2025, 4, QDate(2025, 4, 30), "5000")};
             // Nothing is recorded from 10 to 13 April, and that hole is what splits the sickness
             // into two runs.
             s.DaysOf[2] = {Day(QDate(2025, 4, 7), akSickness, apEmployer, "80.10"),
                            Day(QDate(2025, 4, 8), akSickness, apEmployer, "80.10"),
                            Day(QDate(2025, 4, 9), akSickness, apEmployer, "80.10"),
                            Day(QDate(2025, 4, 14), akSickness, apEmployer, "80.10"),
                            Day(QDate(2025, 4, 15), akSickness, apEmployer, "80.10")};
         },
         [](const TPayerZusMonth& m) {
             const QList<TPayerRsaEntry> e = RsaOf(m, 2, "331");
             ASSERT_EQ(e.size(), 2);
             // The first run is 7 to 9 April, 3 x 80.10 = 240.30; the second starts on the 14th
             // and has 2 days.
             EXPECT_EQ(e[0].DateFrom, QDate(2025, 4, 7));
             EXPECT_EQ(e[0].DateTo, QDate(2025, 4, 9));
             EXPECT_EQ(e[0].Days, 3);
             EXPECT_EQ(e[0].Amount, M("240.30"));
             EXPECT_EQ(e[1].DateFrom, QDate(2025, 4, 14));
             EXPECT_EQ(e[1].Days, 2);
             // The entry takes over the insurance code of the person's payroll item.
             EXPECT_EQ(e[0].InsuranceCode, QStringLiteral("011000"));
             // Employer sick pay is no benefit paid on behalf of ZUS.
             EXPECT_TRUE(m.SicknessBenefits.isZero());
         }},
        {"ChildcareLeaveOnTenOfThirtyDaysTakesAThirdOfTheBase", 2025, 4,
         [](TZusMemorySource& s) {
             // BaseSource() sets no rates, and the childcare contributions are calculated here
             // instead of being read from a record, so the case has to supply them.
             s.Rates = std::make_shared<TFixedRates>();
             // The answer depends on the start date asked for. The real base comes back only for 1
             // March; any other start gives 1 and makes the checks below fail.
             s.ParentalBase = [](qint32, const QDate& start, const QDate&) {
                 return start == QDate(2025, 3, 1) ? M("3499.50") : M("1");
             };
             s.HealthBaseOfChildcare = M("620.00");
             // Two absences that touch, 1 to 31 March and 1 to 10 April, must be treated as one
             // leave. If April were taken alone, the base would be asked for with a start of 1
             // April.
             s.AbsenceList = {Absence(1, 4, akParentalLeave, QDate(2025, 3, 1), QDate(2025, 3, 31)),
                              Absence(2, 4, akParentalLeave, QDate(2025, 4, 1), QDate(2025, 4, 10))};
         },
         [](const TPayerZusMonth& m) {
             const TPayerZusReport* r = Line(m, 4, "1211");
             ASSERT_NE(r, nullptr);
             EXPECT_EQ(r->Report.InsuranceCode, QStringLiteral("121100"));
             // 10 of April's 30 days: 3499.50 x 10 / 30 = 1166.50.
             EXPECT_EQ(r->Report.PensionBase, M("1166.50"));
             // The health base is not reduced by days; the whole 620.00 stays, and 9% of it is
             // 55.80.
             EXPECT_EQ(r->Report.HealthBase, M("620.00"));
             // 19.52 and 8.00 are the payer and insured shares of TFixedRates added together. The
             // percentage is applied to the reduced base, with the same rounding helper used for
             // the expected value.
             EXPECT_EQ(r->PensionBudget, ApplyPercent(M("1166.50"), M("19.52")));
             EXPECT_EQ(r->DisabilityBudget, ApplyPercent(M("1166.50"), M("8.00")));
             EXPECT_EQ(r->HealthBudget, M("55.80"));
         }},
        {"ChildcareHealthBaseComesFromTheIndicator", 2025, 4,
         [](TZusMemorySource& s) {
             s.Rates = std::make_shared<TFixedRates>();
             s.ParentalBase = [](qint32, const QDate&, const QDate&) { return M("3499.50"); };
             // Differs from the 620.00 of the case before, so a health base fixed in the
             // calculation would be noticed.
             s.HealthBaseOfChildcare = M("700.00");
             s.AbsenceList = {Absence(2, 4, akParentalLeave, QDate(2025, 4, 1), QDate(2025, 4, 30))};
         },
         [](const TPayerZusMonth& m) {
             const TPayerZusReport* r = Line(m, 4, "1211");
             ASSERT_NE(r, nullptr);
             // The leave covers all 30 days of April, so the pension base stays whole, and 9% of
             // 700.00 gives 63.00.
             EXPECT_EQ(r->Report.PensionBase, M("3499.50"));
             EXPECT_EQ(r->Report.HealthBase, M("700.00"));
             EXPECT_EQ(r->HealthBudget, M("63.00"));
         }},
        {"OnlyDraftsGiveAnEmptyMonthWithDrafts", 2025, 4,
         [](TZusMemorySource& s) {
             // All three documents are drafts with an April payment date, so none may give a line,
             // yet the month must still tell that drafts are waiting.
             s.Items = {Item(1, 2, 2025, 4, QDate(2025, 4, 30), "5000", prsDraft)};
             s.Bills = {Bill(1, 3, QDate(2025, 4, 5), TContractInsurance::ciObligatory, QStringLiteral("041100"), "100",
                             TContractBillStatus::cbsDraft),
                        Bill(2, 3, QDate(2025, 4, 5), TContractInsurance::ciNone, QString(), "100",
                             TContractBillStatus::cbsDraft, TContractKind::ckSpecificWork)};
         },
         [](const TPayerZusMonth& m) {
             EXPECT_TRUE(TPayerZusMonthHelper::IsEmpty(m));
             EXPECT_TRUE(TPayerZusMonthHelper::HasDrafts(m));
             // One and not two: the draft for specific work without insurance is not counted, as
             // it would bring no contributions once approved.
             EXPECT_EQ(m.BillDrafts, 1);
             EXPECT_EQ(m.PayrollDrafts, 1);
         }},
        {"SpecificWorkBillOfOwnEmployeeJoinsTheEmployeeLine", 2025, 4,
         [](TZusMemorySource& s) {
             // Person 2 has a payroll item and a bill under the same code 011000. Person 3 has
             // only a bill without insurance, which must give no line.
             s.Items = {Item(1, 2, 2025, 4, QDate(2025, 4, 30), "5000")};
             s.Bills = {Bill(1, 2, QDate(2025, 4, 20), TContractInsurance::ciObligatory, QStringLiteral("011000"), "1000",
                             TContractBillStatus::cbsApproved, TContractKind::ckSpecificWork),
                        Bill(2, 3, QDate(2025, 4, 20), TContractInsurance::ciNone, QString(), "1000",
                             TContractBillStatus::cbsApproved, TContractKind::ckSpecificWork)};
         },
         [](const TPayerZusMonth& m) {
             ASSERT_EQ(m.Reports.size(), 1);
             const TPayerZusReport& r = m.Reports.first();
             EXPECT_EQ(r.Report.Person.Id, 2);
             // 5000 from the list and 1000 from the bill. BillCount is 2 because the payroll item
             // counts as a document beside the bill.
             EXPECT_EQ(r.Report.PensionBase, M("6000"));
             EXPECT_EQ(r.Report.BillCount, 2);
             EXPECT_EQ(TPayerZusReportHelper::SourceCaption(r), QStringLiteral("lista płac i rachunki"));
         }},
        {"MandateBillOfEmployeeUnderMandateCodeIsASecondLine", 2025, 4,
         [](TZusMemorySource& s) {
             s.Items = {Item(1, 2, 2025, 4, QDate(2025, 4, 30), "5000")};
             // The same person, but code 041100 instead of the employee's 011000, which keeps the
             // bill on a line of its own.
             s.Bills = {Bill(1, 2, QDate(2025, 4, 20), TContractInsurance::ciObligatory, QStringLiteral("041100"), "1000")};
         },
         [](const TPayerZusMonth& m) {
             ASSERT_EQ(m.Reports.size(), 2);
             // Lines of one person come in the order of their codes, so checking by index is sound
             // here.
             EXPECT_EQ(m.Reports[0].Report.InsuranceCode, QStringLiteral("011000"));
             EXPECT_EQ(m.Reports[1].Report.InsuranceCode, QStringLiteral("041100"));
             // Counts persons, not lines: two lines of person 2 are one insured.
             EXPECT_EQ(TPayerZusMonthHelper::InsuredCount(m), 1);
         }},
        {"PpkOfAPersonWithoutLineOrContractIsA3000Line", 2025, 4,
         [](TZusMemorySource& s) {
             s.Items = {Item(1, 2, 2025, 4, QDate(2025, 4, 30), "5000")};
             // Stands in for the PPK calculation and ignores its arguments. Person 2 has a line to
             // receive the amount, person 5 has neither item nor bill.
             s.Ppk = [](qint32, const TPayrollItems&, const TContractBills&, int, int) {
                 return TZusPpkTransfers{{2, false, QStringLiteral("011000"), 1, 1, QDate(2025, 5, 9), M("75.00")},
                                         {5, false, QStringLiteral("011010"), 1, 2, QDate(2025, 4, 10), M("30.00")}};
             };
         },
         [](const TPayerZusMonth& m) {
             ASSERT_EQ(m.Reports.size(), 2);
             // The transfer dated 9 May still counts in April: the callback decides what belongs
             // to the month, and the date does not filter it again.
             EXPECT_EQ(Line(m, 2, "0110")->PpkEmployer, M("75.00"));
             const TPayerZusReport* only = Line(m, 5, "3000");
             ASSERT_NE(only, nullptr);
             // Code 011010 becomes 300010: the first four digits are replaced and the last two are
             // kept.
             EXPECT_EQ(only->Report.InsuranceCode, QStringLiteral("300010"));
             EXPECT_TRUE(only->PpkOnly);
             EXPECT_EQ(only->PpkEmployer, M("30.00"));
             // A line with PPK only does not make its person insured, so the count stays 1, but
             // its 30.00 is in the employer total: 75.00 + 30.00 = 105.00.
             EXPECT_EQ(TPayerZusMonthHelper::InsuredCount(m), 1);
             EXPECT_EQ(TPayerZusMonthHelper::PpkEmployerTotal(m), M("105.00"));
         }},
        {"RehabilitationPaidByThePayerCountsOneDay", 2025, 4,
         [](TZusMemorySource& s) {
             s.Items = {Item(1, 2, 2025, 4, QDate(2025, 4, 30), "5000")};
             s.PayerPaysIn = {{2025, true}};
             TAbsenceDay a = Day(QDate(2025, 4, 1), akRehabilitation, apZus, "50");
             TAbsenceDay b = Day(QDate(2025, 4, 2), akRehabilitation, apZus, "50");
             s.DaysOf[2] = {a, b};
         },
         [](const TPayerZusMonth& m) {
             const QList<TPayerRsaEntry> e = RsaOf(m, 2, "321");
             ASSERT_EQ(e.size(), 1);
             // Days is 1 although two day records stand behind the entry, while the amount still
             // sums both, 50 + 50. Other codes, such as 311 and 331, count the days themselves.
             EXPECT_EQ(e.first().Days, 1);
             EXPECT_EQ(e.first().Amount, M("100"));
         }},
        {"UnpaidLeaveIsABreakWithoutAmount", 2025, 4,
         [](TZusMemorySource& s) {
             s.Items = {Item(1, 2, 2025, 4, QDate(2025, 4, 30), "5000")};
             s.AbsenceList = {Absence(1, 2, akUnpaidLeave, QDate(2025, 4, 22), QDate(2025, 4, 23))};
             // The days carry apNone and the default pay of "0", so the entry reports the length
             // of the break, 2 days, with a zero amount.
             s.DaysOf[2] = {Day(QDate(2025, 4, 22), akUnpaidLeave, apNone), Day(QDate(2025, 4, 23), akUnpaidLeave, apNone)};
         },
         [](const TPayerZusMonth& m) {
             const QList<TPayerRsaEntry> e = RsaOf(m, 2, "111");
             ASSERT_EQ(e.size(), 1);
             EXPECT_EQ(e.first().Days, 2);
             EXPECT_TRUE(e.first().Amount.isZero());
         }},
        {"MaternityWithoutPaymentGivesAZeroLine", 2025, 4,
         [](TZusMemorySource& s) {
             s.PayerPaysIn = {{2025, true}};
             // The leave runs through the whole of April and there is no payroll item at all, so
             // the line can only come from the absence.
             s.AbsenceList = {Absence(1, 1, akMaternity, QDate(2025, 3, 20), QDate(2025, 8, 6))};
             s.DaysOf[1] = {Day(QDate(2025, 4, 29), akMaternity, apZus, "100"),
                            Day(QDate(2025, 4, 30), akMaternity, apZus, "100")};
         },
         [](const TPayerZusMonth& m) {
             ASSERT_EQ(m.Reports.size(), 1);
             const TPayerZusReport& r = m.Reports.first();
             EXPECT_EQ(r.Report.InsuranceCode, QStringLiteral("124000"));
             // The flag tells this zero line apart from one with a paid benefit, and the caption
             // depends on it.
             EXPECT_TRUE(r.MaternityNoPayment);
             EXPECT_TRUE(r.Report.PensionBase.isZero());
             EXPECT_EQ(TPayerZusReportHelper::SourceCaption(r),
                       QStringLiteral("zasiłek macierzyński - bez wypłaty w miesiącu (zerowa podstawa)"));
             // Days the payer pays are no break; nothing was paid in April.
             EXPECT_TRUE(m.Rsa.isEmpty());
         }},
        {"ParentalTopUpAddsA329EntryWithTheWholeTopUp", 2025, 4,
         [](TZusMemorySource& s) {
             // The base of "0" keeps ordinary pay and its contributions out, leaving the top-up
             // and the benefit days.
             TPayrollItem i = Item(1, 1, 2025, 4, QDate(2025, 4, 30), "0");
             i.ParentalTopUp = M("300");
             s.Items = {i};
             s.PayerPaysIn = {{2025, true}};
             s.DaysOf[1] = {Day(QDate(2025, 4, 1), akMaternity, apZus, "100"),
                            Day(QDate(2025, 4, 2), akMaternity, apZus, "100"),
                            Day(QDate(2025, 4, 3), akMaternity, apZus, "100")};
         },
         [](const TPayerZusMonth& m) {
             const QList<TPayerRsaEntry> topUp = RsaOf(m, 1, "329");
             ASSERT_EQ(topUp.size(), 1);
             EXPECT_EQ(topUp.first().Days, 3);
             // The top-up is stored once on the item and is not divided: the 329 entry takes all
             // 300 for the three days. The same days also give a 311 entry of 3 x 100, hence a
             // benefits total of 600.
             EXPECT_EQ(topUp.first().Amount, M("300"));
             ASSERT_EQ(RsaOf(m, 1, "311").size(), 1);
             EXPECT_EQ(m.ParentalTopUps, M("300"));
             EXPECT_EQ(TPayerZusMonthHelper::BenefitsTotal(m), M("600"));
         }},
        {"AlternatingCodesGiveOneEntryPerRun", 2025, 4,
         [](TZusMemorySource& s) {
             s.Items = {Item(1, 2, 2025, 4, QDate(2025, 4, 30), "5000")};
             s.PayerPaysIn = {{2025, true}};
             // Three adjoining days whose payer changes each time: employer days are coded 331 and
             // days paid by ZUS 313.
             s.DaysOf[2] = {Day(QDate(2025, 4, 7), akSickness, apEmployer, "80"),
                            Day(QDate(2025, 4, 8), akSickness, apZus, "70"),
                            Day(QDate(2025, 4, 9), akSickness, apEmployer, "80")};
         },
         [](const TPayerZusMonth& m) {
             // Days 7 and 9 share a code but must not be joined across the 8th, or the entry would
             // cover a day that belongs to another code. Only that day's 70 is a benefit.
             EXPECT_EQ(RsaOf(m, 2, "331").size(), 2);
             EXPECT_EQ(RsaOf(m, 2, "313").size(), 1);
             EXPECT_EQ(m.SicknessBenefits, M("70"));
         }},
        {"JanuaryCountsDecemberPaymentsWithJanuaryIncomeForPpk", 2025, 1,
         [](TZusMemorySource& s) {
             s.Items = {Item(1, 2, 2024, 12, QDate(2024, 12, 20), "5000"), Item(2, 2, 2025, 1, QDate(2025, 1, 31), "5000")};
             // Gives a transfer only if the December 2024 item is among the items handed over
             // while January 2025 is asked for. ZusMonth must therefore pass on more than the
             // items paid in the month itself.
             s.Ppk = [](qint32, const TPayrollItems& items, const TContractBills&, int year, int month) {
                 TZusPpkTransfers list;
                 for (const TPayrollItem& i : items)
                     if (i.Year == 2024 && i.Month == 12 && year == 2025 && month == 1)
                         list.append({i.PersonId, false, i.InsuranceCode, 1, 1, i.PaymentDate, M("50")});
                 return list;
             };
         },
         [](const TPayerZusMonth& m) {
             ASSERT_EQ(m.Reports.size(), 1);
             // The 50 from December's item lands on the person's January line, which exists thanks
             // to the January item.
             EXPECT_EQ(m.Reports.first().PpkEmployer, M("50"));
         }},
        {"FepPersonsWithBlankPositionsCountAsPositions", 2025, 4,
         [](TZusMemorySource& s) {
             // Item() sets no position on either record. Blank positions must count one per person
             // and not merge into a single blank one.
             TPayrollItem a = Item(1, 1, 2025, 4, QDate(2025, 4, 30), "5000");
             TPayrollItem b = Item(2, 2, 2025, 4, QDate(2025, 4, 30), "5000");
             a.Fep = M("75.00");
             b.Fep = M("75.00");
             s.Items = {a, b};
         },
         [](const TPayerZusMonth& m) {
             EXPECT_EQ(m.FepCount, 2);
             EXPECT_EQ(m.FepPositions, 2);
             EXPECT_EQ(m.Fep, M("150.00"));
         }},
    };
    return cases;
}

// Carries no state of its own; each case makes its own source in the test body.
class ZusMonthCases : public ::testing::TestWithParam<TMonthCase> {};

TEST_P(ZusMonthCases, GivesTheExpectedLines)
{
    // A new source for every case, since Arrange changes it and nothing may leak into the next
    // one.
    TZusMemorySource source = BaseSource();
    GetParam().Arrange(source);
    // The 1 is the company id that the fixture's records carry.
    GetParam().Check(TPayerDeclarations::ZusMonth(source, 1, GetParam().Year, GetParam().Month));
}

INSTANTIATE_TEST_SUITE_P(Months, ZusMonthCases, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TMonthCase>& info) { return std::string(info.param.Name); });

TEST(ZusMonth, ReportsAreSortedByNameWithLettersFoldedAndOthersByCode)
{
    TZusMemorySource source = BaseSource();
    // Replaces the base persons. The list order differs from the expected one, and "adam" in lower
    // case would come last if capitals were not folded.
    source.PersonList = {Person(1, "Żak", "Anna", "92020256781"), Person(2, "adam", "Piotr", "77030345676"),
                         Person(3, "Bąk", "Tomasz", "75121299019"), Person(4, "Bak", "Ewa", "90121234569")};
    for (qint32 id = 1; id <= 4; ++id)
        source.Items.append(Item(id, id, 2025, 4, QDate(2025, 4, 30), "5000"));
    const TPayerZusMonth m = TPayerDeclarations::ZusMonth(source, 1, 2025, 4);
    QStringList names;
    for (const TPayerZusReport& r : m.Reports)
        names << r.Report.Person.LastName;
    // "ą" sorts by its code after every ASCII letter, not as Polish collation would.
    EXPECT_EQ(names, (QStringList{QStringLiteral("adam"), QStringLiteral("Bak"), QStringLiteral("Bąk"),
                                  QStringLiteral("Żak")}));
}

TEST(ZusMonth, DueDateFollowsThePayersKind)
{
    TZusMemorySource source = BaseSource();
    TPayerZusMonth m = TPayerDeclarations::ZusMonth(source, 1, 2025, 12);
    // December's deadline falls in January, so the year has to move on as well.
    EXPECT_EQ(TPayerZusMonthHelper::DueDate(m), QDate(2026, 1, 20));
    // Clearing the first name alone is enough for the payer to stop counting as a natural person.
    source.CompanyRecord.FirstName.clear();
    m = TPayerDeclarations::ZusMonth(source, 1, 2025, 12);
    EXPECT_EQ(TPayerZusMonthHelper::DueDate(m), QDate(2026, 1, 15));
    // Set on the finished month: DueDate() looks at PayerKind each time and keeps no earlier
    // answer.
    m.PayerKind = TZusPayerKind::zpkBudgetUnit;
    EXPECT_EQ(TPayerZusMonthHelper::DueDate(m), QDate(2026, 1, 5));
    // The kind stored with the payer settings decides, not the names.
    source.Kind = TZusPayerKind::zpkBudgetUnit;
    // The month has to be built again, because m holds the kind found in the earlier run.
    m = TPayerDeclarations::ZusMonth(source, 1, 2025, 12);
    EXPECT_EQ(m.PayerKind, TZusPayerKind::zpkBudgetUnit);
    EXPECT_EQ(TPayerZusMonthHelper::DueDate(m), QDate(2026, 1, 5));
}

TEST(ZusMonth, AccidentRateComesFromTheMonthsListElseFromTheRates)
{
    TZusMemorySource source = BaseSource();
    // With neither a payroll list nor rates in the source the answer is zero, not an error.
    EXPECT_TRUE(TPayerDeclarations::PayerAccidentRate(source, 1, 2025, 4).isZero());
    TPayroll list;
    // The list carries the same company, year and month as the question asked below.
    list.CompanyId = 1;
    list.Year = 2025;
    list.Month = 4;
    list.AccidentRate = M("0.93");
    source.PayrollList = {list};
    EXPECT_EQ(TPayerDeclarations::PayerAccidentRate(source, 1, 2025, 4), M("0.93"));
}

}  // namespace
