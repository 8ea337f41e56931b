// The time input of the working-time dialogs and the two day dialogs: what
// they open with, what they return and the input they refuse.
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "payroll/windows/uWorkSchedulesForm.h"

#include <QLocale>

namespace {

// The parsers read lengths with the user's decimal separator: pin the Polish one.
class WorkTimeInput : public ::testing::Test {
protected:
    // The old default is saved before the new one is set; the other way round TearDown would
    // restore the Polish locale.
    void SetUp() override
    {
        FSaved = QLocale();
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    }
    // The default locale belongs to the whole process, so leaving it changed would reach tests
    // that run later.
    void TearDown() override { QLocale::setDefault(FSaved); }

private:
    QLocale FSaved;
};

}  // namespace

// A start is a minute of the day, from 0 to 1439, so 23:59 passes and 24:00 does not. A point
// separates hours and minutes just as a colon does: 7.30 is 7 * 60 + 30 = 450. Minutes need two
// digits, and a comma is refused.
TEST_F(WorkTimeInput, StartsOfWork)
{
    const struct {
        const char* Text;
        bool Ok;
        int Minute;
    } cases[] = {
        {"7", true, 420},      {"07", true, 420},    {"7:00", true, 420}, {"7.00", true, 420},
        {" 6:30 ", true, 390}, {"7.30", true, 450},  {"23:59", true, 1439}, {"0", true, 0},
        {"7:5", false, 0},     {"7:60", false, 0},   {"24:00", false, 0}, {"24", false, 0},
        {"7,30", false, 0},    {"", false, 0},       {"abc", false, 0},   {"123", false, 0},
    };
    for (const auto& c : cases) {
        // Starts at -1 to show that a refused text sets the result to 0 and does not leave it
        // untouched.
        int minute = -1;
        EXPECT_EQ(TryParseClockTime(QString::fromUtf8(c.Text), minute), c.Ok) << c.Text;
        EXPECT_EQ(minute, c.Minute) << c.Text;
    }
}

// A length may reach the full 24 hours, 1440 minutes, but not pass them: 24,5 would be 1470. Comma
// and point both work as the decimal mark, while a colon brings in minutes, which must stay below
// 60. So 7:30 is 450, but 7.30 is 7.3 * 60 = 438. The shortest case, 0,01 of an hour, is 0.6 of a
// minute and rounds to 1.
TEST_F(WorkTimeInput, LengthsOfWork)
{
    const struct {
        const char* Text;
        bool Ok;
        int Minutes;
    } cases[] = {
        {"12", true, 720},   {"7:30", true, 450},  {"7,5", true, 450},   {"7.5", true, 450},
        // A point in a length is a decimal point: 7.3 hours, not 7:30.
        {"7.30", true, 438}, {"24", true, 1440},   {"24:00", true, 1440}, {"0", true, 0},
        {" 8 ", true, 480},  {"0,01", true, 1},    {"24,5", false, 0},   {"25", false, 0},
        {"-1", false, 0},    {"24:30", false, 0},  {"7:60", false, 0},   {"", false, 0},
        {"x", false, 0},
    };
    for (const auto& c : cases) {
        int minutes = -1;
        EXPECT_EQ(TryParseHours(QString::fromUtf8(c.Text), minutes), c.Ok) << c.Text;
        EXPECT_EQ(minutes, c.Minutes) << c.Text;
    }
    // Half a minute goes to the even minute.
    int minutes = 0;
    // Both halves are needed to pin the rule: rounding half up would give 8 and 23, cutting off 7
    // and 22. The two fractions are exact in binary, so the products are true halves.
    ASSERT_TRUE(TryParseHours(QStringLiteral("0,125"), minutes));   // 7.5 min
    EXPECT_EQ(minutes, 8);
    ASSERT_TRUE(TryParseHours(QStringLiteral("0.375"), minutes));   // 22.5 min
    EXPECT_EQ(minutes, 22);
}

// At most two decimals are shown, without trailing zeros. 500 minutes are 8.333 hours, shown as
// 8,33; read back that is 499.8 minutes, which rounds to 500 again.
TEST_F(WorkTimeInput, HoursAreShownWithTheUsersSeparator)
{
    EXPECT_EQ(HoursEditText(480), QStringLiteral("8"));
    EXPECT_EQ(HoursEditText(450), QStringLiteral("7,5"));
    EXPECT_EQ(HoursEditText(720), QStringLiteral("12"));
    EXPECT_EQ(HoursEditText(500), QStringLiteral("8,33"));
    EXPECT_EQ(HoursEditText(0), QStringLiteral("0"));
}

// Inherits the pinned locale, as the dialogs show and read lengths with the decimal comma.
class WorkTimeDialogs : public WorkTimeInput {
protected:
    // This override replaces the base SetUp, so the base has to be called here or the locale would
    // stay unpinned.
    void SetUp() override
    {
        WorkTimeInput::SetUp();
        InitializeAppUi();
    }
};

