#pragma once
// Numbers of documents kept in sequence within a year: "<prefix><n><suffix>",
// e.g. "R/12/2025" (bills), "UZ/3/2025" (contracts), "LP/1/2025" (payroll
// lists). The sequence part n is a positive 32-bit integer: a typed number
// whose part is larger is refused, and no proposal ever passes the range
// (it would wrap to a negative number).
#include <QString>
#include <QStringList>

// The sequence part of a number of the form, 0 when the number is of
// another form or its middle is no integer in range.
int NumberSequence(const QString& number, const QString& prefix, const QString& suffix);

// The number to propose after the given ones: the highest sequence + 1;
// when the highest already is the largest one, the lowest free sequence.
QString NextSequenceNumber(const QStringList& numbers, const QString& prefix, const QString& suffix);

// The refusal of a number whose part after the prefix (the digits up to the
// next "/") is above the range, empty when the number is fine.
QString NumberTooLargeMessage(const QString& number, const QString& prefix);
