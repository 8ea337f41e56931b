// The dates of an employment contract entered the way a clerk with a mouse
// enters them, on a real SQLite file: an impossible conclusion day, a click
// into the start field and the start day typed there.
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "domain/uCivilContractHelpers.h"
#include "tests/common/WindowInput.h"

// Sends real clicks and key presses to the contract dialog and checks focus, field text, the taken
// date and the status line after them. A date field keeps two things apart here: the text as typed
// and the last date it accepted, and an impossible day changes only the first. Saving is where
// such a text is refused, with the focus moved to the field at fault. The tests go through the
// footer button and the keyboard instead of calling the save directly, so focus changes happen as
// they would for a clerk. The first test also compares dumps of the database file around the
// refused saves.
class TContractDatesByMouseTest : public TPayrollWindowTest {};

TEST_F(TContractDatesByMouseTest, TheStartTypedAfterAClickIsTheStartAndTheWrongConclusionStopsTheSave)
{
    TEmploymentContract contract = NewEmploymentContract(CompanyId, 0, Today);
    contract.Number = Payroll->NextContractNumber(CompanyId, 2026);
    TfrmEmploymentContract dialog(nullptr, Payroll.get(), Company, contract, Access);
    ShowActive(&dialog);
    // The position in Persons() is used as the combo index, so the combo has to list people in
    // that same order. A person not found must stop the test here, because setCurrentIndex(-1)
    // would just leave nobody selected.
    const int person = int(TContractPersonArrayHelper::IndexOfId(dialog.Persons(), Employee));
    ASSERT_GE(person, 0);
    dialog.PersonCombo()->setCurrentIndex(person);
    ClickInto(dialog.PositionEdit());
    QTest::keyClicks(dialog.PositionEdit(), QStringLiteral("Kadrowa"));
    ClickInto(dialog.SalaryEdit());
    // Selects what the field already holds, so the amount typed next replaces it instead of being
    // added to it.
    QTest::keyClick(dialog.SalaryEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog.SalaryEdit(), QStringLiteral("6500"));

    ClickInto(dialog.ConclusionEdit());
    // February never has 31 days. Nothing is selected first, unlike in the salary field, so the
    // later check for exactly this text also shows that typing after a click replaces the whole
    // date.
    QTest::keyClicks(dialog.ConclusionEdit(), QStringLiteral("31.02.2026"));
    ClickInto(dialog.StartEdit());
    ASSERT_EQ(QApplication::focusWidget(), dialog.StartEdit()) << "the click puts the cursor where the clerk clicked";
    QTest::keyClicks(dialog.StartEdit(), QStringLiteral("01.02.2026"));
    // Gives queued and short delayed work time to run, so a late jump of the focus back to the
    // wrong date would be caught by the next check.
    QTest::qWait(20);
    EXPECT_EQ(QApplication::focusWidget(), dialog.StartEdit());
    EXPECT_EQ(dialog.StartEdit()->Date(), QDate(2026, 2, 1));
    EXPECT_EQ(dialog.StartEdit()->text(), QStringLiteral("01.02.2026"));
    EXPECT_EQ(dialog.ConclusionEdit()->text(), QStringLiteral("31.02.2026")) << "the wrong day stays as typed";
    // The dialog opened with Today as the conclusion day, and Date() still returns it while text()
    // shows 31.02.2026.
    EXPECT_EQ(dialog.ConclusionEdit()->Date(), Today) << "and is not taken";
    SnapPayroll(&dialog, QStringLiteral("umowa-daty-mysza-01-klikniecie"));

    // Saving is refused and names the field; nothing reaches the file.
    const QString before = Sqlite3(QStringLiteral(".dump"));
    // The dump taken just above is the whole database as SQL text, so comparing it later shows a
    // write to any table, not just to the contracts.
    QPushButton* save = FooterButton(&dialog, QStringLiteral("Zapisz"));
    ASSERT_TRUE(save);
    ClickInto(save);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.StatusIsError());
    EXPECT_TRUE(dialog.StatusText().startsWith(QStringLiteral("Niepoprawna data w polu „Zawarta”")))
        << dialog.StatusText().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), dialog.ConclusionEdit()) << "the refusal takes the clerk to the field";
    // Enter in the start field does not save either.
    ClickInto(dialog.StartEdit());
    // Return in a dialog can set off its default button, a second way into the save. The focus was
    // put in the start field just before, so finding it in the conclusion field further down shows
    // that this attempt was refused and moved it again.
    QTest::keyClick(dialog.StartEdit(), Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.StatusText().startsWith(QStringLiteral("Niepoprawna data w polu „Zawarta”")));
    EXPECT_EQ(Sqlite3(QStringLiteral(".dump")), before);
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT COUNT(*) FROM umowa_o_prace")), QStringLiteral("0"));
    SnapPayroll(&dialog, QStringLiteral("umowa-daty-mysza-02-odmowa"));

    // The conclusion put right where the refusal left the cursor, the
    // contract is stored with the days typed.
    ASSERT_EQ(QApplication::focusWidget(), dialog.ConclusionEdit());
    // Typed without selecting anything, so the refusal has to leave the field ready for the new
    // date to replace the wrong one.
    QTest::keyClicks(dialog.ConclusionEdit(), QStringLiteral("30.01.2026"));
    EXPECT_EQ(dialog.ConclusionEdit()->text(), QStringLiteral("30.01.2026"));
    ClickInto(save);
    ASSERT_EQ(dialog.result(), mrOk) << dialog.StatusText().toStdString();
    TEmploymentContract stored;
    // Read back from the repository, so the checks that follow concern the stored contract and not
    // the dialog's copy.
    ASSERT_TRUE(Payroll->FindContract(dialog.Contract().Id, stored));
    EXPECT_EQ(stored.ConclusionDate, QDate(2026, 1, 30));
    EXPECT_EQ(stored.StartDate, QDate(2026, 2, 1));
    EXPECT_EQ(stored.Position, QStringLiteral("Kadrowa"));
    EXPECT_EQ(stored.MonthlySalary, M("6500"));
}

