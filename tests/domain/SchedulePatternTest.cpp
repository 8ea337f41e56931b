/*
 * Exercises the code that turns a repeating list of shift steps into one person's day entries for
 * a settlement period. The path goes from looking up the step of a date, through trimming the
 * planned minutes to the norm, to pairing worked Sundays and holidays with days off in exchange;
 * that order matters, because a day freed by trimming can become the day off. Some tests run a
 * whole fill and compare the resulting row of day symbols, others call one stage alone with a
 * table of cases. Times are minutes from midnight and lengths are minutes, so 420 with 480 is
 * 7:00-15:00.
 */
#include "domain/uSchedulePattern.h"

#include <gtest/gtest.h>

namespace {

QDate D(int y, int m, int d) { return QDate(y, m, d); }

TSettlementPeriod Month(int y, int m) { return TSettlementPeriod::Containing(D(y, m, 1), 1); }

// The period length here must agree with the period passed to the fill beside it: a two-month fill
// needs periodMonths 2 as well as a period built with length 2.
TScheduleSettings Settings(int numerator = 1, int denominator = 1, int periodMonths = 1)
{
    TScheduleSettings s = DefaultScheduleSettings();
    s.WorkTimeNumerator = numerator;
    s.WorkTimeDenominator = denominator;
    s.PeriodMonths = periodMonths;
    return s;
}

// Returns a reference into the list, so it holds only until the list changes. A missing date
// records a failure without stopping the test, and the static default day gives the caller
// something valid to read.
const TScheduleDay& On(const TScheduleDays& days, const QDate& date)
{
    for (const TScheduleDay& d : days)
        if (d.Date == date)
            return d;
    static const TScheduleDay none;
    ADD_FAILURE() << "no day " << date.toString(QStringLiteral("dd.MM.yyyy")).toStdString();
    return none;
}

// Joins one symbol per entry in list order, without dates, so a missing or misplaced day shows up
// as a shift of the row. P is a work day, WS a day off in exchange, WN a free Sunday or holiday
// and W5 another free day.
QString Symbols(const TScheduleDays& days)
{
    QStringList s;
    for (const TScheduleDay& d : days)
        s << TScheduleDayKindHelper::Symbol(d.Kind);
    return s.join(QLatin1Char(' '));
}

qint64 WorkTotal(const TScheduleDays& days) { return TScheduleDayArrayHelper::WorkMinutes(days); }

} // namespace

// The other tests pick built-in patterns by index, so this one also pins their order: 0 is the
// weekly pattern, 1 to 3 are the four-day rotations.
TEST(SchedulePattern, BuiltInPatterns)
{
    const TSchedulePatterns p = BuiltInSchedulePatterns();
    // A fatal check, since the lines below index up to p[3].
    ASSERT_EQ(p.size(), 4);
    EXPECT_EQ(p[0].Name, QStringLiteral("Pon.-pt. po 8 godz. (7:00-15:00)"));
    EXPECT_TRUE(p[0].Weekly);
    ASSERT_EQ(p[0].Steps.size(), 7);
    // Weekly steps run from Monday, so index 4 is Friday and index 5 Saturday.
    EXPECT_TRUE(p[0].Steps[4].IsWork);
    EXPECT_EQ(p[0].Steps[4].StartMinute, 420);
    EXPECT_EQ(p[0].Steps[4].Minutes, 480);
    EXPECT_FALSE(p[0].Steps[5].IsWork);
    EXPECT_EQ(p[1].Name, QStringLiteral("12 godz.: dzień, noc, 2 dni wolne (7:00-19:00, 19:00-7:00)"));
    EXPECT_EQ(p[2].Name, QStringLiteral("12 godz.: 2 dni, 2 dni wolne (7:00-19:00)"));
    EXPECT_EQ(p[3].Name, QStringLiteral("12 godz.: 2 noce, 2 dni wolne (19:00-7:00)"));
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(p[i].Weekly);
        ASSERT_EQ(p[i].Steps.size(), 4);
        EXPECT_EQ(p[i].Steps[0].Minutes, 720);
        EXPECT_FALSE(p[i].Steps[3].IsWork);
    }
    // 1140 is 19:00, and 720 minutes from there end at 7:00 the next day. The night is the second
    // step of pattern 1 but the first step of pattern 3.
    EXPECT_EQ(p[1].Steps[1].StartMinute, 1140);
    EXPECT_EQ(p[3].Steps[0].StartMinute, 1140);
}

