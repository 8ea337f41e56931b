#include "base/uCurrency.h"
#include "base/uException.h"
#include "tests/common/TestMoney.h"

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
    EXPECT_EQ(M("-922337203685477.5808").raw(), std::numeric_limits<qint64>::min());
    for (const char* bad : {"922337203685477.5808", "-922337203685477.5809", "922337203685477.58075",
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
