/*
 * Cleans, checks and describes the record of a payer company, without touching the database.
 * Normalized brings typed text to its stored form, and ValidateCompany runs its rules on that
 * copy, handing the cleaned numbers to the NIP, REGON, BDO and e-mail checks. Those checks strip
 * nothing themselves, so a number typed with hyphens fails unless it was cleaned first. A failed
 * rule comes back as a field and a message, and an empty message means the record passed.
 */
#include "core/uCompany.h"

#include "base/uXmlChars.h"

#include <QRegularExpression>

namespace {

// Drops only blanks and hyphens: "123-456-785" becomes "123456785". Letters stay in, so the number
// checks can refuse them instead of quietly accepting a shortened number.
QString RemoveBlanksAndHyphens(const QString& text)
{
    QString out;
    for (QChar c : text.trimmed())
        if (!c.isSpace() && c != u'-')
            out.append(c);
    return out;
}

QString RemoveBlanks(const QString& text)
{
    QString out;
    for (QChar c : text.trimmed())
        if (!c.isSpace())
            out.append(c);
    return out;
}

// Lowers A to Z by their code (65 + 32 = 97, "A" to "a") and leaves other letters, Polish ones
// included, as they are, so the result does not depend on any locale.
QString LowerAsciiLetters(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

// The character must be an ASCII digit and the index within the text; callers run AllAsciiDigits
// and a length pattern first.
int Digit(const QString& s, int i) { return s.at(i).unicode() - u'0'; }

// True for an empty text as well; the callers' patterns refuse that one.
bool AllAsciiDigits(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    return true;
}

// Multiplies the leading digits by the weights, one by one, and gives the sum modulo 11. Digits
// beyond the list are ignored, which leaves the check digit out; the list must not be longer than
// the text.
int WeightedMod11(const QString& s, std::initializer_list<int> weights)
{
    int sum = 0, i = 0;
    for (int w : weights)
        sum += Digit(s, i++) * w;
    return sum % 11;
}

}  // namespace

// Stored codes start at 1 and the enum at 0: ckBusiness is 1, ckRevenueRecords is 2. The table's
// constraint allows just these two, so a new kind also needs a schema step and a wider range in
// FromCode.
int TCompanyKindHelper::Code(TCompanyKind kind) { return static_cast<int>(kind) + 1; }

TCompanyKind TCompanyKindHelper::FromCode(int code)
{
    if (code < 1 || code > 2)
        throw EArgumentOutOfRangeException(QStringLiteral("Nieznany rodzaj firmy: %1.").arg(code));
    return static_cast<TCompanyKind>(code - 1);
}

QString TCompanyKindHelper::Caption(TCompanyKind kind)
{
    switch (kind) {
    case ckBusiness: return QStringLiteral("Działalność gospodarcza");
    case ckRevenueRecords: return QStringLiteral("Ewidencja przychodów (bez rozliczeń z US)");
    }
    return {};
}

TCompany NewCompany(TCompanyKind kind)
{
    TCompany c;
    c.Kind = kind;
    return c;
}

// Starts from a full copy, so the id, kind, dates and row version survive the cleaning. Running it
// twice changes nothing more, which matters because Save passes an already cleaned record to
// ValidateCompany, and that cleans again.
TCompany TCompany::Normalized() const
{
    TCompany c = *this;
    c.ShortName = ShortName.trimmed();
    c.Name = Name.trimmed();
    c.FirstName = FirstName.trimmed();
    c.LastName = LastName.trimmed();
    c.AddressLine1 = AddressLine1.trimmed();
    c.AddressLine2 = AddressLine2.trimmed();
    c.CorrAddressLine1 = CorrAddressLine1.trimmed();
    c.CorrAddressLine2 = CorrAddressLine2.trimmed();
    c.Nip = KeepDigits(Nip);
    c.Regon = RemoveBlanksAndHyphens(Regon);
    c.Bdo = RemoveBlanksAndHyphens(Bdo);
    c.Email = LowerAsciiLetters(Email.trimmed());
    c.Phone = RemoveBlanks(Phone);
    // QDate carries no time of day: the dates are whole days already.
    return c;
}

// Groups ten digits as 3-3-2-2: 1234563218 becomes 123-456-32-18. Any other length comes back as
// bare digits, so a message about a wrong NIP can still show it.
QString TCompany::FormattedNip() const
{
    const QString d = KeepDigits(Nip);
    if (d.size() != 10)
        return d;
    return d.mid(0, 3) + u'-' + d.mid(3, 3) + u'-' + d.mid(6, 2) + u'-' + d.mid(8, 2);
}

bool IsValidCompanyNip(const QString& nip)
{
    // Ten digits, the first not 0 and the second and third not both 0.
    static const QRegularExpression pattern(QStringLiteral("^[1-9]((\\d[1-9])|([1-9]\\d))\\d{7}$"));
    if (!AllAsciiDigits(nip) || !pattern.match(nip).hasMatch())
        return false;
    // For 1234563218 the weighted sum is 118, and 118 mod 11 = 8 equals the last digit. A
    // remainder of 10 fits no single digit, so such a number is never valid.
    const int check = WeightedMod11(nip, {6, 5, 7, 2, 3, 4, 5, 6, 7});
    return check != 10 && check == Digit(nip, 9);
}

bool IsValidRegon(const QString& regon)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{9}|\\d{14})$"));
    if (!AllAsciiDigits(regon) || !pattern.match(regon).hasMatch())
        return false;
    // Unlike in a NIP, a remainder of 10 counts as 0 here. For 123456785 the sum is 192, and 192
    // mod 11 = 5 is the ninth digit.
    const int check9 = WeightedMod11(regon, {8, 9, 2, 3, 4, 5, 6, 7}) % 10;
    if (check9 != Digit(regon, 8))
        return false;
    // A 14-digit number holds a valid 9-digit one at its start, checked above, and has a second
    // check digit over its first 13. For 12345678512347 the sum is 260, and 260 mod 11 = 7 is the
    // last digit.
    if (regon.size() == 14) {
        const int check14 = WeightedMod11(regon, {2, 4, 8, 5, 0, 9, 7, 3, 6, 1, 2, 4, 8}) % 10;
        if (check14 != Digit(regon, 13))
            return false;
    }
    return true;
}

