/*
 * Checks the company rules that need no database: the identification numbers, the e-mail address,
 * normalising and formatting, the codes of the kinds and the validation messages. The number and
 * validation tests are tables, in which a row pairs an input with the expected result and
 * SCOPED_TRACE names the row that failed. A validation row starts from a valid company and breaks
 * one rule at most, so the reported field and message can be traced to that change. The current
 * day is passed in and not read from the clock, which keeps the date limits fixed.
 */
#include "core/uCompany.h"

#include <gtest/gtest.h>

// The quotes make an empty text and leading or trailing spaces visible in a failure report.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Starting point for the tests below. REGON, BDO, e-mail, dates and addresses are not set here, so
// a business has to be valid without them.
TCompany ValidBusiness()
{
    TCompany c = NewCompany(ckBusiness);
    c.ShortName = QStringLiteral("Alfa");
    c.Name = QStringLiteral("Alfa sp. z o.o.");
    c.Nip = QStringLiteral("5260250274");
    return c;
}

// Each text goes through all three checks, as one number can be right for several: 123456785
// passes both as REGON and as BDO.
TEST(CompanyNumbers, NipRegonBdoEmail)
{
    struct Case { const char* text; bool nip; bool regon; bool bdo; };
    // NIP uses the weights 6, 5, 7, 2, 3, 4, 5, 6, 7: for 5260250274 the sum is 169, 169 mod 11 is
    // 4, and 4 is the last digit, so the same number ending in 5 fails. The 9-digit REGON uses 8,
    // 9, 2, 3, 4, 5, 6, 7: for 123456785 the sum is 192 and the remainder 5. BDO has no check
    // digit, so 123456786 still passes there.
    const Case cases[] = {
        {"5260250274", true, false, false},
        {"5260250275", false, false, false},   // wrong check digit
        {"0260250274", false, false, false},   // leading zero refused by the pattern
        {"1000000000", false, false, false},   // second and third digit both 0
        {"123456785", false, true, true},      // 9-digit REGON
        {"123456786", false, false, true},
        {"12345678512347", false, true, false},
        {"12345678512348", false, false, false},
        {"12345678612349", false, false, false},  // 14-digit check may pass but the 9-digit one fails
        {"000012345", false, true, true},
        {"١٢٣٤٥٦٧٨٥", false, false, false},      // Arabic-Indic digits are not digits 0-9
    };
    for (const auto& c : cases) {
        const QString t = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsValidCompanyNip(t), c.nip);
        EXPECT_EQ(IsValidRegon(t), c.regon);
        EXPECT_EQ(IsValidBdo(t), c.bdo);
    }
    EXPECT_TRUE(IsValidCompanyEmail(QStringLiteral("biuro@firma.pl")));
    EXPECT_FALSE(IsValidCompanyEmail(QStringLiteral("biuro@firma")));
    EXPECT_FALSE(IsValidCompanyEmail(QStringLiteral("bi uro@firma.pl")));
    // The 251 letters and the five characters of "@b.pl" make 256. The form is right, so the
    // length alone is refused.
    EXPECT_FALSE(IsValidCompanyEmail(QString(251, u'a') + QStringLiteral("@b.pl")));
}

TEST(CompanyNumbers, FourteenDigitRegonNeedsItsOwnNineDigitCheck)
{
    // Build a 14-digit number whose 14th digit is right but whose 9th is not.
    QString s = QStringLiteral("1234567861234");
    int sum = 0;
    // Weights for the first 13 digits of the long REGON. The fifth is 0, so that digit does not
    // affect the sum.
    const int w[] = {2, 4, 8, 5, 0, 9, 7, 3, 6, 1, 2, 4, 8};
    for (int i = 0; i < 13; ++i)
        sum += (s[i].unicode() - u'0') * w[i];
    // A remainder of 10 counts as 0, hence the second modulo. Here the sum is 266 and 266 mod 11
    // is 2, so the long number ends in a correct 2 and can be refused only for its ninth digit.
    s.append(QChar(u'0' + (sum % 11) % 10));
    EXPECT_FALSE(IsValidRegon(s));
}

