// A write made in one window reaches every other open window that shows the
// data it changed, on a real SQLite file: one write of each kind, each made
// through a window's command, and the windows that read their data again.
#include "tests/payroll_windows/DeductionTestSupport.h"
#include "tests/common/DataChangesDelivery.h"

#include "contracts/windows/uCivilContractsForm.h"
#include "contracts/windows/uContractBillForm.h"
#include "contracts/windows/uContractPayerSettingsForm.h"
#include "contracts/windows/uContractPersonsForm.h"
#include "payroll/windows/bonuses/uBonusesForm.h"
#include "payroll/windows/bonuses/uJubileeForm.h"
#include "payroll/windows/deductions/uDeductionsForm.h"
#include "payroll/windows/uAbsencesForm.h"
#include "payroll/windows/uPayrollsForm.h"
#include "payroll/windows/uWorkSchedulesForm.h"
#include "domain/uWorkTimeRecord.h"
#include "ppk/uPpkPayrollStore.h"
#include "ppk/windows/uPpkForm.h"

#include <QPlainTextEdit>
#include <map>

namespace {

// Counts, per window, how often its lists showed their rows anew: a window
// that reads its data again refills them.
class TReloads {
public:
    // Takes the grids the window has at this moment; one created later would not be counted. Each
    // grid adds to the same letter, so a window with two grids may count 2 for a single reload,
    // which is why Reloaded() asks only whether the count is above zero.
    void Watch(QChar letter, QWidget* window)
    {
        for (TAppGridView* view : window->findChildren<TAppGridView*>())
            QObject::connect(view, &TAppGridView::DataRefreshed, view, [this, letter] { ++FCounts[letter]; });
        FCounts[letter] = 0;
    }
    // Zeroes the counts but keeps the letters and the connections, so a window is watched once and
    // serves for every write.
    void Reset()
    {
        for (auto& [letter, count] : FCounts)
            count = 0;
    }
    // The letters of the windows that reloaded, in letter order, leaving out
    // the one that made the write.
    QString Reloaded(QChar writer) const
    {
        QString letters;
        for (const auto& [letter, count] : FCounts)
            if (count > 0 && letter != writer)
                letters += letter;
        return letters;
    }

private:
    // The map keeps its keys sorted, and Reloaded() relies on that for its letter order.
    std::map<QChar, int> FCounts;
};

// Lets the expected letters be written in any order: "PDBJWKR" becomes "BDJKPRW", the order
// Reloaded() gives. The argument is taken by value, so the caller's string is not rearranged.
QString Sorted(QString letters)
{
    std::sort(letters.begin(), letters.end());
    return letters;
}

}  // namespace

class TDataChangeNoticesTest : public TDeductionWindowTest {
protected:
    void SetUp() override
    {
        TDeductionWindowTest::SetUp();
        // A fatal assertion in the base SetUp() returns only from that function, so the failure
        // has to be asked for here before going on.
        if (HasFatalFailure())
            return;
        ContractAccess.UserName = QStringLiteral("kadry");
        ContractAccess.Contracts = {upView, upAdd, upEdit, upDelete, upPrint};
    }

    // The civil contract, bill and person windows take this access type, while the payroll windows
    // take Access from the base fixture.
    TCivilContractAccess ContractAccess;
};

