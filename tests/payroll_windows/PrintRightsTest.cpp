// Every printout of the payroll windows carries personal data: each command
// asks for its function's print right itself, whatever its button shows, and
// a user with the view right alone gets the refusal and no document. The
// deletes that the edit right alone used to allow ask for the delete right.
#include "tests/payroll_windows/DeductionTestSupport.h"

#include "payroll/windows/bonuses/uBonusesForm.h"
#include "payroll/windows/bonuses/uJubileeForm.h"
#include "payroll/windows/deductions/uDeductionsForm.h"
#include "payroll/windows/uPayrollItemForm.h"
#include "payroll/windows/uPayrollsForm.h"
#include "payroll/windows/uWorkSchedulesForm.h"

namespace {

// Shares one calculated March 2025 list, its single item and one enforcement title among the
// tests. Three access records drive them: Access with all five rights, ReadOnly with view alone,
// and ViewAndPrint between the two.
class PrintRights : public TDeductionWindowTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up only returns from that function, so it is asked for
        // here before anything touches Payroll.
        TDeductionWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // The order matters: the contract has to be stored before AddEmployees can bring its
        // employee onto the list, and the item is looked up only after the recalculation.
        Contract = Hire("6000");
        March = List(2025, 3);
        Payroll->AddEmployees(March.Id);
        Payroll->RecalculatePayroll(March.Id);
        // Reads the list again into March, because the copy made by List predates the employees
        // and the calculation, and the windows are handed this copy.
        Payroll->FindPayroll(March.Id, March);
        Item = ItemOf(March, Contract);
        // Needed only by the letter case, which selects this title. It comes after the
        // recalculation, so Item was worked out before the title was made.
        Enforcement = Title(dkEnforcement, dsWages, "5000", QDate(2025, 1, 1));
        // Has no add, edit or delete right, so a printout that succeeds with it shows that
        // printing asks for none of them.
        ViewAndPrint.UserName = QStringLiteral("podglad");
        ViewAndPrint.Employment = {upView, upPrint};
        ViewAndPrint.Payrolls = {upView, upPrint};
    }

    TEmploymentContract Contract;
    TPayroll March;
    TPayrollItem Item;
    TDeductionTitle Enforcement;
    TPayrollAccess ViewAndPrint;
};

// One printout: runs its command with the access and says how many
// documents reached the printing, with the window's status.
struct TPrintCase {
    const char* Name;
    // Builds a new window on each call, so the count starts at zero and a refusal from one run
    // cannot linger in the status of the next. The status is copied out before the window goes.
    std::function<int(const TPayrollAccess& access, QString& status)> Run;
    // UTF-8 text, decoded where it is compared; only the beginning of the status has to match it.
    const char* Refusal;  // how the refusal opens
};

}  // namespace

