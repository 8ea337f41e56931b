/*
 * Checks how a time card is worked out, from single minutes up to whole months. EvaluateCardDay
 * combines the plan, the record and the absence of one date; CountOvertimeMinutes splits overtime
 * into 50 % and 100 %; BuildWorkTimeCard adds up the days of a month and settles the excess of the
 * whole settlement period. The small helpers below build the inputs, and each test passes its own
 * lists, so nothing is shared between tests. An empty schedule list means the default plan: 8:00
 * for 8 hours on working days.
 */
#include "domain/uWorkTimeRecord.h"

#include <gtest/gtest.h>

namespace {

QDate D(int y, int m, int d) { return QDate(y, m, d); }

TScheduleSettings Settings(int periodMonths = 1, int nightStart = 1320)
{
    TScheduleSettings s = DefaultScheduleSettings();
    s.PeriodMonths = periodMonths;
    s.NightStartMinute = nightStart;
    return s;
}

// The person is fixed at 1, yet the cards below are built for persons 4 and 9 and still count
// these records: the expected matching goes by date, not by PersonId.
TWorkRecordDay Record(const QDate& date, int start, int minutes)
{
    TWorkRecordDay r;
    r.PersonId = 1;
    r.Date = date;
    r.StartMinute = start;
    r.Minutes = minutes;
    return r;
}

TAbsenceDay Absence(const QDate& date, TAbsenceKind kind)
{
    TAbsenceDay a;
    a.Date = date;
    a.Kind = kind;
    return a;
}

} // namespace

