// The working-time window on a real SQLite file: loading an employee's
// period, the pattern fill and its check, day edits, the save, actual work on
// the card, the company night time, choices kept with unsaved changes and
// closing, read-only use.
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "base/uPrintDocument.h"
#include "payroll/windows/uWorkSchedulesForm.h"

namespace {

// Drives the working-time window as a user would and compares three things: what its grids and
// labels show, what it asks, and what the storage holds afterwards. The fixture hires an employee
// and opens the window with its dialogs replaced by callbacks, so questions are recorded and
// answered by a flag, and printouts are collected. Plan edits live in the window until they are
// saved, while actual work and the company night time are written at once; much of the checking is
// about keeping these two apart. Data stored behind an open window is seen only after a reload or
// a new check.
const QString DropQuestion = QStringLiteral("Harmonogram ma niezapisane zmiany - pominąć je?");
// Compared as whole texts, so that a test can tell which of the questions was asked.
const QString BreachQuestion =
    QStringLiteral("Harmonogram narusza przepisy o czasie pracy (lista uwag pod harmonogramem). Zapisać mimo to?");

// Gives the position in the built-in list, which is also the index the pattern combo and
// FillPattern take. Searching by the start of the name spares the tests a fixed position; -1 means
// that no pattern matches.
int PatternIndex(const QString& prefix)
{
    const TSchedulePatterns patterns = BuiltInSchedulePatterns();
    for (int i = 0; i < patterns.size(); ++i)
        if (patterns[i].Name.startsWith(prefix))
            return i;
    return -1;
}

}  // namespace

// Keeps the answers and the records of the callbacks as members, so they outlive each window
// opened in a test and several windows can share them.
class WorkTimeWindow : public TPayrollWindowTest {
protected:
    void SetUp() override
    {
        TPayrollWindowTest::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failed base SetUp still
        // returns here. Without this check the hiring would run on a fixture that is only partly
        // set up.
        if (HasFatalFailure())
            return;
        Contract = Hire("6000");
    }

    // A window of March 2025 whose questions are answered by `Answer` and recorded.
    std::unique_ptr<TfrmWorkSchedules> Open(const TPayrollAccess& access)
    {
        // The window gets the storage as a plain pointer and does not hold it alive; the fixture
        // owns it and outlasts the window, which is local to the test. Today decides the month
        // shown at first, March 2025.
        auto w = std::make_unique<TfrmWorkSchedules>(nullptr, Payroll.get(), Company, access, Today);
        // Answer is read when the question comes, not when the window is opened, so a test may
        // change it between steps.
        w->Confirm = [this](const QString& q) {
            Questions << q;
            return Answer;
        };
        // Takes the place of showing the document, so a test can count and read what would have
        // been printed.
        w->ShowDocument = [this](const TPrintDocument& d) { Printed << d; };
        return w;
    }
    std::unique_ptr<TfrmWorkSchedules> Open() { return Open(Access); }

    // Saves a schedule of the given days directly in storage.
    void Store(const QDate& from, const QDate& to, const TScheduleDays& days)
    {
        // Goes past the window, which notices nothing by itself. The given days replace what was
        // stored for the range, and an empty list clears it.
        Payroll->SaveSchedule(CompanyId, Employee, from, to, days, QStringLiteral("kadry"));
    }

    // Finds the row by the date in column 1 and returns the text as displayed, formatted the way
    // the user sees it. It serves the schedule grid and the card grid alike. A date without a row
    // gives a marker text, which no expected value equals.
    QString Cell(TAppGridView* view, const QDate& date, const QString& caption)
    {
        for (int r = 0; r < view->RecordCount(); ++r)
            if (view->Value(r, 1).toDate() == date)
                return view->DisplayText(r, view->ColumnByCaption(caption)->Id);
        return QStringLiteral("<brak wiersza>");
    }

    TEmploymentContract Contract;
    // Grows over the whole test. Tests clear it before a step whose questions they compare.
    QStringList Questions;
    // Yes by default, so steps that are not about a question go through.
    bool Answer = true;
    QList<TPrintDocument> Printed;
};

