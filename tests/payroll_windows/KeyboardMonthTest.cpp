// A month of payroll typed at the keyboard on a real SQLite file: every date
// (the contract's, the list's month and payment day, the absence's) is typed
// into its field and the windows are driven by keys alone, as a clerk who
// never touches the mouse works.
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"
#include "tests/common/DataChangesDelivery.h"

#include "domain/uCivilContractHelpers.h"
#include "payroll/windows/uAbsencesForm.h"
#include "payroll/windows/uPayrollsForm.h"

#include <QToolTip>

namespace {

void ShowActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    (void)QTest::qWaitForWindowActive(window, 2000);
}

// Types into the field the way a clerk enters it with Tab (everything it
// holds is selected) and leaves it with Tab.
void TypeDate(TAppDateEdit* edit, const QString& typed)
{
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Tab);
    QApplication::processEvents();
}

void TypeText(QLineEdit* edit, const QString& typed)
{
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, typed);
}

// Picks the item of a combo box by typing its first letters.
void ChooseByKeys(QComboBox* combo, const QString& text)
{
    combo->setFocus(Qt::TabFocusReason);
    for (int guard = 0; combo->currentText() != text && guard < combo->count() + 1; ++guard)
        QTest::keyClick(combo, combo->currentIndex() < combo->findText(text) ? Qt::Key_Down : Qt::Key_Up);
}

}  // namespace

class TKeyboardMonthTest : public TPayrollWindowTest {};

