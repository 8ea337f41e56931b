// The health contribution of a young employee whose pay is exempt from tax
// is capped by the advance of the 2021 rules worked out as if the pay were
// taxable: at a small pay the cap binds and he pays what an older colleague
// of the same pay pays; at the minimum wage it does not bind and both pay the
// full 9 %. Stored on a real SQLite file through the payroll repository and
// read back from the payslip, the PIT-11 and the month's KEDU (RCA).

#include "tests/declarations/ZusFixture.h"
#include "tests/payroll_storage/PayrollItemsFixture.h"

#include "declarations/uPayerDeclarations.h"
#include "declarations/uPitYear.h"
#include "declarations/uZusStorageSource.h"
#include "payroll/windows/uPayrollPrint.h"
#include "ui/uPrintReport.h"

namespace {

const QString User = QStringLiteral("kadry");

class YoungHealthCap : public TPayrollBillsTest {
protected:
    // A person born on the day with a valid PESEL and PIT-2 for 1/12, hired
    // from 1 January 2025 at the salary.
    TEmploymentContract Worker(const char* lastName, const QDate& born, const char* pesel, const char* salary)
    {
        const qint32 id = AddPersonRow(Q(lastName), Q(pesel));
        Db->ExecSQL(QStringLiteral("UPDATE umowa_wykonawca SET data_urodzenia = :d WHERE id = :id"),
                    {{QStringLiteral("d"), born}, {QStringLiteral("id"), id}});
        TPersonStatement s;
        s.PersonId = id;
        s.ValidFrom = QDate(2025, 1, 1);
        s.Pit2 = TPit2Fraction::p2Twelfth;
        Payroll->Persons().SaveStatement(s, User);
        TEmploymentContract c = MakeContract(QStringLiteral("UP/%1/2025").arg(id), QDate(2025, 1, 1), 0, id);
        c.MonthlySalary = M(salary);
        Payroll->SaveContract(c, User);
        return c;
    }

    QString PdfText(const TPrintDocument& document, const QString& name)
    {
        const QString file = Dir.filePath(name);
        TPrintReport report;
        report.Prepare(document);
        report.ExportToPdf(file);
        const TestTools::TToolRun run =
            TestTools::RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        EXPECT_TRUE(run.Ok()) << run.ErrText().toStdString();
        return run.OutText();
    }
};

TEST_F(YoungHealthCap, ExemptPayOfAYoungWorkerCarriesTheHealthOfAnOlderOne)
{
    struct Row {
        const char* name;
        QDate born;
        const char* pesel;
        const char* salary;
        const char* health;
        const char* tax;
        const char* net;
        bool exempt;
    };
    // 716.98: social 98.30, the 2021 advance 17 % of 369 less 43.76 = 18.97,
    // far below the 9 % of 618.68 (55.68). 4,666.00: 9 % of 4,026.29 (362.37)
    // stays below the 2021 advance (17 % of 3,776 less 43.76 = 598.16); the
    // older worker's tax 12 % of 3,776 less 300.00, the young one's none.
    const Row rows[] = {
        {"Starszy", QDate(1980, 5, 15), "80051501231", "716.98", "18.97", "0", "599.71", false},
        {"Młodociany", QDate(2009, 5, 1), "09250112341", "716.98", "18.97", "0", "599.71", true},
        {"Dorosły", QDate(1980, 11, 20), "80112004565", "4666", "362.37", "153", "3510.92", false},
        {"Młody", QDate(2009, 10, 3), "09300334563", "4666", "362.37", "0", "3663.92", true},
    };
    QHash<qint32, const Row*> byContract;
    for (const Row& r : rows)
        byContract.insert(Worker(r.name, r.born, r.pesel, r.salary).Id, &r);

    TPayroll june = List(2025, 6, QDate(2025, 6, 30));
    ASSERT_EQ(Payroll->AddEmployees(june.Id), 4);
    Payroll->ApprovePayroll(june.Id, User);
    ASSERT_TRUE(Payroll->FindPayroll(june.Id, june));

    QHash<qint32, TPayrollItem> itemOf;  // by person
    for (const TPayrollItem& item : Payroll->GetItems(june.Id)) {
        const Row* r = byContract.value(item.ContractId);
        if (!r)
            continue;
        SCOPED_TRACE(r->name);
        itemOf.insert(item.PersonId, item);
        EXPECT_EQ(item.Health, M(r->health));
        EXPECT_EQ(item.Tax, M(r->tax));
        EXPECT_EQ(item.Net, M(r->net));
        EXPECT_EQ(item.ExemptRevenue, r->exempt ? M(r->salary) : Currency());
        const QString payslip = PdfText(LoadPayslipDocument(Payroll.get(), item.Id), QStringLiteral("pasek.pdf"));
        EXPECT_TRUE(payslip.contains(QString::fromUtf8(r->health).replace(u'.', u','))) << payslip.toStdString();
        EXPECT_FALSE(payslip.contains(QStringLiteral("55,68"))) << payslip.toStdString();
    }
    ASSERT_EQ(itemOf.size(), 4);

    // The PIT-11 of the year sums the health of the items.
    int pits = 0;
    for (const TPayerPit11& pit : TPayerDeclarations::PitYear(*Payroll, CompanyId, 2025)) {
        if (!itemOf.contains(pit.Person.Id))
            continue;
        ++pits;
        EXPECT_EQ(TPayerPit11Helper::Merged(pit).Health, itemOf.value(pit.Person.Id).Health) << pit.Person.LastName.toStdString();
    }
    EXPECT_EQ(pits, 4);

    // The RCA of June reports the same health, and the file validates.
    TZusStorageSource source(Payroll.get(), nullptr);
    const TCompany company = source.Company(CompanyId);
    const TPayerZusMonth month = TPayerDeclarations::ZusMonth(source, CompanyId, 2025, 6);
    int reports = 0;
    for (const TPayerZusReport& r : month.Reports) {
        if (!itemOf.contains(r.Report.Person.Id))
            continue;
        ++reports;
        EXPECT_EQ(r.Report.Health, itemOf.value(r.Report.Person.Id).Health) << r.Report.Person.LastName.toStdString();
    }
    EXPECT_EQ(reports, 4);
    const QString xml = KeduMonthDocuments(NewKeduPayer(company, QString(), source.PayerKind(CompanyId)), month,
                                           TPayerOwnerZus(), ZusTest::M("1.67"), QDate(2025, 7, 5), PelvoKeduProgram());
    EXPECT_FALSE(xml.contains(QStringLiteral("55.68")));
    EXPECT_EQ(xml.count(QStringLiteral(">18.97<")), 2) << xml.toStdString();
    EXPECT_EQ(ZusTest::SaveAndValidate(xml, Dir.filePath(KeduMonthFileName(2025, 6))), QString());
}

}  // namespace