TEST_F(WorkTimeWindow, PlansChecksAndSavesAPeriodThroughTheStorage)
{
    auto w = Open();
    EXPECT_EQ(w->PersonCombo()->currentText(), QStringLiteral("Kowalska Anna"));
    EXPECT_EQ(w->NightCombo()->currentText(), QStringLiteral("22:00-6:00"));
    // The pattern proposed on opening is the second of the list, the one filled in below.
    EXPECT_EQ(w->PatternCombo()->currentIndex(), 1);
    EXPECT_TRUE(w->SettingsLabel()->text().startsWith(
        QStringLiteral("Okres rozliczeniowy III 2025 (01.03.2025 - 31.03.2025); system: ")))
        << w->SettingsLabel()->text().toStdString();
    EXPECT_TRUE(w->SettingsLabel()->text().endsWith(QStringLiteral("; etat 1/1; wymiar okresu 168 godz.")))
        << w->SettingsLabel()->text().toStdString();
    // The grid has a row for each day of the period even when nothing is stored; such days say so
    // in their kind.
    ASSERT_EQ(w->Dates().size(), 31);
    EXPECT_EQ(Cell(w->View(), QDate(2025, 3, 3), QStringLiteral("Rodzaj")), QStringLiteral("(brak harmonogramu)"));
    EXPECT_TRUE(w->SummaryLabel()->text().contains(QStringLiteral(", bez harmonogramu 31;")))
        << w->SummaryLabel()->text().toStdString();
    // The card does not wait for a schedule: days without one are counted by the basic working
    // time.
    EXPECT_EQ(w->Card().Days.size(), 31);
    EXPECT_EQ(Cell(w->CardView(), QDate(2025, 3, 3), QStringLiteral("Harmonogram")), QStringLiteral("rozkład podstawowy"));
    EXPECT_TRUE(w->CardSummaryLabel()->text().startsWith(QStringLiteral("marzec 2025: wymiar 168 godz., ")))
        << w->CardSummaryLabel()->text().toStdString();
    EXPECT_TRUE(w->CardSummaryLabel()->text().contains(
        QStringLiteral("(w tym z przekroczenia przeciętnej tygodniowej normy 0 godz. - na koniec okresu)")));
    // Nothing has been changed yet, so there is nothing to save.
    EXPECT_FALSE(w->SaveButton()->isEnabled());

    // Day and night shifts of 12 hours, trimmed to the norm of March.
    ASSERT_TRUE(w->FillPattern(1, 0));
    // The period was empty, so the fill had nothing to replace and asked nothing.
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_TRUE(w->Dirty());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Harmonogram wypełniony wzorcem - sprawdź uwagi i zapisz."));
    EXPECT_TRUE(w->SummaryLabel()->text().endsWith(QStringLiteral(" Zmiany niezapisane.")));
    EXPECT_TRUE(w->SaveButton()->isEnabled());
    // The pattern begins with a day shift from 7:00 on the 1st. On the 2nd comes a night shift
    // that ends at 7:00 the next morning; its 12 hours, 8 of them at night, all count for the day
    // it starts on.
    EXPECT_EQ(Cell(w->View(), QDate(2025, 3, 1), QStringLiteral("Początek")), QStringLiteral("7:00"));
    EXPECT_EQ(Cell(w->View(), QDate(2025, 3, 2), QStringLiteral("Koniec")), QStringLiteral("7:00"));
    EXPECT_EQ(Cell(w->View(), QDate(2025, 3, 2), QStringLiteral("Godziny")), QStringLiteral("12"));
    EXPECT_EQ(Cell(w->View(), QDate(2025, 3, 2), QStringLiteral("W porze nocnej")), QStringLiteral("8"));

    // A second fill asks before it replaces the plan; No keeps it.
    const TScheduleDays filled = w->Days();
    Answer = false;
    EXPECT_FALSE(w->FillPattern(0, 0));
    // The test stops here if the question did not come, since the next line reads it by index.
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions[0], QStringLiteral("Zastąpić harmonogram okresu III 2025 wzorcem „") +
                                BuiltInSchedulePatterns()[0].Name + QStringLiteral("”?"));
    // The number of days and the start of the first one stand for the whole plan: a refused fill
    // must leave both as they were.
    EXPECT_EQ(w->Days().size(), filled.size());
    EXPECT_EQ(w->Days()[0].StartMinute, filled[0].StartMinute);

    // A day of 13 hours breaks the daily limit: saving asks, No keeps it unsaved.
    w->DayEditor = [](TScheduleDay& day) {
        // Stands in for the day dialog. 420 + 780 = 1200, a shift from 7:00 to 20:00, and
        // returning true means the dialog was accepted.
        day.Kind = sdkWork;
        day.StartMinute = 420;
        day.Minutes = 780;
        day.Notes = QStringLiteral("inwentaryzacja");
        return true;
    };
    ASSERT_TRUE(w->EditDay(QDate(2025, 3, 4)));
    // The check ran as part of the edit; nothing has called it since.
    ASSERT_TRUE(TScheduleProblemArrayHelper::HasErrors(w->Problems()));
    EXPECT_TRUE(w->SummaryLabel()->text().contains(QStringLiteral("naruszenia przepisów: ")));
    EXPECT_TRUE(w->Tabs()->Tabs()->tabText(1).startsWith(QStringLiteral("Kontrola harmonogramu (")));
    // Removes the question of the refused fill, so that the comparison sees only what the save
    // asks.
    Questions.clear();
    EXPECT_FALSE(w->SaveSchedule());
    EXPECT_EQ(Questions, QStringList{BreachQuestion});
    EXPECT_TRUE(w->Dirty());
    // The refusal must come before anything is written, so the storage still has no day of March.
    EXPECT_TRUE(Payroll->GetSchedule(Employee, QDate(2025, 3, 1), QDate(2025, 3, 31)).isEmpty());

    // The same save with a yes: breaches make the window ask, but they do not forbid saving.
    Answer = true;
    ASSERT_TRUE(w->SaveSchedule()) << w->StatusText().toStdString();
    EXPECT_FALSE(w->Dirty());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano harmonogram III 2025 - listy płac robocze przeliczone. Przekaż go "
                                              "pracownikowi co najmniej tydzień przed rozpoczęciem okresu (art. 129 § 3 "
                                              "KP)."));
    const TScheduleDays stored = Payroll->GetSchedule(Employee, QDate(2025, 3, 1), QDate(2025, 3, 31));
    // The whole period is written, free days included, not just the edited day.
    ASSERT_EQ(stored.size(), 31);
    TScheduleDay fourth;
    ASSERT_TRUE(TScheduleDayArrayHelper::Find(stored, QDate(2025, 3, 4), fourth));
    EXPECT_EQ(fourth.Minutes, 780);
    EXPECT_EQ(fourth.Notes, QStringLiteral("inwentaryzacja"));
    // The day editor never set the company.
    EXPECT_EQ(fourth.CompanyId, CompanyId);
    EXPECT_TRUE(Payroll->HasSchedule(Employee, 2025, 3));
    // After the save the card shows the new plan without being reloaded by the test.
    EXPECT_EQ(Cell(w->CardView(), QDate(2025, 3, 4), QStringLiteral("Harmonogram")), QStringLiteral("7:00-20:00 (13 godz.)"));
    SnapPayroll(w.get(), QStringLiteral("czas-pracy-harmonogram"));
    // Tab 1 holds the remarks of the check and tab 2 the card; each picture is taken after
    // switching to its tab.
    w->Tabs()->Tabs()->setCurrentIndex(1);
    SnapPayroll(w.get(), QStringLiteral("czas-pracy-kontrola"));
    w->Tabs()->Tabs()->setCurrentIndex(2);
    SnapPayroll(w.get(), QStringLiteral("czas-pracy-karta"));
}

