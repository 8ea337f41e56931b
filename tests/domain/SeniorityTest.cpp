/*
 * Checks the seniority arithmetic against tables of fixed dates and lengths. Periods count both
 * their first and last day, and a length is held as years, months and days, where 30 loose days
 * carry into a month and 12 months into a year. The tests go from one period, through merged lists
 * of periods, to the day on which a threshold is reached, and end with normalising and the Polish
 * text. The rows share no state, so their order does not matter.
 */
#include "domain/uSeniority.h"

#include <gtest/gtest.h>

namespace {

QDate D(int y, int m, int d) { return QDate(y, m, d); }

::testing::AssertionResult SameSeniority(const TSeniority& actual, int years, int months, int days)
{
    // Compares field by field, so 0 years 12 months does not equal 1 year 0 months: a result that
    // is right in length but not normalised fails.
    if (actual.Years == years && actual.Months == months && actual.Days == days)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.Years << "y " << actual.Months << "m "
                                         << actual.Days << "d, expected " << years << "y " << months
                                         << "m " << days << "d";
}

} // namespace

TEST(Seniority, BetweenTwoDaysCountsWholeMonthsAtMonthEnds)
{
    struct Case { const char* name; QDate from, to; int y, m, d; };
    // The end is inclusive: from 10 March 2015, ten years and three months lead to 10 June 2025,
    // and 10 to 19 June adds 10 days. A missing month end is clamped, so a month from 31 January
    // is already whole on 27 February.
    const Case cases[] = {
        {"one year to the day before", D(2020, 1, 15), D(2021, 1, 14), 1, 0, 0},
        {"all of February", D(2021, 2, 1), D(2021, 2, 28), 0, 1, 0},
        {"31 January + 1 month is 28 February", D(2021, 1, 31), D(2021, 2, 27), 0, 1, 0},
        {"leap February", D(2024, 2, 1), D(2024, 2, 29), 0, 1, 0},
        {"29 February to the day before its anniversary", D(2020, 2, 29), D(2021, 2, 27), 1, 0, 0},
        {"single day", D(2025, 3, 5), D(2025, 3, 5), 0, 0, 1},
        {"months and days", D(2015, 3, 10), D(2025, 6, 19), 10, 3, 10},
        {"end before start", D(2025, 3, 5), D(2025, 3, 4), 0, 0, 0},
        {"no start", QDate(), D(2025, 3, 4), 0, 0, 0},
    };
    for (const Case& c : cases) {
        // EXPECT lets the remaining rows run after a failure, and the trace tells which row
        // failed.
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SameSeniority(SeniorityBetween(c.from, c.to), c.y, c.m, c.d));
    }
}

TEST(Seniority, PeriodsAreMergedClippedAndSummed)
{
    struct Case {
        const char* name;
        QList<QDate> starts, ends;
        QDate day;
        int y, m, d;
    };
    // Starts and ends pair up by index, and the ends may be the shorter list. In the last row the
    // second start has no end entry, so it runs to the day, 1 to 31 January. Days of separate
    // periods are added before carrying: 20 + 10 = 30 days make one month.
    const Case cases[] = {
        {"adjacent periods merge into ten years",
         {D(2000, 1, 1), D(2005, 1, 1)}, {D(2004, 12, 31), D(2009, 12, 31)}, D(2025, 1, 1), 10, 0, 0},
        {"the same periods in reverse order",
         {D(2005, 1, 1), D(2000, 1, 1)}, {D(2009, 12, 31), D(2004, 12, 31)}, D(2025, 1, 1), 10, 0, 0},
        {"overlap counted once",
         {D(2000, 1, 1), D(2000, 6, 1)}, {D(2000, 12, 31), D(2001, 5, 31)}, D(2025, 1, 1), 1, 5, 0},
        {"gap keeps periods apart; days carry into a month",
         {D(2000, 1, 1), D(2000, 3, 1)}, {D(2000, 1, 20), D(2000, 3, 10)}, D(2025, 1, 1), 0, 1, 0},
        {"a period starting after the day is ignored",
         {D(2020, 1, 1), D(2026, 1, 1)}, {D(2020, 12, 31), D(2026, 12, 31)}, D(2025, 6, 30), 1, 0, 0},
        {"an open period ends on the day (missing end entry)",
         {D(2020, 1, 1)}, {}, D(2020, 12, 31), 1, 0, 0},
        {"an empty end means open; a later end is cut to the day",
         {D(2020, 1, 1), D(2022, 1, 1)}, {QDate(), D(2030, 1, 1)}, D(2021, 12, 31), 2, 0, 0},
        {"empty starts are skipped", {QDate(), D(2024, 1, 1)}, {D(2023, 1, 1)}, D(2024, 1, 31), 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SameSeniority(SeniorityOfPeriods(c.starts, c.ends, c.day), c.y, c.m, c.d));
    }
}

