#include "domain/uPayrollCalendar.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(PayrollCalendar, EasterAndMovableFeasts)
{
    struct Row { int year; QDate easter; };
    const Row rows[] = {
        {2024, QDate(2024, 3, 31)}, {2025, QDate(2025, 4, 20)}, {2026, QDate(2026, 4, 5)},
        {2019, QDate(2019, 4, 21)}, {2000, QDate(2000, 4, 23)}, {2038, QDate(2038, 4, 25)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.year);
        EXPECT_EQ(EasterSunday(r.year), r.easter);
    }
    for (QDate d : {QDate(2025, 4, 20), QDate(2025, 4, 21), QDate(2025, 6, 8), QDate(2025, 6, 19)}) {
        SCOPED_TRACE(d.toString(Qt::ISODate).toStdString());
        EXPECT_TRUE(IsPublicHoliday(d));
    }
    EXPECT_FALSE(IsPublicHoliday(QDate(2025, 4, 19)));  // Holy Saturday
    EXPECT_FALSE(IsPublicHoliday(QDate(2025, 4, 22)));
    EXPECT_FALSE(IsPublicHoliday(QDate(2025, 6, 9)));    // Pentecost Monday is no holiday
}

TEST(PayrollCalendar, FixedHolidaysAndChristmasEve)
{
    struct Row { QDate date; bool holiday; };
    const Row rows[] = {
        {QDate(2024, 12, 24), false}, {QDate(2025, 12, 24), true}, {QDate(2030, 12, 24), true},
        {QDate(2010, 1, 6), false},   {QDate(2011, 1, 6), true},   {QDate(2025, 1, 6), true},
        {QDate(2025, 5, 3), true},    {QDate(2025, 5, 2), false},
        {QDate(2025, 8, 15), true},   {QDate(2025, 11, 11), true}, {QDate(2025, 12, 26), true},
        {QDate(2025, 12, 27), false}, {QDate(), false},
        // The centenary of independence: a day off by its own act, that year only.
        {QDate(2018, 11, 12), true},  {QDate(2017, 11, 12), false}, {QDate(2019, 11, 12), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(IsPublicHoliday(r.date), r.holiday);
    }
}

TEST(PayrollCalendar, WorkingDaysAndNorms)
{
    struct Row { const char* name; QDate from, to; int days, norm; };
    const Row rows[] = {
        {"January 2025", QDate(2025, 1, 1), QDate(2025, 1, 31), 21, 168},
        // 15 August 2026 is a Saturday: one working day's worth less.
        {"August 2026", QDate(2026, 8, 1), QDate(2026, 8, 31), 21, 160},
        // 1 November 2026 is a Sunday: changes nothing.
        {"November 2026", QDate(2026, 11, 1), QDate(2026, 11, 30), 20, 160},
        {"single Saturday holiday", QDate(2026, 8, 15), QDate(2026, 8, 15), 0, 0},
        {"reversed range", QDate(2025, 1, 31), QDate(2025, 1, 1), 0, 0},
        {"one working day", QDate(2025, 1, 2), QDate(2025, 1, 2), 1, 8},
        {"December 2025", QDate(2025, 12, 1), QDate(2025, 12, 31), 20, 160},
        // 6 January was an ordinary day before 2011.
        {"January 2010", QDate(2010, 1, 1), QDate(2010, 1, 31), 20, 160},
        // Saturday 1 January 2011 fell in the time when a holiday on a day off
        // left the norm as it was.
        {"January 2011", QDate(2011, 1, 1), QDate(2011, 1, 31), 20, 160},
        {"Saturday 1 January 2011 alone", QDate(2011, 1, 1), QDate(2011, 1, 1), 0, 0},
        // Before 2011 and after 7 October 2012 a Saturday holiday lowers it.
        {"May 2010", QDate(2010, 5, 1), QDate(2010, 5, 31), 20, 152},
        {"November 2014", QDate(2014, 11, 1), QDate(2014, 11, 30), 19, 144},
        {"1 January 2011 and the week after", QDate(2011, 1, 1), QDate(2011, 1, 7), 4, 32},
        // 12 November 2018 was a day off by the act of 7 November 2018: the
        // year's norm is 250 days (2,000 hours), Saturday 6 January lowering it
        // below its 251 working days.
        {"November 2018", QDate(2018, 11, 1), QDate(2018, 11, 30), 20, 160},
        {"2018", QDate(2018, 1, 1), QDate(2018, 12, 31), 251, 2000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(CountWorkingDays(r.from, r.to), r.days);
        EXPECT_EQ(WorkingHoursNorm(r.from, r.to), r.norm);
    }
    EXPECT_EQ(MonthHoursNorm(2026, 8), 160);
    EXPECT_EQ(MonthHoursNorm(2025, 1), 168);
    EXPECT_EQ(MonthHoursNorm(2025, 13), 0);
    EXPECT_EQ(MonthHoursNorm(2011, 1), 160);
    EXPECT_TRUE(IsWorkingDay(QDate(2025, 1, 2)));
    EXPECT_FALSE(IsWorkingDay(QDate(2025, 1, 4)));
}

// The norms of ranges of any length and across years agree with counting
// the days one by one by the rules of each day.
TEST(PayrollCalendar, NormsOfLongRangesAgreeWithTheDays)
{
    const auto byDays = [](const QDate& from, const QDate& to, bool norm) {
        int total = 0;
        for (QDate d = from; d <= to; d = d.addDays(1)) {
            if (IsWorkingDay(d))
                ++total;
            else if (norm && d.dayOfWeek() == 6 && IsPublicHoliday(d) &&
                     (d < QDate(2011, 1, 1) || d > QDate(2012, 10, 7)))
                --total;
        }
        return std::max(0, total);
    };
    struct Row { QDate from, to; };
    const Row rows[] = {
        {QDate(2010, 12, 15), QDate(2013, 1, 10)},  // through the years a Saturday holiday kept the norm
        {QDate(2023, 12, 31), QDate(2024, 12, 31)},  // a leap year whole, from the day before it
        {QDate(2024, 2, 28), QDate(2024, 3, 1)},
        {QDate(2025, 12, 24), QDate(2026, 1, 6)},
        {QDate(2026, 8, 15), QDate(2026, 8, 16)},    // a Saturday holiday and a Sunday: never below 0
        {QDate(1999, 1, 1), QDate(2031, 12, 31)},
        {QDate(2026, 12, 31), QDate(2026, 12, 31)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.from.toString(Qt::ISODate).toStdString() + " – " + r.to.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(CountWorkingDays(r.from, r.to), byDays(r.from, r.to, false));
        EXPECT_EQ(WorkingHoursNorm(r.from, r.to), 8 * byDays(r.from, r.to, true));
        EXPECT_EQ(CountDaysToWork(r.from, r.to), byDays(r.from, r.to, true));
    }
}