TEST_F(WorkTimeWindow, SuggestsTheStepThatContinuesTheStoredRotation)
{
    // "2 noce, 2 dni wolne": steps 1 and 2 nights from 19:00, steps 3 and 4 free.
    const int nights = PatternIndex(QStringLiteral("12 godz.: 2 noce"));
    // -1 would be passed on as an index below, so a renamed pattern stops the test here.
    ASSERT_GE(nights, 0);
    // Shifts of the same length that differ only in their start: 19:00 for the night, 7:00 for the
    // morning. Only the night one belongs to the pattern.
    auto night = [&](int day) { return NewWorkScheduleDay(Employee, QDate(2025, 3, day), 1140, 720); };
    auto morning = [&](int day) { return NewWorkScheduleDay(Employee, QDate(2025, 3, day), 420, 720); };
    auto free = [&](int day) { return NewFreeScheduleDay(Employee, QDate(2025, 3, day), sdkFree); };
    // Offset counts from 0, so 2 means that April opens with the third step. In the first case 28
    // to 31 March are free, free, night, night, which are steps 3, 4, 1, 2, and step 3 follows. A
    // night on the 31st after two free days is step 1, so step 2 follows, offset 1. Where too few
    // days fit or too few are stored, the suggestion is 0, the start of the pattern.
    const struct {
        const char* Name;
        TScheduleDays Days;
        int Offset;
    } cases[] = {
        {"ends on the second night", {free(28), free(29), night(30), night(31)}, 2},
        {"ends on the first night", {night(28), free(29), free(30), night(31)}, 1},
        // A shift of another start does not continue the rotation: 3 of 4 still do.
        {"three of four fit", {free(28), free(29), night(30), morning(31)}, 2},
        {"two of four fit", {free(28), morning(29), night(30), morning(31)}, 0},
        {"two days stored, both fitting", {night(30), night(31)}, 0},
        {"nothing stored", {}, 0},
    };
    auto w = Open();
    for (const auto& c : cases) {
        // Each case replaces the March of the one before it. The month is selected after the store
        // because the window was opened earlier and has to load the new days.
        Store(QDate(2025, 3, 1), QDate(2025, 3, 31), c.Days);
        w->SelectMonth(2025, 4);
        EXPECT_EQ(w->SuggestedOffset(nights), c.Offset) << c.Name;
    }
    // Choosing the pattern proposes its step in "Pierwszy dzień okresu:".
    Store(QDate(2025, 3, 1), QDate(2025, 3, 31), {free(28), free(29), night(30), night(31)});
    w->SelectMonth(2025, 4);
    // Goes through the combo, as a user would, while the loop above asked SuggestedOffset
    // directly.
    w->PatternCombo()->setCurrentIndex(nights);
    EXPECT_EQ(w->OffsetCombo()->currentIndex(), 2);
    // The list numbers the steps from 1, so index 2 reads "3. wolne".
    EXPECT_EQ(w->OffsetCombo()->itemText(0), QStringLiteral("1. 19:00-7:00"));
    EXPECT_EQ(w->OffsetCombo()->itemText(2), QStringLiteral("3. wolne"));
    ASSERT_TRUE(w->FillPattern(nights, 2));
    // The fill with offset 2 puts the third step on 1 April, a free day, which continues the two
    // nights that ended March.
    EXPECT_EQ(w->Days().first().Kind, sdkFree);
    // A weekly pattern has no offset.
    const int weekly = PatternIndex(QStringLiteral("Pon.-pt."));
    // Such a pattern follows the days of the week, so there is no step to choose and the combo is
    // switched off.
    EXPECT_EQ(w->SuggestedOffset(weekly), 0);
    w->PatternCombo()->setCurrentIndex(weekly);
    EXPECT_FALSE(w->OffsetCombo()->isEnabled());
}

