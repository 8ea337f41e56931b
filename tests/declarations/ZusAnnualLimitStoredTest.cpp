// A stored year on a real SQLite file: employees' lists paid on the 10th of
// the next month and a contractor's mandate bills, calculated and approved
// through payroll and contract storage. The month files written from it
// report the annual limit of the pension base exceeded once per person, in
// the month whose documents the limit first cut, and every file validates
// against KEDU 5.7.

#include "tests/payroll_storage/PayrollItemsFixture.h"

#include "declarations/uKeduMonth.h"
#include "declarations/uPayerDeclarations.h"
#include "declarations/uZusStorageSource.h"
#include "domain/uCivilContractHelpers.h"

#include "ZusFixture.h"

namespace {

const QString User = QStringLiteral("kadry");

class ZusAnnualLimitStored : public TPayrollBillsTest {
protected:
    void SetPesel(qint32 personId, const char* pesel)
    {
        Db->ExecSQL(QStringLiteral("UPDATE umowa_wykonawca SET pesel = :p WHERE id = :id"),
                    {{QStringLiteral("p"), QString::fromUtf8(pesel)}, {QStringLiteral("id"), personId}});
    }

    // Monthly mandate bills of the amount, each paid on the 20th and approved.
    void MandateBills(qint32 personId, const char* amount)
    {
        TCivilContract c = NewCivilContract(CompanyId, personId, TContractKind::ckMandate, QDate(2025, 1, 2));
        c.Number = QStringLiteral("UZ/1/2025");
        c.Subject = QStringLiteral("Doradztwo");
        c.EndDate = QDate(2025, 12, 31);
        c.Amount = M(amount);
        Payroll->Persons().SaveContract(c, User);
        for (int m = 1; m <= 12; ++m) {
            TContractBill b = NewContractBill(c, QDate(2025, m, 20));
            b.Number = QStringLiteral("R/%1/2025").arg(m);
            Payroll->Persons().Calculate(b);
            Payroll->Persons().SaveBill(b, User);
            Payroll->Persons().ApproveBill(b.Id, User);
        }
    }
};

TEST_F(ZusAnnualLimitStored, MonthOfCrossingCarriesCodeTwoAndEveryFileValidates)
{
    SetPesel(Employee, "92020256781");
    Hire("30000");
    const qint32 exact = AddEmployee(QStringLiteral("Wiśniewska"), QStringLiteral("Marta"));
    SetPesel(exact, "88070788907");
    Hire("26019", exact);
    const qint32 contractor = AddEmployee(QStringLiteral("Bąk"), QStringLiteral("Tomasz"));
    SetPesel(contractor, "75121299019");
    MandateBills(contractor, "40000");
    for (int m = 1; m <= 12; ++m) {
        const TPayroll list = List(2025, m, m == 12 ? QDate(2026, 1, 10) : QDate(2025, m + 1, 10));
        ASSERT_EQ(Payroll->AddEmployees(list.Id), 2);
        Payroll->ApprovePayroll(list.Id, User);
    }

    TZusStorageSource source(Payroll.get(), nullptr);
    TCompany company = source.Company(CompanyId);
    const TPayerKeduPayer payer = NewKeduPayer(company, QString(), source.PayerKind(CompanyId));
    QStringList marked;
    for (QDate month(2025, 1, 1); month <= QDate(2026, 1, 1); month = month.addMonths(1)) {
        const TPayerZusMonth m = TPayerDeclarations::ZusMonth(source, CompanyId, month.year(), month.month());
        int lines = 0;
        for (const TPayerZusReport& r : m.Reports)
            if (r.LimitExceeded) {
                ++lines;
                marked << QStringLiteral("%1 %2 %3 %4")
                              .arg(month.toString(QStringLiteral("yyyy-MM")), r.Report.Person.LastName,
                                   r.Report.InsuranceCode, r.Report.PensionBase.toString(2));
            }
        const QString xml = KeduMonthDocuments(payer, m, TPayerOwnerZus(), ZusTest::M("1.67"),
                                               month.addMonths(1).addDays(4), PelvoKeduProgram());
        EXPECT_EQ(xml.count(QStringLiteral("</p3></p1><p2>2</p2>")), lines) << qPrintable(month.toString());
        EXPECT_EQ(ZusTest::SaveAndValidate(xml, Dir.filePath(KeduMonthFileName(month.year(), month.month()))), QString())
            << qPrintable(month.toString());
    }
    // The contractor's July bill keeps 20,190 of its 40,000; the September
    // list paid on 10 October does the same for 30,000 of salary; ten
    // payments of 26,019 reach the limit exactly in November, so the
    // November list paid on 10 December is the first pay above it. The
    // December list paid in January counts towards the next year.
    EXPECT_EQ(marked, (QStringList{QStringLiteral("2025-07 Bąk 041100 20190.00"),
                                   QStringLiteral("2025-10 Kowalska 011000 20190.00"),
                                   QStringLiteral("2025-12 Wiśniewska 011000 0.00")}));
}

}  // namespace
