/*
 * Turns cell values into display text, into the value type of their column, and into sort order
 * and group keys. Money, integers and doubles within range are first brought to a whole number
 * with a known count of decimals, and one routine then rounds and writes them, so the three kinds
 * follow the same rules. A display format is parsed into sections once and the sections are reused
 * for each value. Comparison and group keys read a value as its column's type, so they rely on
 * values having gone through CoerceGridValue first.
 */
#include "ui/uAppGridValues.h"

#include "base/uDateTexts.h"
#include "base/uPolishText.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The no-break space between thousands keeps a number from being split over two lines.
constexpr char16_t kNbsp = 0x00A0;

TDisplayNumberSection ParseSection(const QString& section)
{
    TDisplayNumberSection f;
    int i = 0;
    const int n = int(section.size());
    while (i < n && !QStringLiteral(",0#.").contains(section[i]))
        f.Prefix += section[i++];
    bool inDecimals = false;
    for (; i < n; ++i) {
        const QChar c = section[i];
        if (c == u',' && !inDecimals)
            f.Grouping = true;
        else if (c == u'.')
            inDecimals = true;
        else if (c == u'0' || c == u'#') {
            f.Valid = true;
            if (inDecimals) {
                ++f.MaxDecimals;
                // Each place counts towards the maximum, but only a zero moves the minimum up to
                // that place: "0.0#" ends with MinDecimals 1 and MaxDecimals 2.
                if (c == u'0')
                    f.MinDecimals = f.MaxDecimals;
            }
        } else
            break;
    }
    for (; i < n; ++i)
        f.Suffix += section[i];
    return f;
}

bool HasLetter(const QString& text)
{
    for (QChar c : text)
        if (c.isLetter())
            return true;
    return false;
}

// Writes the decimal digits of the number backwards, ending at `end`;
// returns where they begin. 64-bit arithmetic while the number fits.
char16_t* WriteDigits(PelvoInt128 value, char16_t* end)
{
    char16_t* p = end;
    // The loops below write nothing for zero, so its single digit is written here.
    if (value == 0) {
        *--p = u'0';
        return p;
    }
    while (value > PelvoInt128(UINT64_MAX)) {
        *--p = char16_t(u'0' + int(value % 10));
        value /= 10;
    }
    for (quint64 v = quint64(value); v > 0; v /= 10)
        *--p = char16_t(u'0' + int(v % 10));
    return p;
}

// Formats a non-negative scaled integer (value / 10^scale) with the section.
QString FormatScaled(PelvoInt128 absValue, int scale, const TDisplayNumberSection& f)
{
    // Round to MaxDecimals, halves away from zero.
    PelvoInt128 div = 1;
    // The divisor removes the decimals the format does not show: scale 4 and MaxDecimals 2 give
    // 100. It stays 1 when the format allows as many decimals as the value has, or more.
    for (int i = f.MaxDecimals; i < scale; ++i)
        div *= 10;
    const int decimals = std::min(f.MaxDecimals, scale);
    PelvoInt128 v = absValue;
    // Adding half the divisor before the whole division rounds halves up, which is away from zero
    // as the value is non-negative. Money 1234.565 is held as 12345650, and (12345650 + 50) / 100
    // gives 123457, shown as 1234,57.
    if (div > 1)
        v = (absValue + div / 2) / div;
    PelvoInt128 pow = 1;
    for (int i = 0; i < decimals; ++i)
        pow *= 10;
    const PelvoInt128 whole = v / pow;
    PelvoInt128 frac = v % pow;

    // Decimals: all of them, then the optional zeros at the end dropped and
    // the required ones added.
    const int maxFraction = std::max(decimals, f.MinDecimals);
    std::vector<char16_t> fraction(size_t(maxFraction) + 1);
    // Filled from the last place back, so zeros right after the decimal point are kept: a
    // remainder of 5 with two decimals becomes "05".
    for (int i = decimals - 1; i >= 0; --i) {
        fraction[size_t(i)] = char16_t(u'0' + int(frac % 10));
        frac /= 10;
    }
    int fractionLength = decimals;
    // With ",0.##" the value 5.50 drops to one decimal and 5.00 to none, in which case the comma
    // is left out too.
    while (fractionLength > f.MinDecimals && fraction[size_t(fractionLength - 1)] == u'0')
        --fractionLength;
    // Needed when the value carries fewer decimals than the format requires: the integer 5 in
    // ",0.00" has none and is padded to "5,00".
    while (fractionLength < f.MinDecimals)
        fraction[size_t(fractionLength++)] = u'0';

    // A 128-bit number has at most 39 decimal digits, so 48 places are enough.
    char16_t digits[48];
    char16_t* const digitsEnd = digits + 48;
    const char16_t* first = WriteDigits(whole, digitsEnd);
    const int wholeLength = int(digitsEnd - first);
    // One separator for each full three digits after the first digit: 123 needs none, 1234 one and
    // 1234567 two.
    const int separators = f.Grouping ? (wholeLength - 1) / 3 : 0;
    // The text is created uninitialized at its final length, so the loops below must write exactly
    // as many characters as are counted here.
    QString text(wholeLength + separators + (fractionLength > 0 ? 1 + fractionLength : 0), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (int i = 0; i < wholeLength; ++i) {
        // A separator goes before a digit when the digits left, itself included, are a multiple of
        // three: in 1234567 before the 2 and before the 5.
        if (separators > 0 && i > 0 && (wholeLength - i) % 3 == 0)
            *out++ = kNbsp;
        *out++ = first[i];
    }
    if (fractionLength > 0) {
        *out++ = u',';
        for (int i = 0; i < fractionLength; ++i)
            *out++ = fraction[size_t(i)];
    }
    return text;
}

}  // namespace

