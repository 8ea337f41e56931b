#pragma once
// The values of the list grid: the value types of its columns, how a cell is
// shown (numbers in the program's display formats, dates, "Tak"/"Nie"), how a
// value handed in by a window becomes the column's type, and how two values
// of a column compare and group. QtCore only: the grid's data store uses
// them without any widget.

#include "base/uCurrency.h"

#include <QCollator>
#include <QMetaType>
#include <QString>
#include <QVariant>

enum class TAppValueType { String, Integer, Currency, Float, Boolean, Date, DateTime };

// How a column's cells are shown.
enum class TAppColumnKind { Text, Date, DateTime, Month, Memo, Check };

// Display text of numbers in the program's display formats (",0.00",
// ",0.##", "0.##", ",0", with an optional ";"-separated negative section):
// a leading "," groups thousands with a space, zeros after the point are
// required decimals and "#" optional ones; the decimal separator is a comma.
QString FormatDisplayNumber(Currency value, const QString& format);
QString FormatDisplayNumber(double value, const QString& format);
QString FormatDisplayNumber(qint64 value, const QString& format);

// One section of a display format (before or after the ";").
struct TDisplayNumberSection {
    bool Grouping = false;
    int MinDecimals = 0;
    int MaxDecimals = 0;
    QString Prefix;
    QString Suffix;
    bool Valid = false;
};

// A display format read once, for many values: the texts of a whole column
// without reading the format again for each cell. The same texts as
// FormatDisplayNumber.
class TDisplayNumberFormat {
public:
    explicit TDisplayNumberFormat(const QString& format);
    QString Format(Currency value) const;
    QString Format(qint64 value) const;
    QString Format(double value) const;
    // Whether the format's own texts hold letters (" zł"); without them a
    // formatted number has no letter case to fold.
    bool HasLetters() const { return FHasLetters; }

private:
    QString FormatScaledValue(PelvoInt128 value, int scale) const;
    TDisplayNumberSection FPositive;
    TDisplayNumberSection FNegative;
    bool FHasNegative = false;
    bool FHasLetters = false;
};

// An empty cell: no value or a null one.
bool IsEmptyGridValue(const QVariant& value);

// The value as the column's type holds it: money as Currency (from a double,
// an integer or a text), whole numbers as qint64, dates without time, texts
// as QString; an empty or unconvertible value becomes an empty cell.
QVariant CoerceGridValue(const QVariant& value, TAppValueType type);

// The text a cell shows: money and numbers in `format` (money ",0.00" when
// empty), dates in the program's date format (a month column as month and
// year), Booleans as "Tak"/"Nie"; an empty cell shows nothing.
QString FormatGridValue(const QVariant& value, TAppColumnKind kind, const QString& format);

// Order of two values of a column: empty cells first, texts in Polish order
// ignoring letter case, everything else by value.
int CompareGridValues(const QVariant& a, const QVariant& b, TAppValueType type, const QCollator& collator);

// A text equal for exactly the values that fall into one group.
QString GridGroupKey(const QVariant& value, TAppValueType type);

// The collation lists sort and group by: Polish, case-insensitive, numbers
// within texts by value.
QCollator GridCollator();