TEST_F(WorkTimeWindow, TheCheckSeesTheStoredDaysBeforeThePeriod)
{
    // March ends with a late shift; April opens early the next morning.
    Store(QDate(2025, 3, 1), QDate(2025, 3, 31), {NewWorkScheduleDay(Employee, QDate(2025, 3, 31), 900, 480)});
    auto w = Open();
    w->SelectMonth(2025, 4);
    w->DayEditor = [](TScheduleDay& day) {
        day.Kind = sdkWork;
        // From 7:00 to 15:00. The March shift starts at 900, that is 15:00, and ends at 23:00, so
        // the rest between them is 8 hours.
        day.StartMinute = 420;
        day.Minutes = 480;
        return true;
    };
    ASSERT_TRUE(w->EditDay(QDate(2025, 4, 1)));
    // Keeps only errors dated on 1 April, as remarks on other days or of lower weight do not
    // matter here. It reads the window's current list on each call, so it serves both before and
    // after the second check.
    auto remarksOnFirst = [&] {
        QStringList texts;
        for (const TScheduleProblem& p : w->Problems())
            if (p.Date == QDate(2025, 4, 1) && p.Severity == spsError)
                texts << p.Text;
        return texts;
    };
    const QStringList withMarch = remarksOnFirst();
    // Two rules are broken at once: the rest is 8 hours where 11 are required, and the 24 hours
    // opened on 31 March at 15:00 last until 15:00 on 1 April, so the start at 7:00 falls into the
    // same one.
    ASSERT_EQ(withMarch.size(), 2) << withMarch.join(u'\n').toStdString();
    EXPECT_EQ(withMarch[0], QStringLiteral("Odpoczynek dobowy 8 godz. - krótszy niż 11 godz. (art. 132 § 1)."));
    EXPECT_TRUE(withMarch[1].startsWith(QStringLiteral("Praca dwukrotnie w tej samej dobie pracowniczej (doba od "
                                                       "31.03.2025 15:00)")));

    // Without the March shift the same day breaks nothing.
    Store(QDate(2025, 3, 1), QDate(2025, 3, 31), {});
    // The check reads the days before the period from storage again, while the edited 1 April
    // stays in the window. A reload of the month is not needed.
    w->Validate();
    EXPECT_TRUE(remarksOnFirst().isEmpty());
}

