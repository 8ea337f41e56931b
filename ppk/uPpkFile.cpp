/*
 * Gathers a month's PPK payments into a checked contribution file and gives the contribution,
 * registration and declaration files their names and bytes. BuildPpkContributionFile picks the
 * approved lines of one institution and account, sums them per person, then fills in identities
 * and settings. Problems that block the file are collected and thrown together as one
 * EPpkFileError, while lesser ones travel with the result as warnings. The helper classes hold no
 * state: they take a finished record, pass it to the XML or CSV writer and encode the text
 * according to the record's format.
 */
#include "ppk/uPpkFile.h"

#include "base/uPolishText.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"
#include "domain/uRecordLists.h"
#include "ppk/uPpkCsv.h"
#include "ppk/uPpkXml.h"

#include <QHash>

namespace {

// The name limit applies to first, second and last name separately; the file name limit includes
// the extension.
constexpr int MaxNameLength = 50;
constexpr int MaxFileNameLength = 80;

const QString CrLf = QStringLiteral("\r\n");

struct TCountryKey {
    const char16_t* Key;
    const char16_t* Code;
};

// Beginnings of the Polish adjectives and names of the citizenships met most
// often among employees; the first match wins.
const TCountryKey CountryKeys[] = {
    {u"pols", u"PL"},    {u"ukrai", u"UA"},   {u"biało", u"BY"},  {u"rosj", u"RU"},   {u"rosyj", u"RU"},
    {u"niem", u"DE"},    {u"gruz", u"GE"},    {u"mołda", u"MD"},  {u"litw", u"LT"},   {u"litew", u"LT"},
    {u"łotw", u"LV"},    {u"łotew", u"LV"},   {u"czes", u"CZ"},   {u"czech", u"CZ"},  {u"słowac", u"SK"},
    {u"wietnam", u"VN"}, {u"indi", u"IN"},    {u"indyj", u"IN"},  {u"filipi", u"PH"}, {u"kazach", u"KZ"},
    {u"uzbe", u"UZ"},    {u"armen", u"AM"},   {u"armeń", u"AM"},  {u"turc", u"TR"},   {u"turec", u"TR"},
    {u"chiń", u"CN"},    {u"chin", u"CN"},
};

// Blanks go first, so leading spaces do not use up the allowed length.
QString Clip(const QString& text, int length) { return TrimBlanks(text).left(length); }

// Keeps letters and digits, Polish ones included, and turns each run of other characters into one
// underscore, with none at either end: "A.B. - C (1)" becomes "A_B_C_1". A name without letters or
// digits gives an empty part.
QString InstitutionPart(const QString& institution)
{
    QString part;
    for (QChar c : TrimBlanks(institution)) {
        if (c.isLetter() || c.isDigit())
            part += c;
        else if (!part.isEmpty() && !part.endsWith(QLatin1Char('_')))
            part += QLatin1Char('_');
    }
    while (part.endsWith(QLatin1Char('_')))
        part.chop(1);
    return part;
}

}  // namespace

// These codes are written to the declarations CSV as they stand and are compared as whole strings
// in HasPercent, so a changed spelling affects both.
QString PpkDeclarationResign() { return QStringLiteral("UCZ_REZYGNACJA"); }
QString PpkDeclarationResume() { return QStringLiteral("UCZ_WZNOWIENIE"); }
QString PpkDeclarationResume4() { return QStringLiteral("UCZ_WZNOWIENIE_4"); }
QString PpkDeclarationBasicChange() { return QStringLiteral("UCZ_ZMIANA_SKŁADKI_POD"); }
QString PpkDeclarationExtraChange() { return QStringLiteral("UCZ_ZMIANA_SKŁADKI_DOD"); }

bool TPpkDeclaration::HasPercent() const
{
    return Kind == PpkDeclarationBasicChange() || Kind == PpkDeclarationExtraChange();
}