TEST(Company, NormalisedAndFormatted)
{
    TCompany c = ValidBusiness();
    c.Nip = QStringLiteral("PL 526-025-02-74");
    c.Regon = QStringLiteral(" 123-456 785 ");
    c.Email = QStringLiteral("  Biuro@FIRMA.PL ");
    c.Phone = QStringLiteral(" +48 22 123 45 67 ");
    c.ShortName = QStringLiteral("  Alfa  ");
    // Normalized returns a new company and leaves c as it was typed.
    const TCompany n = c.Normalized();
    EXPECT_EQ(n.Nip, QStringLiteral("5260250274"));
    EXPECT_EQ(n.FormattedNip(), QStringLiteral("526-025-02-74"));
    EXPECT_EQ(n.Regon, QStringLiteral("123456785"));
    EXPECT_EQ(n.Email, QStringLiteral("biuro@firma.pl"));
    // Spaces inside the number go as well, not just those at its ends.
    EXPECT_EQ(n.Phone, QStringLiteral("+48221234567"));
    EXPECT_EQ(n.ShortName, QStringLiteral("Alfa"));
    TCompany odd;
    odd.Nip = QStringLiteral("12-34");
    // Four digits cannot be grouped as a NIP, so the bare digits are returned.
    EXPECT_EQ(odd.FormattedNip(), QStringLiteral("1234"));
    // Only ASCII letters are lowered in the e-mail.
    TCompany e;
    // Of the letters before the @ only D is ASCII and becomes d, while Ł, Ó and Ź keep their case.
    e.Email = QStringLiteral("ŁÓDŹ@X.PL");
    EXPECT_EQ(e.Normalized().Email, QStringLiteral("ŁÓdŹ@x.pl"));
}

TEST(Company, KindCodes)
{
    // These numbers are stored in the rodzaj column, so changing one would give existing rows
    // another meaning.
    EXPECT_EQ(TCompanyKindHelper::Code(ckRevenueRecords), 2);
    EXPECT_EQ(TCompanyKindHelper::FromCode(1), ckBusiness);
    // An unknown code raises an error that quotes the number, so that a bad row is not read as
    // some valid kind.
    try {
        TCompanyKindHelper::FromCode(3);
        FAIL();
    } catch (const EArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nieznany rodzaj firmy: 3."));
    }
    EXPECT_EQ(TCompanyKindHelper::Caption(ckRevenueRecords), QStringLiteral("Ewidencja przychodów (bez rozliczeń z US)"));
    // Asking for a caption does not raise, unlike FromCode: a value outside the enumeration gives
    // an empty text.
    EXPECT_EQ(TCompanyKindHelper::Caption(static_cast<TCompanyKind>(5)), QString());
}

