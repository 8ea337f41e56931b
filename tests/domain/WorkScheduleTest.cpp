/*
 * Checks the schedule rules on fixed dates: settlement periods, night and Sunday minutes, norms,
 * texts, codes and the array helpers. Start times are minutes from midnight (1320 is 22:00) and
 * durations are minutes too. Days come from NewWorkScheduleDay or NewFreeScheduleDay and go
 * straight into the functions under test, so no test relies on another.
 */
#include "domain/uWorkSchedule.h"

#include <gtest/gtest.h>

TEST(WorkSchedule, SettlementPeriods)
{
    struct Row { int months; QDate from, to; const char* text; };
    // Periods are blocks counted from January, not from the given date: 15 May with 4 months falls
    // in V-VIII, with 3 in IV-VI, with 2 in V-VI. Lengths 0 and 5 give the single month.
    const Row rows[] = {
        {4, QDate(2025, 5, 1), QDate(2025, 8, 31), "V-VIII 2025"},
        {0, QDate(2025, 5, 1), QDate(2025, 5, 31), "V 2025"},
        {5, QDate(2025, 5, 1), QDate(2025, 5, 31), "V 2025"},
        {3, QDate(2025, 4, 1), QDate(2025, 6, 30), "IV-VI 2025"},
        {2, QDate(2025, 5, 1), QDate(2025, 6, 30), "V-VI 2025"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.months);
        const TSettlementPeriod p = TSettlementPeriod::Containing(QDate(2025, 5, 15), r.months);
        EXPECT_EQ(p.DateFrom, r.from);
        EXPECT_EQ(p.DateTo, r.to);
        EXPECT_EQ(p.Text(), QString::fromUtf8(r.text));
    }
    const TSettlementPeriod q = TSettlementPeriod::Containing(QDate(2025, 12, 3), 4);
    EXPECT_EQ(q.DateFrom, QDate(2025, 9, 1));
    EXPECT_EQ(q.DateTo, QDate(2025, 12, 31));
    EXPECT_EQ(q.Months(), 4);
    QDate first, last;
    // A null date leaves that side open, so only the start moves here. The later call ends on 31
    // August, before the period begins, so nothing is left and it returns false.
    EXPECT_TRUE(ClipPeriod(q, QDate(2025, 10, 10), QDate(), first, last));
    EXPECT_EQ(first, QDate(2025, 10, 10));
    EXPECT_EQ(last, QDate(2025, 12, 31));
    EXPECT_FALSE(ClipPeriod(q, QDate(), QDate(2025, 8, 31), first, last));
    // A date inside q keeps q's start although the length passed is 1; 5 January 2026 lies outside
    // and gets a new one-month period.
    EXPECT_EQ(PeriodOfDate(q, 1, QDate(2025, 10, 1)).DateFrom, QDate(2025, 9, 1));
    EXPECT_EQ(PeriodOfDate(q, 1, QDate(2026, 1, 5)).DateTo, QDate(2026, 1, 31));
}