// Only the length and the digits are checked, there is no check sum. Leading zeros count, so the
// number has to stay a text.
bool IsValidBdo(const QString& bdo)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{9}$"));
    return AllAsciiDigits(bdo) && pattern.match(bdo).hasMatch();
}

bool IsValidCompanyEmail(const QString& email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return email.size() <= MaxCompanyEmailLength && pattern.match(email).hasMatch();
}

// The order of the rules decides which message the user sees when several fields are wrong.
// Optional fields are checked only when filled in, and lengths are measured after trimming.
TCompanyValidationResult ValidateCompany(const TCompany& company, const QDate& todayArg)
{
    const TCompany c = company.Normalized();
    const QDate today = todayArg.isValid() ? todayArg : QDate::currentDate();
    auto fail = [](TCompanyField f, const QString& m) { return TCompanyValidationResult{f, m}; };

    if (c.ShortName.isEmpty())
        return fail(cpfShortName, QStringLiteral("Podaj skróconą nazwę firmy - pokazywana na liście firm."));
    if (c.ShortName.size() > MaxCompanyShortNameLength)
        return fail(cpfShortName, QStringLiteral("Skrócona nazwa może mieć najwyżej %1 znaków.").arg(MaxCompanyShortNameLength));
    if (c.Name.isEmpty())
        return fail(cpfName, QStringLiteral("Podaj pełną nazwę firmy."));
    if (c.Name.size() > MaxCompanyNameLength)
        return fail(cpfName, QStringLiteral("Nazwa może mieć najwyżej %1 znaków.").arg(MaxCompanyNameLength));
    // A business is identified by its NIP and revenue records by their e-mail. These two rules
    // match the table's own constraint, so the user gets a message naming the field before the
    // database refuses the row.
    if (c.Kind == ckBusiness && c.Nip.isEmpty())
        return fail(cpfNip, QStringLiteral("Podaj NIP firmy - działalność gospodarcza musi mieć numer NIP."));
    if (!c.Nip.isEmpty() && !IsValidCompanyNip(c.Nip))
        return fail(cpfNip, QStringLiteral("NIP %1 jest niepoprawny - sprawdź cyfry.").arg(c.FormattedNip()));
    if (!c.Regon.isEmpty() && !IsValidRegon(c.Regon))
        return fail(cpfRegon, QStringLiteral("REGON %1 jest niepoprawny - ma 9 albo 14 cyfr z sumą kontrolną, sprawdź cyfry.").arg(c.Regon));
    if (!c.Bdo.isEmpty() && !IsValidBdo(c.Bdo))
        return fail(cpfBdo, QStringLiteral("Numer rejestrowy BDO %1 jest niepoprawny - ma 9 cyfr (np. 000012345).").arg(c.Bdo));
    if (c.Kind == ckRevenueRecords && c.Email.isEmpty())
        return fail(cpfEmail, QStringLiteral("Podaj adres e-mail - ewidencja przychodów bez NIP jest rozpoznawana po adresie e-mail."));
    if (!c.Email.isEmpty() && !IsValidCompanyEmail(c.Email))
        return fail(cpfEmail, QStringLiteral("Adres e-mail jest niepoprawny."));
    if (c.FirstName.size() > MaxCompanyPersonNameLength)
        return fail(cpfFirstName, QStringLiteral("Imię może mieć najwyżej %1 znaków.").arg(MaxCompanyPersonNameLength));
    if (c.LastName.size() > MaxCompanyPersonNameLength)
        return fail(cpfLastName, QStringLiteral("Nazwisko może mieć najwyżej %1 znaków.").arg(MaxCompanyPersonNameLength));
    if (c.BirthDate.isValid() && (c.BirthDate.year() < 1900 || c.BirthDate > today))
        return fail(cpfBirthDate, QStringLiteral("Data urodzenia jest niepoprawna."));
    if (c.Phone.size() > MaxCompanyPhoneLength)
        return fail(cpfPhone, QStringLiteral("Telefon bez spacji może mieć najwyżej %1 znaków.").arg(MaxCompanyPhoneLength));
    const QString addressTooLong = QStringLiteral("Linia adresu może mieć najwyżej %1 znaków.").arg(MaxCompanyAddressLength);
    if (c.AddressLine1.size() > MaxCompanyAddressLength)
        return fail(cpfAddressLine1, addressTooLong);
    if (c.AddressLine2.size() > MaxCompanyAddressLength)
        return fail(cpfAddressLine2, addressTooLong);
    const QString corrTooLong =
        QStringLiteral("Linia adresu do korespondencji może mieć najwyżej %1 znaków.").arg(MaxCompanyAddressLength);
    if (c.CorrAddressLine1.size() > MaxCompanyAddressLength)
        return fail(cpfCorrAddressLine1, corrTooLong);
    if (c.CorrAddressLine2.size() > MaxCompanyAddressLength)
        return fail(cpfCorrAddressLine2, corrTooLong);
    if (!c.CorrAddressLine2.isEmpty() && c.CorrAddressLine1.isEmpty())
        return fail(cpfCorrAddressLine1,
                    QStringLiteral("Uzupełnij pierwszą linię adresu do korespondencji (ulica i numer) albo usuń drugą."));
    // The 366 days reach a full year ahead even when a leap day falls in between. An empty date
    // passes.
    if (c.StartDate.isValid() && (c.StartDate.year() < 1900 || c.StartDate > today.addDays(366)))
        return fail(cpfStartDate, QStringLiteral("Data rozpoczęcia działalności jest niepoprawna (od %1 roku do roku naprzód).").arg(1900));
    // Names and addresses go into the KEDU and PIT files, which cannot hold
    // control characters.
    const struct {
        TCompanyField Field;
        const QString& Text;
        const char16_t* Caption;
    } texts[] = {
        {cpfShortName, company.ShortName, u"Skrócona nazwa"},
        {cpfName, company.Name, u"Pełna nazwa"},
        {cpfFirstName, company.FirstName, u"Imię"},
        {cpfLastName, company.LastName, u"Nazwisko"},
        {cpfAddressLine1, company.AddressLine1, u"Adres, linia 1"},
        {cpfAddressLine2, company.AddressLine2, u"Adres, linia 2"},
        {cpfCorrAddressLine1, company.CorrAddressLine1, u"Adres do korespondencji, linia 1"},
        {cpfCorrAddressLine2, company.CorrAddressLine2, u"Adres do korespondencji, linia 2"},
    };
    // These texts come from the record as passed in, not from the trimmed copy. The table holds
    // references into it, which is fine as long as it is used only within this call.
    for (const auto& t : texts)
        if (const QString m = NonXmlCharMessage(QString::fromUtf16(t.Caption), t.Text); !m.isEmpty())
            return fail(t.Field, m);
    return {};
}

int TCompanyArrayHelper::IndexOfId(const TCompanies& list, qint32 id)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].Id == id)
            return i;
    return -1;
}
