/*
 * Rounds, formats and limits money amounts, and holds small text and birth-date helpers used
 * beside them. Amounts are worked on as raw integers in ten-thousandths of a złoty, so one grosz
 * is 100 raw units. Products and quotients stay in 128 bits until one final rounding, which throws
 * when the result cannot fit. The age functions all build on one date calculation and differ in
 * how they treat the birthday itself.
 */
#include "domain/uMoney.h"

#include "base/uException.h"

#include <limits>

Currency RoundGrosze(Currency value)
{
    return Currency::fromRaw(RoundHalfAwayFromZero(value.raw(), 100));
}

Currency RoundZloty(Currency value)
{
    return Currency::fromRaw(RoundHalfAwayFromZero(value.raw(), Currency::Scale));
}

namespace {
// numerator / denominator (a quotient in ten-thousandths) rounded once to a
// multiple of unit ten-thousandths, halves away from zero.
Currency RoundQuotient(PelvoInt128 numerator, PelvoInt128 denominator, qint64 unit)
{
    if (denominator == 0)
        throw EArgumentException(QStringLiteral("Dzielenie kwoty przez zero."));
    // A positive denominator keeps step positive, which the half test and the sign of the
    // correction below rely on.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const PelvoInt128 step = denominator * unit;  // one unit in units of the numerator
    PelvoInt128 q = numerator / step;
    const PelvoInt128 r = numerator % step;  // sign of the numerator
    // Division truncates toward zero, so a remainder of half a step or more moves q one away from
    // zero. For 10.50 zł at 9 percent in ApplyPercent, q is 94 with exactly half a step left,
    // giving 0.95 zł.
    if ((r < 0 ? -r : r) * 2 >= step)
        q += numerator < 0 ? -1 : 1;
    // The limit is counted in whole units, so that multiplying q by unit afterwards cannot
    // overflow qint64.
    const PelvoInt128 limit = std::numeric_limits<qint64>::max() / unit;
    if (q > limit || q < -limit)
        throw ERangeError(QStringLiteral("Wynik obliczenia kwoty przekracza dopuszczalny zakres."));
    return Currency::fromRaw(qint64(q) * unit);
}
}  // namespace

Currency RoundGroszeOfQuotient(PelvoInt128 numerator, PelvoInt128 denominator)
{
    return RoundQuotient(numerator, denominator, 100);
}

Currency RoundZlotyOfQuotient(PelvoInt128 numerator, PelvoInt128 denominator)
{
    return RoundQuotient(numerator, denominator, Currency::Scale);
}

Currency ApplyPercent(Currency amount, Currency percent)
{
    // raw × raw / 10000 is the product in ten-thousandths; / 100 for the percent.
    return RoundGroszeOfQuotient(PelvoInt128(amount.raw()) * percent.raw(), PelvoInt128(Currency::Scale) * 100);
}

Currency MaxAmount(Currency a, Currency b)
{
    return a < b ? b : a;
}

Currency MinAmount(Currency a, Currency b)
{
    return b < a ? b : a;
}

Currency PensionBaseWithinLimit(Currency base, Currency annualLimit, Currency yearBaseBefore)
{
    // A limit of zero or less means that no limit applies.
    if (annualLimit <= Currency())
        return base;
    // The inner maximum keeps the remaining room from going negative. With a limit of 1000 and 900
    // already used, a base of 300 gives 100; with 1100 used it gives 0.
    return MinAmount(base, MaxAmount(Currency(), annualLimit - yearBaseBefore));
}

QString FormatMoney(Currency value)
{
    // Rounding comes before the sign is taken, so -0.004 zł prints as zero without a minus.
    const qint64 grosze = RoundHalfAwayFromZero(value.raw(), 100) / 100;
    const bool negative = grosze < 0;
    const quint64 a = negative ? quint64(-(grosze + 1)) + 1 : quint64(grosze);
    const QString units = QString::number(a / 100);
    QString grouped = GroupThousands(units);
    grouped += u',';
    grouped += QString::number(a % 100).rightJustified(2, u'0');
    grouped += QStringLiteral(" zł");
    return negative ? u'-' + grouped : grouped;
}

// Strips every code unit up to 32, tabs and line breaks included, but not a non-breaking space. A
// text of blanks alone becomes empty.
QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

QString NormalizeSpaces(const QString& text)
{
    const QString trimmed = TrimBlanks(text);
    QString result;
    result.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        // Only runs of the plain space shrink to one; a tab inside the text is kept. The isEmpty
        // test guards back().
        if (c == u' ' && !result.isEmpty() && result.back() == u' ')
            continue;
        result += c;
    }
    return result;
}

// The upper bound is inclusive, so for an empty array, with highIndex -1, every index throws.
void CheckArrayIndex(qsizetype index, qsizetype highIndex)
{
    if (index < 0 || index > highIndex)
        throw ERangeError(QStringLiteral("Indeks %1 poza zakresem tablicy (0..%2).").arg(index).arg(highIndex));
}

bool TryPeselBirthDate(const QString& pesel, QDate& birthDate)
{
    // Cleared first, so the caller holds an invalid date whenever the result is false. Only the
    // first six characters are read; length and check digit are left to IsValidPesel.
    birthDate = QDate();
    if (pesel.size() < 6)
        return false;
    int d[6];
    for (int i = 0; i < 6; ++i) {
        const QChar c = pesel[i];
        if (c < u'0' || c > u'9')
            return false;
        d[i] = c.unicode() - u'0';
    }
    const int yy = d[0] * 10 + d[1];
    int mm = d[2] * 10 + d[3];
    const int dd = d[4] * 10 + d[5];
    int century;
    // The century is coded as an offset on the month: 07 is July of the 1900s, 27 July of the
    // 2000s. Gaps such as 13 to 20 are rejected.
    if (mm >= 1 && mm <= 12) {
        century = 1900;
    } else if (mm >= 21 && mm <= 32) {
        century = 2000;
        mm -= 20;
    } else if (mm >= 41 && mm <= 52) {
        century = 2100;
        mm -= 40;
    } else if (mm >= 61 && mm <= 72) {
        century = 2200;
        mm -= 60;
    } else if (mm >= 81 && mm <= 92) {
        century = 1800;
        mm -= 80;
    } else {
        return false;
    }
    // Must follow the decoding of the century, since leap years depend on it: 29 February exists
    // in 2000 but not in 1900.
    if (!QDate::isValid(century + yy, mm, dd))
        return false;
    birthDate = QDate(century + yy, mm, dd);
    return true;
}

bool IsPeselFemale(const QString& pesel)
{
    // False also comes back for a text of the wrong length, so it does not by itself mean a male
    // number.
    if (pesel.size() != 11)
        return false;
    const QChar c = pesel[9];
    return c == u'0' || c == u'2' || c == u'4' || c == u'6' || c == u'8';
}

QDate DateAtAge(const QDate& birthDate, int years)
{
    if (!birthDate.isValid())
        return QDate();
    // addMonths falls back to the month's last day, so someone born on 29 February reaches 26 on
    // 28 February.
    return birthDate.addMonths(years * 12);
}

bool IsUnder26(const QDate& birthDate, const QDate& date)
{
    if (!birthDate.isValid())
        return false;
    // Strict comparison: on the 26th birthday itself this is already false, while IsYouthReliefAge
    // still gives true that day.
    return DateAtAge(birthDate, 26) > date;
}

bool IsYouthReliefAge(const QDate& birthDate, const QDate& date)
{
    if (!birthDate.isValid())
        return false;
    return DateAtAge(birthDate, 26) >= date;
}