// Calls the print methods directly instead of clicking buttons, since a disabled button would hide
// a command that forgot to ask for the right.
TEST_F(PrintRights, EveryPrintoutAsksForThePrintRightInItsCommand)
{
    // A refusal has to name the function whose print right is lacking. The loop accepts either
    // name for each case, so it does not pin which function a given printout belongs to.
    const QString payrolls = QStringLiteral("wymaga prawa wydruku w funkcji „Płace - listy płac”");
    const QString employment = QStringLiteral("wymaga prawa wydruku w funkcji „Pelvo - pracownicy i umowy o pracę”");
    const std::vector<TPrintCase> cases = {
        {"list from the lists window",
         [&](const TPayrollAccess& a, QString& status) {
             TfrmPayrolls w(nullptr, Payroll.get(), Company, a, Today);
             int printed = 0;
             // Counting stands in for the printing itself: the procedure is reached only once the
             // command has let the user through.
             w.SetPrintProc([&](const TPayroll&) { ++printed; });
             w.LoadPayrolls(March.Id);
             w.PrintPayroll();
             status = w.StatusText();
             return printed;
         },
         "Lista płac zawiera dane osobowe"},
        {"list from its dialog",
         [&](const TPayrollAccess& a, QString& status) {
             TfrmPayroll w(nullptr, Payroll.get(), Company, March, a, Today);
             int printed = 0;
             w.SetPrintProc([&](const TPayroll&) { ++printed; });
             w.PrintPayroll();
             status = w.StatusText();
             return printed;
         },
         "Lista płac zawiera dane osobowe"},
        {"payslip from the list",
         [&](const TPayrollAccess& a, QString& status) {
             TfrmPayroll w(nullptr, Payroll.get(), Company, March, a, Today);
             int printed = 0;
             w.SetPayslipProc([&](const TPayrollItem&) { ++printed; });
             // The payslip is that of the selected item, so the selection comes first; the item's
             // own window below needs none.
             w.SelectItem(Item.Id);
             w.PrintPayslip();
             status = w.StatusText();
             return printed;
         },
         "Pasek wypłaty zawiera dane osobowe"},
        {"payslip from the item",
         [&](const TPayrollAccess& a, QString& status) {
             TfrmPayrollItem w(nullptr, Payroll.get(), March, Item, a);
             int printed = 0;
             w.SetPrintProc([&](const TPayrollItem&) { ++printed; });
             w.PrintPayslip();
             status = w.StatusText();
             return printed;
         },
         "Pasek wypłaty zawiera dane osobowe"},
        {"letter to the bailiff",
         [&](const TPayrollAccess& a, QString& status) {
             TfrmDeductions w(nullptr, Payroll.get(), Company, a, Today);
             int printed = 0;
             w.Letter = [&](const TDeductionTitle&) { ++printed; };
             w.SelectTitle(Enforcement.Id);
             // Checks the button as well, in both runs: its state has to agree with the access
             // helper. The command is then called whatever the button shows.
             EXPECT_EQ(w.LetterButton()->isEnabled(), TPayrollAccessHelper::CanPrintPayrolls(a));
             w.OpenLetter();
             status = w.StatusText();
             return printed;
         },
         "Pismo do komornika zawiera dane osobowe"},
        {"statement of bonuses",
         [&](const TPayrollAccess& a, QString& status) {
             TfrmBonuses w(nullptr, Payroll.get(), Company, a, Today);
             int printed = 0;
             w.ShowDocument = [&](const TPrintDocument&) { ++printed; };
             w.PrintReport();
             status = w.StatusText();
             return printed;
         },
         "Zestawienie premii zawiera dane osobowe"},
        {"work schedule",
         [&](const TPayrollAccess& a, QString& status) {
             TfrmWorkSchedules w(nullptr, Payroll.get(), Company, a, Today);
             int printed = 0;
             w.ShowDocument = [&](const TPrintDocument&) { ++printed; };
             w.SelectPerson(Employee);
             w.PrintSchedule();
             status = w.StatusText();
             return printed;
         },
         "Harmonogram czasu pracy zawiera dane osobowe"},
        {"time card",
         [&](const TPayrollAccess& a, QString& status) {
             TfrmWorkSchedules w(nullptr, Payroll.get(), Company, a, Today);
             int printed = 0;
             // Same window as the schedule but another command, so it needs a case of its own to
             // show that PrintCard asks too.
             w.ShowDocument = [&](const TPrintDocument&) { ++printed; };
             w.SelectPerson(Employee);
             w.PrintCard();
             status = w.StatusText();
             return printed;
         },
         "Karta ewidencji czasu pracy zawiera dane osobowe"},
    };
    for (const TPrintCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Shared by both runs; each one overwrites it with the status of its own window.
        QString status;
        EXPECT_EQ(c.Run(ReadOnly, status), 0);
        EXPECT_TRUE(status.startsWith(QString::fromUtf8(c.Refusal))) << status.toStdString();
        EXPECT_TRUE(status.contains(payrolls) || status.contains(employment)) << status.toStdString();
        // The print right alone is enough to print.
        EXPECT_EQ(c.Run(ViewAndPrint, status), 1) << status.toStdString();
    }
}