// An empty citizenship counts as Polish, while an unknown one gives an empty code, which
// CheckPpkIdentity reports as a warning.
QString PpkCountryCode(const QString& citizenship)
{
    // The keys are in lower case, so the text must be lowered before the prefix comparison.
    const QString text = TrimBlanks(citizenship).toLower();
    if (text.isEmpty())
        return QStringLiteral("PL");
    // Two letters are taken as a ready country code without a look at the table: "de" gives "DE".
    if (text.size() == 2 && text[0].isLetter() && text[1].isLetter())
        return text.toUpper();
    // Matching by beginning covers different endings: "Ukraina" and "ukraińskie" both start with
    // "ukrai" and give "UA".
    for (const TCountryKey& k : CountryKeys)
        if (text.startsWith(QString::fromUtf16(k.Key)))
            return QString::fromUtf16(k.Code);
    return QString();
}

// Builds the form of a person that the files use: names trimmed and clipped, PESEL reduced to
// digits, citizenship turned into a code. Nothing is rejected here; CheckPpkIdentity judges the
// result.
TPpkIdentity TPpkIdentity::FromPerson(const TContractPerson& person)
{
    TPpkIdentity id;
    id.PersonId = person.Id;
    id.FirstName = Clip(person.FirstName, MaxNameLength);
    id.SecondName = Clip(person.SecondName, MaxNameLength);
    id.LastName = Clip(person.LastName, MaxNameLength);
    id.Pesel = KeepDigits(person.Pesel);
    id.BirthDate = person.BirthDate;
    // From the digits, so that a PESEL typed with spaces still gives the sex.
    id.Female = IsPeselFemale(id.Pesel);
    id.Country = PpkCountryCode(person.Citizenship);
    return id;
}

// Trimming removes the joining space when one of the two names is empty.
QString TPpkIdentity::FullName() const { return (FirstName + QLatin1Char(' ') + LastName).trimmed(); }

// The sex is derived from the PESEL, so without one the code stays empty rather than falling to
// "M".
QString PpkSexCode(const TPpkIdentity& identity)
{
    if (identity.Pesel.isEmpty())
        return QString();
    return identity.Female ? QStringLiteral("K") : QStringLiteral("M");
}

// A missing PESEL is an error and stops the file; an unrecognised country is just a warning. The
// raw citizenship is passed in because the identity keeps only the code, which is empty in exactly
// that case.
void CheckPpkIdentity(const TPpkIdentity& identity, const QString& citizenship, QStringList& errors,
                      QStringList& warnings)
{
    if (identity.Pesel.isEmpty())
        errors << identity.FullName()
                      + QStringLiteral(" - brak numeru PESEL (cudzoziemiec bez PESEL-u: plik wymaga dokumentu "
                                       "tożsamości - wpisz uczestnika w serwisie instytucji).");
    if (identity.Country.isEmpty())
        warnings << identity.FullName() + QStringLiteral(" - nie rozpoznano kodu kraju obywatelstwa „") + citizenship
                        + QStringLiteral("” (w pliku bez OBYW - identyfikacja po PESEL-u).");
}

// Either number is enough. The problem is returned, not thrown, so that the caller can report it
// along with others.
QStringList CheckPpkEmployer(const QString& nipDigits, const QString& regonDigits)
{
    if (nipDigits.isEmpty() && regonDigits.isEmpty())
        return {QStringLiteral("Firma bez NIP-u i REGON-u - uzupełnij dane firmy (identyfikacja pracodawcy w pliku).")};
    return {};
}

