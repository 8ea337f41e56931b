// The whole path of the absences window on a real SQLite file: its commands
// open the real dialogs (answered as a user would), the repository stores and
// recalculates, and the stored rows are read back from the file.
#include "tests/common/ExternalTool.h"
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "domain/uCivilContractHelpers.h"
#include "payroll/windows/uAbsencesForm.h"

#include <QProcess>

namespace {

// Finds a footer button by its exact caption, searching nested children too, and returns null when
// none matches. A changed caption therefore shows up as a missing button.
QPushButton* FooterButton(TAppCodeForm* form, const QString& caption)
{
    for (QPushButton* b : form->Footer()->findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

}  // namespace

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class TAbsencesWholePathTest : public TPayrollWindowTest {};

TEST_F(TAbsencesWholePathTest, SicknessAndAnAdjustmentThroughTheWindowReachTheFileAndTheList)
{
    TEmploymentContract c = MakeContract(QStringLiteral("UP/1/2025"), QDate(2025, 2, 4), 0, Employee);
    c.MonthlySalary = M("6000");
    Payroll->SaveContract(c, QStringLiteral("kadry"));
    // The March list exists, with the employee on it, before the absence is entered. Its sick days
    // can then only come from the recalculation that saving the absence sets off.
    TPayroll march = Payroll->NewPayroll(CompanyId, 2025, 3);
    Payroll->SavePayroll(march, QStringLiteral("kadry"));
    Payroll->AddEmployees(march.Id);

    TfrmAbsences window(nullptr, Payroll.get(), Company, Access, Today);
    // The steps are queued before any command runs, because a modal dialog blocks its caller until
    // it closes. They are used in order: the absence dialog first, then the adjustment dialog.
    TModalScript script;
    script.Then<TfrmAbsence>([this](TfrmAbsence* d) {
        d->PersonCombo()->setCurrentIndex(int(TContractPersonArrayHelper::IndexOfId(d->Persons(), Employee)));
        // The enum value serves as the combo index, so the entries must stay in the order of the
        // enum.
        d->KindCombo()->setCurrentIndex(int(akSickness));
        d->FromEdit()->setDate(QDate(2025, 3, 3));
        d->ToEdit()->setDate(QDate(2025, 3, 12));
        // Typed in lower case on purpose; the row read back from the file has AB1234567.
        d->CertificateEdit()->setText(QStringLiteral("ab1234567"));
        // The contract starts on 4 February 2025, which makes 5 March its 30th day. The ten days
        // split into 3 to 5 March without pay and 6 to 12 March with sick pay.
        EXPECT_EQ(d->PreviewSegments().size(), 2);
        SnapPayroll(d, QStringLiteral("absence-dialog-sickness"));
        d->Tabs()->Tabs()->setCurrentIndex(TfrmAbsence::TabPreview);
        SnapPayroll(d, QStringLiteral("absence-dialog-preview"));
        QPushButton* save = FooterButton(d, QStringLiteral("Zapisz"));
        // A fatal assertion inside a lambda leaves only the lambda, so the test body goes on after
        // it.
        ASSERT_NE(save, nullptr);
        save->click();
    });
    script.Then<TfrmLeaveAdjustment>([](TfrmLeaveAdjustment* d) {
        d->YearCombo()->setCurrentIndex(d->YearCombo()->findText(QStringLiteral("2025")));
        d->HoursEdit()->SetValue(M("-16"));
        d->DescriptionEdit()->setText(QStringLiteral("wykorzystany u poprzedniego pracodawcy"));
        FooterButton(d, QStringLiteral("Zapisz"))->click();
    });
    ASSERT_TRUE(window.AddAbsence()) << window.StatusText().toStdString();
    EXPECT_EQ(window.StatusText(), QStringLiteral("Zapisano nieobecność: Kowalska Anna, 03.03.2025 - 12.03.2025. Listy "
                                                  "płac robocze przeliczone."));
    ASSERT_EQ(window.Items().size(), 1);
    // 6000 less 13.71 % is 5177.40; a thirtieth of that is 172.58, and 80 % gives 138.06 a day.
    // Seven paid days make 966.42.
    EXPECT_EQ(window.View()->DisplayText(0, 8), QStringLiteral("966,42"));

    window.Tabs()->Tabs()->setCurrentIndex(TfrmAbsences::TabLeave);
    // The adjustment step above picks no person, so the focused leave card has to supply the
    // employee.
    window.CardView()->FocusRecord(0);
    ASSERT_TRUE(window.AddAdjustment()) << window.StatusText().toStdString();
    EXPECT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
    // Nothing pending means both dialogs really opened; otherwise the checks inside an unused step
    // would be skipped unnoticed.
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(window.Cards()[0].Leave.AdjustHours, M("-16"));

    // Read back from the file itself.
    const QString stored = TestTools::ToolOutput(
        QStringLiteral("sqlite3"), {DatabaseFile(), QStringLiteral("SELECT rodzaj || '|' || data_od || '|' || data_do || '|' || "
                                                                   "zaswiadczenie || '|' || utworzyl FROM nieobecnosc; SELECT "
                                                                   "godziny || '|' || rok FROM urlop_korekta;")});
    EXPECT_EQ(stored.trimmed(),
              QStringLiteral("%1|2025-03-03|2025-03-12|AB1234567|kadry\n-16|2025").arg(TAbsenceKindHelper::Code(akSickness)));
    // The draft list of March pays the seven days of sick pay.
    TPayrollItem item;
    ASSERT_TRUE(Payroll->FindItem(Payroll->GetItems(march.Id).first().Id, item));
    EXPECT_EQ(item.SickPayDays, 7);
    SnapPayroll(&window, QStringLiteral("absences-window-absences"));
    window.Tabs()->Tabs()->setCurrentIndex(TfrmAbsences::TabLeave);
    SnapPayroll(&window, QStringLiteral("absences-window-leave"));
    window.Tabs()->Tabs()->setCurrentIndex(TfrmAbsences::TabAdjustments);
    SnapPayroll(&window, QStringLiteral("absences-window-adjustments"));
}

// An absence added before the period shown widens it to every absence: the
// days of the others' earlier absences, not priced for the narrower period,
// are priced then too.
TEST_F(TAbsencesWholePathTest, AnAbsenceAddedBeforeThePeriodShowsTheOthersEarlierDaysPriced)
{
    const qint32 other = AddEmployee(QStringLiteral("Nowak"), QStringLiteral("Jan"));
    for (const qint32 person : {Employee, other}) {
        TEmploymentContract c =
            MakeContract(QStringLiteral("UP/%1/2024").arg(person), QDate(2024, 1, 2), 0, person);
        c.MonthlySalary = M("6000");
        Payroll->SaveContract(c, QStringLiteral("kadry"));
    }
    // This absence lies in 2024, outside the period the window first shows, while the March 2025
    // one lies inside it.
    TAbsence earlier = NewAbsence(CompanyId, other, akSickness, QDate(2024, 5, 6), QDate(2024, 5, 10));
    Payroll->SaveAbsence(earlier, QStringLiteral("kadry"));
    TAbsence now = NewAbsence(CompanyId, other, akSickness, QDate(2025, 3, 3), QDate(2025, 3, 5));
    Payroll->SaveAbsence(now, QStringLiteral("kadry"));

    // The sick pay of the earlier absence as the window shows it: its
    // benefit and the employer's pay of its days.
    const TAbsenceDays own = TAbsenceDayArrayHelper::OfAbsence(Payroll->AbsenceDays(other), earlier.Id);
    ASSERT_EQ(own.size(), 5);
    // Guards the comparison further down, which would prove little if the expected pay were zero.
    ASSERT_GT(TAbsenceDayArrayHelper::EmployerSickPay(own), Currency());
    // Looks the row up by id on each call, because rows can move when the list grows. The
    // placeholder tells an absence that isn't listed from one listed with an empty cell.
    const auto shown = [](const TfrmAbsences& w, qint32 id, int column) {
        const int row = TAbsenceArrayHelper::IndexOf(w.Items(), id);
        return row < 0 ? QStringLiteral("(brak)") : w.View()->DisplayText(row, column);
    };

    TfrmAbsences window(nullptr, Payroll.get(), Company, Access, Today);
    ASSERT_EQ(window.Items().size(), 1);
    EXPECT_EQ(shown(window, earlier.Id, 8), QStringLiteral("(brak)"));

    // Replaces the dialog with an editor that stores an absence for 3 and 4 June 2024, before the
    // period shown.
    window.Editor = StoringAbsenceEditor(akSickness, QDate(2024, 6, 3), QDate(2024, 6, 4));
    ASSERT_TRUE(window.AddAbsence()) << window.StatusText().toStdString();
    // The March absence, the new June one and the May one that was hidden until now.
    ASSERT_EQ(window.Items().size(), 3);
    // The expected text comes from the dialog's own formatter applied to the repository's days, so
    // window and dialog must describe the pay alike.
    EXPECT_EQ(shown(window, earlier.Id, 7), TfrmAbsence::PayText(own));
    EXPECT_EQ(shown(window, earlier.Id, 8), QStringLiteral("690,30"));  // 5 days at 80 % of 6,000 zł net of 13.71 %
    SnapPayroll(&window, QStringLiteral("absences-window-widened"));
}