TDisplayNumberFormat::TDisplayNumberFormat(const QString& format)
{
    // An empty format means grouped thousands and up to two optional decimals. Sections after the
    // second are ignored.
    const QString fmt = format.isEmpty() ? QStringLiteral(",0.##") : format;
    const QStringList sections = fmt.split(u';');
    FPositive = ParseSection(sections[0]);
    FHasNegative = sections.size() > 1;
    if (FHasNegative)
        FNegative = ParseSection(sections[1]);
    FHasLetters = HasLetter(FPositive.Prefix) || HasLetter(FPositive.Suffix) || HasLetter(FNegative.Prefix)
                  || HasLetter(FNegative.Suffix);
}

QString TDisplayNumberFormat::FormatScaledValue(PelvoInt128 value, int scale) const
{
    const bool negative = value < 0;
    const PelvoInt128 absValue = negative ? -value : value;
    // The negative section gets the absolute value and no added minus, so the sign must come from
    // the section's own text, as the "-" in ",0.00;-,0.00".
    if (negative && FHasNegative)
        return FNegative.Prefix + FormatScaled(absValue, scale, FNegative) + FNegative.Suffix;
    // Without a negative section the sign is decided on the rounded digits: -0.004 in ",0.00"
    // gives "0,00", while -0.006 gives "-0,01".
    const QString body = FormatScaled(absValue, scale, FPositive);
    // A value that rounds to zero shows without a sign.
    bool allZero = true;
    for (QChar c : body)
        if (c.isDigit() && c != u'0')
            allZero = false;
    if (!(negative && !allZero) && FPositive.Prefix.isEmpty() && FPositive.Suffix.isEmpty())
        return body;
    return (negative && !allZero ? QStringLiteral("-") : QString()) + FPositive.Prefix + body + FPositive.Suffix;
}

QString TDisplayNumberFormat::Format(Currency value) const
{
    // The raw value of Currency counts ten-thousandths, hence the scale of 4.
    return FormatScaledValue(PelvoInt128(value.raw()), 4);
}

QString TDisplayNumberFormat::Format(qint64 value) const
{
    return FormatScaledValue(PelvoInt128(value), 0);
}

QString TDisplayNumberFormat::Format(double value) const
{
    // Infinity and NaN have no digits to show and cannot be cast to an integer, so they give an
    // empty text.
    if (!std::isfinite(value))
        return QString();
    // Eight decimals are more than any display format of the program asks for.
    const double scaled = std::round(value * 1e8);
    // The limit lies just below the largest qint64, about 9.22e18, so the cast below cannot
    // overflow. Values beyond about 9e10 are written with 15 significant digits instead, without
    // the format.
    if (std::fabs(scaled) > 9.0e18)
        return QString::number(value, 'g', 15);
    return FormatScaledValue(PelvoInt128(static_cast<qint64>(scaled)), 8);
}

QString FormatDisplayNumber(Currency value, const QString& format)
{
    return TDisplayNumberFormat(format).Format(value);
}

QString FormatDisplayNumber(qint64 value, const QString& format)
{
    return TDisplayNumberFormat(format).Format(value);
}

QString FormatDisplayNumber(double value, const QString& format)
{
    return TDisplayNumberFormat(format).Format(value);
}

bool IsEmptyGridValue(const QVariant& value) { return !value.isValid() || value.isNull(); }

