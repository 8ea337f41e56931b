/*
 * Checks yearly leave by passing contracts, absence days and manual adjustments to
 * LeaveEntitlement and comparing the TLeaveYear it returns. That record is then the input for the
 * functions giving available and remaining hours, days and the card note. Leave is held in hours,
 * with 8 hours to a full-time day, while the rule text explains the result in days and twelfths.
 * The last argument of LeaveEntitlement is the first year with data; passing 9999 turns carry-over
 * off, so a year can be checked alone. The cash equivalent and the date of ten years' service are
 * checked directly.
 */
#include "domain/uPayrollLeave.h"

#include <gtest/gtest.h>

namespace {

QDate D(int y, int m, int d) { return QDate(y, m, d); }

// Amounts of hours are written as text and parsed, so fractions such as 13.33 do not pass through
// a binary floating-point value.
Currency H(const char* text) { return Currency::fromString(QString::fromUtf8(text)); }

// An omitted end date is an invalid QDate and means an open-ended contract. The fraction defaults
// to full time.
TLeaveContract Contract(const QDate& start, const QDate& end = QDate(), int n = 1, int d = 1)
{
    TLeaveContract c;
    c.StartDate = start;
    c.EndDate = end;
    c.WorkTimeNumerator = n;
    c.WorkTimeDenominator = d;
    return c;
}

// Hours may be zero: that is an absence falling on a day with no scheduled work.
TAbsenceDay Day(const QDate& date, TAbsenceKind kind, const char* hours)
{
    TAbsenceDay d;
    d.Date = date;
    d.Kind = kind;
    d.Hours = H(hours);
    return d;
}

} // namespace

