#pragma once
// Money and date helpers shared by every calculation of the program: a bill
// and a payroll item round the same amount through the same functions, so
// equal inputs give equal grosze.

#include "base/uCurrency.h"
#include "base/uPolishText.h"

#include <QDate>
#include <QString>

// Rounds to 0.01, halves away from zero (0.005 -> 0.01, -0.005 -> -0.01).
Currency RoundGrosze(Currency value);
// Rounds to whole złoty, halves away from zero.
Currency RoundZloty(Currency value);
// Amount × Percent / 100 (Percent held as the percent number: 9.76 is 9.76 %),
// computed exactly and rounded once to grosze, halves away from zero. A
// contribution is the base times the rate rounded once: an intermediate
// rounding to 0.0001 would lift 90.00495 (6000.33 × 1.5 %) onto the half and
// give 90.01 where the law gives 90.00.
Currency ApplyPercent(Currency amount, Currency percent);
// numerator / denominator, where the quotient is counted in ten-thousandths,
// rounded once to grosze with halves away from zero (as RoundGrosze of the exact
// quotient). Raises EArgumentException for a zero denominator and ERangeError
// when the result does not fit the money type.
Currency RoundGroszeOfQuotient(PelvoInt128 numerator, PelvoInt128 denominator);
// The same rounded once to whole złoty.
Currency RoundZlotyOfQuotient(PelvoInt128 numerator, PelvoInt128 denominator);
// B when A < B, else A.
Currency MaxAmount(Currency a, Currency b);
// B when B < A, else A.
Currency MinAmount(Currency a, Currency b);
// The part of a pension and disability base that still fits under the annual
// limit once yearBaseBefore has been counted in the year: never below zero, and
// the whole base when no limit is set (annualLimit of zero or less).
Currency PensionBaseWithinLimit(Currency base, Currency annualLimit, Currency yearBaseBefore);
// The money text shown to users: "1 234,50 zł" (a no-break space between
// thousands, decimal comma), whatever the user's locale.
QString FormatMoney(Currency value);
// Drops control characters and spaces (code <= 32) at both ends, nothing else.
// Unlike QString::trimmed a no-break space stays, so one pasted into a number
// still makes it invalid instead of vanishing.
QString TrimBlanks(const QString& text);
// Trims control characters and spaces at both ends and collapses runs of
// spaces inside into one space (tabs inside stay).
QString NormalizeSpaces(const QString& text);
// Raises ERangeError unless 0 <= index <= highIndex.
void CheckArrayIndex(qsizetype index, qsizetype highIndex);
// Birth date coded in the first six characters of a PESEL (the month field
// chooses the century). False, with a null date, for a text too short, a
// non-digit or a date that does not exist. Later characters are ignored.
bool TryPeselBirthDate(const QString& pesel, QDate& birthDate);
// True for an 11-character text whose tenth character is an even digit.
bool IsPeselFemale(const QString& pesel);
// The day on which a person born on birthDate reaches the age (29 February plus
// a number of years lands on 28 February in a common year). Null for a null
// birth date.
QDate DateAtAge(const QDate& birthDate, int years);
// The person has not yet turned 26 on the date (false on the birthday itself
// and for an unknown birth date).
bool IsUnder26(const QDate& birthDate, const QDate& date);
// The date is at most the 26th birthday (true on the birthday itself, false for
// an unknown birth date): the youth relief of income tax covers that day.
bool IsYouthReliefAge(const QDate& birthDate, const QDate& date);
