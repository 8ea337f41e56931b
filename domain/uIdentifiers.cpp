#include "domain/uIdentifiers.h"

#include "domain/uMoney.h"

namespace {

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool AllDigits(const QString& text)
{
    for (const QChar c : text) {
        if (!IsDigit(c))
            return false;
    }
    return true;
}

int DigitAt(const QString& text, qsizetype i)
{
    return text[i].unicode() - u'0';
}

}  // namespace

bool IsValidPesel(const QString& text)
{
    if (text.size() != 11 || !AllDigits(text))
        return false;
    static constexpr int weights[10] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += weights[i] * DigitAt(text, i);
    if (DigitAt(text, 10) != (10 - sum % 10) % 10)
        return false;
    QDate birthDate;
    return TryPeselBirthDate(text, birthDate);
}

bool IsValidNipNumber(const QString& text)
{
    if (text.size() != 10 || !AllDigits(text))
        return false;
    static constexpr int weights[9] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += weights[i] * DigitAt(text, i);
    const int r = sum % 11;
    return r != 10 && DigitAt(text, 9) == r;
}

QString NormalizeNip(const QString& text) { return KeepDigits(text); }

bool IsValidNip(const QString& nip) { return IsValidNipNumber(nip); }

bool IsValidZusAccount(const QString& text)
{
    const QString digits = KeepDigits(text);
    if (digits.size() != 26)
        return false;
    QString compact = TrimBlanks(text);
    compact.remove(u' ');
    if (compact != digits)
        return false;
    // IBAN check: the account digits, then the country letters PL as 25 21,
    // then the two check digits, taken modulo 97, must leave 1.
    const QString rearranged = digits.mid(2) + QStringLiteral("2521") + digits.left(2);
    int r = 0;
    for (const QChar c : rearranged)
        r = (r * 10 + (c.unicode() - u'0')) % 97;
    return r == 1;
}

bool IsValidPostalCode(const QString& text)
{
    if (text.size() != 6 || text[2] != u'-')
        return false;
    for (qsizetype i : {0, 1, 3, 4, 5}) {
        if (!IsDigit(text[i]))
            return false;
    }
    return true;
}

bool IsValidNfzBranch(const QString& text)
{
    if (text.size() != 3)
        return false;
    if (text[2] != u'R' && text[2] != u'r')
        return false;
    if (!IsDigit(text[0]) || !IsDigit(text[1]))
        return false;
    const int n = DigitAt(text, 0) * 10 + DigitAt(text, 1);
    return n >= 1 && n <= 16;
}

bool IsValidOccupationCode(const QString& text)
{
    return text.size() == 6 && AllDigits(text);
}

bool IsFourDigitCode(const QString& text)
{
    return text.size() == 4 && AllDigits(text);
}
