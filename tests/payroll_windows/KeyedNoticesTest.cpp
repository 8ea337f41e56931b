// A write that names what it changed (the persons, the lists, the months)
// reaches the open windows, visible or hidden, which read again only the
// rows of those keys; a write naming nothing has them read all. A real
// SQLite file, two employees, an approved February and a draft March.
#include "tests/payroll_windows/DeductionTestSupport.h"
#include "tests/common/DataChangesDelivery.h"

#include "payroll/windows/bonuses/uBonusesForm.h"
#include "payroll/windows/bonuses/uJubileeForm.h"
#include "payroll/windows/deductions/uDeductionsForm.h"
#include "payroll/windows/uAbsencesForm.h"
#include "payroll/windows/uPayrollItemForm.h"
#include "payroll/windows/uPayrollsForm.h"
#include "domain/uMoney.h"
#include "ui/uAppEditors.h"

namespace {

// A fresh lists window focused on the list the window under test has
// focused: the summary ends with the terms of the focused list.
void FocusAsIn(const TfrmPayrolls& shown, TfrmPayrolls& fresh)
{
    const int at = shown.SelectedIndex();
    if (at >= 0)
        fresh.SelectPayroll(shown.Items()[at].Id);
}

// The history lines by title and item: lines of one pay day may stand in
// another order than a fresh read gives (their rows do not jump on a reload).
QStringList Lines(const QList<TDeductionHistoryLine>& history)
{
    QStringList lines;
    for (const TDeductionHistoryLine& l : history)
        lines << QStringLiteral("%1/%2/%3 %4 %5")
                     .arg(l.TitleId)
                     .arg(l.ItemId)
                     .arg(l.BillId)
                     .arg(l.PaymentDate.toString(Qt::ISODate), FormatMoney(l.Amount));
    lines.sort();
    return lines;
}

// Every cell of a grid, row by row.
QStringList Cells(const TAppGridView* view)
{
    QStringList cells;
    for (int r = 0; r < view->RecordCount(); ++r)
        for (int c = 0; c < view->ColumnCount(); ++c)
            cells << view->Value(r, c).toString();
    return cells;
}

int Refreshes(QWidget* window)
{
    return window->property("refreshes").toInt();
}

void CountRefreshes(QWidget* window)
{
    for (TAppGridView* view : window->findChildren<TAppGridView*>())
        QObject::connect(view, &TAppGridView::DataRefreshed, window,
                         [window] { window->setProperty("refreshes", Refreshes(window) + 1); });
}

}  // namespace

class TKeyedNoticesTest : public TDeductionWindowTest {
protected:
    void SetUp() override
    {
        TDeductionWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        Nowak = AddEmployee(QStringLiteral("Nowak"), QStringLiteral("Jan"));
        KowalskaContract = Hire("6000");
        NowakContract = Hire("5000", Nowak);
        February = List(2025, 2);
        Payroll->AddEmployees(February.Id);
        Payroll->ApprovePayroll(February.Id, QStringLiteral("kadry"));
        March = List(2025, 3);
        Payroll->AddEmployees(March.Id);
        // Kowalska is away in March, Nowak in January only.
        TAbsence away;
        away.CompanyId = CompanyId;
        StoringAbsenceEditor(akUnpaidLeave, QDate(2025, 3, 3), QDate(2025, 3, 4))(away);
        TAbsence earlier;
        earlier.CompanyId = CompanyId;
        earlier.PersonId = Nowak;
        earlier.Kind = akUnpaidLeave;
        earlier.DateFrom = QDate(2025, 1, 13);
        earlier.DateTo = QDate(2025, 1, 14);
        Payroll->SaveAbsence(earlier, QStringLiteral("kadry"));
        KowalskaAdvance = Title(dkAdvance, dsWages, "300", QDate(2025, 3, 1));
        NowakAdvance = Title(dkAdvance, dsWages, "200", QDate(2025, 3, 1), Nowak);
        Payroll->RecalculatePayroll(March.Id);
    }

