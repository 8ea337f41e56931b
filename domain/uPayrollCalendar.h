#pragma once
// Calendar questions of Polish labour law: public holidays (with the movable
// feasts of Easter), working days and the working-time norm of a range.
// Pure functions of their arguments; norms are whole hours.

#include <QDate>

// Easter Sunday of a Gregorian year (anonymous Gregorian computus).
QDate EasterSunday(int year);
bool IsPublicHoliday(const QDate& date);
// Monday to Friday and not a public holiday.
bool IsWorkingDay(const QDate& date);
// Working days from `from` to `to`, both included; 0 when `to` is before `from`
// or either date is empty.
int CountWorkingDays(const QDate& from, const QDate& to);
// Days to work from `from` to `to`: the working days less one for every
// Saturday holiday that lowers the norm (art. 130 § 2 KP), so that they agree
// with `WorkingHoursNorm` (8 hours a day); never negative.
int CountDaysToWork(const QDate& from, const QDate& to);
// Working-time norm in hours: 8 per working day, less 8 for every Saturday that
// is a public holiday (not between 1 January 2011 and 7 October 2012, when such a
// holiday left the norm as it was); never negative.
int WorkingHoursNorm(const QDate& from, const QDate& to);
// The norm of a whole calendar month; 0 for a month outside 1..12.
int MonthHoursNorm(int year, int month);
