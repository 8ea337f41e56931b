/*
 * Fixes the rules of money arithmetic and of the small helpers that go with it: rounding,
 * percentages, quotients, money text, digit and space clean-up, array bounds, and dates and sex
 * read from a PESEL. Most tests walk a table of inputs and expected results, with amounts written
 * as text and turned into Currency by M. The thread through the money part is that a value is
 * rounded once, from its exact form, with halves going away from zero. The tests share no state
 * and can run in any order.
 */
#include "domain/uMoney.h"

#include "base/uException.h"
#include "tests/common/TestMoney.h"

#include <gtest/gtest.h>
#include <limits>

namespace {


// Both roundings start from the original amount. 12.4999 shows it: 12.50 in grosze but 12 in
// złoty, where rounding the grosze result again would give 13.
TEST(MoneyRounding, GroszeAndZlotyRoundHalvesAwayFromZero)
{
    struct Case { const char* in; const char* grosze; const char* zloty; };
    const Case cases[] = {
        {"0.0049", "0.00", "0"},
        {"0.0050", "0.01", "0"},
        {"-0.0050", "-0.01", "0"},
        {"-0.0049", "0.00", "0"},
        {"12.3450", "12.35", "12"},
        {"12.4999", "12.50", "12"},
        {"12.5000", "12.50", "13"},
        {"-12.5000", "-12.50", "-13"},
        {"-12.4999", "-12.50", "-12"},
        {"0", "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(RoundGrosze(M(c.in)), M(c.grosze));
        EXPECT_EQ(RoundZloty(M(c.in)), M(c.zloty));
    }
}

// The result is amount × percent / 100 in whole grosze. For example 2345.67 × 13.71 % =
// 321.591357, which becomes 321.59.
TEST(MoneyRounding, ApplyPercentRoundsTheExactProductOnce)
{
    struct Case { const char* amount; const char* percent; const char* result; };
    const Case cases[] = {
        {"1000.00", "9.76", "97.60"},
        {"0.05", "50", "0.03"},
        // 0.00495 is below half a grosz: no intermediate rounding lifts it onto the half.
        {"0.01", "49.5", "0.00"},
        {"0.01", "48.5", "0.00"},
        // 6000.33 × 1.5 % = 90.00495: a contribution of 90.00, not 90.01.
        {"6000.33", "1.5", "90.00"},
        // An exact half goes up, away from zero on both sides.
        {"0.01", "50", "0.01"},
        {"-0.01", "50", "-0.01"},
        {"-6000.33", "1.5", "-90.00"},
        {"1234.56", "0", "0"},
        {"-1000.00", "9.76", "-97.60"},
        {"3000.00", "1.5", "45.00"},
        {"2345.67", "13.71", "321.59"},
        // A base with ten-thousandths is taken exactly too: 0.0001 × 5000 % = 0.005.
        {"0.0001", "5000", "0.01"},
    };
    for (const Case& c : cases) {
        // Amounts repeat between rows, so the trace needs the percent as well to tell them apart.
        SCOPED_TRACE(std::string(c.amount) + " x " + c.percent);
        EXPECT_EQ(ApplyPercent(M(c.amount), M(c.percent)), M(c.result));
    }
}

// The quotient counts ten-thousandths of a złoty: 105024966 / 100 = 1050249.66, which is
// 105.024966 zł. Dividing and rounding in one step keeps the part below a ten-thousandth that
// Currency could not hold.
TEST(MoneyRounding, QuotientsRoundOnceToGroszeOrZloty)
{
    // 105.024966 rounds to 105.02 at once (through 105.0250 it would be 105.03).
    EXPECT_EQ(RoundGroszeOfQuotient(PelvoInt128(105024966), 100), M("105.02"));
    EXPECT_EQ(RoundGroszeOfQuotient(PelvoInt128(-105024966), 100), M("-105.02"));
    // The sign may come from the divisor: 100 / -2 = -50 ten-thousandths, or -0.0050, and this
    // half goes away from zero.
    EXPECT_EQ(RoundGroszeOfQuotient(PelvoInt128(100), -2), M("-0.01"));
    // 24.49995 zł: once to złoty is 24, through grosze (24.50) it would be 25.
    EXPECT_EQ(RoundZlotyOfQuotient(PelvoInt128(24499950), 100), M("24"));
    // -245000 ten-thousandths are -24.50 zł, an exact half of a złoty.
    EXPECT_EQ(RoundZlotyOfQuotient(PelvoInt128(-245000), 1), M("-25"));
    EXPECT_THROW(RoundGroszeOfQuotient(PelvoInt128(1), 0), EArgumentException);
    // Twice the largest amount does not fit the 64-bit value behind Currency and must raise an
    // error, not wrap round to a wrong sum.
    EXPECT_THROW(ApplyPercent(Currency::fromRaw(std::numeric_limits<qint64>::max()), M("200")), ERangeError);
}

TEST(MoneyRounding, MaxAndMin)
{
    EXPECT_EQ(MaxAmount(M("0"), M("-5")), M("0"));
    EXPECT_EQ(MaxAmount(M("0"), M("5")), M("5"));
    EXPECT_EQ(MinAmount(M("3"), M("-5")), M("-5"));
    EXPECT_EQ(MinAmount(M("3"), M("5")), M("3"));
}

// The amount is rounded to grosze before it is laid out. So 999.995 gains a thousands group as 1
// 000,00, and -0.004 becomes a plain zero without a minus.
TEST(MoneyText, FormatMoneyUsesNoBreakSpaceAndComma)
{
    struct Case { const char* in; const char* text; };
    const Case cases[] = {
        {"1234.5", "1\u00A0234,50 zł"},
        {"-0.5", "-0,50 zł"},
        {"0", "0,00 zł"},
        {"1234567.891", "1\u00A0234\u00A0567,89 zł"},
        {"999.995", "1\u00A0000,00 zł"},
        {"-1234567.5", "-1\u00A0234\u00A0567,50 zł"},
        {"-0.004", "0,00 zł"},
        {"100000", "100\u00A0000,00 zł"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(FormatMoney(M(c.in)), QString::fromUtf8(c.text));
    }
}

TEST(MoneyText, NormalizeSpacesAndKeepDigits)
{
    EXPECT_EQ(NormalizeSpaces(QStringLiteral("  Jan   Maria  ")), QStringLiteral("Jan Maria"));
    // QString equality treats null and empty as the same, so these lines do not say which of the
    // two is returned.
    EXPECT_EQ(NormalizeSpaces(QString()), QString());
    // Tabs and line ends go at both ends of the text, but inside it only runs of spaces shrink;
    // the two tabs between a and b stay.
    EXPECT_EQ(NormalizeSpaces(QStringLiteral("\t a\t\tb  c \n")), QStringLiteral("a\t\tb c"));
    EXPECT_EQ(NormalizeSpaces(QStringLiteral("     ")), QString());
    EXPECT_EQ(KeepDigits(QStringLiteral("12-345 a6")), QStringLiteral("123456"));
    EXPECT_EQ(KeepDigits(QStringLiteral("abc")), QString());
}

// The second argument is the highest valid index, not the length, so an empty array has the bound
// -1 and refuses even index 0.
TEST(MoneyArrays, CheckArrayIndexNamesIndexAndBound)
{
    EXPECT_NO_THROW(CheckArrayIndex(0, 0));
    EXPECT_NO_THROW(CheckArrayIndex(4, 4));
    // Caught by hand because the message is checked too; FAIL covers the case where nothing is
    // thrown.
    try {
        CheckArrayIndex(0, -1);
        FAIL() << "expected ERangeError";
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Indeks 0 poza zakresem tablicy (0..-1)."));
    }
    EXPECT_THROW(CheckArrayIndex(-1, 3), ERangeError);
    EXPECT_THROW(CheckArrayIndex(5, 4), ERangeError);
}

// The month field carries the century: 21 is January 2085, 41 is 2185, 61 is 2285 and 81 is 1885
// for a number starting with 85. Characters after the sixth are not looked at, and an impossible
// day such as 29 February 2001 (012229) is refused.
TEST(PeselDates, BirthDateFromTheFirstSixCharacters)
{
    struct Case { const char* text; bool ok; QDate date; };
    const Case cases[] = {
        {"850101", true, QDate(1985, 1, 1)},
        {"852101", true, QDate(2085, 1, 1)},
        {"02270812345", true, QDate(2002, 7, 8)},
        {"854101", true, QDate(2185, 1, 1)},
        {"856101", true, QDate(2285, 1, 1)},
        {"858101", true, QDate(1885, 1, 1)},
        {"002229", true, QDate(2000, 2, 29)},
        {"012229", false, QDate()},
        {"851301", false, QDate()},
        {"850230", false, QDate()},
        {"85010", false, QDate()},
        {"8501A1", false, QDate()},
        {"850001", false, QDate()},
        {"859301", false, QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts from a real date, so the rows that fail also prove that the output is reset to a
        // null date and not left as it was.
        QDate d(2000, 1, 1);
        EXPECT_EQ(TryPeselBirthDate(QString::fromUtf8(c.text), d), c.ok);
        EXPECT_EQ(d, c.date);
    }
}

// An even tenth digit means female: 8 in 85010112383, against 1 in 85010112315. A text that is not
// 11 characters long gives false as well, so false alone does not mean male.
TEST(PeselDates, SexFromTheTenthCharacter)
{
    EXPECT_TRUE(IsPeselFemale(QStringLiteral("85010112340")));
    EXPECT_TRUE(IsPeselFemale(QStringLiteral("85010112383")));
    EXPECT_FALSE(IsPeselFemale(QStringLiteral("85010112315")));
    EXPECT_FALSE(IsPeselFemale(QStringLiteral("8501011234")));
    EXPECT_FALSE(IsPeselFemale(QStringLiteral("850101123400")));
}

// A child of 29 February has the birthday on 28 February in a common year. IsUnder26 ends the day
// before the birthday, while IsYouthReliefAge still includes it, so on 28 February 2026 the two
// differ. An unknown birth date gives false in both.
TEST(AgeRules, TwentySixthBirthdayOfALeapDayChild)
{
    const QDate born(2000, 2, 29);
    EXPECT_EQ(DateAtAge(born, 26), QDate(2026, 2, 28));
    EXPECT_EQ(DateAtAge(born, 28), QDate(2028, 2, 29));
    EXPECT_TRUE(IsUnder26(born, QDate(2026, 2, 27)));
    EXPECT_FALSE(IsUnder26(born, QDate(2026, 2, 28)));
    EXPECT_TRUE(IsYouthReliefAge(born, QDate(2026, 2, 28)));
    EXPECT_FALSE(IsYouthReliefAge(born, QDate(2026, 3, 1)));
    EXPECT_FALSE(IsUnder26(QDate(), QDate(2026, 1, 1)));
    EXPECT_FALSE(IsYouthReliefAge(QDate(), QDate(2026, 1, 1)));
    EXPECT_TRUE(DateAtAge(QDate(), 26).isNull());
}

}  // namespace