    // The item of the person on the March list saved with hours of overtime
    // through the list dialog, as the clerk saves it.
    bool SaveOvertime(TfrmPayroll& list, const TEmploymentContract& contract, const char* hours)
    {
        list.ItemEditor = [&](TPayrollItem& item) {
            TfrmPayrollItem dialog(nullptr, Payroll.get(), list.Payroll(), item, Access);
            dialog.Overtime50Edit()->SetValue(M(hours));
            dialog.Recalculate();
            if (!dialog.Save())
                return false;
            item = dialog.Item();
            return true;
        };
        return list.SelectItem(ItemOf(March, contract).Id) && list.EditItem();
    }

    // Shown, each counting its grids' refreshes.
    static void ShowCounting(std::initializer_list<QWidget*> windows)
    {
        for (QWidget* w : windows) {
            w->show();
            CountRefreshes(w);
        }
    }
    // Heard keeps the last notice of the kind.
    void Listen(TAppDataKind kind)
    {
        AddDataChangeListener(&Listener, kind, [this](const TAppDataChange& c) { Heard = c; });
    }

    QObject Listener;
    TAppDataChange Heard;
    qint32 Nowak = 0;
    TEmploymentContract KowalskaContract, NowakContract;
    TPayroll February, March;
    TDeductionTitle KowalskaAdvance, NowakAdvance;
};

TEST_F(TKeyedNoticesTest, AnItemSavedIsReadAgainOnlyInTheRowsOfItsPersonAndItsList)
{
    TfrmPayroll list(nullptr, Payroll.get(), Company, March, Access, Today);
    TfrmPayrolls P(nullptr, Payroll.get(), Company, Access, Today);
    TfrmAbsences A(nullptr, Payroll.get(), Company, Access, Today);
    TfrmDeductions D(nullptr, Payroll.get(), Company, Access, Today);
    TfrmBonuses B(nullptr, Payroll.get(), Company, Access, Today);
    TfrmJubilee J(nullptr, Payroll.get(), Company, Access, Today);
    ShowCounting({&list, &P, &A, &D, &B, &J});
    Listen(TAppDataKind::adkPayrolls);
    const int listsRead = P.WholeReads(), titlesRead = D.WholeReads(), priced = A.PersonsPriced();

    ASSERT_TRUE(SaveOvertime(list, KowalskaContract, "4"));
    DeliverPendingDataChanges();

    // The notice names the person, the lists it may have recalculated and their months.
    EXPECT_EQ(Heard.Persons.Keys(), QSet<qint32>{Employee});
    EXPECT_TRUE(Heard.Payrolls.Has(March.Id));
    EXPECT_FALSE(Heard.Payrolls.Has(February.Id)) << "an approved list was named";
    EXPECT_TRUE(Heard.Months.Has(QDate(2025, 3, 1)));
    EXPECT_FALSE(Heard.Months.Has(QDate(2025, 2, 1)));

    // Each window shows what a fresh one reads, having read only that person's rows.
    TfrmPayrolls freshLists(nullptr, Payroll.get(), Company, Access, Today);
    ASSERT_EQ(P.Items().size(), freshLists.Items().size());
    for (int i = 0; i < P.Items().size(); ++i) {
        EXPECT_EQ(P.Items()[i].Id, freshLists.Items()[i].Id);
        EXPECT_EQ(P.Items()[i].Gross, freshLists.Items()[i].Gross);
        EXPECT_EQ(P.Items()[i].Net, freshLists.Items()[i].Net);
    }
    FocusAsIn(P, freshLists);
    EXPECT_EQ(P.SummaryText(), freshLists.SummaryText());
    EXPECT_EQ(P.WholeReads(), listsRead) << "the lists window read every list";
    TfrmDeductions freshTitles(nullptr, Payroll.get(), Company, Access, Today);
    ASSERT_EQ(D.Items().size(), freshTitles.Items().size());
    for (int i = 0; i < D.Items().size(); ++i)
        EXPECT_EQ(D.Items()[i].Deducted, freshTitles.Items()[i].Deducted);
    EXPECT_EQ(Lines(D.History()), Lines(freshTitles.History()));
    EXPECT_EQ(D.SummaryText(), freshTitles.SummaryText());
    EXPECT_EQ(D.WholeReads(), titlesRead) << "the deductions window read every title";
    // Absence pay counts approved items only: nothing to price again.
    EXPECT_EQ(A.PersonsPriced(), priced) << "the absences window priced days again";
    // No award and no forecast of hers: the jubilee window stays as it was.
    EXPECT_EQ(Refreshes(&J), 0);

    // A write naming nothing: every window reads all.
    NotifyDataChanged(TAppDataKind::adkPayrolls);
    DeliverPendingDataChanges();
    EXPECT_EQ(P.WholeReads(), listsRead + 1);
    EXPECT_EQ(D.WholeReads(), titlesRead + 1);
    EXPECT_EQ(A.PersonsPriced(), priced + 2);
    EXPECT_GT(Refreshes(&J), 0);
}