TEST(Seniority, ReachDate)
{
    struct Case { const char* name; TSeniority held; QDate day; int years; QDate expected; };
    // The day itself is the first one still to be earned: 10 missing days from 1 March end on 10
    // March, and with nothing missing the answer is the day before. Missing years and months are
    // added first, then one day is taken off, except where the target month is too short: 31 March
    // plus a month gives 30 April itself. SeniorityBetween differs here, closing such a month a
    // day earlier.
    const Case cases[] = {
        {"9 y 11 m 20 d before 1 March", NewSeniority(9, 11, 20), D(2025, 3, 1), 10, D(2025, 3, 10)},
        {"exactly ten years held", NewSeniority(10, 0, 0), D(2025, 3, 1), 10, D(2025, 2, 28)},
        {"more than the threshold", NewSeniority(12, 3, 0), D(2025, 3, 1), 10, D(2025, 2, 28)},
        {"whole years missing", NewSeniority(5, 0, 0), D(2025, 3, 1), 10, D(2030, 2, 28)},
        {"years then months at a month end", NewSeniority(9, 10, 0), D(2024, 1, 31), 10, D(2024, 3, 30)},
        {"unnormalised held seniority", NewSeniority(8, 23, 30), D(2025, 3, 1), 10, D(2025, 2, 28)},
        {"leap day as the day: February without a 29th ends on the 28th", NewSeniority(19, 0, 0), D(2024, 2, 29), 20,
         D(2025, 2, 28)},
        {"a month begun on 31 March ends on 30 April", NewSeniority(9, 11, 0), D(2025, 3, 31), 10, D(2025, 4, 30)},
        {"a month begun on 30 March ends on 29 April", NewSeniority(9, 11, 0), D(2025, 3, 30), 10, D(2025, 4, 29)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SeniorityReachDate(c.held, c.day, c.years), c.expected);
    }
}

TEST(Seniority, NormalisingAndAdding)
{
    EXPECT_TRUE(SameSeniority(NewSeniority(1, 11, 45).Normalized(), 2, 0, 15));
    EXPECT_TRUE(SameSeniority(NewSeniority(0, 25, 29).Normalized(), 2, 1, 29));
    // The carry runs from days upwards: 5 y 11 m 35 d becomes 5 y 12 m 5 d and then 6 y 0 m 5 d.
    // Carrying months first would leave 12 months behind.
    EXPECT_TRUE(SameSeniority(TSeniority::Add(NewSeniority(3, 7, 20), NewSeniority(2, 4, 15)), 6, 0, 5));
    EXPECT_TRUE(SameSeniority(TSeniorityHelper::Normalized(NewSeniority(0, 11, 59)), 1, 0, 29));
    EXPECT_TRUE(SameSeniority(TSeniorityHelper::Add(NewSeniority(9, 11, 20), NewSeniority(0, 0, 10)), 10, 0, 0));
}

TEST(Seniority, TextInflectsYearsAndDays)
{
    struct Case { TSeniority s; const char* text; };
    // Years take "lata" for last digits 2 to 4 unless the last two digits are 12 to 14, hence 22
    // lata but 112 lat. Only exactly 1 gives "rok" and "dzień", so 21 stays "dni". Months are
    // abbreviated and do not change.
    const Case cases[] = {
        {NewSeniority(1, 0, 1), "1 rok 0 mies. 1 dzień"},
        {NewSeniority(2, 3, 4), "2 lata 3 mies. 4 dni"},
        {NewSeniority(22, 0, 0), "22 lata 0 mies. 0 dni"},
        {NewSeniority(12, 1, 2), "12 lat 1 mies. 2 dni"},
        {NewSeniority(14, 0, 0), "14 lat 0 mies. 0 dni"},
        {NewSeniority(25, 11, 29), "25 lat 11 mies. 29 dni"},
        {NewSeniority(0, 0, 0), "0 lat 0 mies. 0 dni"},
        {NewSeniority(112, 0, 21), "112 lat 0 mies. 21 dni"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SeniorityText(c.s), QString::fromUtf8(c.text));
    }
}
