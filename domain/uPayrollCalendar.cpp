#include "domain/uPayrollCalendar.h"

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
        if (d == 1 || d == 11)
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

int CountWorkingDays(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid() || to < from)
        return 0;
    int n = 0;
    for (QDate d = from; d <= to; d = d.addDays(1))
        if (IsWorkingDay(d))
            ++n;
    return n;
}

int WorkingHoursNorm(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid() || to < from)
        return 0;
    int total = 0;
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        const int dow = d.dayOfWeek();
        if (dow <= 5) {
            if (!IsPublicHoliday(d))
                total += 8;
        } else if (dow == 6 && IsPublicHoliday(d) && SaturdayHolidayLowersNorm(d)) {
            // A holiday on a Saturday entitles to another day off.
            total -= 8;
        }
    }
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
