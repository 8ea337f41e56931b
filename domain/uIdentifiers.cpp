/*
 * Decides whether identifiers typed or stored as text are well formed, by length, character set
 * and, where the number carries them, check digits. The format checks share a few ASCII-only
 * helpers and test the length before they index or split the text. Account numbers go through one
 * remainder routine, whether they arrive as bare Polish digits or as a foreign IBAN. No state is
 * kept between calls; a failed check comes back as false or, for bank accounts, as a Polish
 * message.
 */
#include "domain/uIdentifiers.h"

#include "domain/uMoney.h"

namespace {

// Compares with ASCII 0 to 9 rather than QChar::isDigit, which also accepts digits of other
// scripts; those would break the subtraction of '0' used for digit values.
bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// An empty text gives true, so a length test has to go with it.
bool AllDigits(const QString& text)
{
    for (const QChar c : text) {
        if (!IsDigit(c))
            return false;
    }
    return true;
}

// The caller must already know that i is within the text and that a digit stands there; neither is
// checked here.
int DigitAt(const QString& text, qsizetype i)
{
    return text[i].unicode() - u'0';
}

bool IsAsciiLetter(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

// ISO 7064 MOD 97-10 over an account rearranged for the check (the number,
// then the country letters, then the check digits): a letter counts as its
// two digits 10 to 35. A walk with a running remainder needs no big numbers.
int IbanRemainder(const QString& rearranged)
{
    // The remainder stays at most 96, so a step reaches at most 96 * 100 + 35 = 9635 and an int is
    // enough. Whatever is not a digit is taken for A to Z, so callers must have ruled out other
    // characters.
    int r = 0;
    for (const QChar c : rearranged) {
        if (IsDigit(c))
            r = (r * 10 + (c.unicode() - u'0')) % 97;
        else
            r = (r * 100 + (c.unicode() - u'A' + 10)) % 97;
    }
    return r;
}

// The length of an IBAN of the country, letters included; 0 for a code
// that has no IBAN.
int IbanLength(const QString& country)
{
    static const struct {
        const char* Code;
        int Length;
    } lengths[] = {
        {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16}, {"BG", 22}, {"BH", 22},
        {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22}, {"CY", 28}, {"CZ", 24}, {"DE", 22}, {"DK", 18}, {"DO", 28},
        {"EE", 20}, {"EG", 29}, {"ES", 24}, {"FI", 18}, {"FO", 18}, {"FR", 27}, {"GB", 22}, {"GE", 22}, {"GI", 23},
        {"GL", 18}, {"GR", 27}, {"GT", 28}, {"HR", 21}, {"HU", 28}, {"IE", 22}, {"IL", 23}, {"IQ", 23}, {"IS", 26},
        {"IT", 27}, {"JO", 30}, {"KW", 30}, {"KZ", 20}, {"LB", 28}, {"LC", 32}, {"LI", 21}, {"LT", 20}, {"LU", 20},
        {"LV", 21}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19}, {"MR", 27}, {"MT", 31}, {"MU", 30}, {"NL", 18},
        {"NO", 15}, {"PK", 24}, {"PL", 28}, {"PS", 29}, {"PT", 25}, {"QA", 29}, {"RO", 24}, {"RS", 22}, {"SA", 24},
        {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27}, {"TL", 23}, {"TN", 24}, {"TR", 26}, {"UA", 29}, {"VA", 22},
        {"VG", 24}, {"XK", 20},
    };
    for (const auto& l : lengths)
        if (country == QLatin1String(l.Code))
            return l.Length;
    return 0;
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
    // The outer % 10 covers a sum ending in 0, where 10 - 0 would give 10 and match no digit. A
    // sum of 101 asks for check digit 9, a sum of 110 for 0.
    if (DigitAt(text, 10) != (10 - sum % 10) % 10)
        return false;
    // The weighted sum can hold for an impossible month or day, so the date is decoded as well;
    // only its success matters here.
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
    // Only spaces are taken out from inside the number. A hyphen or letter stays in compact but
    // not in digits, so the comparison below fails.
    QString compact = TrimBlanks(text);
    compact.remove(u' ');
    return compact == digits && IsValidNrbDigits(digits);
}

bool IsValidNrbDigits(const QString& digits)
{
    // The length is tested first so that the split is sound: the two leading check digits move to
    // the end behind "PL", which counts as 2521.
    return digits.size() == 26 && AllDigits(digits) && IbanRemainder(digits.mid(2) + QStringLiteral("PL") + digits.left(2)) == 1;
}

// Returns the first problem found, so the order of checks decides which message the user sees.
// Upper-casing first lets lower-case country letters pass.
QString BankAccountProblem(const QString& text)
{
    QString compact = TrimBlanks(text).toUpper();
    compact.remove(u' ');
    compact.remove(u'-');
    if (compact.isEmpty())
        return {};
    // Without two leading letters the number is taken as Polish. A single leading letter stays in
    // rest and is then reported as a character that is not a digit.
    const bool lettered = compact.size() >= 2 && IsAsciiLetter(compact[0]) && IsAsciiLetter(compact[1]);
    const QString country = lettered ? compact.left(2) : QStringLiteral("PL");
    const QString rest = lettered ? compact.mid(2) : compact;
    if (country == QStringLiteral("PL")) {
        if (!AllDigits(rest))
            return QStringLiteral("polski numer rachunku (NRB) składa się z samych cyfr - usuń inne znaki.");
        if (rest.size() != 26)
            return QStringLiteral("polski numer rachunku (NRB) ma 26 cyfr, a wpisano %1 - sprawdź numer.").arg(rest.size());
        if (!IsValidNrbDigits(rest))
            return QStringLiteral("cyfry kontrolne numeru rachunku nie zgadzają się z resztą numeru - sprawdź, czy "
                                  "nie ma w nim pomyłki.");
        return {};
    }
    const int length = IbanLength(country);
    if (length == 0)
        return QStringLiteral("„%1” nie jest kodem kraju numeru IBAN - podaj polski numer NRB (26 cyfr) albo IBAN "
                              "zaczynający się od kodu kraju.").arg(country);
    // This has to come before the remainder is computed, because IbanRemainder would count a stray
    // sign as a letter.
    for (const QChar c : rest)
        if (!IsDigit(c) && !IsAsciiLetter(c))
            return QStringLiteral("numer IBAN składa się z liter i cyfr - usuń inne znaki.");
    // The table's lengths include the country letters, so compact is measured and not rest: for
    // DE, 22 means 2 letters and 20 further characters.
    if (compact.size() != length)
        return QStringLiteral("numer IBAN kraju %1 powinien mieć długość %2, a wpisany ma długość %3 - sprawdź numer.")
            .arg(country)
            .arg(length)
            .arg(compact.size());
    // The check positions must be digits in their own right, since IbanRemainder would also accept
    // letters there and count each as two digits.
    if (!AllDigits(rest.left(2)) || IbanRemainder(rest.mid(2) + country + rest.left(2)) != 1)
        return QStringLiteral("cyfry kontrolne numeru IBAN nie zgadzają się z resztą numeru - sprawdź, czy nie ma w "
                              "nim pomyłki.");
    return {};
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
    // Two digits allow 00 to 99, so the range is tested separately: "00R" and "17R" fail here.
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