TEST_F(WorkTimeWindow, ActualWorkIsWrittenAtOnceAndReloadsOnlyTheCard)
{
    // An ordinary plan, 7:00 to 15:00 from Monday to Friday, so that 8 planned hours can be set
    // against the work recorded.
    TScheduleDays march;
    for (QDate d(2025, 3, 1); d.month() == 3; d = d.addDays(1))
        march << (d.dayOfWeek() <= 5 ? NewWorkScheduleDay(Employee, d, 420, 480) : NewFreeScheduleDay(Employee, d, FreeDayKindOn(d)));
    Store(QDate(2025, 3, 1), QDate(2025, 3, 31), march);
    auto w = Open();
    const QDate monday(2025, 3, 3);
    // An unsaved day edit stays unsaved across the record.
    w->DayEditor = [](TScheduleDay& day) {
        // Only the note changes, which is enough to make the plan unsaved but leaves its hours
        // alone.
        day.Notes = QStringLiteral("szkolenie");
        return true;
    };
    ASSERT_TRUE(w->EditDay(QDate(2025, 3, 5)));

    // Copies of what the editor was given. The window passes references and the editor changes the
    // record, so keeping references would show the values after the edit.
    struct TCall {
        TWorkRecordDay Record;
        TScheduleDay Planned;
        bool HasRecord = false;
    };
    QList<TCall> calls;
    // Captured by reference: changing these two between calls changes what the same editor
    // returns.
    bool remove = false;
    int minutes = 600;
    w->RecordEditor = [&](TWorkRecordDay& record, const TScheduleDay& planned, bool hasRecord, bool& del) {
        // Has to come before the assignments below, because the test wants the record as the
        // window handed it over.
        calls << TCall{record, planned, hasRecord};
        record.StartMinute = 420;
        record.Minutes = minutes;
        del = remove;
        return true;
    };
    ASSERT_TRUE(w->EditRecord(monday)) << w->StatusText().toStdString();
    ASSERT_EQ(calls.size(), 1);
    // Nothing is stored yet, so the window offers a new record, already filled with the employee
    // and the company.
    EXPECT_FALSE(calls[0].HasRecord);
    EXPECT_EQ(calls[0].Record.PersonId, Employee);
    EXPECT_EQ(calls[0].Record.CompanyId, CompanyId);
    EXPECT_EQ(calls[0].Planned.Minutes, 480);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano czas pracy dnia - karta ewidencji i lista płac robocza przeliczone."));
    // The record is in storage without any save of the schedule.
    EXPECT_EQ(Payroll->GetWorkRecords(Employee, monday, monday).size(), 1);
    EXPECT_EQ(Cell(w->CardView(), monday, QStringLiteral("Przepracowano")), QStringLiteral("10"));
    // 600 minutes worked against 480 planned leave 120 of overtime. The sum is compared, so the
    // split between the two supplements does not matter here.
    EXPECT_EQ(w->Card().Overtime50Minutes + w->Card().Overtime100Minutes, 120);
    // The card was rebuilt, yet the focus is on the day just edited: 3 March is the third row,
    // index 2.
    EXPECT_EQ(w->CardView()->FocusedRecord(), 2);
    // The plan grid keeps the planned 8 hours, and the note of the 5th is still unsaved: the
    // record must not reload the schedule.
    EXPECT_EQ(Cell(w->View(), monday, QStringLiteral("Godziny")), QStringLiteral("8"));
    EXPECT_TRUE(w->Dirty());

    // The stored record comes back; "Według harmonogramu" deletes it.
    remove = true;
    ASSERT_TRUE(w->EditRecord(monday));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls[1].HasRecord);
    // This is the 600 saved by the first call, seen before the editor writes its own values.
    EXPECT_EQ(calls[1].Record.Minutes, 600);
    // With the delete flag set, the times the editor filled in do not count. The record goes and
    // the card returns to the planned 8 hours.
    EXPECT_TRUE(Payroll->GetWorkRecords(Employee, monday, monday).isEmpty());
    EXPECT_EQ(Cell(w->CardView(), monday, QStringLiteral("Przepracowano")), QStringLiteral("8"));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano czas pracy dnia - karta ewidencji i lista płac robocza przeliczone."));

    // A refusal of the storage keeps the card and shows the reason.
    remove = false;
    // 1500 minutes are 25 hours, more than a day has.
    minutes = 1500;
    // A copy, so that the card after the refusal can be compared with the one before it.
    const TWorkTimeCard before = w->Card();
    EXPECT_FALSE(w->EditRecord(monday));
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_EQ(w->Card().WorkedMinutes, before.WorkedMinutes);

    // A day without a schedule: the planned day comes from the window's memory.
    Store(QDate(2025, 3, 1), QDate(2025, 3, 31), {});
    // The storage was changed behind the window, so the month is loaded again. Answer is still
    // true, so a question about the unsaved note would not stop the reload.
    w->SelectMonth(2025, 3);
    EXPECT_EQ(Cell(w->CardView(), QDate(2025, 3, 8), QStringLiteral("Harmonogram")), QStringLiteral("rozkład podstawowy"));
    minutes = 240;
    ASSERT_TRUE(w->EditRecord(QDate(2025, 3, 9)));
    // 9 March 2025 is a Sunday. Although no schedule is stored, the editor receives a planned day
    // of the right kind.
    EXPECT_EQ(calls.last().Planned.Kind, sdkSundayHoliday);
    EXPECT_EQ(w->PrintCardButton()->isEnabled(), true);
}

