// The payslip of a month with a sick leave, read back from its PDF: the
// salary shows whole, the cut for the absence under it with its days, and
// the sick pay with its days, so that the rows add up to the gross pay.
#include "tests/common/ExternalTool.h"
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "payroll/windows/uPayrollPrint.h"
#include "platform/uSettingsStore.h"
#include "ui/uPrintReport.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct TSickCase {
    const char* Name;
    QDate Hired;  // within 30 days before the leave: the days are unpaid
    QStringList Rows;  // what the slip must say, in this order
    bool SickPay;
};

// Sick 3-7 March 2025 (Monday to Friday), 6000 a month, contract UP/…
const TSickCase SickCases[] = {
    // Sick pay from the first day: a thirtieth of the salary for each day.
    {"sick pay", QDate(2020, 1, 1),
     {QStringLiteral("Wynagrodzenie zasadnicze 6 000,00 zł"),
      QStringLiteral("Pomniejszenie za nieobecność usprawiedliwioną (5 dni pracy) -1 000,00 zł"),
      QStringLiteral("Wynagrodzenie chorobowe 80% (5 dni)")},
     true},
    // The waiting period: no sick pay, the salary of the hours missed is cut.
    {"waiting period", QDate(2025, 2, 17),
     {QStringLiteral("Wynagrodzenie zasadnicze 6 000,00 zł"),
      QStringLiteral("Pomniejszenie za nieobecność usprawiedliwioną (5 dni pracy) -1 428,57 zł")},
     false},
};

// The text's lines with their runs of blanks made one blank.
QString Simplified(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(u'\n'))
        lines << line.simplified();
    return lines.join(u'\n');
}

}  // namespace

class TPayslipAbsencePdfTest : public TPayrollWindowTest {};

TEST_F(TPayslipAbsencePdfTest, TheSlipShowsTheSalaryTheCutForTheAbsenceAndTheSickPayWithTheirDays)
{
    REQUIRE_TOOL("pdftotext");
    const QString settings = Platform::UserSettingsFile();
    Platform::SetUserSettingsFile(Dir.filePath(QStringLiteral("ustawienia.ini")));
    int n = 0;
    for (const TSickCase& c : SickCases) {
        SCOPED_TRACE(c.Name);
        const qint32 person = AddEmployee(QStringLiteral("Nowak%1").arg(QChar(u'A' + n++)));
        TEmploymentContract contract = MakeContract(QStringLiteral("UP/%1/2025").arg(n), c.Hired, 0, person);
        contract.MonthlySalary = M("6000");
        Payroll->SaveContract(contract, QStringLiteral("kadry"));
        TAbsence sick = NewAbsence(CompanyId, person, akSickness, QDate(2025, 3, 3), QDate(2025, 3, 7));
        Payroll->SaveAbsence(sick, QStringLiteral("kadry"));
        TPayroll march = List(2025, 3, QDate(2025, 4, 10));
        Payroll->AddEmployees(march.Id);
        const TPayrollItem item = ItemOf(march.Id, person);
        ASSERT_NE(item.Id, 0);

        TPrintReport report;
        report.Prepare(LoadPayslipDocument(Payroll.get(), item.Id));
        const QString suggested = report.SuggestedPdfPath();
        EXPECT_EQ(QFileInfo(suggested).fileName(),
                  QStringLiteral("Pasek wypłaty - Nowak%1 Anna - 2025-03.pdf").arg(QChar(u'A' + n - 1)));
        // With PELVO_SCREENSHOT_DIR set the slips stay there to be looked at.
        const QString out = qEnvironmentVariable("PELVO_SCREENSHOT_DIR", Dir.path());
        QDir().mkpath(out);
        const QString pdf = QDir(out).filePath(QFileInfo(suggested).fileName());
        EXPECT_EQ(report.SavePdf(pdf),
                  QStringLiteral("Wydruk „Pasek wypłaty” zapisano w pliku %1.").arg(QDir::toNativeSeparators(pdf)));
        // The next printout is offered in the folder this one went to.
        EXPECT_EQ(QFileInfo(report.SuggestedPdfPath()).absolutePath(), QFileInfo(pdf).absolutePath());

        const QString text =
            Simplified(TestTools::ToolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
        qsizetype at = 0;
        for (const QString& row : c.Rows) {
            const qsizetype found = text.indexOf(row, at);
            EXPECT_GE(found, 0) << row.toStdString() << "\n" << text.toStdString();
            if (found >= 0)
                at = found;
        }
        EXPECT_EQ(text.contains(QStringLiteral("Wynagrodzenie chorobowe")), c.SickPay) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Dni pracy przepracowane 16 z 21"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Dzień wypłaty 10.04.2025"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Wynagrodzenie brutto ") + PrintMoneyText(item.Gross)));
        // The salary less its cuts is what the component holds and the gross counts.
        const int salary = TPayComponentArrayHelper::IndexOfAuto(item.Components);
        ASSERT_GE(salary, 0);
        EXPECT_EQ(item.Components[salary].Amount + item.JustifiedDeduction + item.OtherDeduction, M("6000"));
        Payroll->DeletePayroll(march.Id);
    }
    Platform::SetUserSettingsFile(settings);
}