TEST(TimeCard, DaysOfTheCard)
{
    const QDate wed = D(2025, 5, 14), sat = D(2025, 5, 10), sun = D(2025, 5, 11);
    // The o50 and o100 fields hold daily overtime only: minutes beyond the plan, or beyond 480 on
    // a W5 day. Ten hours on a free Saturday therefore give 120, and the first eight are left to
    // the settlement of the period. On a WN or WS day every minute is overtime at 100 %.
    struct Case {
        const char* name;
        QDate date;
        TScheduleDays schedule;
        TWorkRecordDays records;
        TAbsenceDays absences;
        int worked, night, sundayHoliday, o50, o100, absenceMinutes;
        bool hasAbsence;
        const char* symbol;
    };
    // An absence that applies wins over the record, and its minutes come from the plan: leave on
    // the Wednesday gives 480 although 600 were recorded. On a free day only absences counted in
    // calendar days are shown, with 0 minutes, so sickness appears on a Saturday and annual leave
    // does not. A record of 0 or negative minutes means not worked and shows the symbol of a free
    // day.
    const Case cases[] = {
        {"7:00-15:00 planned, 7:00-19:00 worked", wed, {NewWorkScheduleDay(1, wed, 420, 480)}, {Record(wed, 420, 720)}, {},
         720, 0, 0, 240, 0, 0, false, "12"},
        {"14:00-22:00 planned, 10 hours worked: the overtime falls in the night", wed, {NewWorkScheduleDay(1, wed, 840, 480)},
         {Record(wed, 840, 600)}, {}, 600, 120, 0, 0, 120, 0, false, "10"},
        {"plan taken as worked", wed, {NewWorkScheduleDay(1, wed, 420, 450)}, {}, {}, 450, 0, 0, 0, 0, 0, false, "7,5"},
        {"no stored entry on a working day: 8:00 for 8 hours", wed, {}, {}, {}, 480, 0, 0, 0, 0, 0, false, "8"},
        {"10 hours on a W5 day: 2 hours of daily overtime", sat, {NewFreeScheduleDay(1, sat, sdkFree)}, {Record(sat, 420, 600)}, {},
         600, 0, 0, 120, 0, 0, false, "10"},
        {"work on a WN day: all at 100 %", sun, {NewFreeScheduleDay(1, sun, sdkSundayHoliday)}, {Record(sun, 420, 480)}, {},
         480, 0, 480, 0, 480, 0, false, "8"},
        {"work on a WS day: all at 100 %", wed, {NewFreeScheduleDay(1, wed, sdkCompensation)}, {Record(wed, 420, 300)}, {},
         300, 0, 0, 0, 300, 0, false, "5"},
        {"Sunday as a scheduled work day: overtime at 50 %", sun, {NewWorkScheduleDay(1, sun, 420, 480)}, {Record(sun, 420, 720)}, {},
         720, 0, 720, 240, 0, 0, false, "12"},
        {"planned day recorded as not worked", wed, {NewWorkScheduleDay(1, wed, 420, 480)}, {Record(wed, 420, 0)}, {},
         0, 0, 0, 0, 0, 0, false, "W5"},
        {"planned Sunday recorded as not worked", sun, {NewWorkScheduleDay(1, sun, 420, 480)}, {Record(sun, 420, -5)}, {},
         0, 0, 0, 0, 0, 0, false, "WN"},
        {"a free day shows its symbol", sat, {NewFreeScheduleDay(1, sat, sdkFree)}, {}, {}, 0, 0, 0, 0, 0, 0, false, "W5"},
        {"leave on a work day hides the record", wed, {NewWorkScheduleDay(1, wed, 420, 480)}, {Record(wed, 420, 600)},
         {Absence(wed, akLeave)}, 0, 0, 0, 0, 0, 480, true, "UW"},
        {"annual leave on a Saturday is not shown", sat, {NewFreeScheduleDay(1, sat, sdkFree)}, {}, {Absence(sat, akLeave)},
         0, 0, 0, 0, 0, 0, false, "W5"},
        {"sickness on a Saturday is shown", sat, {NewFreeScheduleDay(1, sat, sdkFree)}, {}, {Absence(sat, akSickness)},
         0, 0, 0, 0, 0, 0, true, "CH"},
        {"unpaid leave on a Sunday is shown", sun, {}, {}, {Absence(sun, akUnpaidLeave)}, 0, 0, 0, 0, 0, 0, true, "UB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWorkTimeCardDay day;
        EvaluateCardDay(day, Settings(), 1, c.date, c.schedule, c.records, c.absences);
        EXPECT_EQ(day.Date, c.date);
        EXPECT_EQ(day.WorkedMinutes, c.worked);
        EXPECT_EQ(day.NightMinutes, c.night);
        EXPECT_EQ(day.SundayHolidayMinutes, c.sundayHoliday);
        EXPECT_EQ(day.Overtime50Minutes, c.o50);
        EXPECT_EQ(day.Overtime100Minutes, c.o100);
        EXPECT_EQ(day.AbsenceMinutes, c.absenceMinutes);
        EXPECT_EQ(day.HasAbsence, c.hasAbsence);
        EXPECT_EQ(day.Symbol, QString::fromUtf8(c.symbol));
        // Only a stored entry counts as a schedule; the default plan leaves the flag false.
        EXPECT_EQ(day.HasSchedule, !c.schedule.isEmpty());
        EXPECT_EQ(day.HasRecord, !c.records.isEmpty() && !c.hasAbsence);
    }
}

TEST(TimeCard, OvertimeMinuteByMinute)
{
    // Night time from 21:00 to 5:00, so 5:00-6:00 is not night.
    const TScheduleSettings s = Settings(1, 1260);
    const QDate sun = D(2025, 5, 11), mon = D(2025, 5, 12);
    struct Case { const char* name; TScheduleDays schedule; qint64 first; int count; int o50, o100; };
    // The first minute is absolute, so the minutes can run across midnight. A day lasts from 6:00
    // to 6:00, which is why Monday 5:00 takes its rate from Sunday's plan: 100 % when Sunday is
    // off, 50 % when it is a work day. From 20:00 for 120 minutes, the hour before 21:00 is paid
    // at 50 % and the hour after it at 100 %.
    const Case cases[] = {
        {"Monday 5:00-6:00 lies in Sunday's window: 100 % while Sunday is off", {}, DayStartMinute(mon) + 300, 60, 0, 60},
        {"the same when Sunday is a work day: 50 %", {NewWorkScheduleDay(1, sun, 420, 480)}, DayStartMinute(mon) + 300, 60, 60, 0},
        {"Monday 6:00-7:00: Monday's own window", {}, DayStartMinute(mon) + 360, 60, 60, 0},
        {"night minutes at 100 %", {}, DayStartMinute(mon) + 1200, 120, 60, 60},
        {"a day off in exchange: 100 %", {NewFreeScheduleDay(1, mon, sdkCompensation)}, DayStartMinute(mon) + 600, 30, 0, 30},
        {"holiday morning (1 May) off: 100 %", {}, DayStartMinute(D(2025, 5, 1)) + 420, 10, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int o50 = 0, o100 = 0;
        CountOvertimeMinutes(s, 1, c.schedule, c.first, c.count, o50, o100);
        EXPECT_EQ(o50, c.o50);
        EXPECT_EQ(o100, c.o100);
    }
}

TEST(TimeCard, SettlementPeriodExcessIsSettledInItsLastMonth)
{
    // Second quarter of 2025 without stored schedule entries (8:00 for 8 hours
    // on working days) and one Saturday worked for 8 hours in April. The plan
    // is 8 hours above the norm (3 May is a Saturday holiday), so the plan
    // serves as the period's norm and the Saturday is the excess.
    const TScheduleSettings s = Settings(3);
    // Exactly 8 hours on a free day are no daily overtime, so these 480 minutes can show up only
    // through the settlement. They are added to the 100 % total, but not before the June card.
    const TWorkRecordDays records = {Record(D(2025, 4, 12), 480, 480)};
    struct Case { int month; int weekly; };
    const Case cases[] = {{4, 0}, {5, 0}, {6, 480}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        TWorkTimeCard card;
        BuildWorkTimeCard(card, s, 9, 2025, c.month, {}, records, {}, QDate(), QDate());
        EXPECT_EQ(card.Period.DateFrom, D(2025, 4, 1));
        EXPECT_EQ(card.Period.DateTo, D(2025, 6, 30));
        EXPECT_EQ(card.WeeklyOvertimeMinutes, c.weekly);
        EXPECT_EQ(card.Overtime100Minutes, c.weekly);
    }

    // Ending the employment in May moves the settlement to the May card.
    TWorkTimeCard may;
    BuildWorkTimeCard(may, s, 9, 2025, 5, {}, records, {}, QDate(), D(2025, 5, 20));
    EXPECT_EQ(may.WeeklyOvertimeMinutes, 480);
}

TEST(TimeCard, MonthTotalsAndEmploymentStart)
{
    // Hired on 10 April 2025; a sickness on Saturday 12 April, leave on
    // Monday 14 April.
    const TAbsenceDays absences = {Absence(D(2025, 4, 12), akSickness), Absence(D(2025, 4, 14), akLeave),
                                   Absence(D(2025, 4, 5), akSickness)};
    // The record of 3 April and the sickness of 5 April fall before the hiring date and must leave
    // no trace: the first nine days stay on the card, but empty.
    const TWorkRecordDays records = {Record(D(2025, 4, 15), 480, 600), Record(D(2025, 4, 3), 480, 600)};
    TWorkTimeCard card;
    BuildWorkTimeCard(card, Settings(), 4, 2025, 4, {}, records, absences, D(2025, 4, 10), QDate());
    EXPECT_EQ(card.PersonId, 4);
    ASSERT_EQ(card.Days.size(), 30);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const TWorkTimeCardDay& d = card.Days[i];
        EXPECT_EQ(d.Date, D(2025, 4, i + 1));
        EXPECT_EQ(d.Scheduled.Date, d.Date);
        EXPECT_EQ(d.WorkedMinutes, 0);
        EXPECT_FALSE(d.HasAbsence);
        EXPECT_TRUE(d.Symbol.isEmpty());
    }
    // 10-30 April: 14 working days (Easter Monday 21 April is a holiday).
    EXPECT_EQ(card.NormMinutes, 14 * 480);
    EXPECT_EQ(card.ScheduledMinutes, 14 * 480);
    // Leave takes one of the 14 working days, and 15 April was worked for 600 minutes, 120 over
    // the plan.
    EXPECT_EQ(card.WorkedMinutes, 13 * 480 + 120);
    EXPECT_EQ(card.WorkDays, 13);
    EXPECT_EQ(card.AbsenceDays, 2);
    // The Saturday sickness counts as a day of absence but adds no minutes, since nothing was
    // planned; the 480 are the Monday leave.
    EXPECT_EQ(card.AbsenceMinutes, 480);
    EXPECT_EQ(card.Overtime50Minutes, 120);
    EXPECT_EQ(card.Overtime100Minutes, 0);
    // The two extra hours are already daily overtime and must not be counted a second time here.
    EXPECT_EQ(card.WeeklyOvertimeMinutes, 0);
    EXPECT_EQ(card.Days[11].Symbol, QStringLiteral("CH"));
    EXPECT_EQ(card.Days[13].Symbol, QStringLiteral("UW"));
    EXPECT_EQ(card.Days[14].Symbol, QStringLiteral("10"));
}

TEST(TimeCard, PartTimeDefaultDayAndSettings)
{
    TScheduleSettings s = Settings();
    s.WorkTimeNumerator = 3;
    s.WorkTimeDenominator = 5;
    const TScheduleDay work = DefaultScheduleDay(s, 2, D(2025, 5, 14));
    EXPECT_EQ(work.Kind, sdkWork);
    EXPECT_EQ(work.StartMinute, 480);
    // Three fifths of 480 minutes; the start stays at 8:00.
    EXPECT_EQ(work.Minutes, 288);
    EXPECT_EQ(DefaultScheduleDay(s, 2, D(2025, 5, 1)).Kind, sdkSundayHoliday);
    EXPECT_EQ(DefaultScheduleDay(s, 2, D(2025, 5, 10)).Kind, sdkFree);
    s.WorkTimeNumerator = 1;
    s.WorkTimeDenominator = 16;   // 30 minutes: halves to even
    EXPECT_EQ(DefaultScheduleDay(s, 2, D(2025, 5, 14)).Minutes, 30);
    s.WorkTimeDenominator = 960;  // 0.5 minute rounds to 0
    EXPECT_EQ(DefaultScheduleDay(s, 2, D(2025, 5, 14)).Minutes, 0);

    TScheduleSettings odd = Settings(1, 1200);
    odd.WorkTimeNumerator = 0;
    // A zero numerator turns the fraction into full time, 1/1, and the night start of 20:00
    // becomes 22:00.
    const TScheduleSettings n = NormalizedScheduleSettings(odd);
    EXPECT_EQ(n.WorkTimeNumerator, 1);
    EXPECT_EQ(n.WorkTimeDenominator, 1);
    EXPECT_EQ(n.NightStartMinute, 1320);
    EXPECT_EQ(NormalizedScheduleSettings(Settings(1, 1380)).NightStartMinute, 1380);

    bool found = true;
    const TScheduleDays stored = {NewFreeScheduleDay(2, D(2025, 5, 14), sdkCompensation),
                                  NewWorkScheduleDay(2, D(2025, 5, 14), 420, 480)};
    // With two entries for the same date, the first in the list wins.
    EXPECT_EQ(ScheduleOn(s, 2, stored, D(2025, 5, 14), found).Kind, sdkCompensation);
    EXPECT_TRUE(found);
    ScheduleOn(s, 2, stored, D(2025, 5, 15), found);
    EXPECT_FALSE(found);

    TWorkRecordDay r;
    r.Notes = QStringLiteral("x");
    EXPECT_FALSE(FindWorkRecord({Record(D(2025, 5, 15), 420, 60)}, D(2025, 5, 14), r));
    // A missing record must clear the output, so a caller never sees the previous one's notes.
    EXPECT_TRUE(r.Notes.isEmpty());
}

TEST(TimeCard, TextsAndSymbols)
{
    struct TextCase { int minutes; const char* text; };
    // Hours are rounded to two decimals and trailing zeros dropped: 500 / 60 = 8.333 gives "8,33",
    // while 1 / 60 = 0.0167 gives "0,02".
    const TextCase texts[] = {{480, "8"}, {450, "7,5"}, {500, "8,33"}, {0, "0"}, {1, "0,02"}, {45, "0,75"}, {599, "9,98"}, {725, "12,08"}};
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(MinutesHoursText(c.minutes), QString::fromUtf8(c.text));
    }

    struct SymbolCase { TAbsenceKind kind; const char* symbol; bool calendar; };
    // The calendar flag is what decides whether a day's absence is shown on a free day of the
    // card.
    const SymbolCase symbols[] = {
        {akSickness, "CH", true}, {akPregnancy, "CC", true}, {akCommute, "WD", true}, {akDonor, "DW", true},
        {akWorkAccident, "WP", true}, {akCare, "OP", true}, {akMaternity, "UM", true}, {akUnpaidLeave, "UB", true},
        {akExcusedUnpaid, "NUN", false}, {akUnexcused, "NN", false}, {akLeave, "UW", false}, {akLeaveOnDemand, "UŻ", false},
        {akOccasional, "UO", false}, {akChildCare, "OD", false}, {akForceMajeure, "SW", false}, {akCarerLeave, "UOP", false},
        {akRehabilitation, "ŚR", true}, {akParentalLeave, "UWY", true},
    };
    for (const SymbolCase& c : symbols) {
        SCOPED_TRACE(c.symbol);
        EXPECT_EQ(AbsenceCardSymbol(c.kind), QString::fromUtf8(c.symbol));
        EXPECT_EQ(IsCalendarDayAbsence(c.kind), c.calendar);
    }
    EXPECT_EQ(AbsenceCardSymbol(static_cast<TAbsenceKind>(42)), QStringLiteral("UOP"));

    const qint64 day = DayStartMinute(D(2025, 5, 14));
    // The night includes its first minute and excludes its end: 22:00 and 5:59 the next day are
    // in, 21:59 and 6:00 are out.
    EXPECT_TRUE(IsNightMinute(day + 1320, 1320));
    EXPECT_TRUE(IsNightMinute(day + 1440 + 359, 1320));
    EXPECT_FALSE(IsNightMinute(day + 360, 1320));
    EXPECT_FALSE(IsNightMinute(day + 1319, 1320));
}
