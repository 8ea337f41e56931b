#include "base/uCurrency.h"
#include "base/uException.h"

#include <cmath>
#include <limits>

void RaiseCurrencyOverflow()
{
    throw ERangeError(QStringLiteral("Wynik obliczenia kwoty przekracza dopuszczalny zakres."));
}

qint64 DivRoundHalfEven(PelvoInt128 num, PelvoInt128 den)
{
    if (den == 0)
        throw EArgumentException(QStringLiteral("Dzielenie kwoty przez zero."));
    if (den < 0) {
        num = -num;
        den = -den;
    }
    PelvoInt128 q = num / den;
    PelvoInt128 r = num % den;  // sign of num
    PelvoInt128 twice = (r < 0 ? -r : r) * 2;
    if (twice > den || (twice == den && (q % 2 != 0)))
        q += (num < 0 ? -1 : 1);
    // A result that does not fit must not wrap round into a wrong amount.
    if (q > PelvoInt128(std::numeric_limits<qint64>::max()) || q < PelvoInt128(std::numeric_limits<qint64>::min()))
        RaiseCurrencyOverflow();
    return static_cast<qint64>(q);
}

Currency Currency::fromDouble(double value)
{
    const double scaled = value * double(Scale);
    // nearbyint honours the default rounding mode: to nearest, halves to even.
    const double rounded = std::nearbyint(scaled);
    // Converting NaN, an infinity or a value beyond the 64-bit range to an
    // integer is undefined; refuse it instead of producing a random amount.
    // 2^63 itself is exactly representable and already out of range.
    if (!std::isfinite(rounded) || rounded >= 9223372036854775808.0 || rounded <= -9223372036854775808.0)
        throw EConvertError(QStringLiteral("Wartość liczbowa nie mieści się w zakresie kwoty."));
    return fromRaw(static_cast<qint64>(rounded));
}

Currency Currency::operator*(Currency o) const
{
    return fromRaw(DivRoundHalfEven(PelvoInt128(FRaw) * o.FRaw, Scale));
}

Currency Currency::operator/(Currency o) const
{
    if (o.FRaw == 0)
        throw EArgumentException(QStringLiteral("Dzielenie kwoty przez zero."));
    return fromRaw(DivRoundHalfEven(PelvoInt128(FRaw) * Scale, o.FRaw));
}

Currency Currency::operator/(qint64 n) const
{
    return fromRaw(DivRoundHalfEven(PelvoInt128(FRaw), n));
}

std::optional<Currency> Currency::parse(QStringView text)
{
    bool negative = false;
    bool seenDigit = false, seenPoint = false;
    PelvoInt128 units = 0;
    PelvoInt128 frac = 0;
    int fracDigits = 0;
    int i = 0;
    const int n = int(text.size());
    while (i < n && text[i].isSpace())
        ++i;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    int end = n;
    while (end > i && text[end - 1].isSpace())
        --end;
    PelvoInt128 extra = 0;   // digits past the fourth decimal, as a fraction numerator
    PelvoInt128 extraDen = 1;
    bool extraTail = false;  // a non-zero digit beyond those kept in `extra`
    for (; i < end; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            seenDigit = true;
            const int d = c.unicode() - u'0';
            if (!seenPoint) {
                units = units * 10 + d;
                if (units > PelvoInt128(922337203685477))
                    return std::nullopt;
            } else if (fracDigits < 4) {
                frac = frac * 10 + d;
                ++fracDigits;
            } else if (extraDen < PelvoInt128(1000000000000000000LL)) {
                extra = extra * 10 + d;
                extraDen *= 10;
            } else if (d != 0) {
                extraTail = true;
            }
        } else if ((c == u'.' || c == u',') && !seenPoint) {
            seenPoint = true;
        } else if ((c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F)) && !seenPoint && seenDigit) {
            continue;
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    PelvoInt128 raw = units * Scale + frac;
    // Round the digits past the fourth decimal half to even.
    // A tie only counts as one when nothing non-zero follows it.
    if (extraDen > 1) {
        const PelvoInt128 twice = extra * 2;
        if (twice > extraDen || (twice == extraDen && (extraTail || raw % 2 != 0)))
            ++raw;
    }
    if (raw > PelvoInt128(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return fromRaw(static_cast<qint64>(negative ? -raw : raw));
}

Currency Currency::fromString(QStringView text)
{
    if (auto v = parse(text))
        return *v;
    throw EConvertError(QStringLiteral("Tekst „%1” nie jest poprawną kwotą.").arg(text.toString()));
}

namespace {

// Half away from zero to a multiple of unit, in 128 bits: cannot overflow.
PelvoInt128 RoundWide(PelvoInt128 raw, qint64 unit)
{
    const PelvoInt128 r = raw % unit;  // sign of raw
    const PelvoInt128 b = raw - r;
    if (r * 2 >= unit)
        return b + unit;
    if (r * 2 <= -unit)
        return b - unit;
    return b;
}

}  // namespace

QString Currency::toString(int decimals) const
{
    decimals = qBound(0, decimals, 4);
    qint64 div = 1;
    for (int k = decimals; k < 4; ++k)
        div *= 10;
    // Half away from zero when shortening, as money texts expect; in 128 bits,
    // so that the text of the largest amounts is right too.
    const PelvoInt128 raw = RoundWide(FRaw, div);
    const bool neg = raw < 0;
    __extension__ const unsigned __int128 a =
        neg ? static_cast<unsigned __int128>(-raw) : static_cast<unsigned __int128>(raw);
    const quint64 units = quint64(a / Scale);
    const quint64 frac = quint64((a % Scale) / quint64(div));
    QString s = QString::number(units);
    if (decimals > 0)
        s += u'.' + QString::number(frac).rightJustified(decimals, u'0');
    return neg ? u'-' + s : s;
}

qint64 RoundHalfAwayFromZero(qint64 raw, qint64 unit)
{
    const PelvoInt128 r = RoundWide(raw, unit);
    if (r > PelvoInt128(std::numeric_limits<qint64>::max()) || r < PelvoInt128(std::numeric_limits<qint64>::min()))
        RaiseCurrencyOverflow();
    return static_cast<qint64>(r);
}

QString GroupThousands(QStringView digits, QChar separator)
{
    QString out;
    const qsizetype n = digits.size();
    out.reserve(n + n / 3);
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}