QVariant CoerceGridValue(const QVariant& value, TAppValueType type)
{
    if (IsEmptyGridValue(value))
        return QVariant();
    switch (type) {
    case TAppValueType::Currency: {
        // Money is passed through untouched, which keeps its exact raw value.
        if (value.canConvert<Currency>() && value.metaType() == QMetaType::fromType<Currency>())
            return value;
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: return QVariant::fromValue(Currency::fromDouble(value.toDouble()));
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong: return QVariant::fromValue(Currency::fromInt(value.toLongLong()));
        // A text that Currency::parse does not accept becomes an empty cell rather than zero.
        case QMetaType::QString: {
            auto c = Currency::parse(value.toString());
            return c ? QVariant::fromValue(*c) : QVariant();
        }
        default: return QVariant();
        }
    }
    case TAppValueType::Integer: return QVariant(value.toLongLong());
    case TAppValueType::Float:
        if (value.metaType() == QMetaType::fromType<Currency>())
            return QVariant(value.value<Currency>().toDouble());
        return QVariant(value.toDouble());
    case TAppValueType::Boolean: return QVariant(value.toBool());
    case TAppValueType::Date:
        if (value.typeId() == QMetaType::QDateTime)
            return QVariant(value.toDateTime().date());
        return value.toDate().isValid() ? QVariant(value.toDate()) : QVariant();
    case TAppValueType::DateTime:
        // A plain date becomes the first moment of its day. startOfDay also gives a valid time
        // where a clock change skips midnight.
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().isValid() ? QVariant(value.toDate().startOfDay()) : QVariant();
        return value.toDateTime().isValid() ? QVariant(value.toDateTime()) : QVariant();
    case TAppValueType::String:
        // Currency is not a built-in QVariant type, so it is turned into text here with two
        // decimals.
        if (value.metaType() == QMetaType::fromType<Currency>())
            return QVariant(value.value<Currency>().toString(2));
        return QVariant(value.toString());
    }
    return value;
}

QString FormatGridValue(const QVariant& value, TAppColumnKind kind, const QString& format)
{
    if (IsEmptyGridValue(value))
        return QString();
    // Currency has no type id among the cases below, so it must be recognised before the switch.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return FormatDisplayNumber(value.value<Currency>(), format.isEmpty() ? QStringLiteral(",0.00") : format);
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return format.isEmpty() ? QString::number(value.toLongLong()) : FormatDisplayNumber(value.toLongLong(), format);
    case QMetaType::Double:
        // The default format allows ten decimals, but a double is scaled to eight, so at most
        // eight are shown: 0.5 appears as "0,5".
        return FormatDisplayNumber(value.toDouble(), format.isEmpty() ? QStringLiteral("0.##########") : format);
    case QMetaType::QDate:
        // The column kind matters only for dates: it picks month and year here, and drops the time
        // of a QDateTime below.
        if (kind == TAppColumnKind::Month)
            return value.toDate().toString(AppMonthYearFormat());
        return FormatAppDate(value.toDate());
    case QMetaType::QDateTime:
        if (kind == TAppColumnKind::Date)
            return FormatAppDate(value.toDateTime().date());
        return FormatAppDateTime(value.toDateTime());
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("Tak") : QStringLiteral("Nie");
    default: break;
    }
    return value.toString();
}

int CompareGridValues(const QVariant& a, const QVariant& b, TAppValueType type, const QCollator& collator)
{
    // Empty cells are settled first: two of them are equal, and one sorts before any value. The
    // typed comparisons below therefore see only real values.
    const bool na = IsEmptyGridValue(a), nb = IsEmptyGridValue(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (type) {
    case TAppValueType::Currency: {
        // Comparing the raw integers is exact and avoids rounding through double.
        const qint64 x = a.value<Currency>().raw(), y = b.value<Currency>().raw();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case TAppValueType::Integer:
    case TAppValueType::Boolean: {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case TAppValueType::Float: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case TAppValueType::Date: {
        const qint64 x = a.toDate().toJulianDay(), y = b.toDate().toJulianDay();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case TAppValueType::DateTime: {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case TAppValueType::String: break;
    }
    return collator.compare(a.toString(), b.toString());
}

QString GridGroupKey(const QVariant& v, TAppValueType type)
{
    // The control character keeps empty cells in a group apart from cells that hold a text of
    // length zero.
    if (IsEmptyGridValue(v))
        return QStringLiteral("\x01");
    switch (type) {
    case TAppValueType::Currency: return QString::number(v.value<Currency>().raw());
    case TAppValueType::Integer:
    case TAppValueType::Boolean: return QString::number(v.toLongLong());
    // Seventeen significant digits tell neighbouring doubles apart; with fewer, close but
    // different values could share a group.
    case TAppValueType::Float: return QString::number(v.toDouble(), 'g', 17);
    case TAppValueType::Date: return QString::number(v.toDate().toJulianDay());
    case TAppValueType::DateTime: return v.toDateTime().toString(Qt::ISODateWithMs);
    case TAppValueType::String: break;
    }
    return v.toString();
}

QCollator GridCollator() { return PolishCollator(Qt::CaseInsensitive, true); }