// The windows, each under a letter: P lists, E employment contracts,
// A absences, D deductions, B bonuses, J jubilee awards, W working time,
// K PPK, C civil contracts, R bills, O persons. Each write names the window
// that makes it (or "-" for a dialog of its own) and the windows that must
// read their data again: all that show one of the kinds it changed, in the
// rows and months it names.
TEST_F(TDataChangeNoticesTest, AWriteOfEachKindReloadsEveryWindowThatShowsIt)
{
    Hire("6000");
    const qint32 nowicka = AddEmployee(QStringLiteral("Nowicka"));
    const TEmploymentContract ending = Hire("5000", nowicka);
    // The contractor gets a civil contract and no employment contract; the writes to an address, a
    // civil contract and a bill all concern him.
    const qint32 contractor = AddEmployee(QStringLiteral("Wiśniewski"), QStringLiteral("Adam"));
    const TCivilContract mandate = Mandate(QDate(2025, 3, 1), QDate(2025, 12, 31), false, "2000", contractor);
    const TContractBill bill = Bill(mandate, QDate(2025, 3, 25));
    TPayroll march = List(2025, 3);
    // The March list has its people before any window opens, and it stays unapproved until the
    // last write of the table approves it.
    Payroll->AddEmployees(march.Id);
    TPayrollBonusRepository bonuses(Payroll.get());
    const TBonusType type = MonthlyBonusType(QStringLiteral("Premia uznaniowa"), "400");

    // The repository is reached through Payroll, so the civil contract windows and the payroll
    // windows work on the same data.
    TCivilContractRepository& persons = Payroll->Persons();
    TfrmPayrolls P(nullptr, Payroll.get(), Company, Access, Today);
    TfrmEmploymentContracts E(nullptr, Payroll.get(), Company, Access, Today);
    TfrmAbsences A(nullptr, Payroll.get(), Company, Access, Today);
    TfrmDeductions D(nullptr, Payroll.get(), Company, Access, Today);
    TfrmBonuses B(nullptr, Payroll.get(), Company, Access, Today);
    TfrmJubilee J(nullptr, Payroll.get(), Company, Access, Today);
    TfrmWorkSchedules W(nullptr, Payroll.get(), Company, Access, Today);
    TfrmPpk K(nullptr, std::make_shared<TPpkPayrollStore>(*Payroll), Company, Access, Today);
    TfrmCivilContracts C(nullptr, &persons, Company, ContractAccess, Today);
    TfrmContractBills R(nullptr, &persons, Company, ContractAccess, Today);
    TfrmContractPersons O(nullptr, &persons, Company, ContractAccess, {}, QString(), Today);
    TReloads reloads;
    const std::map<QChar, QWidget*> windows = {{u'P', &P}, {u'E', &E}, {u'A', &A}, {u'D', &D}, {u'B', &B}, {u'J', &J},
                                               {u'W', &W}, {u'K', &K}, {u'C', &C}, {u'R', &R}, {u'O', &O}};
    // All open and in sight, as on a second screen: a window nobody sees reads
    // its data only when it is shown.
    for (const auto& [letter, window] : windows) {
        // Shown before it is watched, so rows filled in by the showing itself are not counted.
        window->show();
        reloads.Watch(letter, window);
    }

    // Make runs the command and tells whether it succeeded. Reloaded leaves out the writer,
    // because TReloads::Reloaded() drops that letter even if the window refilled its own lists.
    struct TWrite {
        const char* Name;
        QChar Writer;
        std::function<bool()> Make;
        const char* Reloaded;
    };
    // The order matters: the writes pile up on one database and the same open windows, so each
    // meets what the earlier ones stored. The two approvals come last, after the writes that
    // change data for March.
    const QList<TWrite> writes = {
        {"an absence", u'A',
         [&] {
             A.Editor = [&](TAbsence& a) {
                 TfrmAbsence d(nullptr, Payroll.get(), Company, a, Access);
                 d.PersonCombo()->setCurrentIndex(int(TContractPersonArrayHelper::IndexOfId(d.Persons(), Employee)));
                 // The enum value serves as the combo index, which holds only while the combo
                 // lists the kinds in the order of the enum.
                 d.KindCombo()->setCurrentIndex(int(akLeave));
                 d.FromEdit()->setDate(QDate(2025, 3, 4));
                 d.ToEdit()->setDate(QDate(2025, 3, 4));
                 if (!d.Save())
                     return false;
                 // The dialog is never run modally: its fields are set, Save() is called, and the
                 // stored record goes back to the window through the reference.
                 a = d.Absence();
                 return true;
             };
             return A.AddAbsence();
         },
         "PDBJWKR"},
        {"a leave adjustment", u'A',
         [&] {
             A.AdjustmentEditor = [&](TLeaveAdjustment& a) {
                 a.PersonId = Employee;
                 a.Year = 2025;
                 a.Hours = M("-8");
                 a.Description = QStringLiteral("wykorzystany u poprzedniego pracodawcy");
                 // Saved straight through the repository with no dialog involved, so the other
                 // windows have to learn of it without one. The adjustment carries a year and
                 // hours but no day, and the working time window, reloaded for an absence, is not
                 // expected here.
                 Payroll->AddLeaveAdjustment(a, QStringLiteral("kadry"));
                 return true;
             };
             return A.AddAdjustment();
         },
         "PDBJKR"},
        {"a day of actual work", u'W',
         [&] {
             W.RecordEditor = [](TWorkRecordDay& record, const TScheduleDay&, bool, bool& remove) {
                 remove = false;
                 // Both values are in minutes: 7 * 60 = 420 is 7:00, and with 10 * 60 = 600
                 // minutes of work the day ends at 1020, which is 17:00.
                 record.StartMinute = 7 * 60;
                 record.Minutes = 10 * 60;
                 return true;
             };
             // The day after the leave entered by the first write, so the record does not fall on
             // a day of absence.
             return W.EditRecord(QDate(2025, 3, 5));
         },
         "PADBJKR"},
        {"a bonus granted", u'B',
         [&] {
             B.GrantEditor = [&](TBonusGrant& g, bool) {
                 g.TypeId = type.Id;
                 g.PersonId = Employee;
                 // The bonus is for April and paid in April, while the only list is for March; the
                 // lists window is expected to reload all the same.
                 g.ForFrom = QDate(2025, 4, 1);
                 g.ForTo = QDate(2025, 4, 30);
                 g.PayYear = 2025;
                 g.PayMonth = 4;
                 bonuses.SaveBonusGrant(g, QStringLiteral("kadry"));
                 return true;
             };
             return B.AddGrant(false);
         },
         "PADJKR"},
        {"a deduction title", u'D',
         [&] {
             D.Editor = [&](TDeductionTitle& t) {
                 t.PersonId = Employee;
                 t.Kind = dkAdvance;
                 t.Debt = M("300");
                 Payroll->SaveDeduction(t, QStringLiteral("kadry"));
                 return true;
             };
             return D.AddTitle();
         },
         "PABJKR"},
        {"a PPK entry", u'K',
         [&] {
             K.MemberEditor = [&](TPpkMember& m) {
                 // The other employee this time, not the one the absence, the bonus and the
                 // deduction belong to.
                 m.PersonId = nowicka;
                 m.DateFrom = QDate(2025, 3, 1);
                 Payroll->SavePpkMember(m, QStringLiteral("kadry"));
                 return true;
             };
             return K.AddMember();
         },
         "PADBJR"},
        {"a person's address", u'O',
         [&] {
             O.Editor = [&](TContractPerson& p) {
                 TfrmContractPerson d(nullptr, &persons, Company, p, ContractAccess.UserName, true, {});
                 d.CityEdit()->setText(QStringLiteral("Kraków"));
                 d.PostalCodeEdit()->setText(QStringLiteral("30-001"));
                 d.HouseEdit()->setText(QStringLiteral("1"));
                 // The check digit fits: the weights 1, 3, 7, 9, 1, 3, 7, 9, 1, 3 give
                 // 9+15+0+45+1+0+7+18+3+15 = 113, and 10 - 3 = 7 is the last digit.
                 d.PeselEdit()->setText(QStringLiteral("95051012357"));  // the register's own is not a real one
                 if (!d.Save()) {
                     // Without this a refused save would show only as a false result from Make();
                     // here the dialog's own reason gets into the test output.
                     ADD_FAILURE() << d.StatusText().toStdString();
                     return false;
                 }
                 p = d.Person();
                 return true;
             };
             // If the person is not in the list, the edit is not tried and the false result stops
             // the test.
             return O.SelectPerson(contractor) && O.EditPerson();
         },
         "EADBJWKCR"},
        {"a personal statement", u'-',
         [&] {
             TPersonStatement s;
             s.PersonId = Employee;
             s.ValidFrom = QDate(2025, 3, 1);
             // No open window has the letter "-", so nothing is left out of the result and all
             // eleven letters are expected.
             TfrmPersonStatement d(nullptr, &persons, s, QStringLiteral("Kowalska Anna"), ContractAccess.UserName, true);
             return d.Save();
         },
         "ABCDEJKOPRW"},
        {"a civil contract", u'C',
         [&] {
             C.Editor = [&](TCivilContract& c) {
                 TfrmCivilContract d(nullptr, &persons, Company, c, ContractAccess);
                 d.SubjectMemo()->setPlainText(QStringLiteral("Porządkowanie archiwum zakładowego"));
                 if (!d.Save()) {
                     ADD_FAILURE() << d.StatusText().toStdString();
                     return false;
                 }
                 c = d.Contract();
                 return true;
             };
             return C.SelectContract(mandate.Id) && C.EditContract();
         },
         "PADBJKR"},
        {"the payer settings", u'-',
         [&] {
             // The narrowest case in the table: of the eleven windows only the lists and the bills
             // are expected to reload.
             TfrmContractPayerSettings d(nullptr, &persons, Company, ContractAccess, {}, Today);
             d.PayDayCombo()->setCurrentIndex(10);
             return d.Save();
         },
         "PR"},
        {"an employment contract ended", u'E',
         [&] {
             E.Editor = [&](TEmploymentContract& c) {
                 TfrmEmploymentContract d(nullptr, Payroll.get(), Company, c, Access);
                 // The end falls after March, so the contract still covers the whole month of the
                 // list already filled, and the lists window is expected to reload even so.
                 d.EndEdit()->setDate(QDate(2025, 4, 30));
                 if (!d.Save()) {
                     ADD_FAILURE() << d.StatusText().toStdString();
                     return false;
                 }
                 c = d.Contract();
                 return true;
             };
             return E.SelectContract(ending.Id) && E.EditContract();
         },
         "PADBJWKR"},
        {"a bill approved", u'R', [&] { return R.SelectBill(bill.Id) && R.ApproveBill(); }, "PADBJK"},
        // The absences are all of March, priced from the months before it.
        {"a list approved", u'P', [&] { return P.SelectPayroll(march.Id) && P.ApprovePayroll(); }, "DBJKR"},
    };
    for (const TWrite& write : writes) {
        SCOPED_TRACE(write.Name);
        // Has to come right before the write, so that the counts belong to this write alone.
        reloads.Reset();
        // Fatal on purpose: later writes build on the data left by earlier ones, so going on after
        // a failed one would give misleading results.
        ASSERT_TRUE(write.Make());
        // The notices wait until they are delivered. Without this call the counts would be read
        // too early, and the reloads could be credited to the next write.
        DeliverPendingDataChanges();
        // Compares the whole set, so a window that reloads needlessly fails the test just as one
        // that misses the change does. It is not fatal, so the remaining writes are still tried.
        EXPECT_EQ(reloads.Reloaded(write.Writer), Sorted(QString::fromLatin1(write.Reloaded)));
    }
}