TEST_F(PrintRights, ItemsAndComponentsAreDeletedOnlyWithTheDeleteRight)
{
    // Takes one right away from the full access, so a refusal below can only come from the missing
    // delete right.
    TPayrollAccess editOnly = Access;
    editOnly.Payrolls.remove(upDelete);
    {
        TfrmPayroll w(nullptr, Payroll.get(), Company, March, editOnly, Today);
        // The right has to be checked before the question is put. Answering yes lets a command
        // that did ask carry on to the delete, so the later checks would catch that too.
        w.Confirm = [](const QString&) {
            ADD_FAILURE() << "no question without the delete right";
            return true;
        };
        // Without a selected item DeleteItem could return false for want of anything to delete,
        // and the test would prove nothing.
        ASSERT_TRUE(w.SelectItem(Item.Id));
        EXPECT_FALSE(w.DeleteItemButton()->isEnabled());
        EXPECT_FALSE(w.DeleteItem());
        EXPECT_EQ(w.StatusText(), QString::fromUtf16(MissingDeleteRightText));
        // Counts the items in storage, not in the window, so a delete that went through behind the
        // refusal would show.
        EXPECT_EQ(Payroll->GetItems(March.Id).size(), 1);
    }
    {
        // Works on a copy with a 300 bonus added and stored, which gives the window a component to
        // try to delete.
        TPayrollItem item = Item;
        TPayComponent bonus = NewPayComponent(pckBonus, M("300"));
        bonus.Name = QStringLiteral("Premia");
        item.Components << bonus;
        Payroll->SaveItem(item);
        TfrmPayrollItem w(nullptr, Payroll.get(), March, item, editOnly);
        w.Confirm = [](const QString&) {
            ADD_FAILURE() << "no question without the delete right";
            return true;
        };
        // Finds the bonus by name, so the test does not depend on where the window places it among
        // the components.
        int index = -1;
        for (int i = 0; i < w.Components().size(); ++i)
            if (w.Components()[i].Name == QStringLiteral("Premia"))
                index = i;
        ASSERT_GE(index, 0);
        w.ComponentView()->FocusRecord(index);
        EXPECT_FALSE(w.DeleteComponentButton()->isEnabled());
        EXPECT_FALSE(w.DeleteComponent());
        EXPECT_EQ(w.StatusText(), QString::fromUtf16(MissingDeleteRightText));
        EXPECT_EQ(w.Components().size(), item.Components.size());
    }
}

TEST_F(PrintRights, JubileeThresholdsAreRemovedOnlyWithTheDeleteRight)
{
    TPayrollBonusRepository bonuses(Payroll.get());
    // Two stored thresholds: 50 at 15 years and 75 at 20 years.
    bonuses.SaveJubileeThresholds(CompanyId, {{15, M("50")}, {20, M("75")}}, QStringLiteral("kadry"));
    TPayrollAccess editOnly = Access;
    editOnly.Payrolls.remove(upDelete);
    TfrmJubilee w(nullptr, Payroll.get(), Company, editOnly, Today);
    ASSERT_EQ(w.Thresholds().size(), 2);
    w.ThresholdView()->FocusRecord(0);
    w.RemoveFocusedThreshold();
    EXPECT_EQ(w.StatusText(), QString::fromUtf16(MissingDeleteRightText));
    // Both rows are still in the window, so the refused removal did not change even the unsaved
    // list.
    EXPECT_EQ(w.Thresholds().size(), 2);
    // The example replaces the thresholds: saving it would delete the 15
    // years' one, which takes the delete right too.
    w.UseExample();
    EXPECT_FALSE(w.SaveThresholds());
    EXPECT_TRUE(w.StatusText().startsWith(QStringLiteral("Zapis usunąłby próg 15 lat"))) << w.StatusText().toStdString();
    // The refused save is all or nothing: storage still holds the original two, with none of the
    // example's rows added.
    EXPECT_EQ(bonuses.GetJubileeThresholds(CompanyId).size(), 2);
    // With the delete right the same save goes through.
    TfrmJubilee full(nullptr, Payroll.get(), Company, Access, Today);
    full.UseExample();
    EXPECT_TRUE(full.SaveThresholds()) << full.StatusText().toStdString();
    // Six is the example alone. Had the 15 years' threshold been kept beside it, there would be
    // seven.
    EXPECT_EQ(bonuses.GetJubileeThresholds(CompanyId).size(), 6);
}