TEST_F(WorkTimeDialogs, ScheduleDayOpensEditsAndRefuses)
{
    TScheduleDay free = NewFreeScheduleDay(7, QDate(2025, 3, 4), sdkFree);
    // The dialog has no field for the id or the person; both are compared after saving to show
    // that an edit keeps them.
    free.Id = 12;
    TfrmScheduleDay dialog(nullptr, free);
    EXPECT_EQ(dialog.SubtitleLabel()->text(), QStringLiteral("04.03.2025, wtorek"));
    EXPECT_EQ(dialog.KindCombo()->currentText(),
              QStringLiteral("W5 - Dzień wolny (przeciętnie pięciodniowy tydzień pracy)"));
    EXPECT_TRUE(dialog.StartEdit()->text().isEmpty());
    EXPECT_FALSE(dialog.StartEdit()->isEnabled());
    // Index 0 is the work kind. Switching to it opens the hour fields but suggests no length, so
    // the user has to enter one.
    dialog.KindCombo()->setCurrentIndex(0);
    EXPECT_TRUE(dialog.StartEdit()->isEnabled());
    EXPECT_TRUE(dialog.DurationEdit()->text().isEmpty());

    // Each row has one wrong field, so the message shows which check refused it. A length of 0
    // parses as a number but is refused for a planned work day, unlike in a work record.
    const struct {
        const char* Start;
        const char* Length;
        const char* Message;
    } refused[] = {
        {"7:60", "8", "Podaj początek pracy jako gg:mm (np. 7:00)."},
        {"7:00", "0", "Podaj czas pracy w godzinach (np. 12 albo 7:30), najwyżej 24."},
        {"7:00", "25", "Podaj czas pracy w godzinach (np. 12 albo 7:30), najwyżej 24."},
    };
    // The same dialog takes all the attempts, so a refusal must leave it usable for the next one.
    for (const auto& r : refused) {
        dialog.StartEdit()->setText(QString::fromUtf8(r.Start));
        dialog.DurationEdit()->setText(QString::fromUtf8(r.Length));
        EXPECT_FALSE(dialog.SaveDay()) << r.Start << " " << r.Length;
        EXPECT_EQ(dialog.StatusText(), QString::fromUtf8(r.Message));
        EXPECT_TRUE(dialog.StatusIsError());
    }
    SnapPayroll(&dialog, QStringLiteral("dzien-harmonogramu"));
    // Whole hours are enough: 19 * 60 = 1140 and 12 * 60 = 720. The shift ends at 7:00 the next
    // day, so start and length together may pass 1440. The notes lose their outer spaces.
    dialog.StartEdit()->setText(QStringLiteral("19"));
    dialog.DurationEdit()->setText(QStringLiteral("12"));
    dialog.NotesEdit()->setText(QStringLiteral("  zastępstwo  "));
    ASSERT_TRUE(dialog.SaveDay());
    EXPECT_EQ(dialog.result(), mrOk);
    EXPECT_EQ(dialog.Day().Kind, sdkWork);
    EXPECT_EQ(dialog.Day().StartMinute, 1140);
    EXPECT_EQ(dialog.Day().Minutes, 720);
    EXPECT_EQ(dialog.Day().Notes, QStringLiteral("zastępstwo"));
    EXPECT_EQ(dialog.Day().Id, 12);
    EXPECT_EQ(dialog.Day().PersonId, 7);
}

// Index 3 is the compensation kind. The hours shown for the former work day must not be saved with
// it, so start and length both go back to 0.
TEST_F(WorkTimeDialogs, ScheduleDaySwitchedToFreeDropsItsHours)
{
    TfrmScheduleDay dialog(nullptr, NewWorkScheduleDay(7, QDate(2025, 3, 3), 1140, 720));
    EXPECT_EQ(dialog.StartEdit()->text(), QStringLiteral("19:00"));
    EXPECT_EQ(dialog.DurationEdit()->text(), QStringLiteral("12"));
    dialog.KindCombo()->setCurrentIndex(3);
    EXPECT_FALSE(dialog.DurationEdit()->isEnabled());
    ASSERT_TRUE(dialog.SaveDay());
    EXPECT_EQ(dialog.Day().Kind, sdkCompensation);
    EXPECT_EQ(dialog.Day().StartMinute, 0);
    EXPECT_EQ(dialog.Day().Minutes, 0);
}

// Execute blocks until the dialog closes, so the script that answers it is queued first. The kind
// is changed before the cancel; otherwise a leaked edit would go unnoticed.
TEST_F(WorkTimeDialogs, ScheduleDayCancelLeavesTheDay)
{
    TScheduleDay day = NewWorkScheduleDay(7, QDate(2025, 3, 3), 420, 480);
    TModalScript script;
    script.Then<TfrmScheduleDay>([](TfrmScheduleDay* d) {
        d->KindCombo()->setCurrentIndex(1);
        d->reject();
    });
    EXPECT_FALSE(TfrmScheduleDay::Execute(day));
    EXPECT_EQ(day.Kind, sdkWork);
    EXPECT_EQ(day.Minutes, 480);
    // Shows that the script step did run, so the dialog was really opened.
    EXPECT_EQ(script.Pending(), 0);
}

