// Smaller things a clerk met in the payroll windows: a contract saved as
// ended left the default filter with no row focused and no word; the bonus
// dialog's wrapped info line ran over "Uwagi".
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "payroll/windows/bonuses/uBonusesForm.h"

#include <QPlainTextEdit>

// Drives two payroll windows in process and checks what the clerk sees afterwards: the contract
// list once an edit pushes a contract out of its filter, and the bonus dialog once it is laid out
// at a small size. The first test puts a callback in place of the edit dialog; it saves through
// the same repository the window reads, so the window's own refresh, focus and status text are
// what is checked. The second compares widget rectangles in dialog coordinates.
class ClerkMonthPayroll : public TPayrollWindowTest {};

TEST_F(ClerkMonthPayroll, AContractSavedAsEndedLeavesTheFilterWithTheNextRowFocusedAndAWord)
{
    const TEmploymentContract first = Hire("6000");
    const TEmploymentContract second = Hire("5000", AddEmployee(QStringLiteral("Nowicka")));
    TfrmEmploymentContracts window(nullptr, Payroll.get(), Company, Access, Today);
    ASSERT_EQ(window.StateCombo()->currentText(), QStringLiteral("Obowiązujące i przyszłe"));
    ASSERT_EQ(window.Items().size(), 2);
    // Both ids are taken before the edit because the edit refills Items(), and neither row is
    // assumed to be the first contract hired.
    const qint32 endedId = window.Items()[0].Id;
    const qint32 otherId = window.Items()[1].Id;
    ASSERT_TRUE(window.SelectContract(endedId));
    window.Editor = [&](TEmploymentContract& c) {
        // The day before the Today given to the window, so the contract is neither in force nor
        // still to come.
        c.EndDate = Today.addDays(-1);
        Payroll->SaveContract(c, QStringLiteral("kadry"));
        return true;
    };
    ASSERT_TRUE(window.EditContract());
    ASSERT_EQ(window.Items().size(), 1);
    EXPECT_EQ(window.SelectedIndex(), 0);
    EXPECT_EQ(window.Items()[0].Id, otherId);
    const TEmploymentContract& ended = endedId == first.Id ? first : second;
    EXPECT_TRUE(window.StatusText().startsWith(QStringLiteral("Zapisano umowę o pracę %1 (").arg(ended.Number)))
        << window.StatusText().toStdString();
    EXPECT_TRUE(window.StatusText().endsWith(QStringLiteral(") - nie spełnia filtru „Obowiązujące i przyszłe”, więc nie ma "
                                                            "jej na liście. Pokaże ją stan „Wszystkie”.")))
        << window.StatusText().toStdString();
    EXPECT_FALSE(window.StatusIsError());
}

TEST_F(ClerkMonthPayroll, TheBonusDialogsWrappedInfoLineKeepsClearOfTheNotes)
{
    Hire("6000");
    TBonusType type = MonthlyBonusType(QStringLiteral("Premia regulaminowa za wyniki zespołu sprzedaży w regionie "
                                                      "północnym, co miesiąc"),
                                       "1250");
    TPayrollBonusRepository bonuses(Payroll.get());
    TBonusGrant grant = NewBonusGrant(CompanyId, type.Id, Employee);
    auto dialog = std::make_unique<TfrmBonusGrant>(nullptr, &bonuses, Company, grant, Access.UserName, true, false,
                                                   Today);
    dialog->resize(380, 300);
    dialog->show();
    // Layout requests are posted events and handling one can post another, so a few rounds let the
    // wrapped label settle.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QLabel* info = dialog->PreviewLabel();
    QPlainTextEdit* notes = dialog->NotesMemo();
    // A precondition: with a text of one or two lines the overlap check below would prove little.
    ASSERT_GT(info->heightForWidth(info->width()), info->fontMetrics().height() * 2) << "the line wraps";
    const QRect infoRect(info->mapTo(dialog.get(), QPoint(0, 0)), info->size());
    const QRect notesRect(notes->mapTo(dialog.get(), QPoint(0, 0)), notes->size());
    EXPECT_FALSE(infoRect.intersects(notesRect));
    // A label cut short could also keep clear of the notes, so its full wrapped height is checked
    // too.
    EXPECT_GE(info->height(), info->heightForWidth(info->width()));
}