TEST_F(TKeyboardMonthTest, EveryDateOfTheMonthIsTypedAndStoredAsTyped)
{
    // The contract: conclusion and start typed in two forms; the Enter key saves.
    TEmploymentContract contract = NewEmploymentContract(CompanyId, 0, Today);
    contract.Number = Payroll->NextContractNumber(CompanyId, Today.year());
    {
        TfrmEmploymentContract dialog(nullptr, Payroll.get(), Company, contract, Access);
        ShowActive(&dialog);
        const int person = int(TContractPersonArrayHelper::IndexOfId(dialog.Persons(), Employee));
        ChooseByKeys(dialog.PersonCombo(), dialog.PersonCombo()->itemText(person));
        TypeDate(dialog.ConclusionEdit(), QStringLiteral("28022025"));
        TypeDate(dialog.StartEdit(), QStringLiteral("3.3.2025"));
        // A fixed term: the end typed into the empty field is the day typed.
        ChooseByKeys(dialog.KindCombo(), TEmploymentKindHelper::Caption(ekFixedTerm));
        ASSERT_TRUE(dialog.EndEdit()->IsEmpty());
        TypeDate(dialog.EndEdit(), QStringLiteral("31.12.2025"));
        TypeText(dialog.PositionEdit(), QStringLiteral("Kadrowa"));
        TypeText(dialog.SalaryEdit(), QStringLiteral("6000"));
        SnapPayroll(&dialog, QStringLiteral("klawiatura-01-umowa"));
        QTest::keyClick(dialog.SalaryEdit(), Qt::Key_Return);
        ASSERT_EQ(dialog.result(), mrOk) << dialog.StatusText().toStdString();
        contract = dialog.Contract();
    }
    ASSERT_NE(contract.Id, 0);
    TEmploymentContract stored;
    ASSERT_TRUE(Payroll->FindContract(contract.Id, stored));
    EXPECT_EQ(stored.ConclusionDate, QDate(2025, 2, 28));
    EXPECT_EQ(stored.StartDate, QDate(2025, 3, 3));
    EXPECT_EQ(stored.EndDate, QDate(2025, 12, 31));

    // The list: opened on the wrong month, set to March with the arrow keys
    // (the proposals follow), the payment day typed; a wrong day first.
    TPayroll list = Payroll->NewPayroll(CompanyId, 2025, 4);
    TfrmPayroll dialog(nullptr, Payroll.get(), Company, list, Access, Today);
    ShowActive(&dialog);
    dialog.MonthCombo()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dialog.MonthCombo(), Qt::Key_Up);
    ASSERT_EQ(dialog.MonthCombo()->currentText(), QStringLiteral("marzec"));
    EXPECT_EQ(dialog.DescriptionEdit()->text(), QStringLiteral("Wynagrodzenia za marzec 2025"));
    TypeDate(dialog.PaymentDateEdit(), QStringLiteral("31.04.2025"));
    EXPECT_EQ(QApplication::focusWidget(), dialog.PaymentDateEdit()) << "31 April is no day: the field keeps the focus";
    EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("Niepoprawna data")));
    QTest::keyClick(dialog.PaymentDateEdit(), Qt::Key_Return);  // Enter saves nothing either
    EXPECT_EQ(dialog.Payroll().Id, 0);
    dialog.AddEmployeesButton()->click();  // nor does a command that saves the list first
    EXPECT_EQ(dialog.Payroll().Id, 0);
    EXPECT_TRUE(dialog.Items().isEmpty());
    TypeDate(dialog.PaymentDateEdit(), QStringLiteral("10.4.2025"));
    dialog.AddEmployeesButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dialog.AddEmployeesButton(), Qt::Key_Space);
    ASSERT_EQ(dialog.Items().size(), 1) << dialog.StatusText().toStdString();
    EXPECT_EQ(dialog.Payroll().PaymentDate, QDate(2025, 4, 10));
    EXPECT_EQ(dialog.Payroll().Month, 3);
    EXPECT_EQ(dialog.Items()[0].PeriodFrom, QDate(2025, 3, 3));

    // The absence: the days typed, "do" first as an impossible day; the
    // draft list is recalculated and the open list window follows.
    TfrmPayrolls lists(nullptr, Payroll.get(), Company, Access, Today);
    lists.show();
    ASSERT_TRUE(lists.SelectPayroll(dialog.Payroll().Id));
    const QString before = lists.SummaryText();
    TfrmAbsences absences(nullptr, Payroll.get(), Company, Access, Today);
    TAbsence absence;
    absences.Editor = [&](TAbsence& given) {
        TfrmAbsence a(nullptr, Payroll.get(), Company, given, Access);
        ShowActive(&a);
        ChooseByKeys(a.PersonCombo(), a.PersonCombo()->itemText(
                                          a.PersonCombo()->findText(QStringLiteral("Kowalska"), Qt::MatchStartsWith)));
        ChooseByKeys(a.KindCombo(), TAbsenceKindHelper::Caption(akUnpaidLeave));
        TypeDate(a.FromEdit(), QStringLiteral("17.03.2025"));
        TypeDate(a.ToEdit(), QStringLiteral("32.03.2025"));
        EXPECT_EQ(QApplication::focusWidget(), a.ToEdit());
        QTest::keyClick(a.ToEdit(), Qt::Key_Escape);  // back to what the field held
        TypeDate(a.ToEdit(), QStringLiteral("21032025"));
        SnapPayroll(&a, QStringLiteral("klawiatura-02-nieobecnosc"));
        a.ToEdit()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(a.ToEdit(), Qt::Key_Return);
        EXPECT_EQ(a.result(), mrOk) << a.StatusText().toStdString();
        given = a.Absence();
        absence = given;
        return a.result() == mrOk;
    };
    ASSERT_TRUE(absences.AddAbsence()) << absences.StatusText().toStdString();
    ASSERT_NE(absence.Id, 0);
    DeliverPendingDataChanges();
    EXPECT_EQ(absence.DateFrom, QDate(2025, 3, 17));
    EXPECT_EQ(absence.DateTo, QDate(2025, 3, 21));
    EXPECT_NE(lists.SummaryText(), before) << "the open list window shows the recalculated list";
    const TPayrollItems items = Payroll->GetItems(dialog.Payroll().Id);
    ASSERT_EQ(items.size(), 1);
    EXPECT_LT(items[0].Gross, M("6000"));
    SnapPayroll(&lists, QStringLiteral("klawiatura-03-listy"));
}