// Zero-padded to a fixed width: year 2024 and month 5 give "2024-05".
QString PpkPeriodText(int year, int month)
{
    return QStringLiteral("%1-%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

// Joins kind, period and institution: kind "deklaracje", May 2024, institution "A.B." and ".csv"
// give "PPK_deklaracje_2024-05_A_B.csv".
QString PpkFileName(const QString& kindWord, int year, int month, const QString& institution, const QString& extension)
{
    QString name = QStringLiteral("PPK_") + kindWord + QLatin1Char('_') + PpkPeriodText(year, month);
    const QString part = InstitutionPart(institution);
    if (!part.isEmpty())
        name += QLatin1Char('_') + part;
    // Only the stem is shortened, so the extension survives: with ".csv" at most 76 characters
    // remain before it. The cut may fall just after an underscore, which is then removed too.
    if (name.size() + extension.size() > MaxFileNameLength) {
        name.truncate(MaxFileNameLength - extension.size());
        while (name.endsWith(QLatin1Char('_')))
            name.chop(1);
    }
    return name + extension;
}

// One message line per problem, so the user sees the whole list at once.
void RaisePpkFileError(const QStringList& errors) { throw EPpkFileError(errors.join(CrLf)); }

// Works in two passes: the first sums payment lines per person id, the second replaces the bare
// ids with full identities and checks them. Errors found on the way are thrown together near the
// end, so a returned file has at least one participant and no negative amounts.
TPpkFile BuildPpkContributionFile(const TPpkMonth& month, int groupIndex, const TContractPersons& persons,
                                  const TPpkSettingsList& settings, const TCompany& company)
{
    // A month without groups ends here for any index, before the group is read.
    if (groupIndex < 0 || groupIndex >= month.Groups.size())
        throw EPpkFileError(QStringLiteral("Brak wpłat PPK do zapisania w pliku za ten miesiąc."));
    const TPpkMonthGroup& group = month.Groups[groupIndex];
    TPpkFile file;
    file.Year = month.Year;
    file.Month = month.Month;
    file.Institution = group.Institution;
    file.Account = group.Account;
    file.Nip = KeepDigits(company.Nip);
    file.Regon = KeepDigits(company.Regon);
    QStringList errors = CheckPpkEmployer(file.Nip, file.Regon);

    QDate lastPayment;
    QHash<qint32, Currency> fullBasic;
    for (const TPpkMonthLine& line : month.Lines) {
        // The same institution may appear with several accounts, and each pair has its own file,
        // so both must match.
        if (!PpkSameInstitution(line.Institution, group.Institution) || line.Account != group.Account)
            continue;
        // Drafts are counted after the group filter, so the number concerns this file alone. They
        // add nothing to the sums or to the last payment date.
        if (!line.Approved) {
            ++file.Drafts;
            continue;
        }
        if (!lastPayment.isValid() || line.PaymentDate > lastPayment)
            lastPayment = line.PaymentDate;
        // A linear search keeps participants in the order of their first approved line, which
        // becomes the row order of the CSV.
        qsizetype i = 0;
        while (i < file.Participants.size() && file.Participants[i].Identity.PersonId != line.PersonId)
            ++i;
        if (i == file.Participants.size()) {
            TPpkFileParticipant p;
            // Only the id is known at this point; the second pass fills in the rest of the
            // identity.
            p.Identity.PersonId = line.PersonId;
            file.Participants.append(p);
        }
        // The reference is taken after the append, since growing the list may move its elements.
        TPpkFileParticipant& p = file.Participants[i];
        p.EmployeeBasic += line.EmployeeBasic;
        p.EmployeeExtra += line.EmployeeExtra;
        p.EmployerBasic += line.EmployerBasic;
        p.EmployerExtra += line.EmployerExtra;
        // Collects what the full 2 percent rate would give, to compare with the basic contribution
        // actually paid. With one base of 1000 and 5 paid, 5 is below 20 and the month is reduced;
        // with a second base of 1000 and 35 paid, 40 equals 40 and it is not.
        fullBasic[line.PersonId] += ApplyPercent(line.Base, Currency::fromInt(2));
    }
    // The month's basic contribution is reduced when the month's lines pay
    // less than the full rate: a later payment that passed the limit of the
    // reduced rate collected the earlier one's difference.
    for (TPpkFileParticipant& p : file.Participants)
        p.Reduced = p.EmployeeBasic < fullBasic.value(p.Identity.PersonId);
    if (file.Participants.isEmpty())
        errors << QStringLiteral("Brak wpłat z list płac i rachunków zatwierdzonych (pozycji roboczych: %1) - "
                                 "zatwierdź listy przed zapisem pliku.").arg(file.Drafts);

    // Without a valid payment date the settings are looked up for the last day of the month, found
    // as the day before the first of the next one: 2024-02-29 for February 2024. The range check
    // keeps an impossible month out of the date arithmetic.
    if (!lastPayment.isValid() && month.Month >= 1 && month.Month <= 12)
        lastPayment = QDate(month.Year, month.Month, 1).addMonths(1).addDays(-1);
    // The latest payment date in the group decides which settings apply, so a change of settings
    // during the month takes effect for the whole file.
    const TPpkSettings s = TPpkSettingsArrayHelper::ValidOn(settings, lastPayment);
    file.ContractNumber = s.ContractNumber;
    // With empty settings the format falls back to XML.
    file.Format = TPpkSettingsHelper::IsEmpty(s) ? pffXml : s.FileFormat;

    const QHash<qint32, qsizetype> personAt = RecordIndexById(persons);
    for (TPpkFileParticipant& p : file.Participants) {
        // The default of -1 marks an id absent from the person list; position 0 is a valid hit.
        const qsizetype i = personAt.value(p.Identity.PersonId, -1);
        if (i < 0) {
            errors << QStringLiteral("Nie znaleziono osoby (id %1) w kartotece.").arg(p.Identity.PersonId);
            continue;
        }
        const TContractPerson& person = persons[i];
        p.Identity = TPpkIdentity::FromPerson(person);
        CheckPpkIdentity(p.Identity, person.Citizenship, errors, file.Warnings);
        const Currency zero;
        // Each amount is tested separately, because a negative one could hide in a positive total.
        if (p.EmployeeBasic < zero || p.EmployeeExtra < zero || p.EmployerBasic < zero || p.EmployerExtra < zero)
            errors << TContractPersonHelper::NameFirstLast(person)
                          + QStringLiteral(" - ujemna wpłata w miesiącu (zwrot nadpłaty z poprzednich miesięcy - "
                                           "korekta w serwisie instytucji; w pliku wpłat kwoty nie mogą być ujemne).");
    }
    // Thrown only after every participant has been checked. This must stay ahead of the return, as
    // participants with an unknown person still hold a bare id.
    if (!errors.isEmpty())
        RaisePpkFileError(errors);
    // Reached only when approved payments exist too; a group of drafts alone has already ended
    // with an error.
    if (file.Drafts > 0)
        file.Warnings << QStringLiteral("Pominięto pozycje list i rachunki robocze: %1 - po zatwierdzeniu zapisz plik "
                                        "ponownie.").arg(file.Drafts);
    return file;
}

Currency TPpkFileParticipantHelper::Total(const TPpkFileParticipant& p)
{
    return p.EmployeeBasic + p.EmployeeExtra + p.EmployerBasic + p.EmployerExtra;
}

Currency TPpkFileHelper::Total(const TPpkFile& file)
{
    Currency total;
    for (const TPpkFileParticipant& p : file.Participants)
        total += TPpkFileParticipantHelper::Total(p);
    return total;
}

QString TPpkFileHelper::FileName(const TPpkFile& file)
{
    return PpkFileName(QStringLiteral("skladka"), file.Year, file.Month, file.Institution,
                       TPpkFileFormatHelper::Extension(file.Format));
}

QString TPpkFileHelper::XmlText(const TPpkFile& file, const QDateTime& generated)
{
    return PpkContributionsXml(file, generated);
}

QString TPpkFileHelper::CsvText(const TPpkFile& file) { return PpkContributionsCsv(file); }

// CSV is encoded in Windows-1250 and any other format is written as UTF-8 XML. The generation time
// is used by the XML alone.
QByteArray TPpkFileHelper::Content(const TPpkFile& file, const QDateTime& generated)
{
    if (file.Format == pffCsv)
        return PpkEncodeCp1250(CsvText(file));
    return XmlText(file, generated).toUtf8();
}

int TPpkRegistrationFileHelper::DeclarationCount(const TPpkRegistrationFile& file)
{
    int n = 0;
    for (const TPpkRegistrant& r : file.Registrants)
        n += int(r.Declarations.size());
    return n;
}

QString TPpkRegistrationFileHelper::FileName(const TPpkRegistrationFile& file)
{
    return PpkFileName(QStringLiteral("rejestracja"), file.Year, file.Month, file.Institution,
                       TPpkFileFormatHelper::Extension(file.Format));
}

// The extension is fixed, because the separate declarations file exists only beside a CSV
// registration.
QString TPpkRegistrationFileHelper::DeclarationsFileName(const TPpkRegistrationFile& file)
{
    return PpkFileName(QStringLiteral("rejestracja_deklaracje"), file.Year, file.Month, file.Institution,
                       QStringLiteral(".csv"));
}

QString TPpkRegistrationFileHelper::XmlText(const TPpkRegistrationFile& file, const QDateTime& generated)
{
    return PpkRegistrationXml(file, generated);
}

QString TPpkRegistrationFileHelper::CsvText(const TPpkRegistrationFile& file) { return PpkRegistrationCsv(file); }

// Copies each registrant's identity and declarations into the form the shared declarations writer
// takes. Registrants without declarations are passed on as well and yield no rows.
QString TPpkRegistrationFileHelper::DeclarationsCsvText(const TPpkRegistrationFile& file)
{
    TPpkDeclarants declarants;
    for (const TPpkRegistrant& r : file.Registrants)
        declarants.append(TPpkDeclarant{r.Identity, r.Declarations});
    return PpkDeclarationsCsv(declarants);
}

QByteArray TPpkRegistrationFileHelper::Content(const TPpkRegistrationFile& file, const QDateTime& generated)
{
    if (file.Format == pffCsv)
        return PpkEncodeCp1250(CsvText(file));
    return XmlText(file, generated).toUtf8();
}

// Empty bytes mean there is no second file to save: the format is not CSV, or nobody declared
// anything.
QByteArray TPpkRegistrationFileHelper::DeclarationsContent(const TPpkRegistrationFile& file)
{
    if (file.Format != pffCsv || DeclarationCount(file) == 0)
        return QByteArray();
    return PpkEncodeCp1250(DeclarationsCsvText(file));
}

// Counts declarations, not people: one person with two and another with none give 2.
int TPpkDeclarationFileHelper::DeclarationCount(const TPpkDeclarationFile& file)
{
    int n = 0;
    for (const TPpkDeclarant& d : file.Declarants)
        n += int(d.Declarations.size());
    return n;
}

QString TPpkDeclarationFileHelper::FileName(const TPpkDeclarationFile& file)
{
    return PpkFileName(QStringLiteral("deklaracje"), file.Year, file.Month, file.Institution,
                       TPpkFileFormatHelper::Extension(file.Format));
}

QString TPpkDeclarationFileHelper::XmlText(const TPpkDeclarationFile& file, const QDateTime& generated)
{
    return PpkDeclarationsXml(file, generated);
}

// Uses the same writer as the declarations beside a registration, so both CSV files share one
// column layout.
QString TPpkDeclarationFileHelper::CsvText(const TPpkDeclarationFile& file)
{
    return PpkDeclarationsCsv(file.Declarants);
}

// The format chosen here should agree with the extension in FileName; both are taken from the
// file's Format.
QByteArray TPpkDeclarationFileHelper::Content(const TPpkDeclarationFile& file, const QDateTime& generated)
{
    if (file.Format == pffCsv)
        return PpkEncodeCp1250(CsvText(file));
    return XmlText(file, generated).toUtf8();
}
