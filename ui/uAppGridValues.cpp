#include "ui/uAppGridValues.h"

#include "base/uDateTexts.h"
#include "base/uPolishText.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

const QChar kNbsp(0x00A0);

struct NumberFormat {
    bool grouping = false;
    int minDecimals = 0;
    int maxDecimals = 0;
    QString prefix, suffix;
    bool valid = false;
};

NumberFormat ParseSection(const QString& section)
{
    NumberFormat f;
    int i = 0;
    const int n = int(section.size());
    while (i < n && !QStringLiteral(",0#.").contains(section[i]))
        f.prefix += section[i++];
    bool inDecimals = false;
    for (; i < n; ++i) {
        const QChar c = section[i];
        if (c == u',' && !inDecimals)
            f.grouping = true;
        else if (c == u'.')
            inDecimals = true;
        else if (c == u'0' || c == u'#') {
            f.valid = true;
            if (inDecimals) {
                ++f.maxDecimals;
                if (c == u'0')
                    f.minDecimals = f.maxDecimals;
            }
        } else
            break;
    }
    for (; i < n; ++i)
        f.suffix += section[i];
    return f;
}

QString GroupDigits(const QString& digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += kNbsp;
        out += digits[i];
    }
    return out;
}

// Formats a non-negative scaled integer (value / 10^scale) with the section.
QString FormatScaled(PelvoInt128 absValue, int scale, const NumberFormat& f)
{
    // Round to maxDecimals, halves away from zero.
    PelvoInt128 div = 1;
    for (int i = f.maxDecimals; i < scale; ++i)
        div *= 10;
    int decimals = std::min(f.maxDecimals, scale);
    PelvoInt128 v = absValue;
    if (div > 1)
        v = (absValue + div / 2) / div;
    PelvoInt128 pow = 1;
    for (int i = 0; i < decimals; ++i)
        pow *= 10;
    PelvoInt128 whole = v / pow;
    PelvoInt128 frac = v % pow;
    QString wholeText;
    if (whole == 0)
        wholeText = QStringLiteral("0");
    while (whole > 0) {
        wholeText.prepend(QChar(u'0' + int(whole % 10)));
        whole /= 10;
    }
    QString fracText;
    for (int i = 0; i < decimals; ++i) {
        fracText.prepend(QChar(u'0' + int(frac % 10)));
        frac /= 10;
    }
    while (fracText.size() > f.minDecimals && fracText.endsWith(u'0'))
        fracText.chop(1);
    for (int i = decimals; i < f.minDecimals; ++i)
        fracText += u'0';
    QString text = f.grouping ? GroupDigits(wholeText) : wholeText;
    if (!fracText.isEmpty())
        text += u',' + fracText;
    return text;
}

QString FormatWith(PelvoInt128 value, int scale, const QString& format)
{
    QString fmt = format.isEmpty() ? QStringLiteral(",0.##") : format;
    const QStringList sections = fmt.split(u';');
    const bool negative = value < 0;
    const PelvoInt128 absValue = negative ? -value : value;
    if (negative && sections.size() > 1) {
        const NumberFormat f = ParseSection(sections[1]);
        return f.prefix + FormatScaled(absValue, scale, f) + f.suffix;
    }
    const NumberFormat f = ParseSection(sections[0]);
    QString body = FormatScaled(absValue, scale, f);
    // A value that rounds to zero shows without a sign.
    bool allZero = true;
    for (QChar c : body)
        if (c.isDigit() && c != u'0')
            allZero = false;
    return (negative && !allZero ? QStringLiteral("-") : QString()) + f.prefix + body + f.suffix;
}

}  // namespace

QString FormatDisplayNumber(Currency value, const QString& format)
{
    return FormatWith(PelvoInt128(value.raw()), 4, format);
}

QString FormatDisplayNumber(qint64 value, const QString& format)
{
    return FormatWith(PelvoInt128(value), 0, format);
}

QString FormatDisplayNumber(double value, const QString& format)
{
    if (!std::isfinite(value))
        return QString();
    // Eight decimals are more than any display format of the program asks for.
    const double scaled = std::round(value * 1e8);
    if (std::fabs(scaled) > 9.0e18)
        return QString::number(value, 'g', 15);
    return FormatWith(PelvoInt128(static_cast<qint64>(scaled)), 8, format);
}

bool IsEmptyGridValue(const QVariant& value) { return !value.isValid() || value.isNull(); }

QVariant CoerceGridValue(const QVariant& value, TAppValueType type)
{
    if (IsEmptyGridValue(value))
        return QVariant();
    switch (type) {
    case TAppValueType::Currency: {
        if (value.canConvert<Currency>() && value.metaType() == QMetaType::fromType<Currency>())
            return value;
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: return QVariant::fromValue(Currency::fromDouble(value.toDouble()));
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong: return QVariant::fromValue(Currency::fromInt(value.toLongLong()));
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
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().isValid() ? QVariant(value.toDate().startOfDay()) : QVariant();
        return value.toDateTime().isValid() ? QVariant(value.toDateTime()) : QVariant();
    case TAppValueType::String:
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
    if (value.metaType() == QMetaType::fromType<Currency>())
        return FormatDisplayNumber(value.value<Currency>(), format.isEmpty() ? QStringLiteral(",0.00") : format);
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return format.isEmpty() ? QString::number(value.toLongLong()) : FormatDisplayNumber(value.toLongLong(), format);
    case QMetaType::Double:
        return FormatDisplayNumber(value.toDouble(), format.isEmpty() ? QStringLiteral("0.##########") : format);
    case QMetaType::QDate:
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
    const bool na = IsEmptyGridValue(a), nb = IsEmptyGridValue(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (type) {
    case TAppValueType::Currency: {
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
    if (IsEmptyGridValue(v))
        return QStringLiteral("\x01");
    switch (type) {
    case TAppValueType::Currency: return QString::number(v.value<Currency>().raw());
    case TAppValueType::Integer:
    case TAppValueType::Boolean: return QString::number(v.toLongLong());
    case TAppValueType::Float: return QString::number(v.toDouble(), 'g', 17);
    case TAppValueType::Date: return QString::number(v.toDate().toJulianDay());
    case TAppValueType::DateTime: return v.toDateTime().toString(Qt::ISODateWithMs);
    case TAppValueType::String: break;
    }
    return v.toString();
}

QCollator GridCollator() { return PolishCollator(Qt::CaseInsensitive, true); }