TEST_F(WorkTimeWindow, NightTimeIsStoredAndKeepsUnsavedEdits)
{
    const int nights = PatternIndex(QStringLiteral("12 godz.: 2 noce"));
    auto w = Open();
    ASSERT_TRUE(w->FillPattern(nights, 0));
    // Kept to compare after the night time changes: the unsaved plan must survive it.
    const TScheduleDays edited = w->Days();
    EXPECT_EQ(Cell(w->View(), QDate(2025, 3, 1), QStringLiteral("W porze nocnej")), QStringLiteral("8"));

    // The third choice is 23:00, 1380 minutes. Changing the combo is enough to store it; there is
    // no separate save.
    w->NightCombo()->setCurrentIndex(2);
    EXPECT_EQ(Payroll->NightStartMinute(CompanyId), 1380);
    EXPECT_EQ(w->StatusText(),
              QStringLiteral("Zapisano porę nocną firmy - listy płac robocze pracowników z harmonogramem przeliczone."));
    // The plan is still unsaved although a write has just taken place, because only the night time
    // went to storage.
    EXPECT_TRUE(w->Dirty());
    EXPECT_EQ(w->Days().size(), edited.size());
    EXPECT_TRUE(w->SummaryLabel()->text().endsWith(QStringLiteral(" Zmiany niezapisane.")));
    // Needed beside the cells below, which read 8 hours before and after the change and could not
    // show it alone.
    EXPECT_EQ(w->Settings().NightStartMinute, 1380);
    // 19:00-7:00 against 23:00-7:00.
    EXPECT_EQ(Cell(w->View(), QDate(2025, 3, 1), QStringLiteral("W porze nocnej")), QStringLiteral("8"));
    EXPECT_EQ(Cell(w->View(), QDate(2025, 3, 2), QStringLiteral("W porze nocnej")), QStringLiteral("8"));

    // The company removed at another workstation: the storage refuses the night
    // time, and the combo goes back to what is stored.
    Db->ExecSQL(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // Foreign keys are switched off first, so that the company row can go while other rows still
    // refer to it.
    Db->ExecSQL(QStringLiteral("DELETE FROM firma WHERE id = %1").arg(CompanyId));
    w->NightCombo()->setCurrentIndex(0);
    EXPECT_TRUE(w->StatusIsError()) << w->StatusText().toStdString();
    EXPECT_EQ(w->StatusText(), QStringLiteral("Nie znaleziono firmy (id %1).").arg(CompanyId));
    // The refused change left the earlier 23:00 in place, and both the combo and the settings of
    // the window must agree with it.
    EXPECT_EQ(Payroll->NightStartMinute(CompanyId), 1380);
    EXPECT_EQ(w->NightCombo()->currentIndex(), 2);
    EXPECT_EQ(w->Settings().NightStartMinute, 1380);
}

TEST_F(WorkTimeWindow, KeepingUnsavedEditsKeepsTheirEmployeeAndMonth)
{
    const qint32 other = AddEmployee(QStringLiteral("Adamczyk"), QStringLiteral("Piotr"));
    // The second employee needs a contract as well, since the window shows a schedule only for a
    // month covered by one.
    Hire("5000", other);
    auto w = Open();
    // Names sort Adamczyk first.
    ASSERT_EQ(w->PersonCombo()->count(), 2);
    // Adamczyk stands first in the list, so the test chooses the employee it means to edit instead
    // of relying on the one shown at opening.
    w->SelectPerson(Employee);
    ASSERT_EQ(w->LoadedPersonId(), Employee);
    ASSERT_TRUE(w->FillPattern(1, 0));

    Answer = false;
    w->SelectPerson(other);
    EXPECT_EQ(Questions, QStringList{DropQuestion});
    // The combo had already moved when the question came. After a No it must go back, or the name
    // shown would not belong to the days in the grid.
    EXPECT_EQ(w->PersonCombo()->currentText(), QStringLiteral("Kowalska Anna"));
    EXPECT_EQ(w->LoadedPersonId(), Employee);
    // Months count from 0: index 4 is May, and the refusal brings back 2, March.
    w->MonthCombo()->setCurrentIndex(4);
    EXPECT_EQ(w->MonthCombo()->currentIndex(), 2);
    w->YearCombo()->setCurrentIndex(w->YearCombo()->findText(QStringLiteral("2024")));
    EXPECT_EQ(w->YearCombo()->currentText(), QStringLiteral("2025"));
    EXPECT_TRUE(w->Dirty());

    // The save goes to the employee whose schedule is shown.
    Answer = true;
    ASSERT_TRUE(w->SaveSchedule());
    EXPECT_EQ(Payroll->GetSchedule(Employee, QDate(2025, 3, 1), QDate(2025, 3, 31)).size(), 31);
    // The other employee was chosen and refused before the save, so any day found here would mean
    // that the save followed the choice and not the loaded plan.
    EXPECT_TRUE(Payroll->GetSchedule(other, QDate(2025, 3, 1), QDate(2025, 3, 31)).isEmpty());

    // A yes drops the edits and loads the new choice.
    ASSERT_TRUE(w->FillPattern(2, 0));
    // The fill over the saved schedule may ask too; clearing leaves only the question of changing
    // the employee.
    Questions.clear();
    w->SelectPerson(other);
    EXPECT_EQ(Questions, QStringList{DropQuestion});
    EXPECT_EQ(w->LoadedPersonId(), other);
    EXPECT_FALSE(w->Dirty());

    // Closing with unsaved edits asks; No keeps the window open.
    ASSERT_TRUE(w->FillPattern(1, 0));
    // The window has to be shown first, since the checks below tell by its visibility whether the
    // closing went through.
    w->show();
    Questions.clear();
    Answer = false;
    // close returns false when the window refuses the close event, here because of the No.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_TRUE(w->isVisible());
    Answer = true;
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());
}