TEST_F(TKeyedNoticesTest, AHiddenWindowGathersTheKeysOfWhatItMissedAndReadsThemWhenShown)
{
    TfrmPayroll list(nullptr, Payroll.get(), Company, March, Access, Today);
    list.show();
    TfrmPayrolls P(nullptr, Payroll.get(), Company, Access, Today);
    TfrmDeductions D(nullptr, Payroll.get(), Company, Access, Today);
    const int listsRead = P.WholeReads(), titlesRead = D.WholeReads();

    // Both persons' items saved while nobody looks at the windows.
    ASSERT_TRUE(SaveOvertime(list, KowalskaContract, "4"));
    ASSERT_TRUE(SaveOvertime(list, NowakContract, "2"));
    DeliverPendingDataChanges();
    EXPECT_TRUE(DataChangesPending());
    P.show();
    D.show();
    EXPECT_FALSE(DataChangesPending());
    EXPECT_EQ(P.WholeReads(), listsRead);
    EXPECT_EQ(D.WholeReads(), titlesRead);
    TfrmPayrolls freshLists(nullptr, Payroll.get(), Company, Access, Today);
    FocusAsIn(P, freshLists);
    EXPECT_EQ(P.SummaryText(), freshLists.SummaryText());
    TfrmDeductions freshTitles(nullptr, Payroll.get(), Company, Access, Today);
    EXPECT_EQ(D.SummaryText(), freshTitles.SummaryText());
    EXPECT_EQ(Lines(D.History()), Lines(freshTitles.History()));

    // Once a write naming nothing came among them, the window reads all when shown.
    P.hide();
    ASSERT_TRUE(SaveOvertime(list, KowalskaContract, "6"));
    NotifyDataChanged(TAppDataKind::adkPayrolls);
    DeliverPendingDataChanges();
    EXPECT_EQ(P.WholeReads(), listsRead);
    P.show();
    EXPECT_EQ(P.WholeReads(), listsRead + 1);
}

