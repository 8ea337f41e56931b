// A month of payroll through the windows on a real SQLite file: a contract,
// a list with two employees, approval, the list and the payslips as PDF.
#include "tests/common/ExternalTool.h"
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "domain/uCivilContractHelpers.h"
#include "payroll/windows/uPayrollPrint.h"
#include "payroll/windows/uPayrollsForm.h"
#include "ui/uPrintReport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

QString RunTool(const QString& program, const QStringList& arguments)
{
    return TestTools::ToolOutput(program, arguments);
}

// Prepare has to come before the export, which takes no document of its own. Handing the file name
// back lets the result go straight to pdftotext or pdfinfo.
QString SavePdf(const TPrintDocument& document, const QString& fileName)
{
    TPrintReport report;
    report.Prepare(document);
    report.ExportToPdf(fileName);
    return fileName;
}

// True when pdfinfo reports the first page wider than high.
bool IsLandscape(const QString& pdfInfo)
{
    // The first number is the width and the second the height, so 841.89 x 595.28 gives true.
    // Output without a size line gives false, the same answer as for a portrait page, so a caller
    // expecting portrait must also look for the size line.
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"));
    const QRegularExpressionMatch m = size.match(pdfInfo);
    return m.hasMatch() && m.captured(1).toDouble() > m.captured(2).toDouble();
}

}  // namespace

class TWholeMonthTest : public TPayrollWindowTest {};

// Each step rests on what the one before stored: two contracts, then the list with its approval,
// then the PDFs, loaded by id from the database. The Editor callbacks build, fill and save the
// dialogs in code, so none of them waits for a user.
TEST_F(TWholeMonthTest, ContractListApprovalAndPrintouts)
{
    // The contract, entered in its dialog.
    TfrmEmploymentContracts contracts(nullptr, Payroll.get(), Company, Access, Today);
    contracts.Editor = [&](TEmploymentContract& c) {
        TfrmEmploymentContract dialog(nullptr, Payroll.get(), Company, c, Access);
        // The position in Persons() is used as the combo index, so the combo has to list the
        // persons in that same order.
        const int person = int(TContractPersonArrayHelper::IndexOfId(dialog.Persons(), Employee));
        dialog.PersonCombo()->setCurrentIndex(person);
        SetEditDate(dialog.ConclusionEdit(), QDate(2025, 2, 28));
        SetEditDate(dialog.StartEdit(), QDate(2025, 3, 1));
        dialog.PositionEdit()->setText(QStringLiteral("Księgowa"));
        dialog.SalaryEdit()->SetValue(Currency::fromInt(6000));
        SnapPayroll(&dialog, QStringLiteral("01-umowa"));
        // ADD_FAILURE and not an ASSERT macro: those return without a value, which does not
        // compile in a lambda returning bool.
        if (!dialog.Save())
            ADD_FAILURE() << dialog.StatusText().toStdString();
        // The saved contract goes back through the reference, and its id decides the result: an id
        // of 0 means nothing was stored.
        c = dialog.Contract();
        return c.Id != 0;
    };
    ASSERT_TRUE(contracts.AddContract()) << contracts.StatusText().toStdString();
    SnapPayroll(&contracts, QStringLiteral("02-umowy"));
    // The second contract skips the dialog. Its 5000 and the 6000 above make the total of 11
    // 000,00 looked for in the printed list.
    Hire("5000", AddEmployee(QStringLiteral("Adamczyk"), QStringLiteral("Piotr")));

    // The list of March paid on 10 April, with both employees.
    TfrmPayrolls lists(nullptr, Payroll.get(), Company, Access, Today);
    lists.SetPrintProc([](const TPayroll&) {});
    TPayroll stored;
    // The payment date and the employees are set before the approval, which closes the draft.
    // EXPECT is used because the lambda returns a value.
    lists.Editor = [&](TPayroll& p) {
        TfrmPayroll dialog(nullptr, Payroll.get(), Company, p, Access, Today);
        SetEditDate(dialog.PaymentDateEdit(), QDate(2025, 4, 10));
        EXPECT_TRUE(dialog.AddEmployees()) << dialog.StatusText().toStdString();
        EXPECT_EQ(dialog.Items().size(), 2);
        EXPECT_TRUE(dialog.Approve()) << dialog.StatusText().toStdString();
        SnapPayroll(&dialog, QStringLiteral("03-lista"));
        // Taken after Approve, so the copy carries the approved state. The second copy outlives
        // the lambda and gives the printouts their id and number.
        p = dialog.Payroll();
        stored = p;
        return true;
    };
    ASSERT_TRUE(lists.AddPayroll(2025, 3));
    // Guards the indexing below: with no row selected the index would be negative.
    ASSERT_GE(lists.SelectedIndex(), 0);
    EXPECT_EQ(lists.Items()[lists.SelectedIndex()].Status, prsApproved);
    EXPECT_EQ(lists.Items()[lists.SelectedIndex()].ItemCount, 2);
    // The tax date follows the payment, not the month worked: paid on 10 April, it falls on 20
    // May. Counting from March would give 20 April.
    EXPECT_TRUE(lists.SummaryText().endsWith(QStringLiteral("zaliczki PIT od wypłaty 10.04.2025 - do 20.05.2025.")))
        << lists.SummaryText().toStdString();
    SnapPayroll(&lists, QStringLiteral("04-listy"));

    const TPayrollItems items = Payroll->GetItems(stored.Id);
    ASSERT_EQ(items.size(), 2);
    // The tools are asked for only here, since the checks on the windows above need neither of
    // them.
    REQUIRE_TOOL("pdftotext");
    REQUIRE_TOOL("pdfinfo");
    const QString out = qEnvironmentVariable("PELVO_SCREENSHOT_DIR", Dir.path());
    // Paid on 10 April, the list's contributions are April's: due 15 May
    // for a payer with legal personality.
    const QString listPdf = SavePdf(LoadPayrollListDocument(Payroll.get(), stored.Id), out + QStringLiteral("/lista.pdf"));
    // The -layout option keeps the columns of a row on one line, and the final dash sends the text
    // to standard output instead of a file.
    const QString listText = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), listPdf, QStringLiteral("-")});
    // Each text may stand anywhere on the printout; neither place nor order is checked.
    for (const QString& expected :
         {QStringLiteral("Lista płac ") + stored.Number, QStringLiteral("Wynagrodzenia za marzec 2025 (03.2025)"),
          QStringLiteral("Składki pracodawcy - lista płac"), QStringLiteral("Kowalska Anna"),
          QStringLiteral("Adamczyk Piotr"), QStringLiteral("2 prac."), QStringLiteral("6 000,00"),
          QStringLiteral("11 000,00"), QStringLiteral("termin 15.05.2025"), QStringLiteral("termin 20.05.2025"),
          QStringLiteral("sporządził"), QStringLiteral("zatwierdził do wypłaty"), QStringLiteral("Zatwierdzona")})
        EXPECT_TRUE(listText.contains(expected)) << expected.toStdString() << "\n" << listText.toStdString();
    EXPECT_TRUE(IsLandscape(RunTool(QStringLiteral("pdfinfo"), {listPdf})));

    // The item id in the file name keeps one payslip from overwriting the other.
    for (const TPayrollItem& item : items) {
        const QString pdf = SavePdf(LoadPayslipDocument(Payroll.get(), item.Id),
                                    out + QStringLiteral("/pasek-%1.pdf").arg(item.Id));
        const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // The amounts are formatted from the stored item, so this compares the payslip with the
        // database and holds no fixed net pay that a change of rates would break.
        for (const QString& expected :
             {QStringLiteral("Pasek wypłaty - marzec 2025"), QStringLiteral("Wynagrodzenie brutto"),
              QStringLiteral("Składka emerytalna (pracownik)"), QStringLiteral("Zaliczka na podatek dochodowy"),
              QStringLiteral("Do wypłaty"), PrintMoneyText(item.Net), PrintMoneyText(item.Gross),
              QStringLiteral("Koszt pracodawcy: ") + PrintMoneyText(TPayrollItemHelper::EmployerCost(item))})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Okres zatrudnienia w miesiącu")));
        const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
        // The size line is checked first, because IsLandscape is also false when pdfinfo printed
        // nothing.
        EXPECT_TRUE(info.contains(QStringLiteral("Page size:")) && !IsLandscape(info)) << info.toStdString();
    }
}