// The last constructor argument tells whether a record is stored. Without one the fields open from
// the plan, with one from the record, and only then is there a button to return to the schedule.
TEST_F(WorkTimeDialogs, WorkRecordOpensFromThePlanOrTheStoredRecord)
{
    TWorkRecordDay record;
    record.PersonId = 7;
    record.Date = QDate(2025, 3, 8);
    {
        // A free day in the plan has no hours to offer, so the dialog opens at 7:00 with length 0.
        // Saving keeps that start, 420, though no work was done.
        TfrmWorkRecordDay dialog(nullptr, record, NewFreeScheduleDay(7, record.Date, sdkFree), false);
        EXPECT_EQ(dialog.StartEdit()->text(), QStringLiteral("7:00"));
        EXPECT_EQ(dialog.DurationEdit()->text(), QStringLiteral("0"));
        EXPECT_EQ(dialog.FollowScheduleButton(), nullptr);
        // No work that day is a valid record.
        ASSERT_TRUE(dialog.SaveRecord());
        EXPECT_EQ(dialog.WorkRecord().Minutes, 0);
        EXPECT_EQ(dialog.WorkRecord().StartMinute, 420);
    }
    {
        TfrmWorkRecordDay dialog(nullptr, record, NewWorkScheduleDay(7, record.Date, 1140, 720), false);
        EXPECT_EQ(dialog.StartEdit()->text(), QStringLiteral("19:00"));
        EXPECT_EQ(dialog.DurationEdit()->text(), QStringLiteral("12"));
        // 24,5 hours exceed the day and are refused; the same dialog then accepts 7.30, read as a
        // decimal length of 438 minutes.
        dialog.DurationEdit()->setText(QStringLiteral("24,5"));
        EXPECT_FALSE(dialog.SaveRecord());
        EXPECT_EQ(dialog.StatusText(),
                  QStringLiteral("Podaj czas pracy w godzinach (np. 12 albo 7:30; 0 - bez pracy), najwyżej 24."));
        dialog.DurationEdit()->setText(QStringLiteral("7.30"));
        ASSERT_TRUE(dialog.SaveRecord());
        EXPECT_EQ(dialog.WorkRecord().Minutes, 438);
        EXPECT_EQ(dialog.WorkRecord().Date, record.Date);
        EXPECT_FALSE(dialog.DeleteRequested());
    }
    // The record's 6:00 and 10 hours differ from the planned 7:00 and 8, so the fields show which
    // source was used.
    record.Id = 5;
    record.StartMinute = 360;
    record.Minutes = 600;
    record.Notes = QStringLiteral("polecenie");
    TfrmWorkRecordDay stored(nullptr, record, NewWorkScheduleDay(7, record.Date, 420, 480), true);
    EXPECT_EQ(stored.StartEdit()->text(), QStringLiteral("6:00"));
    EXPECT_EQ(stored.DurationEdit()->text(), QStringLiteral("10"));
    EXPECT_EQ(stored.NotesEdit()->text(), QStringLiteral("polecenie"));
    ASSERT_NE(stored.FollowScheduleButton(), nullptr);
    SnapPayroll(&stored, QStringLiteral("czas-pracy-w-dniu"));
    // A refused length keeps the dialog open with the entered text.
    stored.DurationEdit()->setText(QStringLiteral("25"));
    EXPECT_FALSE(stored.SaveRecord());
    EXPECT_EQ(stored.DurationEdit()->text(), QStringLiteral("25"));
    SnapPayroll(&stored, QStringLiteral("czas-pracy-w-dniu-blad"));
}

// Execute has two results: its return value, false on cancel, and the remove flag. After true a
// caller has to look at remove to tell a delete request from an edited record.
TEST_F(WorkTimeDialogs, WorkRecordExecuteReturnsTheDeleteRequestOrNothing)
{
    TWorkRecordDay record;
    record.Id = 5;
    record.Date = QDate(2025, 3, 3);
    record.StartMinute = 420;
    record.Minutes = 600;
    const TScheduleDay planned = NewWorkScheduleDay(7, record.Date, 420, 480);
    // Starts as true, so the first case proves that a cancel clears the flag.
    bool remove = true;
    {
        TModalScript script;
        script.Then<TfrmWorkRecordDay>([](TfrmWorkRecordDay* d) {
            d->DurationEdit()->setText(QStringLiteral("3"));
            d->reject();
        });
        EXPECT_FALSE(TfrmWorkRecordDay::Execute(record, planned, true, remove));
        EXPECT_FALSE(remove);
        EXPECT_EQ(record.Minutes, 600);
    }
    {
        TModalScript script;
        // The button closes the dialog by itself, with no separate save, and Execute returns true
        // with the flag set.
        script.Then<TfrmWorkRecordDay>([](TfrmWorkRecordDay* d) { d->FollowScheduleButton()->click(); });
        EXPECT_TRUE(TfrmWorkRecordDay::Execute(record, planned, true, remove));
        EXPECT_TRUE(remove);
        EXPECT_EQ(script.Pending(), 0);
    }
}