TEST_F(WorkTimeWindow, WithoutAContractOrTheRightNothingChanges)
{
    const qint32 later = AddEmployee(QStringLiteral("Nowak"), QStringLiteral("Jan"));
    // The contract starts on 1 April, while the window opens on March, so this employee is listed
    // without a contract in the month shown.
    TEmploymentContract c = MakeContract(QStringLiteral("UP/9/2025"), QDate(2025, 4, 1), 5000, later);
    Payroll->SaveContract(c, QStringLiteral("kadry"));
    auto w = Open();
    w->SelectPerson(later);
    EXPECT_EQ(w->SettingsLabel()->text(), QStringLiteral("Pracownik nie ma umowy o pracę w tym miesiącu."));
    EXPECT_EQ(w->SummaryLabel()->text(), QStringLiteral("Wybierz pracownika z umową o pracę i miesiąc."));
    EXPECT_TRUE(w->CardSummaryLabel()->text().isEmpty());
    // Both grids are empty, not filled with days that lack a schedule, and filling and printing
    // are off.
    EXPECT_EQ(w->View()->RecordCount(), 0);
    EXPECT_EQ(w->CardView()->RecordCount(), 0);
    EXPECT_FALSE(w->FillButton()->isEnabled());
    EXPECT_FALSE(w->PrintScheduleButton()->isEnabled());
    // The call itself refuses too; the disabled button is not the only guard.
    EXPECT_FALSE(w->FillPattern(1, 0));
    // The night time belongs to the company and not to the employee, so it can be changed even
    // with no contract in view.
    EXPECT_TRUE(w->NightCombo()->isEnabled());

    // From April the contract covers the 1st onwards of a one-month period.
    w->SelectMonth(2025, 4);
    EXPECT_EQ(w->Dates().size(), 30);

    auto ro = Open(ReadOnly);
    EXPECT_EQ(ro->StatusText(),
              QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian w kadrach (pracownicy i umowy o pracę)."));
    ro->SelectPerson(Employee);
    // Each way of changing data refuses by its own call, whatever the state of its button.
    EXPECT_FALSE(ro->NightCombo()->isEnabled());
    EXPECT_FALSE(ro->FillPattern(1, 0));
    EXPECT_FALSE(ro->EditDay(QDate(2025, 3, 3)));
    EXPECT_FALSE(ro->EditRecord(QDate(2025, 3, 3)));
    EXPECT_FALSE(ro->SaveSchedule());
    EXPECT_FALSE(ro->PatternCombo()->isEnabled());
    // Viewing still works: the card is computed and shown in full.
    EXPECT_EQ(ro->Card().Days.size(), 31);
    // The card and the schedule name the employee: the view right alone
    // prints neither; the print right does.
    ro->PrintCard();
    ro->PrintSchedule();
    // Neither call reached ShowDocument. The status shown next is that of the schedule, the later
    // of the two.
    EXPECT_TRUE(Printed.isEmpty());
    EXPECT_TRUE(ro->StatusText().startsWith(QStringLiteral("Harmonogram czasu pracy zawiera dane osobowe")))
        << ro->StatusText().toStdString();
    // A copy of the read-only rights with printing added and nothing else, so the difference in
    // the result comes from that one right.
    TPayrollAccess viewAndPrint = ReadOnly;
    viewAndPrint.Employment.insert(upPrint);
    // The assignment destroys the earlier read-only window; the employee has to be chosen again in
    // the new one.
    ro = Open(viewAndPrint);
    ro->SelectPerson(Employee);
    ro->PrintCard();
    ro->PrintSchedule();
    // In the order of the calls: the card, named after its month, then the schedule, named after
    // its settlement period.
    ASSERT_EQ(Printed.size(), 2);
    EXPECT_EQ(Printed[0].Subtitle, QStringLiteral("Kowalska Anna - marzec 2025"));
    EXPECT_EQ(Printed[1].Subtitle, QStringLiteral("Kowalska Anna - okres rozliczeniowy III 2025"));

    // The window cannot work without storage, so the constructor throws instead of opening empty.
    EXPECT_THROW(TfrmWorkSchedules(nullptr, nullptr, Company, Access, Today), Exception);
}

TEST_F(WorkTimeWindow, AContractFromTheMiddleOfAPeriodNarrowsTheGridAndTheNorm)
{
    const qint32 hired = AddEmployee(QStringLiteral("Zając"), QStringLiteral("Ewa"));
    TEmploymentContract c = MakeContract(QStringLiteral("UP/7/2025"), QDate(2025, 2, 10), 5000, hired);
    // Three months make March part of January to March, so the period begins before the contract
    // does.
    c.SettlementMonths = 3;
    Payroll->SaveContract(c, QStringLiteral("kadry"));
    auto w = Open();
    w->SelectPerson(hired);
    // first and last need a list that is not empty.
    ASSERT_FALSE(w->Dates().isEmpty());
    // The grid starts with the contract, while the period keeps its own start of 1 January: the
    // two dates differ on purpose.
    EXPECT_EQ(w->Dates().first(), QDate(2025, 2, 10));
    EXPECT_EQ(w->Dates().last(), QDate(2025, 3, 31));
    EXPECT_EQ(w->Period().DateFrom, QDate(2025, 1, 1));
    // 15 working days of February from the 10th and 21 of March.
    EXPECT_TRUE(w->SettingsLabel()->text().startsWith(
        QStringLiteral("Okres rozliczeniowy I-III 2025 (01.01.2025 - 31.03.2025); system: ")));
    // 15 + 21 = 36 working days of 8 hours give 288; the days of the period before the contract
    // add nothing to the norm.
    EXPECT_TRUE(w->SettingsLabel()->text().endsWith(QStringLiteral("wymiar okresu 288 godz.")))
        << w->SettingsLabel()->text().toStdString();
    // The summary must measure the plan against the same narrowed norm as the settings line.
    EXPECT_TRUE(w->SummaryLabel()->text().startsWith(QStringLiteral("Zaplanowano 0 godz. z 288 godz. wymiaru okresu; ")))
        << w->SummaryLabel()->text().toStdString();
    // March in the middle of its card still has a card of its own month only.
    EXPECT_EQ(w->Card().Days.size(), 31);
}
