#pragma once
// Numbers of documents kept in sequence within a year: "<prefix><n><suffix>",
// e.g. "R/12/2025" (bills), "UZ/3/2025" (contracts), "LP/1/2025" (payroll
// lists). A number is the user's text and is stored as typed, whatever its
// form or size ("UZ/20250115001/2025" is a number some offices use). Only
// the proposal reads the sequence part n, as a positive 32-bit integer: a
// part beyond that range is a number it cannot continue, and it never
// proposes one past the range (it would wrap to a negative number).
#include <QString>
#include <QStringList>

// The sequence part of a number of the form, 0 when the number is of
// another form or its middle is no integer in range.
int NumberSequence(const QString& number, const QString& prefix, const QString& suffix);

// The number to propose after the given ones: the highest sequence that can
// be raised by one to a free sequence within the range, raised. A sequence
// at the end of the range (a number typed by hand) is passed over, so the
// usual sequence goes on below it; the proposal is never one of the given
// numbers.
QString NextSequenceNumber(const QStringList& numbers, const QString& prefix, const QString& suffix);