TEST(Company, ValidationRules)
{
    // Fixed, so that the rows about birth and start dates give the same result on any day.
    const QDate today(2026, 6, 15);
    // A std::function can hold lambdas that capture, which the rows that count from today need.
    struct Case {
        const char* name;
        std::function<void(TCompany&)> change;
        TCompanyField field;
        QString message;
    };
    // Limits are tried from both sides where that matters: a start 366 days ahead passes and 367
    // days does not. Validation looks at cleaned values: a short name of two spaces counts as
    // missing, and "brak" leaves no digits, so it is reported as a missing NIP and not as a wrong
    // one. The phone has 5 + 5 + 4 + 3 = 17 characters without spaces, one more than allowed.
    const Case cases[] = {
        {"valid", [](TCompany&) {}, cpfNone, {}},
        {"short name", [](TCompany& c) { c.ShortName = QStringLiteral("  "); }, cpfShortName,
         QStringLiteral("Podaj skróconą nazwę firmy - pokazywana na liście firm.")},
        {"short name 101", [](TCompany& c) { c.ShortName = QString(101, u'x'); }, cpfShortName,
         QStringLiteral("Skrócona nazwa może mieć najwyżej 100 znaków.")},
        {"name", [](TCompany& c) { c.Name.clear(); }, cpfName, QStringLiteral("Podaj pełną nazwę firmy.")},
        {"name 513", [](TCompany& c) { c.Name = QString(513, u'x'); }, cpfName, QStringLiteral("Nazwa może mieć najwyżej 512 znaków.")},
        {"no nip", [](TCompany& c) { c.Nip = QStringLiteral("brak"); }, cpfNip,
         QStringLiteral("Podaj NIP firmy - działalność gospodarcza musi mieć numer NIP.")},
        {"bad nip", [](TCompany& c) { c.Nip = QStringLiteral("5260250275"); }, cpfNip,
         QStringLiteral("NIP 526-025-02-75 jest niepoprawny - sprawdź cyfry.")},
        {"bad regon", [](TCompany& c) { c.Regon = QStringLiteral("12345"); }, cpfRegon,
         QStringLiteral("REGON 12345 jest niepoprawny - ma 9 albo 14 cyfr z sumą kontrolną, sprawdź cyfry.")},
        {"bad bdo", [](TCompany& c) { c.Bdo = QStringLiteral("12a"); }, cpfBdo,
         QStringLiteral("Numer rejestrowy BDO 12a jest niepoprawny - ma 9 cyfr (np. 000012345).")},
        {"revenue without email", [](TCompany& c) { c.Kind = ckRevenueRecords; c.Nip.clear(); }, cpfEmail,
         QStringLiteral("Podaj adres e-mail - ewidencja przychodów bez NIP jest rozpoznawana po adresie e-mail.")},
        {"bad email", [](TCompany& c) { c.Email = QStringLiteral("a@b"); }, cpfEmail, QStringLiteral("Adres e-mail jest niepoprawny.")},
        {"first name", [](TCompany& c) { c.FirstName = QString(101, u'x'); }, cpfFirstName, QStringLiteral("Imię może mieć najwyżej 100 znaków.")},
        {"last name", [](TCompany& c) { c.LastName = QString(101, u'x'); }, cpfLastName, QStringLiteral("Nazwisko może mieć najwyżej 100 znaków.")},
        {"birth today", [&](TCompany& c) { c.BirthDate = today; }, cpfNone, {}},
        {"birth tomorrow", [&](TCompany& c) { c.BirthDate = today.addDays(1); }, cpfBirthDate, QStringLiteral("Data urodzenia jest niepoprawna.")},
        {"birth 1899", [](TCompany& c) { c.BirthDate = QDate(1899, 12, 31); }, cpfBirthDate, QStringLiteral("Data urodzenia jest niepoprawna.")},
        {"phone", [](TCompany& c) { c.Phone = QStringLiteral("12345 67890 1234 567"); }, cpfPhone,
         QStringLiteral("Telefon bez spacji może mieć najwyżej 16 znaków.")},
        {"address 2", [](TCompany& c) { c.AddressLine2 = QString(513, u'x'); }, cpfAddressLine2,
         QStringLiteral("Linia adresu może mieć najwyżej 512 znaków.")},
        {"corr 1", [](TCompany& c) { c.CorrAddressLine1 = QString(513, u'x'); }, cpfCorrAddressLine1,
         QStringLiteral("Linia adresu do korespondencji może mieć najwyżej 512 znaków.")},
        {"corr 2 without 1", [](TCompany& c) { c.CorrAddressLine2 = QStringLiteral("00-001 Warszawa"); }, cpfCorrAddressLine1,
         QStringLiteral("Uzupełnij pierwszą linię adresu do korespondencji (ulica i numer) albo usuń drugą.")},
        {"start +366", [&](TCompany& c) { c.StartDate = today.addDays(366); }, cpfNone, {}},
        {"start +367", [&](TCompany& c) { c.StartDate = today.addDays(367); }, cpfStartDate,
         QStringLiteral("Data rozpoczęcia działalności jest niepoprawna (od 1900 roku do roku naprzód).")},
        {"quotes kept", [](TCompany& c) { c.Name = QStringLiteral("\"Robert'); DROP TABLE firma;--\""); }, cpfNone, {}},
        // Names and addresses reach the KEDU and PIT files: no character XML cannot hold.
        {"vertical tab in name", [](TCompany& c) { c.Name = QStringLiteral("Alfa\u000B sp. z o.o."); }, cpfName,
         QStringLiteral("Pole „Pełna nazwa” zawiera znak, którego nie można zapisać w plikach deklaracji (kod U+000B) - usuń go.")},
        {"control char in last name", [](TCompany& c) { c.LastName = QStringLiteral("Nowak\u0001"); }, cpfLastName,
         QStringLiteral("Pole „Nazwisko” zawiera znak, którego nie można zapisać w plikach deklaracji (kod U+0001) - usuń go.")},
        {"U+FFFF in address", [](TCompany& c) { c.AddressLine1 = QStringLiteral("Długa 1\uFFFF"); }, cpfAddressLine1,
         QStringLiteral("Pole „Adres, linia 1” zawiera znak, którego nie można zapisać w plikach deklaracji (kod U+FFFF) - usuń go.")},
        {"tab, emoji and Polish letters kept", [](TCompany& c) { c.ShortName = QStringLiteral("Zażółć\tgęślą 😀"); }, cpfNone, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so that one row's change does not reach the next.
        TCompany company = ValidBusiness();
        c.change(company);
        const auto r = ValidateCompany(company, today);
        // A valid company gives cpfNone with an empty message, so both are compared in every row.
        EXPECT_EQ(r.Field, c.field);
        EXPECT_EQ(r.Message, c.message);
    }
}

}  // namespace