TEST(WorkSchedule, NightAndSundayMinutes)
{
    // Night runs from 22:00 to 6:00, and a Sunday or holiday from its own 6:00 to 6:00 the next
    // day. Saturday 22:00 for 10 hours ends at 8:00: 480 minutes up to 6:00 are night, the last
    // 120 are Sunday. From Sunday 22:00 all 600 count, because Monday's holiday window opens as
    // Sunday's closes.
    struct Row { const char* name; QDate date; int start, minutes; qint64 night, sunday; };
    // 2025-01-04 is a Saturday, 2025-01-05 a Sunday, 2025-01-06 a holiday (Monday).
    const Row rows[] = {
        {"22:00 for 8 h", QDate(2025, 1, 8), 1320, 480, 480, 0},
        {"0:00 to 6:00", QDate(2025, 1, 8), 0, 360, 360, 0},
        {"6:00 to 14:00", QDate(2025, 1, 8), 360, 480, 0, 0},
        {"Saturday 22:00 for 10 h", QDate(2025, 1, 4), 1320, 600, 480, 120},
        {"Sunday 2:00 to 10:00", QDate(2025, 1, 5), 120, 480, 240, 240},
        {"Sunday 22:00 into a holiday", QDate(2025, 1, 5), 1320, 600, 480, 600},
        {"zero minutes", QDate(2025, 1, 5), 600, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(NightMinutes(r.date, r.start, r.minutes, 1320), r.night);
        EXPECT_EQ(SundayHolidayMinutes(r.date, r.start, r.minutes), r.sunday);
    }
    // Saturday night shift touches only the Sunday window.
    const TScheduleDay sat = NewWorkScheduleDay(1, QDate(2025, 1, 4), 1320, 600);
    EXPECT_EQ(SundayHolidayDatesOfShift(sat), QList<QDate>{QDate(2025, 1, 5)});
    // A Sunday shift from 2:00 belongs partly to Saturday's window (not a Sunday) and to Sunday's.
    const TScheduleDay sun = NewWorkScheduleDay(1, QDate(2025, 1, 5), 120, 480);
    // The window of 4 January ends at 6:00 on the 5th, so 2:00 to 6:00 gives 240 minutes. The date
    // asked for need not be a Sunday.
    EXPECT_EQ(SundayWindowMinutes(sun, QDate(2025, 1, 4)), 240);
    EXPECT_EQ(SundayHolidayDatesOfShift(sun), QList<QDate>{QDate(2025, 1, 5)});
    EXPECT_TRUE(SundayHolidayDatesOfShift(NewFreeScheduleDay(1, QDate(2025, 1, 5), sdkSundayHoliday)).isEmpty());
}

TEST(WorkSchedule, NormsSettingsAndTexts)
{
    // January 2025 has 21 working days, 21 × 480 = 10080 minutes; half of that is 5040 and three
    // quarters 7560. A zero denominator or a reversed range gives 0.
    EXPECT_EQ(WorkTimeNormMinutes(QDate(2025, 1, 1), QDate(2025, 1, 31), 1, 2), 5040);
    EXPECT_EQ(WorkTimeNormMinutes(QDate(2025, 1, 1), QDate(2025, 1, 31), 3, 4), 7560);
    EXPECT_EQ(WorkTimeNormMinutes(QDate(2025, 1, 1), QDate(2025, 1, 31), 1, 0), 0);
    EXPECT_EQ(WorkTimeNormMinutes(QDate(2025, 1, 31), QDate(2025, 1, 1), 1, 1), 0);
    // 8 h × 60 / 7 = 68.57 → 69 minutes
    EXPECT_EQ(WorkTimeNormMinutes(QDate(2025, 1, 2), QDate(2025, 1, 2), 1, 7), 69);

    TScheduleSettings s = DefaultScheduleSettings();
    EXPECT_EQ(s.NightStartMinute, 1320);
    EXPECT_EQ(s.PeriodMonths, 1);
    EXPECT_EQ(MaxShiftMinutes(s), 480);
    s.System = wtsEquivalent;
    EXPECT_EQ(MaxShiftMinutes(s), 720);
    s.NightStartMinute = 1200;
    // A night start of 20:00 is not accepted and falls back to 22:00, while 23:00 is kept.
    EXPECT_EQ(NightStartOf(s), 1320);
    s.NightStartMinute = 1380;
    EXPECT_EQ(NightStartOf(s), 1380);

    EXPECT_EQ(DurationText(0), QStringLiteral("0 godz."));
    EXPECT_EQ(DurationText(59), QStringLiteral("59 min"));
    EXPECT_EQ(DurationText(61), QStringLiteral("1 godz. 1 min"));
    EXPECT_EQ(DurationText(750), QStringLiteral("12 godz. 30 min"));
    // Clock times wrap at midnight in both directions: -60 is 23:00, and 19:00 plus 720 minutes
    // ends at 7:00.
    EXPECT_EQ(TimeOfDayText(-60), QStringLiteral("23:00"));
    EXPECT_EQ(TimeOfDayText(1170), QStringLiteral("19:30"));
    EXPECT_EQ(ScheduleDayText(NewWorkScheduleDay(1, QDate(2025, 1, 8), 1140, 720)), QStringLiteral("19:00-7:00 (12 godz.)"));
    EXPECT_EQ(ScheduleDayText(NewFreeScheduleDay(1, QDate(2025, 1, 8), sdkCompensation)),
              QStringLiteral("WS - Dzień wolny za pracę w niedzielę lub święto"));
    EXPECT_EQ(ScheduleDayHours(NewWorkScheduleDay(1, QDate(2025, 1, 8), 360, 450)), Currency::fromParts(7, 5000));
}

TEST(WorkSchedule, CodesAndArrays)
{
    EXPECT_EQ(TScheduleDayKindHelper::FromCode(4), sdkCompensation);
    try {
        TScheduleDayKindHelper::FromCode(5);
        FAIL();
    } catch (const EPayrollError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nieznany rodzaj dnia harmonogramu: 5."));
    }
    EXPECT_THROW(TWorkTimeSystemHelper::FromCode(0), EPayrollError);
    EXPECT_EQ(TWorkTimeSystemHelper::Code(wtsEquivalent), 2);
    // Unlike FromCode, Caption does not throw on a value outside the enum but falls back to the
    // caption of work.
    EXPECT_EQ(TScheduleDayKindHelper::Caption(TScheduleDayKind(9)), QStringLiteral("Praca"));

    TScheduleDays days;
    TScheduleDayArrayHelper::Add(days, NewWorkScheduleDay(1, QDate(2025, 1, 9), 360, 480));
    TScheduleDayArrayHelper::Add(days, NewFreeScheduleDay(1, QDate(2025, 1, 4), sdkFree));
    TScheduleDayArrayHelper::Add(days, NewWorkScheduleDay(1, QDate(2025, 1, 7), 360, 300));
    EXPECT_EQ(TScheduleDayArrayHelper::WorkMinutes(days), 780);
    // Both limits are included, and the list need not be sorted yet.
    EXPECT_EQ(TScheduleDayArrayHelper::Between(days, QDate(2025, 1, 4), QDate(2025, 1, 7)).size(), 2);
    TScheduleDayArrayHelper::SortByDate(days);
    EXPECT_EQ(days[0].Date, QDate(2025, 1, 4));
    EXPECT_EQ(days[2].Date, QDate(2025, 1, 9));
    TScheduleDay found;
    EXPECT_TRUE(TScheduleDayArrayHelper::Find(days, QDate(2025, 1, 7), found));
    EXPECT_EQ(found.Minutes, 300);
    EXPECT_FALSE(TScheduleDayArrayHelper::Find(days, QDate(2025, 1, 8), found));
    // A failed search must also reset the output, which still held 300 from the search before.
    EXPECT_EQ(found.Minutes, 0);
}
