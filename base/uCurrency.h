#pragma once
// The one money type of the program: a signed 64-bit count of ten-thousandths
// (1 unit = 0.0001). Percentages are held in the same type (9.76 % is 9.76).
// No binary floating point takes part in money arithmetic; fromDouble exists
// only for values that arrive as doubles from outside (editors, SQLite REAL).

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <compare>
#include <limits>
#include <optional>

__extension__ typedef __int128 PelvoInt128;

// Raises ERangeError: the result of a money operation is outside the range
// of the type.
[[noreturn]] void RaiseCurrencyOverflow();

class Currency {
public:
    static constexpr qint64 Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(qint64 raw) { Currency c; c.FRaw = raw; return c; }
    // Whole units: Currency::fromInt(12) is 12.0000.
    static constexpr Currency fromInt(qint64 units) { return fromRaw(units * Scale); }
    // Units and ten-thousandths given as a decimal literal split in two, e.g. (12, 3450) is 12.3450.
    static constexpr Currency fromParts(qint64 units, qint64 tenThousandths)
    {
        return fromRaw(units * Scale + (units < 0 ? -tenThousandths : tenThousandths));
    }
    // Nearest ten-thousandth, halves to even (the conversion rule of the
    // calculations). Raises EConvertError for NaN, an infinity or a value
    // outside the range of the type.
    static Currency fromDouble(double value);
    // Parses a plain decimal text: optional sign, digits, optional '.' or ','
    // and up to four decimals; spaces (also no-break) between digit groups are
    // ignored. More than four decimals round half to even. Empty or malformed
    // text, or a value outside ±922 337 203 685 477.5807 (the range is kept
    // symmetric so that every amount read can be negated), gives std::nullopt.
    static std::optional<Currency> parse(QStringView text);
    // Like parse, but raises EConvertError with a Polish message on bad text.
    static Currency fromString(QStringView text);

    constexpr qint64 raw() const { return FRaw; }
    double toDouble() const { return double(FRaw) / double(Scale); }
    // Canonical decimal text with a dot and the given number of decimals
    // (rounded half away from zero when fewer than four), e.g. "-1234.50".
    QString toString(int decimals = 4) const;
    constexpr bool isZero() const { return FRaw == 0; }

    // Every operation either gives the exact result or raises ERangeError:
    // an amount never wraps round into another one.
    constexpr Currency operator-() const
    {
        if (FRaw == std::numeric_limits<qint64>::min())
            RaiseCurrencyOverflow();
        return fromRaw(-FRaw);
    }
    constexpr Currency operator+(Currency o) const
    {
        qint64 r = 0;
        if (__builtin_add_overflow(FRaw, o.FRaw, &r))
            RaiseCurrencyOverflow();
        return fromRaw(r);
    }
    constexpr Currency operator-(Currency o) const
    {
        qint64 r = 0;
        if (__builtin_sub_overflow(FRaw, o.FRaw, &r))
            RaiseCurrencyOverflow();
        return fromRaw(r);
    }
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    // Exact product of the raw values divided by 10000, halves to even.
    Currency operator*(Currency o) const;
    Currency& operator*=(Currency o) { return *this = *this * o; }
    constexpr Currency operator*(qint64 n) const
    {
        qint64 r = 0;
        if (__builtin_mul_overflow(FRaw, n, &r))
            RaiseCurrencyOverflow();
        return fromRaw(r);
    }
    // Exact quotient rounded to a ten-thousandth, halves to even. Raises
    // EArgumentException on division by zero.
    Currency operator/(Currency o) const;
    // Exact quotient by an integer rounded to a ten-thousandth, halves to even.
    Currency operator/(qint64 n) const;

    constexpr auto operator<=>(const Currency&) const = default;
    constexpr bool operator==(const Currency&) const = default;

private:
    qint64 FRaw = 0;
};

constexpr Currency operator*(qint64 n, Currency c) { return c * n; }

// Amounts travel in QVariant (grid cells, bound parameters) as themselves.
Q_DECLARE_METATYPE(Currency)

// Rounds numerator/denominator to the nearest integer, halves to even.
// Raises EArgumentException for a zero denominator and ERangeError when the
// result does not fit in 64 bits.
qint64 DivRoundHalfEven(PelvoInt128 numerator, PelvoInt128 denominator);

// Rounds a raw count of ten-thousandths to a multiple of `unit` (100 for
// grosze, Scale for whole złoty), halves away from zero: the rounding of
// money texts and of the calculations' grosze. Raises ERangeError when the
// rounded value is outside the range of the type.
qint64 RoundHalfAwayFromZero(qint64 raw, qint64 unit);

// The no-break space between the thousands of the amounts shown on screen, so
// that a label that wraps never breaks inside a number ("282 600,00 zł").
inline constexpr char16_t ThousandsSpace = u'\u00A0';

// The digits of a non-negative whole number grouped by three with the
// separator: "282600" gives "282 600".
QString GroupThousands(QStringView digits, QChar separator = ThousandsSpace);
