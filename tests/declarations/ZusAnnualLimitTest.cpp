// The month in which the annual limit of the pension and disability base is
// exceeded at this payer: its RCA lines carry field III.B p2 = 2, the months
// before and after do not. First from records in memory, one named row per
// case, then a stored year run through payroll and contract storage, the
// month's KEDU file and the official schema.

#include "ZusFixture.h"

#include "declarations/uPayerDeclarations.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ZusTest;

namespace {

// "10/1/011000": the month, the person and the title code of every line of
// 2025 that reports the limit exceeded.
QStringList MarkedLines(TZusMemorySource& source)
{
    QStringList marked;
    for (int month = 1; month <= 12; ++month)
        for (const TPayerZusReport& r : TPayerDeclarations::ZusMonth(source, 1, 2025, month).Reports)
            if (r.LimitExceeded)
                marked << QStringLiteral("%1/%2/%3").arg(month).arg(r.Report.Person.Id).arg(r.Report.InsuranceCode);
    return marked;
}

// An approved item with the pension base its calculation left within the limit.
TPayrollItem LimitedItem(qint32 id, qint32 personId, int listMonth, const QDate& paid, const char* base,
                         const char* pensionBase, TPayrollStatus status = prsApproved)
{
    TPayrollItem i = Item(id, personId, 2025, listMonth, paid, base, status);
    i.PensionBase = M(pensionBase);
    return i;
}

TContractBill LimitedBill(qint32 id, qint32 personId, const QDate& paid, const QString& code, const char* base,
                          const char* pensionBase, TContractKind kind = TContractKind::ckMandate)
{
    TContractBill b = Bill(id, personId, paid, TContractInsurance::ciObligatory, code, base,
                           TContractBillStatus::cbsApproved, kind);
    b.PensionBase = M(pensionBase);
    return b;
}

// Monthly pay of the base on lists of January to December paid on the 10th
// of the next month, each item's pension base cut as the calculation cuts it
// by what was paid before in the calendar year.
TPayrollItems PaidOnTheTenth(qint32 personId, int base)
{
    TPayrollItems items;
    int before = 0;
    for (int m = 1; m <= 12; ++m) {
        const QDate paid = m == 12 ? QDate(2026, 1, 10) : QDate(2025, m + 1, 10);
        const int within = paid.year() == 2026 ? base : std::max(0, std::min(base, 260190 - before));
        before += within;
        items << LimitedItem(100 + m, personId, m, paid, QByteArray::number(base).constData(),
                             QByteArray::number(within).constData());
    }
    return items;
}

struct TLimitCase {
    const char* Name;
    std::function<void(TZusMemorySource&)> Arrange;
    QStringList Marked;
};

const QList<TLimitCase>& LimitCases()
{
    static const QList<TLimitCase> cases = {
        // 240,000 paid up to September leaves 20,190 of the September list
        // paid on 10 October; November and December pay no pension
        // contributions and report nothing more.
        {"SalaryCrossingTheLimitIsReportedInTheMonthOfItsPayment",
         [](TZusMemorySource& s) { s.Items = PaidOnTheTenth(1, 30000); },
         {QStringLiteral("10/1/011000")}},
        // Ten payments of 26,019 reach 260,190 exactly in November without an
        // excess; the pay of December is the first above the limit.
        {"BaseReachingTheLimitExactlyIsExceededByTheNextPay",
         [](TZusMemorySource& s) { s.Items = PaidOnTheTenth(1, 26019); },
         {QStringLiteral("12/1/011000")}},
        {"ContractorsMandateBillsReportTheLimitToo",
         [](TZusMemorySource& s) {
             for (int m = 1; m <= 12; ++m)
                 s.Bills << LimitedBill(m, 3, QDate(2025, m, 20), QStringLiteral("041100"), "40000",
                                        m < 7 ? "40000" : m == 7 ? "20190" : "0");
         },
         {QStringLiteral("7/3/041100")}},
        // A bill paid before the crossing pay of the month kept its whole
        // base: only the line whose base was cut is marked.
        {"OnlyTheLineWhoseBaseWasCutIsMarked",
         [](TZusMemorySource& s) {
             s.Items = PaidOnTheTenth(2, 30000);
             s.Bills = {LimitedBill(1, 2, QDate(2025, 10, 1), QStringLiteral("041100"), "1000", "1000"),
                        LimitedBill(2, 2, QDate(2025, 11, 20), QStringLiteral("041100"), "1000", "0")};
         },
         {QStringLiteral("10/2/011000")}},
        // The specific-work bill of the payer's own employee joins the
        // employee's line, which reports the limit the bill crossed.
        {"OwnEmployeesBillCrossingTheLimitMarksTheJoinedLine",
         [](TZusMemorySource& s) {
             for (int m = 1; m <= 6; ++m)
                 s.Items << LimitedItem(m, 1, m, QDate(2025, m, 28), "40000", "40000");
             s.Items << LimitedItem(7, 1, 7, QDate(2025, 7, 28), "10000", "10000");
             s.Bills = {LimitedBill(1, 1, QDate(2025, 7, 30), QStringLiteral("011000"), "15000", "10190",
                                    TContractKind::ckSpecificWork)};
         },
         {QStringLiteral("7/1/011000")}},
        // A draft is not declared: the approved list after it is the first
        // document of the year with its base cut.
        {"CutDraftIsNotDeclared",
         [](TZusMemorySource& s) {
             s.Items = PaidOnTheTenth(1, 30000).mid(0, 10);
             s.Items[8].PayrollStatus = prsDraft;
         },
         {QStringLiteral("11/1/011000")}},
        // The budget-financed maternity line of the month is not the pay's
        // line and stays unmarked.
        {"MaternityLineOfTheMonthIsNotMarked",
         [](TZusMemorySource& s) {
             s.Items = PaidOnTheTenth(1, 30000);
             s.Items[8].Maternity = M("3000");
         },
         {QStringLiteral("10/1/011000")}},
    };
    return cases;
}

void PrintTo(const TLimitCase& c, std::ostream* os) { *os << c.Name; }

class ZusAnnualLimit : public ::testing::TestWithParam<TLimitCase> {};

TEST_P(ZusAnnualLimit, IsReportedOnceInTheMonthItIsExceeded)
{
    TZusMemorySource source;
    source.CompanyRecord = NaturalPersonCompany();
    source.PersonList = {Person(1, "Kowalska", "Anna", "92020256781"), Person(2, "Zieliński", "Piotr", "77030345676"),
                         Person(3, "Bąk", "Tomasz", "75121299019")};
    GetParam().Arrange(source);
    EXPECT_EQ(MarkedLines(source), GetParam().Marked);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZusAnnualLimit, ::testing::ValuesIn(LimitCases()),
                         [](const ::testing::TestParamInfo<TLimitCase>& info) { return std::string(info.param.Name); });

// The writer puts code 2 into the line's field 2, between the title code and
// the working time, and the file stays valid; an unmarked line has no field 2.
TEST(ZusAnnualLimitFile, MarkedLineCarriesCodeTwoAndValidates)
{
    TZusMemorySource source;
    source.CompanyRecord = NaturalPersonCompany();
    source.PersonList = {Person(1, "Kowalska", "Anna", "92020256781"), Person(3, "Bąk", "Tomasz", "75121299019")};
    source.Items = PaidOnTheTenth(1, 30000);
    source.Bills = {LimitedBill(1, 3, QDate(2025, 10, 20), QStringLiteral("041100"), "3000", "3000")};
    const TPayerZusMonth october = TPayerDeclarations::ZusMonth(source, 1, 2025, 10);
    const QString xml = KeduMonthDocuments(NewKeduPayer(source.CompanyRecord, QStringLiteral("85050523457"),
                                                        TZusPayerKind::zpkOther),
                                           october, TPayerOwnerZus(), M("1.67"), QDate(2025, 11, 5),
                                           PelvoKeduProgram());
    EXPECT_TRUE(xml.contains(QStringLiteral("<B><p1><p1>0110</p1><p2>0</p2><p3>0</p3></p1><p2>2</p2><p3><p1>1</p1>"
                                            "<p2>1</p2></p3><p4>20190.00</p4><p5>30000.00</p5>")))
        << qPrintable(xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("<B><p1><p1>0411</p1><p2>0</p2><p3>0</p3></p1><p4>3000.00</p4>")))
        << qPrintable(xml);
    EXPECT_EQ(xml.count(QStringLiteral("</p3></p1><p2>2</p2>")), 1);
    QTemporaryDir dir;
    EXPECT_EQ(SaveAndValidate(xml, dir.filePath(KeduMonthFileName(2025, 10))), QString());
}

}  // namespace