// The deducted sum follows the list as the lists window adds and approves it.
TEST_F(TDataChangeNoticesTest, DeductionsWindowFollowsAListAddedAndApproved)
{
    Hire("9000");
    Alimony("800");
    TfrmDeductions deductions(nullptr, Payroll.get(), Company, Access, Today);
    deductions.show();
    ASSERT_EQ(deductions.Items().size(), 1);
    // The starting point: the title exists, but no list has deducted anything yet.
    EXPECT_EQ(deductions.View()->DisplayText(0, 10), QStringLiteral("0,00"));

    TfrmPayrolls lists(nullptr, Payroll.get(), Company, Access, Today);
    lists.Editor = [&](TPayroll& p) {
        TfrmPayroll dialog(nullptr, Payroll.get(), Company, p, Access, Today);
        // Adding the employees is what brings the deduction into the list; the dialog's payroll is
        // then handed back through the reference.
        EXPECT_TRUE(dialog.AddEmployees()) << dialog.StatusText().toStdString();
        p = dialog.Payroll();
        return true;
    };
    ASSERT_TRUE(lists.AddPayroll(2025, 3));
    DeliverPendingDataChanges();
    // The test never asks the deductions window to refresh, so the new sum can only come from the
    // delivered notice. A list that is still a draft ("robocza") already counts.
    EXPECT_EQ(deductions.View()->DisplayText(0, 10), QStringLiteral("800,00"));
    ASSERT_EQ(deductions.History().size(), 1);
    EXPECT_EQ(deductions.HistoryView()->DisplayText(0, 9), QStringLiteral("robocza"));

    // A click returns no result and does nothing on a disabled button, so the status of the list
    // is asserted below, with the window's message as the explanation.
    lists.ApproveButton()->click();
    DeliverPendingDataChanges();
    ASSERT_EQ(lists.Items()[lists.SelectedIndex()].Status, prsApproved) << lists.StatusText().toStdString();
    // Approval changes the state shown in the history but not the sum: the 800,00 must not be
    // counted a second time.
    EXPECT_EQ(deductions.View()->DisplayText(0, 10), QStringLiteral("800,00"));
    EXPECT_EQ(deductions.HistoryView()->DisplayText(0, 9), QStringLiteral("zatwierdzona"));
    EXPECT_EQ(deductions.SummaryText(), QStringLiteral("Tytułów: 1 (obowiązujących dziś: 1); potrącono razem 800,00 zł, "
                                                       "pozostało do potrącenia 0,00 zł."));
}