// A weekly pattern goes by the day of the week alone. A rotation takes the days since the period
// start plus the offset, modulo the number of steps, and the result must not turn negative: 2 May
// with offset -6 gives 1 - 6 = -5, which wraps to step 3 of 0 to 3, a free day.
TEST(SchedulePattern, StepOfADate)
{
    const TSchedulePatterns p = BuiltInSchedulePatterns();
    const QDate start = D(2025, 5, 1);
    struct Case { const char* name; int pattern; QDate date; int offset; bool work; int startMinute; };
    // The last case tells the two possible anchors apart: 1 June is 31 days after 1 May and 31 mod
    // 4 is 3, a free step, whereas counting from 1 June would give step 0, a night shift.
    const Case cases[] = {
        {"weekly: Friday works", 0, D(2025, 5, 2), 0, true, 420},
        {"weekly: Saturday is free", 0, D(2025, 5, 3), 0, false, 0},
        {"weekly: offset ignored", 0, D(2025, 5, 3), 3, false, 0},
        {"rotation: first day of the period", 1, start, 0, true, 420},
        {"rotation: offset 1 begins with the second step", 1, start, 1, true, 1140},
        {"rotation: fifth day wraps to the first step", 1, D(2025, 5, 5), 0, true, 420},
        {"rotation: negative offset wraps around", 1, start, -1, false, 0},
        {"rotation: large negative offset", 1, D(2025, 5, 2), -6, false, 0},
        {"rotation: date before the period start", 1, D(2025, 4, 30), 0, false, 0},
        {"rotation: anchored at the period, not the month", 3, D(2025, 6, 1), 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TSchedulePatternStep s = PatternStepOn(p[c.pattern], start, c.date, c.offset);
        EXPECT_EQ(s.IsWork, c.work);
        EXPECT_EQ(s.StartMinute, c.startMinute);
    }
    // A pattern without steps has no length to wrap by, so it must answer with a free step.
    EXPECT_FALSE(PatternStepOn(TSchedulePattern(), start, start, 0).IsWork);
}

TEST(SchedulePattern, WeeklyFillIsTrimmedToTheNorm)
{
    // May 2025: 21 weekdays that are not holidays (1 May is a Thursday
    // holiday, 3 May a Saturday holiday), a norm of 160 hours; the 11th work
    // day is freed to meet it.
    struct Case { const char* name; int numerator, denominator; int shift; qint64 total; };
    // Part time shortens the shift and leaves the number of work days alone: half time plans 21 *
    // 240 = 5040 minutes against 4800, so again exactly one day is surplus and 20 remain.
    const Case cases[] = {
        {"full time", 1, 1, 480, 9600},
        {"half time", 1, 2, 240, 4800},
        {"three quarters", 3, 4, 360, 7200},
    };
    const TSchedulePattern weekly = BuiltInSchedulePatterns().at(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScheduleDays days;
        // Offset 0 and person 7; the two invalid dates leave the employment open at both ends, so
        // the whole month is filled.
        ScheduleFromPattern(days, Settings(c.numerator, c.denominator), Month(2025, 5), weekly, 0, 7, QDate(), QDate());
        ASSERT_EQ(days.size(), 31);
        EXPECT_EQ(WorkTotal(days), c.total);
        int workDays = 0;
        for (const TScheduleDay& d : days) {
            EXPECT_EQ(d.PersonId, 7);
            EXPECT_EQ(d.Id, 0);
            EXPECT_EQ(d.CompanyId, 0);
            if (d.Kind == sdkWork) {
                ++workDays;
                EXPECT_EQ(d.Minutes, c.shift);
                // The start stays at 7:00 for part time too, so a shorter shift ends earlier: half
                // time runs 7:00-11:00.
                EXPECT_EQ(d.StartMinute, 420);
            }
        }
        EXPECT_EQ(workDays, 20);
        // Free days get their kind from the calendar: 1 and 3 May are holidays and 4 May a Sunday,
        // while the Saturday 10 May and the trimmed Friday 16 May are plain free days.
        EXPECT_EQ(On(days, D(2025, 5, 1)).Kind, sdkSundayHoliday);
        EXPECT_EQ(On(days, D(2025, 5, 3)).Kind, sdkSundayHoliday);
        EXPECT_EQ(On(days, D(2025, 5, 4)).Kind, sdkSundayHoliday);
        EXPECT_EQ(On(days, D(2025, 5, 10)).Kind, sdkFree);
        EXPECT_EQ(On(days, D(2025, 5, 16)).Kind, sdkFree);
        EXPECT_EQ(On(days, D(2025, 5, 15)).Kind, sdkWork);
    }
}

TEST(SchedulePattern, FillNarrowedToTheEmployment)
{
    const TSchedulePattern weekly = BuiltInSchedulePatterns().at(0);
    TScheduleDays days;
    // From 19 May: 10 working days, norm 80 hours, nothing to trim.
    ScheduleFromPattern(days, Settings(), Month(2025, 5), weekly, 0, 1, D(2025, 5, 19), QDate());
    ASSERT_EQ(days.size(), 13);
    EXPECT_EQ(days.first().Date, D(2025, 5, 19));
    EXPECT_EQ(WorkTotal(days), 80 * 60);

    // The employment starts after the period ends. The list still holds 13 days from the call
    // above, so this also shows that a fill replaces its contents instead of adding to them.
    ScheduleFromPattern(days, Settings(), Month(2025, 5), weekly, 0, 1, D(2025, 6, 1), QDate());
    EXPECT_TRUE(days.isEmpty());

    // Even a pattern without steps yields an entry for each day of the employment, here 1 to 7
    // May, with its free kind taken from the calendar.
    ScheduleFromPattern(days, Settings(), Month(2025, 5), TSchedulePattern(), 0, 1, QDate(), D(2025, 5, 7));
    EXPECT_EQ(Symbols(days), QStringLiteral("WN W5 WN WN W5 W5 W5"));
}

TEST(SchedulePattern, RotationWorksOnHolidaysAndGetsDaysOffInExchange)
{
    const TSchedulePattern twoDays = BuiltInSchedulePatterns().at(2);
    TScheduleDays days;
    // Two-month period; the fill covers its first week only.
    ScheduleFromPattern(days, Settings(1, 1, 2), TSettlementPeriod::Containing(D(2025, 5, 1), 2), twoDays, 0, 1,
                        QDate(), D(2025, 5, 7));
    // 1 May (holiday) and 2 May work, 3-4 May free, 5-6 May work, 7 May free.
    // Norm of 1-7 May: 4 working days less the Saturday holiday = 24 hours,
    // so two of the four 12-hour days (2 and 6 May) are freed; the holiday
    // work of 1 May then takes the nearest free day, 2 May, in exchange.
    EXPECT_EQ(WorkTotal(days), 24 * 60);
    EXPECT_EQ(On(days, D(2025, 5, 1)).Kind, sdkWork);
    // 1 and 5 May keep their 12 hours, which makes the 24. Had the exchange been settled before
    // trimming, 2 May would still have been a work day and could not have become the WS.
    EXPECT_EQ(Symbols(days), QStringLiteral("P WS WN WN P W5 W5"));
}

TEST(SchedulePattern, RotationSundaysTakeTheNearestDayOffTheEarlierOnATie)
{
    // A weekly rhythm as a rotation anchored at Sunday 1 June 2025: Sunday
    // work, Monday free, Tuesday to Friday work, Saturday free. The rotation
    // also works on Corpus Christi (Thursday 19 June), so 21 days of 8 hours
    // meet a norm of 20: the 11th work day, Sunday 15 June, is freed. Each
    // worked Sunday takes the nearer free day, the Saturday before when the
    // Monday after is as near; the holiday takes the nearest day left in the
    // period, Monday 16 June.
    TSchedulePattern rotation;
    // The steps are listed from Sunday to Saturday, because step 0 falls on the first day of the
    // period.
    rotation.Steps = {NewWorkStep(420, 480), NewFreeStep(), NewWorkStep(420, 480), NewWorkStep(420, 480),
                      NewWorkStep(420, 480), NewWorkStep(420, 480), NewFreeStep()};
    TScheduleDays days;
    ScheduleFromPattern(days, Settings(), Month(2025, 6), rotation, 0, 1, QDate(), QDate());
    EXPECT_EQ(WorkTotal(days), 9600);
    // Sundays are served before holidays: Saturday 21 June is only two days from the holiday of 19
    // June but goes to Sunday 22 June. Of the days left, 16 June is three days away and 23 June
    // four. 1 June takes the Monday, as the Saturday before lies outside the period.
    EXPECT_EQ(Symbols(days), QStringLiteral("P WS P P P P WS P W5 P P P P W5 WN WS P P P P WS P W5 P P P P WS P W5"));
}

TEST(SchedulePattern, NearestFreeDay)
{
    const QList<QDate> dates = {D(2025, 3, 3), D(2025, 3, 6), D(2025, 3, 12), D(2025, 3, 20)};
    // The result is an index into dates, or -1 when nothing qualifies. 9 March is three days from
    // both 6 and 12 March, so the later flag alone decides between index 1 and index 2.
    struct Case { const char* name; QList<bool> used; QDate date, low, high; bool later; int expected; };
    const Case cases[] = {
        {"equal distance: the earlier", {false, false, false, false}, D(2025, 3, 9), D(2025, 3, 3), D(2025, 3, 15), false, 1},
        {"equal distance: the later when asked", {false, false, false, false}, D(2025, 3, 9), D(2025, 3, 1), D(2025, 3, 31), true, 2},
        {"used days are skipped", {false, true, false, false}, D(2025, 3, 9), D(2025, 3, 3), D(2025, 3, 15), false, 2},
        {"the need's own date never qualifies", {false, false, false, false}, D(2025, 3, 6), D(2025, 3, 6), D(2025, 3, 6), false, -1},
        {"outside the bounds", {false, false, false, false}, D(2025, 3, 9), D(2025, 3, 7), D(2025, 3, 11), false, -1},
        {"nearest wins over order", {false, false, false, false}, D(2025, 3, 19), D(2025, 3, 1), D(2025, 3, 31), false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NearestFreeDay(dates, c.used, c.date, c.low, c.high, c.later), c.expected);
    }
}

TEST(SchedulePattern, MatchingPasses)
{
    // Sundays in March 2025 and Easter Monday, 21 April 2025. Candidate days
    // off: 6, 12 and 28 March, 30 April.
    const TSettlementPeriod period = TSettlementPeriod::Containing(D(2025, 3, 1), 1);
    const QList<QDate> dates = {D(2025, 3, 6), D(2025, 3, 12), D(2025, 3, 28), D(2025, 4, 30)};
    struct Case { const char* name; QDate need; bool sunday; int pass; QList<bool> used; QDate expected; bool inTerm; };
    // Pass 0 serves Sundays within six days and pass 1 holidays within their own period, both in
    // term; pass 2 gives a Sunday the nearest day of its period, out of term. For 23 March only 28
    // March is within six days; once that is used, pass 2 falls back to 12 March, 11 days away.
    const Case cases[] = {
        {"Sunday within six days: the earlier of two", D(2025, 3, 9), true, 0, {false, false, false, false}, D(2025, 3, 6), true},
        {"Sunday: no free day within six days", D(2025, 3, 23), true, 0, {false, false, true, false}, QDate(), false},
        {"Sunday after the term: nearest in its period", D(2025, 3, 23), true, 2, {false, false, true, false}, D(2025, 3, 12), false},
        {"holiday: anywhere in its own period", D(2025, 4, 21), false, 1, {false, false, false, false}, D(2025, 4, 30), true},
        {"holiday: not in a Sunday pass", D(2025, 4, 21), false, 0, {false, false, false, false}, QDate(), false},
        {"Sunday: not in the holiday pass", D(2025, 3, 9), true, 1, {false, false, false, false}, QDate(), false},
        {"holiday: days of another period do not count", D(2025, 4, 21), false, 1, {false, false, false, true}, QDate(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCompensationNeeds needs(1);
        needs[0].Date = c.need;
        needs[0].Sunday = c.sunday;
        needs[0].Report = true;
        QList<bool> used = c.used;
        MatchCompensationDays(needs, dates, used, period, 1, true, c.pass);
        EXPECT_EQ(needs[0].Compensation, c.expected);
        EXPECT_EQ(needs[0].InTerm, c.inTerm);
        if (c.expected.isValid()) {
            // Marking the day as used keeps a later need from claiming it too.
            EXPECT_TRUE(used.at(dates.indexOf(c.expected)));
        }
        // A need with the other report flag is left alone.
        needs[0].Compensation = QDate();
        needs[0].Report = false;
        // The first call may have marked a day as used. Without this reset the second call could
        // find nothing for that reason, and the check of the report flag would prove nothing.
        used = c.used;
        MatchCompensationDays(needs, dates, used, period, 1, true, c.pass);
        EXPECT_FALSE(needs[0].Compensation.isValid());
    }
}

TEST(SchedulePattern, CompensationNeedsOfShifts)
{
    TCompensationNeeds needs;
    // Saturday 22:00 for 10 hours reaches into Sunday's window from 6:00.
    AddCompensationNeeds(needs, NewWorkScheduleDay(1, D(2025, 3, 8), 1320, 600), false);
    ASSERT_EQ(needs.size(), 1);
    // The need carries the date of the Sunday, not that of the shift, which began on 8 March.
    EXPECT_EQ(needs[0].Date, D(2025, 3, 9));
    EXPECT_TRUE(needs[0].Sunday);
    EXPECT_FALSE(needs[0].Report);
    // The Sunday shift adds nothing new but raises the report flag.
    AddCompensationNeeds(needs, NewWorkScheduleDay(1, D(2025, 3, 9), 420, 480), true);
    // Needs are merged by date, so two shifts touching one Sunday ask for a single day off.
    ASSERT_EQ(needs.size(), 1);
    EXPECT_TRUE(needs[0].Report);
    // A holiday on a weekday, then a sort by date.
    AddCompensationNeeds(needs, NewWorkScheduleDay(1, D(2025, 1, 6), 420, 480), true);
    SortNeeds(needs);
    ASSERT_EQ(needs.size(), 2);
    EXPECT_EQ(needs[0].Date, D(2025, 1, 6));
    EXPECT_FALSE(needs[0].Sunday);
    // Free days and shifts on ordinary days need nothing.
    AddCompensationNeeds(needs, NewFreeScheduleDay(1, D(2025, 3, 16), sdkSundayHoliday), true);
    AddCompensationNeeds(needs, NewWorkScheduleDay(1, D(2025, 3, 10), 420, 480), true);
    EXPECT_EQ(needs.size(), 2);
}

// The surplus decides how many whole days go, and they are taken from the middles of equal
// stretches: 2 of 8 days gives indexes 2 and 6. A day is freed only if the remainder still reaches
// the norm, and what is then left over comes off the end. For 100, 500, 100 against 550, freeing
// the 500 would leave 200, so the first 100 goes, and the last day loses 50.
TEST(SchedulePattern, TrimmingSpreadsFreedDaysAndShortensFromTheEnd)
{
    // A 0 in expected stands for a day that was freed.
    struct Case { const char* name; QList<int> minutes; qint64 norm; QList<int> expected; };
    const Case cases[] = {
        {"within the norm: unchanged", {480, 480}, 960, {480, 480}},
        {"one day freed in the middle", {480, 480, 480, 480, 480}, 1920, {480, 480, 0, 480, 480}},
        {"two days freed spread evenly", {480, 480, 480, 480, 480, 480, 480, 480}, 2880, {480, 480, 0, 480, 480, 480, 0, 480}},
        {"the rest shortens the last longer day", {480, 480, 480}, 1000, {480, 480, 40}},
        {"a freed day must keep the norm: search moves outward", {100, 500, 100}, 550, {0, 500, 50}},
        {"nothing planned against a zero norm", {300, 300}, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScheduleDays days;
        QDate d = D(2025, 3, 3);
        for (int m : c.minutes) {
            days.append(NewWorkScheduleDay(1, d, 420, m));
            days.append(NewFreeScheduleDay(1, d.addDays(1), sdkFree));   // free days are left alone
            d = d.addDays(2);
        }
        TrimScheduleToNorm(days, c.norm);
        QList<int> got;
        // Planned days sit at even indexes and their free neighbours at odd ones, so a step of 2
        // reads the planned days and i + 1 confirms that the free day was not touched.
        for (qsizetype i = 0; i < days.size(); i += 2) {
            got << (days[i].Kind == sdkWork ? days[i].Minutes : 0);
            EXPECT_EQ(days[i + 1].Kind, sdkFree);
            if (days[i].Kind != sdkWork) {
                // A freed day must look like any other free day: its kind follows the calendar and
                // no start time is left behind.
                EXPECT_EQ(days[i].Kind, FreeDayKindOn(days[i].Date));
                EXPECT_EQ(days[i].StartMinute, 0);
            }
        }
        EXPECT_EQ(got, c.expected);
    }
}
