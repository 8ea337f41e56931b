#include "domain/uPayrollCalendar.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>

QDate EasterSunday(int year)
{
    const int Y = year;
    const int a = Y % 19;
    const int b = Y / 100;
    const int c = Y % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = ((h + l - 7 * m + 114) % 31) + 1;
    return QDate(Y, month, day);
}

bool IsPublicHoliday(const QDate& date)
{
    if (!date.isValid())
        return false;
    const int m = date.month();
    const int d = date.day();
    switch (m) {
    case 1:
        // Epiphany has been a public holiday since 2011.
        if (d == 1 || (d == 6 && date.year() >= 2011))
            return true;
        break;
    case 5:
        if (d == 1 || d == 3)
            return true;
        break;
    case 8:
        if (d == 15)
            return true;
        break;
    case 11:
        // 12 November 2018, the centenary of independence, was a day off by
        // an act of its own (7.11.2018), the one such day since 2000.
        if (d == 1 || d == 11 || (d == 12 && date.year() == 2018))
            return true;
        break;
    case 12:
        // Christmas Eve became a public holiday from 2025 on.
        if (d == 25 || d == 26 || (d == 24 && date.year() >= 2025))
            return true;
        break;
    default:
        break;
    }
    // Movable feasts all fall between March and June.
    if (m < 3 || m > 6)
        return false;
    const qint64 diff = EasterSunday(date.year()).daysTo(date);
    return diff == 0 || diff == 1 || diff == 49 || diff == 60;
}

namespace {
// From 1 January 2011 until the Constitutional Tribunal's judgment took effect
// on 8 October 2012 a holiday on a day off did not lower the norm (in practice
// only Saturday 1 January 2011).
bool SaturdayHolidayLowersNorm(const QDate& date)
{
    return date < QDate(2011, 1, 1) || date > QDate(2012, 10, 7);
}
}  // namespace

bool IsWorkingDay(const QDate& date)
{
    if (!date.isValid())
        return false;
    return date.dayOfWeek() <= 5 && !IsPublicHoliday(date);
}

namespace {

// A year's working days and norm days as running sums by day of the year:
// the pricing of absences and the payroll ask for the norm of months and
// years over and over, and a walk day by day (every date broken into its
// parts, Easter computed again) made a visible part of a large employer's
// absences window. Each year's table is made once per thread from the rules
// above, so what it answers is what the walk answered.
struct TYearCalendar {
    qint64 FirstDay = 0;
    int Days = 0;
    // [i]: the working days (and the norm's days, a Saturday holiday that
    // lowers it counted -1) of the year before its day i (0-based).
    std::array<int, 367> WorkingBefore{};
    std::array<int, 367> NormBefore{};
};

const TYearCalendar& YearCalendar(int year)
{
    thread_local std::unordered_map<int, std::unique_ptr<TYearCalendar>> years;
    std::unique_ptr<TYearCalendar>& kept = years[year];
    if (!kept) {
        kept = std::make_unique<TYearCalendar>();
        const QDate first(year, 1, 1);
        kept->FirstDay = first.toJulianDay();
        kept->Days = first.daysInYear();
        QDate d = first;
        for (int i = 0; i < kept->Days; ++i, d = d.addDays(1)) {
            const int dow = d.dayOfWeek();
            const bool holiday = IsPublicHoliday(d);
            int working = 0, norm = 0;
            if (dow <= 5 && !holiday)
                working = norm = 1;
            else if (dow == 6 && holiday && SaturdayHolidayLowersNorm(d))
                norm = -1;
            kept->WorkingBefore[i + 1] = kept->WorkingBefore[i] + working;
            kept->NormBefore[i + 1] = kept->NormBefore[i] + norm;
        }
    }
    return *kept;
}

// The sum of a table over the days from `from` to `to`, both included.
template <typename Table>
int SumOverDays(const QDate& from, const QDate& to, Table table)
{
    const qint64 a = from.toJulianDay(), b = to.toJulianDay();
    int total = 0;
    for (int year = from.year(); year <= to.year(); ++year) {
        if (year == 0)  // the proleptic calendar has no year 0
            continue;
        const TYearCalendar& y = YearCalendar(year);
        const qint64 first = std::max(a, y.FirstDay) - y.FirstDay;
        const qint64 last = std::min(b, y.FirstDay + y.Days - 1) - y.FirstDay;
        if (first <= last) {
            const auto& sums = y.*table;
            total += sums[std::size_t(last + 1)] - sums[std::size_t(first)];
        }
    }
    return total;
}

}  // namespace

int CountWorkingDays(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid() || to < from)
        return 0;
    return SumOverDays(from, to, &TYearCalendar::WorkingBefore);
}

int WorkingHoursNorm(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid() || to < from)
        return 0;
    const int total = 8 * SumOverDays(from, to, &TYearCalendar::NormBefore);
    return total < 0 ? 0 : total;
}

int CountDaysToWork(const QDate& from, const QDate& to) { return WorkingHoursNorm(from, to) / 8; }

int MonthHoursNorm(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    const QDate first(year, month, 1);
    if (!first.isValid())
        return 0;
    return WorkingHoursNorm(first, QDate(year, month, first.daysInMonth()));
}