TEST_F(TKeyedNoticesTest, AnApprovalReadsTheListsRowAndOnlyTheAbsencesItsFiguresPrice)
{
    // Kowalska is away in April too: March's figures price those days.
    TAbsence april;
    april.CompanyId = CompanyId;
    StoringAbsenceEditor(akUnpaidLeave, QDate(2025, 4, 7), QDate(2025, 4, 8))(april);
    TfrmPayrolls P(nullptr, Payroll.get(), Company, Access, Today);
    TfrmAbsences A(nullptr, Payroll.get(), Company, Access, Today);
    TfrmDeductions D(nullptr, Payroll.get(), Company, Access, Today);
    TfrmPayroll other(nullptr, Payroll.get(), Company, February, Access, Today);
    ShowCounting({&P, &A, &D, &other});
    Listen(TAppDataKind::adkPayrolls);
    const int listsRead = P.WholeReads(), titlesRead = D.WholeReads(), priced = A.PersonsPriced();

    ASSERT_TRUE(P.SelectPayroll(March.Id));
    ASSERT_TRUE(P.ApprovePayroll()) << P.StatusText().toStdString();
    DeliverPendingDataChanges();

    EXPECT_TRUE(Heard.Persons.IsAny());
    EXPECT_TRUE(Heard.Payrolls.Has(March.Id));
    EXPECT_FALSE(Heard.Payrolls.Has(February.Id));
    EXPECT_EQ(P.Items()[P.SelectedIndex()].Status, prsApproved);
    // Only Kowalska is away after March; her March days and Nowak's January
    // ones are priced from the months before them and stay as priced.
    EXPECT_EQ(A.PersonsPriced(), priced + 1);
    // Every person may have been recalculated: the deductions read all.
    EXPECT_EQ(D.WholeReads(), titlesRead + 1);
    // The dialog of another list stays as it was.
    EXPECT_EQ(Refreshes(&other), 0);
    TfrmPayrolls fresh(nullptr, Payroll.get(), Company, Access, Today);
    ASSERT_TRUE(fresh.SelectPayroll(March.Id));
    EXPECT_EQ(P.SummaryText(), fresh.SummaryText());
    // The approving window read its own lists once, as after every command of its own.
    EXPECT_EQ(P.WholeReads(), listsRead + 1);
}

TEST_F(TKeyedNoticesTest, AnAbsenceSavedNamesItsPersonAndMonthsAndTheOtherPersonsGrantsStayAsWorkedOut)
{
    TPayrollBonusRepository bonuses(Payroll.get());
    const TBonusType type = MonthlyBonusType(QStringLiteral("Premia uznaniowa"), "400");
    for (const qint32 person : {Employee, Nowak}) {
        TBonusGrant g = NewBonusGrant(CompanyId, type.Id, person);
        g.ForFrom = QDate(2025, 4, 1);
        g.ForTo = QDate(2025, 4, 30);
        g.PayYear = 2025;
        g.PayMonth = 4;
        bonuses.SaveBonusGrant(g, QStringLiteral("kadry"));
    }
    TfrmAbsences A(nullptr, Payroll.get(), Company, Access, Today);
    TfrmPayrolls P(nullptr, Payroll.get(), Company, Access, Today);
    TfrmBonuses B(nullptr, Payroll.get(), Company, Access, Today);
    TfrmDeductions D(nullptr, Payroll.get(), Company, Access, Today);
    ShowCounting({&A, &P, &B, &D});
    Listen(TAppDataKind::adkAbsences);
    const int listsRead = P.WholeReads(), titlesRead = D.WholeReads(), workedOut = B.AmountsWorkedOut();

    A.Editor = StoringAbsenceEditor(akUnpaidLeave, QDate(2025, 3, 31), QDate(2025, 4, 2));
    ASSERT_TRUE(A.AddAbsence()) << A.StatusText().toStdString();
    DeliverPendingDataChanges();

    EXPECT_EQ(Heard.Persons.Keys(), QSet<qint32>{Employee});
    EXPECT_TRUE(Heard.Kinds().Has(TAppDataKind::adkPayrolls));
    EXPECT_TRUE(Heard.Payrolls.Has(March.Id));
    // The absence's own months, whatever list pays them, and the draft's.
    EXPECT_EQ(Heard.Months.Keys(), (QSet<QDate>{QDate(2025, 3, 1), QDate(2025, 4, 1)}));
    EXPECT_EQ(P.WholeReads(), listsRead);
    EXPECT_EQ(D.WholeReads(), titlesRead);
    EXPECT_EQ(B.AmountsWorkedOut(), workedOut + 1) << "another person's grant was worked out again";
    TfrmBonuses fresh(nullptr, Payroll.get(), Company, Access, Today);
    EXPECT_EQ(Cells(B.GrantView()), Cells(fresh.GrantView()));
    TfrmPayrolls freshLists(nullptr, Payroll.get(), Company, Access, Today);
    FocusAsIn(P, freshLists);
    EXPECT_EQ(P.SummaryText(), freshLists.SummaryText());
}