// A reload for a change made elsewhere keeps what the clerk typed and has not
// saved, and the row he stood on.
TEST_F(TDataChangeNoticesTest, AReloadKeepsWhatTheClerkTypedAndWhereHeStood)
{
    Hire("6000");
    TPayroll march = List(2025, 3);
    Payroll->AddEmployees(march.Id);
    TfrmPayroll dialog(nullptr, Payroll.get(), Company, march, Access, Today);
    dialog.show();
    dialog.DescriptionEdit()->setText(QStringLiteral("Płace marcowe - poprawione"));
    // Taken before the absence is entered, because the same cell is read again afterwards and has
    // to differ.
    const QString grossBefore = dialog.View()->DisplayText(0, 6);
    TfrmWorkSchedules worktime(nullptr, Payroll.get(), Company, Access, Today);
    worktime.show();
    ASSERT_TRUE(worktime.FillPattern(0, 0));
    // The pattern fills the window without saving it, so the number of planned days is noted to
    // show later that the reload did not drop them.
    const int planned = int(worktime.Days().size());
    // Any row but the first will do: a refill that sent the focus back to the top would then be
    // noticed.
    worktime.CardView()->FocusRecord(9);
    TfrmJubilee jubilee(nullptr, Payroll.get(), Company, Access, Today);
    jubilee.show();
    // Fills in thresholds that are not saved, so a reload that simply read the stored ones again
    // would lose them.
    jubilee.UseExample();

    // Unpaid leave from 3 to 7 March, entered in the absences window.
    TfrmAbsences absences(nullptr, Payroll.get(), Company, Access, Today);
    // 3 March 2025 is a Monday and 7 March a Friday, so the leave takes up a full working week of
    // the open list.
    absences.Editor = StoringAbsenceEditor(akUnpaidLeave, QDate(2025, 3, 3), QDate(2025, 3, 7));
    ASSERT_TRUE(absences.AddAbsence());
    DeliverPendingDataChanges();

    EXPECT_NE(dialog.View()->DisplayText(0, 6), grossBefore) << "the item shows the unpaid days";
    EXPECT_EQ(dialog.DescriptionEdit()->text(), QStringLiteral("Płace marcowe - poprawione"));
    EXPECT_TRUE(worktime.Dirty());
    EXPECT_EQ(worktime.Days().size(), planned);
    // The card has to combine both sources: the plan kept unsaved in the window and the absence
    // just stored. 4 March lies inside the leave, so its symbol shows that the window did read the
    // data again and did not merely skip the reload to protect the plan.
    QString symbol;
    for (const TWorkTimeCardDay& day : worktime.Card().Days)
        if (day.Date == QDate(2025, 3, 4))
            symbol = day.Symbol;
    EXPECT_EQ(symbol, AbsenceCardSymbol(akUnpaidLeave));
    // The same row as before the reload, although the card was built again around it.
    EXPECT_EQ(worktime.CardView()->FocusedRecord(), 9);
    EXPECT_EQ(jubilee.Thresholds().size(), 6) << "the unsaved thresholds stay";
}
