// The absences window as the main window opens it: the registered command,
// the Z-3 certificate built by the employment documents over payroll storage
// and printed, and the e-ZLA import window of the company.
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "app/uAbsencesWindows.h"
#include "app/uPelvoSession.h"
#include "ezla/windows/uEzlaImportForm.h"
#include "payroll/windows/uPayrollOpeningForm.h"
#include "ui/uAppDateRange.h"
#include "ui/uPrintReport.h"

#include <QDir>
#include <QSpinBox>

// Runs the absences and opening-data windows against the fixture's payroll repository, wired up by
// the same functions the program uses. The registered command must supply both outside functions,
// a benefit must become a printable Z-3, and the contracts' editor must store opening data.
// Windows that block until closed are driven by a TModalScript, which has to be filled before the
// call that opens them and is checked for failures afterwards.
class TAbsencesCommandsTest : public TPayrollWindowTest {
protected:
    // Lends the fixture's repository to code that wants a shared pointer. The empty deleter leaves
    // ownership with the fixture; a normal one would delete the repository a second time. The
    // result must not be used after the fixture is gone.
    std::shared_ptr<TPayrollRepository> Shared() const
    {
        return std::shared_ptr<TPayrollRepository>(Payroll.get(), [](TPayrollRepository*) {});
    }
};

TEST_F(TAbsencesCommandsTest, TheCommandOpensTheWindowWithBothOutsideCommands)
{
    TModuleRegistry registry;
    RegisterModules(registry);
    const TWindowCommand* command = registry.FindWindowCommand(PelvoCommand::Absences);
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->Window);

    // Declared before the widget and so destroyed after it, because the context hands the window
    // only a pointer to the session.
    TPelvoSession session;
    session.Payroll = Shared();
    session.Company = Company;
    TModuleWindowContext context;
    context.Session = &session;
    context.PayrollAccess = Access;
    std::unique_ptr<QWidget> widget(command->Window(context));
    auto* window = qobject_cast<TfrmAbsences*>(widget.get());
    ASSERT_NE(window, nullptr);
    // Both functions come from the command, as the test sets neither of them itself.
    EXPECT_TRUE(bool(window->EzlaImporter));
    EXPECT_TRUE(bool(window->Z3Builder));
    EXPECT_TRUE(window->ImportButton()->isEnabled());

    // The import opens the e-ZLA window of the company; closed without a
    // saved certificate it reports nothing imported.
    TModalScript script;
    script.Then<TAppCodeForm>([](TAppCodeForm* d) { d->reject(); }, QStringLiteral("TfrmEzlaImport"));
    EXPECT_FALSE(window->ImportEzla());
    EXPECT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
    // ImportEzla returning false could also mean that no window opened; an empty queue shows that
    // the scripted step really ran.
    EXPECT_EQ(script.Pending(), 0);
}

TEST_F(TAbsencesCommandsTest, Z3OfABenefitPaidByZusIsBuiltAndPrinted)
{
    TEmploymentContract c = MakeContract(QStringLiteral("UP/1/2020"), QDate(2020, 1, 1), 6000, Employee);
    Payroll->SaveContract(c, QStringLiteral("kadry"));
    // 58 days: 33 of employer sick pay, the rest a ZUS benefit.
    TAbsence sick = NewAbsence(CompanyId, Employee, akSickness, QDate(2025, 1, 2), QDate(2025, 2, 28));
    sick.Certificate = QStringLiteral("AB1234567");
    Payroll->SaveAbsence(sick, QStringLiteral("kadry"));

    // The builder is called directly first, to check the certificate's data apart from the window
    // that prints it below.
    const TAbsenceZ3 z3 = AbsenceZ3Builder(Shared())(sick.Id, Today);
    EXPECT_EQ(z3.BenefitCaption, QStringLiteral("zasiłek chorobowy"));
    // Has to stop the test on failure, since first() and last() need a non-empty list.
    ASSERT_FALSE(z3.Periods.isEmpty());
    // The 33 days of employer pay are 30 in January (2 to 31) and 3 in February, so the benefit
    // starts on 4 February and covers the remaining 25 days.
    EXPECT_EQ(z3.Periods.first().first, QDate(2025, 2, 4));
    EXPECT_EQ(z3.Periods.last().second, QDate(2025, 2, 28));
    TPrintReport report;
    report.Prepare(z3.Document);
    EXPECT_GT(report.PageCount(), 0);
    EXPECT_TRUE(report.PreparedText().contains(QStringLiteral("Kowalska")));
    // The printout as the clerk gets it, saved when PELVO_SCREENSHOT_DIR names
    // a folder.
    if (const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        report.ExportToPdf(dir + QStringLiteral("/absences-z3-certificate.pdf"));
    }

    TfrmAbsences window(nullptr, Payroll.get(), Company, Access, Today);
    window.Z3Builder = AbsenceZ3Builder(Shared());
    int shown = 0;
    // Replaces the display of the document with a counter, so PrintZ3 can run unattended and the
    // test can tell that it showed exactly one document.
    window.ShowDocument = [&](const TPrintDocument&) { ++shown; };
    // Lifts the date limit, so that the absence from 2025 can be selected whatever range the
    // window starts with.
    window.DateFilter()->SetPreset(TAppDateRangePreset::drpAll);
    ASSERT_TRUE(window.SelectAbsence(sick.Id));
    ASSERT_TRUE(window.PrintZ3()) << window.StatusText().toStdString();
    EXPECT_EQ(shown, 1);
    // Only the beginning is compared: the text stops before the end date of the period.
    EXPECT_TRUE(window.StatusText().startsWith(
        QStringLiteral("Zaświadczenie Z-3: Kowalska Anna, zasiłek chorobowy za okres 04.02.2025 - ")));

    // A missing absence is the certificate's own refusal.
    EXPECT_THROW(AbsenceZ3Builder(Shared())(sick.Id + 100, Today), EPayrollError);
}

// The editor returned for the contracts window is called with a saved contract; the script fills
// in the revenue and saves, and the stored record proves that the data reached the repository.
TEST_F(TAbsencesCommandsTest, TheContractsWindowOpensTheOpeningData)
{
    TEmploymentContract c = MakeContract(QStringLiteral("UP/1/2020"), QDate(2020, 1, 1), 6000, Employee);
    Payroll->SaveContract(c, QStringLiteral("kadry"));
    const TEmploymentContractEditorFunc editor = PayrollOpeningEditor(Shared(), Company, Access);
    TModalScript script;
    script.Then<TfrmPayrollOpening>([](TfrmPayrollOpening* d) {
        EXPECT_TRUE(d->YearEdit()->isEnabled());
        d->RevenueEdit()->SetValue(M("1000"));
        d->SaveButton()->click();
    });
    EXPECT_TRUE(editor(c));
    EXPECT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
    TPayrollOpening stored;
    // The script leaves the year as the window proposed it, so the record is looked up under the
    // system date's year and not under the fixture's Today.
    EXPECT_TRUE(Payroll->FindOpening(Employee, QDate::currentDate().year(), stored));
    EXPECT_EQ(stored.Revenue, M("1000"));
}