TEST_F(TContractDatesByMouseTest, TheRefusalOfAWrongEndGoesFromTheFootOnceTheEndIsPutRight)
{
    TEmploymentContract contract = NewEmploymentContract(CompanyId, 0, Today);
    TfrmEmploymentContract dialog(nullptr, Payroll.get(), Company, contract, Access);
    ShowActive(&dialog);
    ClickInto(dialog.EndEdit());
    // April has 30 days, so this is refused in the same way as 31 February.
    QTest::keyClicks(dialog.EndEdit(), QStringLiteral("31.04.2027"));
    QPushButton* save = FooterButton(&dialog, QStringLiteral("Zapisz"));
    ASSERT_TRUE(save);
    ClickInto(save);
    ASSERT_TRUE(dialog.StatusText().startsWith(QStringLiteral("Niepoprawna data w polu „Zakończenie”")))
        << dialog.StatusText().toStdString();
    ASSERT_EQ(QApplication::focusWidget(), dialog.EndEdit());

    // Half a date typed is still no date: the refusal stays.
    QTest::keyClick(dialog.EndEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog.EndEdit(), QStringLiteral("30.04"));
    EXPECT_TRUE(dialog.StatusText().startsWith(QStringLiteral("Niepoprawna data w polu „Zakończenie”")));
    // Continues the text already there: "30.04" becomes "30.04.2027", the first complete date
    // since the refusal.
    QTest::keyClicks(dialog.EndEdit(), QStringLiteral(".2027"));
    EXPECT_EQ(dialog.EndEdit()->Date(), QDate(2027, 4, 30));
    // No second save is made in between; the message has to go as soon as the typed text is a
    // valid date.
    EXPECT_EQ(dialog.StatusText(), QString()) << "the corrected date is still called wrong at the foot";
    EXPECT_FALSE(dialog.StatusIsError());
}

TEST_F(TContractDatesByMouseTest, TheCalendarEmptiesOnlyTheEndOfTheContract)
{
    TEmploymentContract contract = NewEmploymentContract(CompanyId, 0, Today);
    TfrmEmploymentContract dialog(nullptr, Payroll.get(), Company, contract, Access);
    ShowActive(&dialog);
    // The button is expected in all three calendars and differs only in being enabled: a contract
    // may have no end, but it needs a conclusion and a start.
    const struct {
        const char* Caption;
        TAppDateEdit* Field;
        bool CanClear;
    } fields[] = {{"Zawarta", dialog.ConclusionEdit(), false},
                  {"Rozpoczęcie pracy", dialog.StartEdit(), false},
                  {"Zakończenie", dialog.EndEdit(), true}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.Caption);
        f.Field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.Field, Qt::Key_F4);
        QApplication::processEvents();
        // The calendar is a popup of its own, so it is asked for from the application. With none
        // open this is null, and the assertion stops the test before its children are searched.
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_TRUE(popup);
        QPushButton* clear = nullptr;
        for (QPushButton* b : popup->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Wyczyść"))
                clear = b;
        ASSERT_TRUE(clear);
        EXPECT_EQ(clear->isEnabled(), f.CanClear);
        // Closed before the next field is tried, so that the next round cannot find this calendar
        // and test it under another caption.
        popup->close();
        QApplication::processEvents();
    }
}