TEST(Leave, EntitlementOfAYear)
{
    // Ten years end on the day before the anniversary, so a start on 21 June 2016 gives 20 June
    // 2026.
    TLeaveContract tenYearsInJune = Contract(D(2016, 6, 21));
    // 24 months of work and 8 years for education make 120 months, so ten years are complete on
    // the day before the contract starts, 28 February 2025.
    TLeaveContract graduate = Contract(D(2025, 3, 1));
    graduate.PriorMonths = 24;
    graduate.EducationYears = 8;
    // The first job is counted in whole months worked: 10 March to 9 December is nine, and the
    // rest of December adds nothing. Months still reports the ten calendar months touched.
    TLeaveContract firstJob = Contract(D(2025, 3, 10));
    firstJob.FirstJob = true;
    // The last day counts as worked, so 10 March to 9 June is exactly three whole months, spread
    // over four calendar months.
    TLeaveContract firstJobEnding = Contract(D(2025, 3, 10), D(2025, 6, 9));
    firstJobEnding.FirstJob = true;
    TLeaveContract longServed = Contract(D(2000, 1, 1));
    TLeaveContract halfTime = longServed;
    halfTime.WorkTimeNumerator = 1;
    halfTime.WorkTimeDenominator = 2;

    struct Case {
        const char* name;
        TLeaveContracts contracts;
        int year;
        int baseDays;
        QDate tenYears;
        int months;
        const char* hours;
        const char* rule;
    };
    // The expected hours are whole days times 8, with a part of a day rounded up. For the graduate
    // 26 × 10/12 is 21.67, so 22 days or 176 hours; 3/4 of 26 is 19.5, so 20 days or 160 hours. In
    // the last two rows one contract decides both the seniority and the fraction: the one with the
    // latest end, an open end being the latest, and on a tie the later one in the list.
    const Case cases[] = {
        {"ten years reached on 20 June: 26 days for the whole year", {tenYearsInJune}, 2026, 26, D(2026, 6, 20), 12,
         "208", "26 dni (staż co najmniej 10 lat)"},
        {"the year before: 20 days", {tenYearsInJune}, 2025, 20, QDate(), 12, "160", "20 dni (staż poniżej 10 lat)"},
        {"graduate with two years of work: 26 days from the first year", {graduate}, 2025, 26, D(2025, 2, 28), 10,
         "176", "26 dni (staż co najmniej 10 lat); 10/12 roku - proporcjonalnie"},
        {"half time of 26 days", {halfTime}, 2025, 26, QDate(), 12, "104",
         "26 dni (staż co najmniej 10 lat); etat 1/2 - 13 dni"},
        {"3/5 of 20 days", {Contract(D(2020, 1, 1), QDate(), 3, 5)}, 2025, 20, QDate(), 12, "96",
         "20 dni (staż poniżej 10 lat); etat 3/5 - 12 dni"},
        {"3/4 of 26 days rounds 19.5 up", {Contract(D(2000, 1, 1), QDate(), 3, 4)}, 2025, 26, QDate(), 12, "160",
         "26 dni (staż co najmniej 10 lat); etat 3/4 - 20 dni"},
        {"from 10 March, not a first job", {Contract(D(2025, 3, 10))}, 2025, 20, QDate(), 10, "136",
         "20 dni (staż poniżej 10 lat); 10/12 roku - proporcjonalnie"},
        {"first job from 10 March: nine whole months", {firstJob}, 2025, 20, QDate(), 10, "120",
         "20 dni (staż poniżej 10 lat); pierwsza praca - 9/12 (pełne miesiące pracy)"},
        {"first job ending after three months less a day", {firstJobEnding}, 2025, 20, QDate(), 4, "40",
         "20 dni (staż poniżej 10 lat); pierwsza praca - 3/12 (pełne miesiące pracy)"},
        {"first job in its second year: a full year", {firstJob}, 2026, 20, QDate(), 12, "160",
         "20 dni (staż poniżej 10 lat)"},
        {"contract ending in the year", {Contract(D(2020, 1, 1), D(2025, 4, 15))}, 2025, 20, QDate(), 4, "56",
         "20 dni (staż poniżej 10 lat); 4/12 roku - proporcjonalnie"},
        {"the contract with the latest end decides", {Contract(D(2000, 1, 1), D(2025, 2, 28), 1, 2), Contract(D(2025, 3, 1))},
         2025, 20, QDate(), 12, "160", "20 dni (staż poniżej 10 lat)"},
        {"equal ends: the later contract in the list decides", {Contract(D(2000, 1, 1)), Contract(D(2020, 1, 1), QDate(), 1, 2)},
         2025, 20, QDate(), 12, "80", "20 dni (staż poniżej 10 lat); etat 1/2 - 10 dni"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TLeaveYear y = LeaveEntitlement(c.contracts, {}, {}, c.year, 9999);
        EXPECT_EQ(y.Year, c.year);
        EXPECT_TRUE(y.Employed);
        EXPECT_EQ(y.BaseDays, c.baseDays);
        // The date is expected just for the year in which ten years are reached. A person who
        // passed them long ago has 26 days and an invalid date.
        EXPECT_EQ(y.TenYearsDate, c.tenYears);
        EXPECT_EQ(y.Months, c.months);
        EXPECT_EQ(y.EntitlementHours, H(c.hours));
        EXPECT_EQ(y.Rule, QString::fromUtf8(c.rule));
    }
}

namespace {

// One absence day for every calendar day from `from` to `to`.
void AddDays(TAbsenceDays& days, const QDate& from, const QDate& to, TAbsenceKind kind, const char* hours = "8")
{
    // Both ends are included and weekends are not skipped, since the length of an absence is
    // measured in calendar days. A range with the end before the start adds nothing.
    for (QDate d = from; d <= to; d = d.addDays(1))
        days.append(Day(d, kind, hours));
}

TAbsenceDays Absent(const QDate& from, const QDate& to, TAbsenceKind kind)
{
    TAbsenceDays days;
    AddDays(days, from, to, kind);
    return days;
}

} // namespace

// Leave years checked against the Labour Code: the cut after a long unpaid
// absence (art. 155²), each employment's own proportional leave (art. 155¹),
// the higher leave from the day ten years are reached (art. 154, 158) and
// months counted by art. 112 KC.
TEST(Leave, LeaveYearsByTheLaw)
{
    const TLeaveContract longServed = Contract(D(2000, 1, 1));
    const TLeaveContract short2020 = Contract(D(2020, 1, 1));

    // Neither half of April is a month long, so the cut appears only if different kinds of absence
    // on adjoining days are joined. The result is 26 × 11/12 = 23.83, so 24 days or 192 hours.
    TAbsenceDays joined = Absent(D(2025, 4, 1), D(2025, 4, 15), akUnpaidLeave);
    AddDays(joined, D(2025, 4, 16), D(2025, 4, 30), akUnexcused);

    // The whole year's 26 days taken in January and February, then unpaid leave.
    TAbsenceDays usedFirst;
    // The loop is bounded by the number of days collected, not by a date, so it yields exactly 26
    // weekdays, or 208 hours, ending on 6 February. Weekends are skipped here because these are
    // days of leave actually used.
    for (QDate d = D(2025, 1, 2); usedFirst.size() < 26; d = d.addDays(1))
        if (d.dayOfWeek() < 6)
            usedFirst.append(Day(d, akLeave, "8"));
    AddDays(usedFirst, D(2025, 7, 1), D(2025, 12, 31), akUnpaidLeave);

    // April has no 31st, so a month begun on 31 March is complete on 30 April. These two contracts
    // differ by that one day and give 0/12 and 1/12.
    TLeaveContract firstJob31 = Contract(D(2025, 3, 31), D(2025, 4, 29));
    firstJob31.FirstJob = true;
    TLeaveContract firstJob31Month = Contract(D(2025, 3, 31), D(2025, 4, 30));
    firstJob31Month.FirstJob = true;

    struct Case {
        const char* name;
        TLeaveContracts contracts;
        TAbsenceDays days;
        int year;
        int baseDays;
        QDate tenYears;
        const char* hours;
        const char* rule;
    };
    // A cut needs an absence of at least a month, and then removes just the calendar months with
    // no day of work. From 15 March to 14 September that leaves April to August, so 7/12 of 26 is
    // 15.17, or 16 days. With a gap between contracts each employment is rounded up by itself: 14
    // × 3/12 gives 4 days and 14 × 2/12 gives 3, 56 hours together, against 48 for unbroken work.
    // Where the parts make 9 + 12 = 21 days, the yearly 20 is the ceiling. The first job's single
    // month stays unrounded: 20/12 of a day times 8 is 13.33.
    const Case cases[] = {
        {"six months of unpaid leave: half the year's leave", {longServed},
         Absent(D(2025, 3, 1), D(2025, 8, 31), akUnpaidLeave), 2025, 26, QDate(), "104",
         "26 dni (staż co najmniej 10 lat); bez 6/12 za urlop bezpłatny, wychowawczy lub nieobecność "
         "nieusprawiedliwioną (co najmniej miesiąc); 6/12 roku - proporcjonalnie"},
        {"unpaid leave mid-month: the months with a day of work count whole", {longServed},
         Absent(D(2025, 3, 15), D(2025, 9, 14), akUnpaidLeave), 2025, 26, QDate(), "128",
         "26 dni (staż co najmniej 10 lat); bez 5/12 za urlop bezpłatny, wychowawczy lub nieobecność "
         "nieusprawiedliwioną (co najmniej miesiąc); 7/12 roku - proporcjonalnie"},
        {"childcare leave into the next year: the year of going away", {longServed},
         Absent(D(2025, 7, 1), D(2026, 6, 30), akParentalLeave), 2025, 26, QDate(), "104",
         "26 dni (staż co najmniej 10 lat); bez 6/12 za urlop bezpłatny, wychowawczy lub nieobecność "
         "nieusprawiedliwioną (co najmniej miesiąc); 6/12 roku - proporcjonalnie"},
        {"childcare leave into the next year: the year of return", {longServed},
         Absent(D(2025, 7, 1), D(2026, 6, 30), akParentalLeave), 2026, 26, QDate(), "104",
         "26 dni (staż co najmniej 10 lat); bez 6/12 za urlop bezpłatny, wychowawczy lub nieobecność "
         "nieusprawiedliwioną (co najmniej miesiąc); 6/12 roku - proporcjonalnie"},
        {"unpaid leave and an unexcused absence joined make a month", {longServed}, joined, 2025, 26, QDate(), "192",
         "26 dni (staż co najmniej 10 lat); bez 1/12 za urlop bezpłatny, wychowawczy lub nieobecność "
         "nieusprawiedliwioną (co najmniej miesiąc); 11/12 roku - proporcjonalnie"},
        {"an absence shorter than a month cuts nothing", {Contract(D(2020, 1, 1), D(2025, 3, 20))},
         Absent(D(2025, 3, 1), D(2025, 3, 20), akUnpaidLeave), 2025, 20, QDate(), "40",
         "20 dni (staż poniżej 10 lat); 3/12 roku - proporcjonalnie"},
        {"a month-long absence ending with the contract cuts its month", {Contract(D(2020, 1, 1), D(2025, 3, 20))},
         Absent(D(2025, 2, 20), D(2025, 3, 20), akUnpaidLeave), 2025, 20, QDate(), "32",
         "20 dni (staż poniżej 10 lat); bez 1/12 za urlop bezpłatny, wychowawczy lub nieobecność "
         "nieusprawiedliwioną (co najmniej miesiąc); 2/12 roku - proporcjonalnie"},
        {"an excused unpaid absence cuts nothing", {short2020},
         Absent(D(2025, 3, 1), D(2025, 4, 30), akExcusedUnpaid), 2025, 20, QDate(), "160",
         "20 dni (staż poniżej 10 lat)"},
        {"leave used up before the unpaid leave is not taken back", {longServed}, usedFirst, 2025, 26, QDate(), "208",
         "26 dni (staż co najmniej 10 lat)"},
        {"two employments with a gap: each its own leave rounded up",
         {Contract(D(2026, 5, 1), D(2026, 7, 31), 2, 3), Contract(D(2026, 8, 3), D(2026, 9, 16), 2, 3)}, {}, 2026, 20,
         QDate(), "56",
         "20 dni (staż poniżej 10 lat); etat 2/3 - 14 dni; osobno za każde zatrudnienie: 3/12 - 4 dni + 2/12 - 3 dni"},
        {"contracts without a gap are one employment",
         {Contract(D(2026, 5, 1), D(2026, 7, 31), 2, 3), Contract(D(2026, 8, 1), D(2026, 9, 16), 2, 3)}, {}, 2026, 20,
         QDate(), "48", "20 dni (staż poniżej 10 lat); etat 2/3 - 14 dni; 5/12 roku - proporcjonalnie"},
        {"two employments never give more than the whole year",
         {Contract(D(2020, 1, 1), D(2026, 5, 31)), Contract(D(2026, 6, 2))}, {}, 2026, 20, QDate(), "160",
         "20 dni (staż poniżej 10 lat); osobno za każde zatrudnienie: 5/12 - 9 dni + 7/12 - 12 dni"},
        {"hired 1 January 2016: ten years reached on 31 December 2025", {Contract(D(2016, 1, 1))}, {}, 2025, 26,
         D(2025, 12, 31), "208", "26 dni (staż co najmniej 10 lat)"},
        {"leaving on the day ten years are reached", {Contract(D(2016, 7, 1), D(2026, 6, 30))}, {}, 2026, 26,
         D(2026, 6, 30), "104", "26 dni (staż co najmniej 10 lat); 6/12 roku - proporcjonalnie"},
        {"leaving the day before", {Contract(D(2016, 7, 1), D(2026, 6, 29))}, {}, 2026, 20, QDate(), "80",
         "20 dni (staż poniżej 10 lat); 6/12 roku - proporcjonalnie"},
        {"first job from 31 March to 29 April: not yet a whole month", {firstJob31}, {}, 2025, 20, QDate(), "0",
         "20 dni (staż poniżej 10 lat); pierwsza praca - 0/12 (pełne miesiące pracy)"},
        {"first job from 31 March to 30 April: a whole month", {firstJob31Month}, {}, 2025, 20, QDate(), "13.33",
         "20 dni (staż poniżej 10 lat); pierwsza praca - 1/12 (pełne miesiące pracy)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The year in the row matters for absences crossing the new year: the same days are passed
        // for 2025 and 2026, and each year must take its own six months.
        const TLeaveYear y = LeaveEntitlement(c.contracts, c.days, {}, c.year, 9999);
        EXPECT_EQ(y.BaseDays, c.baseDays);
        EXPECT_EQ(y.TenYearsDate, c.tenYears);
        EXPECT_EQ(y.EntitlementHours, H(c.hours));
        EXPECT_EQ(y.Rule, QString::fromUtf8(c.rule));
    }
}

TEST(Leave, UsedLeaveAndOtherKindsAddUpByYear)
{
    // Zero-hour days must not raise the day counters, which is why on-demand and carer's leave
    // each have one. Sickness belongs to none of the totals checked, and the 2024 leave must stay
    // out of 2025.
    const TAbsenceDays days = {
        Day(D(2025, 2, 3), akLeave, "8"),
        Day(D(2025, 2, 4), akLeave, "8"),
        Day(D(2025, 3, 3), akLeaveOnDemand, "8"),
        Day(D(2025, 3, 8), akLeaveOnDemand, "0"),   // a day off in the schedule
        Day(D(2025, 4, 1), akChildCare, "8"),
        Day(D(2025, 4, 2), akForceMajeure, "4"),
        Day(D(2025, 4, 3), akCarerLeave, "8"),
        Day(D(2025, 4, 5), akCarerLeave, "0"),
        Day(D(2025, 4, 7), akSickness, "8"),
        Day(D(2024, 12, 30), akLeave, "8"),         // another year
    };
    TLeaveAdjustment plus;
    plus.Year = 2025;
    plus.Hours = H("16");
    TLeaveAdjustment minus = plus;
    minus.Hours = H("-4");
    TLeaveAdjustment other = plus;
    other.Year = 2024;

    const TLeaveYear y = LeaveEntitlement({Contract(D(2020, 1, 1))}, days, {plus, minus, other}, 2025, 9999);
    // On-demand leave is part of the ordinary leave: two days of leave and one on demand make 24
    // hours, and the same day is also counted in OnDemandDays.
    EXPECT_EQ(y.UsedHours, H("24"));
    EXPECT_EQ(y.OnDemandDays, 1);
    EXPECT_EQ(y.ChildCareHours, H("8"));
    EXPECT_EQ(y.ForceMajeureHours, H("4"));
    EXPECT_EQ(y.CarerDays, 1);
    EXPECT_EQ(y.AdjustHours, H("12"));
    // Available is the 160 hours of entitlement plus the adjustments of 16 and -4, so 172. Taking
    // off the 24 hours used leaves 148.
    EXPECT_EQ(LeaveAvailableHours(y), H("172"));
    EXPECT_EQ(LeaveRemainingHours(y), H("148"));
}

TEST(Leave, CarryOverFromThePreviousYear)
{
    TAbsenceDays used;
    // These are sixteen consecutive calendar days, weekends included, because just the sum of the
    // hours matters: 16 × 8 = 128.
    for (int i = 0; i < 16; ++i)
        used.append(Day(D(2024, 7, 1).addDays(i), akLeave, "8"));
    used.append(Day(D(2024, 8, 1), akLeave, "2"));   // 130 hours: 30 of 160 left

    struct Case { const char* name; TLeaveContracts contracts; int firstDataYear; const char* carry; };
    // The remainder passes on only if the person is employed on both 31 December and 1 January;
    // two touching contracts satisfy this, and one missing day on either side loses it. In the
    // last row the first year of data equals the year asked for, so there is no earlier year to
    // carry from.
    const Case cases[] = {
        {"employed through the turn of the year", {Contract(D(2024, 1, 1))}, 2024, "30"},
        {"two contracts touching at the turn of the year", {Contract(D(2024, 1, 1), D(2024, 12, 31)), Contract(D(2025, 1, 1))}, 2024, "30"},
        {"a gap on 31 December", {Contract(D(2024, 1, 1), D(2024, 12, 30)), Contract(D(2025, 1, 1))}, 2024, "0"},
        {"not employed on 1 January", {Contract(D(2024, 1, 1), D(2024, 12, 31)), Contract(D(2025, 1, 2))}, 2024, "0"},
        {"nothing is carried into the first year of data", {Contract(D(2024, 1, 1))}, 2025, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TLeaveYear y = LeaveEntitlement(c.contracts, used, {}, 2025, c.firstDataYear);
        EXPECT_EQ(y.CarryHours, H(c.carry));
    }

    // A negative remainder is never carried.
    TAbsenceDays overused = used;
    // Five more days bring the use to 170 hours against 160, a remainder of -10, which must become
    // zero and not reduce the next year.
    for (int i = 0; i < 5; ++i)
        overused.append(Day(D(2024, 9, 1).addDays(i), akLeave, "8"));
    EXPECT_TRUE(LeaveEntitlement({Contract(D(2024, 1, 1))}, overused, {}, 2025, 2024).CarryHours.isZero());

    // The remainder of a year feeds the next one through every year between.
    TLeaveContract c = Contract(D(2022, 1, 1));
    // The years 2022, 2023 and 2024 leave 160 hours each, which makes 480. The first data year,
    // 2021, lies before the contract and adds nothing.
    const TLeaveYear y2025 = LeaveEntitlement({c}, {}, {}, 2025, 2021);
    EXPECT_EQ(y2025.CarryHours, H("480"));
}

TEST(Leave, NoContractOrNoEmployment)
{
    // A day of leave is passed on purpose: without a contract it must not be counted as used, and
    // just the year is filled in.
    const TLeaveYear none = LeaveEntitlement({}, {Day(D(2025, 2, 3), akLeave, "8")}, {}, 2025, 9999);
    EXPECT_EQ(none.Year, 2025);
    EXPECT_FALSE(none.Employed);
    EXPECT_TRUE(none.UsedHours.isZero());
    EXPECT_TRUE(none.Rule.isEmpty());

    const TLeaveYear after = LeaveEntitlement({Contract(D(2020, 1, 1), D(2023, 6, 30))}, {}, {}, 2025, 9999);
    EXPECT_FALSE(after.Employed);
    EXPECT_EQ(after.BaseDays, 0);
    EXPECT_TRUE(after.EntitlementHours.isZero());
    // The denominator stays 0 in a year without employment, so functions taking a TLeaveYear must
    // cope with a 0/0 fraction, as the next test requires.
    EXPECT_EQ(after.WorkTimeDenominator, 0);
}

TEST(Leave, DayHoursAndDays)
{
    struct Case { int n, d; const char* dayHours; const char* hours; const char* days; };
    // A day of leave is 8 hours times the fraction, rounded to two places, so 1/3 gives 2.67. Days
    // are rounded the same way: 13 hours at 6 a day is 2.17. The 0/0 row must fall back to a
    // full-time day and not divide by zero.
    const Case cases[] = {
        {1, 1, "8", "20", "2.5"},
        {1, 2, "4", "104", "26"},
        {1, 3, "2.67", "8", "3"},
        {3, 4, "6", "13", "2.17"},
        {0, 0, "8", "16", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hours);
        TLeaveYear y;
        y.WorkTimeNumerator = c.n;
        y.WorkTimeDenominator = c.d;
        EXPECT_EQ(LeaveDayHours(y), H(c.dayHours));
        EXPECT_EQ(LeaveHoursToDays(y, H(c.hours)), H(c.days));
    }
}

TEST(Leave, TenYearsDateAndEmployedMonths)
{
    // 18 months and 4 years of education make 66, so 54 of the 120 months remain. Counted from 31
    // August 2020 they end in a February without a 31st, and its last day is the answer, with no
    // further day taken off.
    TLeaveContract c = Contract(D(2020, 8, 31));
    c.PriorMonths = 18;
    c.EducationYears = 4;
    EXPECT_EQ(LeaveTenYearsDate(c), D(2025, 2, 28));   // 54 months on, at the end of February

    const TLeaveContracts contracts = {Contract(D(2025, 1, 31), D(2025, 2, 1)), Contract(D(2025, 6, 15), D(2025, 7, 1))};
    // A calendar month counts even if touched for a single day: January and February from the
    // first contract, June and July from the second.
    EXPECT_EQ(LeaveEmployedMonths(contracts, 2025), 4);
    // The last day of a contract is still a day of employment and the day after is not. An
    // open-ended contract covers any later date.
    EXPECT_TRUE(LeaveEmployedOn(contracts, D(2025, 2, 1)));
    EXPECT_FALSE(LeaveEmployedOn(contracts, D(2025, 2, 2)));
    EXPECT_TRUE(LeaveEmployedOn({Contract(D(2025, 1, 1))}, D(2040, 1, 1)));
}

TEST(Leave, CashEquivalent)
{
    struct Case { const char* name; const char* base; int year, n, d; const char* hours; const char* coefficient; const char* amount; };
    // Each step is rounded to two places, and the order shows in the result. 250 days / 12 is
    // 20.83; 6000 / 20.83 is 288.05 a day; divided by 8 that is 36.01 an hour; times 16 it is
    // 576.16, where a single rounding at the end would give 576.09. At half time the coefficient
    // is 10.42 and the daily 287.91 is still divided by 8, giving 35.99 × 8 = 287.92. A 0/0
    // fraction is treated as full time.
    const Case cases[] = {
        {"16 hours in a year of 2000 norm hours", "6000", 2023, 1, 1, "16", "20.83", "576.16"},
        {"half time", "3000", 2023, 1, 2, "8", "10.42", "287.92"},
        {"no fraction given", "6000", 2023, 0, 0, "16", "20.83", "576.16"},
        {"no hours", "6000", 2023, 1, 1, "0", "20.83", "0"},
        {"no pay base", "0", 2023, 1, 1, "16", "20.83", "0"},
        // 2018 had 250 working days with the day off of 12 November.
        {"2018", "6000", 2018, 1, 1, "16", "20.83", "576.16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LeaveMonthCoefficient(c.year, c.n, c.d), H(c.coefficient));
        EXPECT_EQ(LeaveEquivalentAmount(H(c.base), c.year, c.n, c.d, H(c.hours)), H(c.amount));
    }
}

namespace {

// The card tells why a year was cut for a long unpaid absence, with the
// months, and by how much the leave already taken exceeds what is left of
// the entitlement.
TEST(Leave, TheCardNoteTellsTheCutMonthsAndTheExcess)
{
    const TLeaveContract c = Contract(D(2020, 1, 1));
    // 96 hours taken in January and February, then half a year of unpaid leave.
    TAbsenceDays taken;
    // Takes the first twelve weekdays from 2 January. Unlike usedFirst in LeaveYearsByTheLaw, this
    // is just part of the year's leave, so the later unpaid leave still cuts the entitlement.
    for (QDate d = D(2025, 1, 2); taken.size() < 12; d = d.addDays(1))
        if (d.dayOfWeek() < 6)
            taken.append(Day(d, akLeave, "8"));
    TAbsenceDays cutAndExceeded = taken;
    AddDays(cutAndExceeded, D(2025, 7, 1), D(2025, 12, 31), akUnpaidLeave);
    const struct {
        const char* Name;
        TAbsenceDays Days;
        QList<int> Cut;
        const char* Note;
    } cases[] = {
        {"cut below what was taken", cutAndExceeded, {7, 8, 9, 10, 11, 12},
         "Wymiar obniżono o 6/12 (art. 155² KP) za długi urlop bezpłatny, urlop wychowawczy lub nieobecność "
         "nieusprawiedliwioną - miesiące lipiec, sierpień, wrzesień, październik, listopad, grudzień 2025 r. "
         "Wykorzystany urlop przekracza wymiar o 16 godz."},
        {"cut with leave left", Absent(D(2025, 3, 1), D(2025, 4, 30), akUnpaidLeave), {3, 4},
         "Wymiar obniżono o 2/12 (art. 155² KP) za długi urlop bezpłatny, urlop wychowawczy lub nieobecność "
         "nieusprawiedliwioną - miesiące marzec, kwiecień 2025 r."},
        {"no cut, nothing exceeded", taken, {}, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        const TLeaveYear y = LeaveEntitlement({c}, k.Days, {}, 2025, 9999);
        // The cut months are expected as calendar month numbers in ascending order, the order in
        // which the note names them.
        EXPECT_EQ(y.CutMonths, k.Cut);
        EXPECT_EQ(LeaveCardNote(y), QString::fromUtf8(k.Note));
    }
    TLeaveYear over = LeaveEntitlement({c}, taken, {}, 2025, 9999);
    // UsedHours is overwritten after the calculation, so the note must work from the record
    // itself. 170.5 less 160 is 10.5, written with a decimal comma, and with no months cut the
    // excess sentence stands alone.
    over.UsedHours = H("170.5");
    EXPECT_EQ(LeaveCardNote(over), QStringLiteral("Wykorzystany urlop przekracza wymiar o 10,5 godz."));
}

}  // namespace