// Builds the document from structures in memory, with no database or window, so the dates depend
// only on the payment date and the payer kind passed in.
TEST(TPayrollPrintTest, DueDatesOfAMarchListPaidInApril)
{
    TCompany company;
    company.Name = QStringLiteral("Alfa sp. z o.o.");
    TPayroll march;
    march.Number = QStringLiteral("LP/3/2025");
    march.Year = 2025;
    march.Month = 3;
    march.PaymentDate = QDate(2025, 4, 10);
    TPayrollItem item;
    item.PersonName = QStringLiteral("Nowak Jan");
    // 100 from the employee and 75 from the employer give the 175,00 zł expected in the notes.
    item.PpkEmployee = Currency::fromInt(100);
    item.PpkEmployer = Currency::fromInt(75);
    const TPrintDocument document = BuildPayrollListDocument(company, march, {item}, TZusPayerKind::zpkLegalPerson);
    ASSERT_EQ(document.Sections.size(), 2);
    const QString notes = document.Sections[1].Notes;
    // ZUS follows the month of payment (April) by the payer kind's day.
    EXPECT_TRUE(notes.contains(QStringLiteral("termin 15.05.2025. Zaliczki"))) << notes.toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("- termin 20.05.2025."))) << notes.toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("Wpłaty PPK (pracownika i pracodawcy): 175,00 zł - termin 15.05.2025.")))
        << notes.toStdString();
    EXPECT_TRUE(document.Landscape);

    // Without items: only the totals rows and no PPK sentence.
    const TPrintDocument empty = BuildPayrollListDocument(company, march, {}, TZusPayerKind::zpkLegalPerson);
    EXPECT_TRUE(empty.Sections[0].Rows.isEmpty());
    EXPECT_EQ(empty.Sections[0].Totals[0].Cells[2], QStringLiteral("0 prac."));
    EXPECT_FALSE(empty.Sections[1].Notes.contains(QStringLiteral("PPK")));
}
