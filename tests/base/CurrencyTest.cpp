#include "base/uCurrency.h"
#include "base/uException.h"
#include "tests/common/TestMoney.h"

#include <functional>
#include <gtest/gtest.h>

#include <limits>

namespace {
}

TEST(Currency, ParsesAndPrintsExactly)
{
    struct Case { const char* in; qint64 raw; const char* out; };
    const Case cases[] = {
        {"0", 0, "0.0000"},
        {"12.345", 123450, "12.3450"},
        {"-0.0001", -1, "-0.0001"},
        {"1 234,5", 12345000, "1234.5000"},
        {"922337203685477.5807", 9223372036854775807LL, "922337203685477.5807"},
        {"0.00005", 0, "0.0000"},      // half to even: down to 0
        {"0.00015", 2, "0.0002"},      // half to even: up to 2
        {"-0.00015", -2, "-0.0002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const Currency v = M(c.in);
        EXPECT_EQ(v.raw(), c.raw);
        EXPECT_EQ(v.toString(), QString::fromUtf8(c.out));
    }
    for (const char* bad : {"", "abc", "1.2.3", "--1", "1e5", " . "})
        EXPECT_FALSE(Currency::parse(QString::fromUtf8(bad)).has_value()) << bad;
    EXPECT_THROW(M("x"), EConvertError);
}

TEST(Currency, ArithmeticRoundsHalfToEven)
{
    EXPECT_EQ((M("0.01") * M("49.5")).raw(), 4950);       // exact product
    EXPECT_EQ((M("0.0001") * M("0.5")).raw(), 0);          // 0.5 raw -> 0 (even)
    EXPECT_EQ((M("0.0003") * M("0.5")).raw(), 2);          // 1.5 raw -> 2
    EXPECT_EQ((M("-0.0003") * M("0.5")).raw(), -2);
    EXPECT_EQ((M("10") / M("3")).raw(), 33333);
    EXPECT_EQ((M("0.0001") / 2).raw(), 0);
    EXPECT_EQ((M("0.0003") / 2).raw(), 2);
    EXPECT_EQ(M("2.5").toString(2), QStringLiteral("2.50"));
    EXPECT_EQ(M("0.005").toString(2), QStringLiteral("0.01"));
    EXPECT_EQ(M("-0.005").toString(2), QStringLiteral("-0.01"));
    EXPECT_THROW(M("1") / Currency(), EArgumentException);
    EXPECT_EQ(Currency::fromDouble(0.1 + 0.2).raw(), 3000);
    EXPECT_EQ(Currency::fromDouble(-12.34).raw(), -123400);
    EXPECT_LT(M("-1"), M("0.0001"));
}

TEST(Currency, RefusesValuesOutsideItsRangeInsteadOfWrapping)
{
    // Texts: the largest and smallest amounts pass, one unit more is refused.
    // The range is symmetric: the one raw value without a negation is not read.
    EXPECT_EQ(M("-922337203685477.5807").raw(), -std::numeric_limits<qint64>::max());
    for (const char* bad : {"922337203685477.5808", "-922337203685477.5808", "922337203685477.58075",
                            "99999999999999999999"})
        EXPECT_FALSE(Currency::parse(QString::fromUtf8(bad)).has_value()) << bad;
    // A tie in the fifth decimal only counts as one when nothing non-zero
    // follows it, however far away.
    EXPECT_EQ(M("0.000050000000000000000000001").raw(), 1);
    EXPECT_EQ(M("0.000050000000000000000000000").raw(), 0);

    // Doubles from outside: NaN, infinities and huge values are refused.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(), 1e15, -1e15})
        EXPECT_THROW(Currency::fromDouble(bad), EConvertError) << bad;
    EXPECT_EQ(Currency::fromDouble(0.00005).raw(), 0);  // 0.5 raw: nearest, halves to even
    EXPECT_EQ(Currency::fromDouble(0.00025).raw(), 2);

    // Quotients that do not fit are an error, not a wrapped amount.
    EXPECT_THROW(M("900000000000000") / M("0.0001"), ERangeError);
    EXPECT_THROW(DivRoundHalfEven(PelvoInt128(std::numeric_limits<qint64>::max()) * 4, 2), ERangeError);
    EXPECT_EQ(DivRoundHalfEven(-7, 2), -4);  // -3.5 -> -4 (even)
    EXPECT_EQ(DivRoundHalfEven(7, -2), -4);
    EXPECT_EQ(DivRoundHalfEven(-5, 2), -2);  // -2.5 -> -2 (even)
}

// At the ends of the range every operation gives the exact result or raises;
// none wraps round into an amount of the opposite sign.
TEST(Currency, OperationsAtTheEndsOfTheRange)
{
    const Currency max = Currency::fromRaw(std::numeric_limits<qint64>::max());
    const Currency min = Currency::fromRaw(std::numeric_limits<qint64>::min());
    const Currency unit = Currency::fromRaw(1);

    // Texts of the largest amounts, shortened half away from zero.
    EXPECT_EQ(max.toString(), QStringLiteral("922337203685477.5807"));
    EXPECT_EQ(max.toString(2), QStringLiteral("922337203685477.58"));
    EXPECT_EQ(max.toString(0), QStringLiteral("922337203685478"));
    EXPECT_EQ((-max).toString(0), QStringLiteral("-922337203685478"));
    EXPECT_EQ(min.toString(2), QStringLiteral("-922337203685477.58"));
    EXPECT_EQ(min.toString(1), QStringLiteral("-922337203685477.6"));

    struct Row {
        const char* what;
        std::function<Currency()> op;
    };
    const Row overflowing[] = {
        {"max + unit", [&] { return max + unit; }},
        {"min - unit", [&] { return min - unit; }},
        {"-min", [&] { return -min; }},
        {"max * 2", [&] { return max * qint64(2); }},
        {"min * -1", [&] { return min * qint64(-1); }},
        {"max += unit", [&] { Currency c = max; c += unit; return c; }},
        {"min -= unit", [&] { Currency c = min; c -= unit; return c; }},
        {"round max to zloty", [&] { return Currency::fromRaw(RoundHalfAwayFromZero(max.raw(), Currency::Scale)); }},
        {"round min to zloty", [&] { return Currency::fromRaw(RoundHalfAwayFromZero(min.raw(), Currency::Scale)); }},
        {"max * max", [&] { return max * max; }},
    };
    for (const Row& r : overflowing)
        EXPECT_THROW(r.op(), ERangeError) << r.what;

    // Just inside the range the results are exact.
    EXPECT_EQ((max - unit + unit), max);
    EXPECT_EQ((-max).raw(), -std::numeric_limits<qint64>::max());
    EXPECT_EQ(RoundHalfAwayFromZero(max.raw(), 100), std::numeric_limits<qint64>::max() - 7);
    EXPECT_EQ(RoundHalfAwayFromZero(-max.raw(), 100), -(std::numeric_limits<qint64>::max() - 7));
}
