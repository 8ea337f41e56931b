/*
 * Builds one KEDU text from a list of registrations, or refuses the whole list with one exception
 * that names every problem found. BuildRegistrationKedu first collects the findings on the payer
 * and on each registration; only when there are none does it create a writer and pass each
 * registration, by its kind, to WriteZua, WriteZza or WriteZwua. These share the helper blocks for
 * identity, personal data and addresses and append to the same writer, so the order of calls is
 * the order of tags. They report no problems themselves and rely on the validation having run
 * before.
 */
#include "declarations/uKeduRegistration.h"

#include "base/uDateTexts.h"
#include "declarations/uFormSchemaCheck.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uIdentifiers.h"
#include "domain/uMoney.h"

#include <QRegularExpression>

// A kind added to the enum counts as a KEDU document until it is excluded here.
bool IsKeduRegistration(TZusRegistrationKind kind) { return kind != TZusRegistrationKind::crkRud; }

QString RegistrationKindCode(TZusRegistrationKind kind)
{
    switch (kind) {
    case TZusRegistrationKind::crkZua: return QStringLiteral("ZUA");
    case TZusRegistrationKind::crkZza: return QStringLiteral("ZZA");
    case TZusRegistrationKind::crkZwua: return QStringLiteral("ZWUA");
    case TZusRegistrationKind::crkRud: return QStringLiteral("RUD");
    }
    // Reached by a value outside the four cases, for example a number cast to the enum; the
    // message shows that number.
    throw EArgumentOutOfRangeException(QStringLiteral("Nieznany rodzaj zgłoszenia do ZUS (%1).").arg(int(kind)));
}

namespace {

// The tag name of a numbered field: P(7) gives "p7".
const QString P(int n) { return QStringLiteral("p%1").arg(n); }

QString IsoDate(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QDate BirthDateOrPesel(const TContractPerson& p)
{
    // A stored date wins over the one held in the PESEL. The result of the attempt is not looked
    // at, so callers have to test the returned date for null.
    if (!p.BirthDate.isNull())
        return p.BirthDate;
    QDate d;
    TryPeselBirthDate(p.Pesel, d);
    return d;
}

// Starts each message about a registration, so that lines from different people can be told apart
// in one list. A ZWUA with contract number 12/2025 and no name gives "osoba bez nazwiska (ZWUA
// 12/2025)". Both texts go into a single arg call, which keeps a "%1" typed into a name from being
// replaced.
QString Label(const TPayerRegistration& r)
{
    QString name = TContractPersonHelper::NameLastFirst(r.Person);
    if (name.isEmpty())
        name = QStringLiteral("osoba bez nazwiska");
    QString kind = RegistrationKindCode(r.Kind);
    if (!r.ContractNumber.isEmpty())
        kind += u' ' + r.ContractNumber;
    return QStringLiteral("%1 (%2)").arg(name, kind);
}

// The first character that a name may not hold, or an empty text.
QString BadCharacter(const QString& text, bool hyphenAllowed)
{
    // isLetter accepts Polish letters too, while a digit, a full stop or a long dash is returned
    // as the offender. An empty text passes here; a missing last or first name has its own message
    // in ValidateRegistration.
    for (QChar c : text.trimmed())
        if (!(c.isLetter() || c == u' ' || c == u'\'' || (hyphenAllowed && c == u'-')))
            return QString(c);
    return {};
}

// Stops at the first finding, so one call gives at most one message. The hyphen is allowed in the
// last name only: "A-B" passes there and is reported as a first name.
QString CheckNameCharacters(const QString& lastName, const QString& firstName)
{
    QString c = BadCharacter(lastName, true);
    if (!c.isEmpty())
        return QStringLiteral("niedozwolony znak „%1” w nazwisku (tylko litery, spacja, kreska, apostrof)").arg(c);
    c = BadCharacter(firstName, false);
    if (!c.isEmpty())
        return QStringLiteral("niedozwolony znak „%1” w imieniu (tylko litery, spacja, apostrof)").arg(c);
    return {};
}

// Street and flat number are not asked for: when they are empty, the writer leaves their tags out.
void ValidateAddress(QStringList& list, const TPersonAddress& a, const QString& label)
{
    // The hyphen is optional because WriteAddressBlock keeps only the digits: "00-950" and "00950"
    // both end up as "00950".
    static const QRegularExpression postal(QStringLiteral("^\\d{2}-?\\d{3}$"));
    if (!postal.match(a.PostalCode.trimmed()).hasMatch())
        list << QStringLiteral("%1: kod pocztowy ma postać 00-000.").arg(label);
    if (a.City.trimmed().isEmpty())
        list << QStringLiteral("%1: brak miejscowości.").arg(label);
    if (a.Commune.trimmed().isEmpty())
        list << QStringLiteral("%1: brak gminy / dzielnicy (wymagana w zgłoszeniu do ZUS).").arg(label);
    if (a.HouseNumber.trimmed().isEmpty())
        list << QStringLiteral("%1: brak numeru domu.").arg(label);
}

// Compares the first four digits only, so "0110 00" and "011000" give the same answer whatever the
// last two digits are.
bool IsEmployeeTitle(const QString& code)
{
    const QString head = KeepDigits(code).left(4);
    return head == u"0110" || head == u"0111" || head == u"0120" || head == u"0125" || head == u"0126";
}

// Decides both whether termination data is demanded and whether it is written, so the two cannot
// drift apart. A payroll ZWUA with reason 100 and title 0110 00 gets the block; with title 0411 00
// or reason 600 it does not, and its termination data is then neither checked nor written.
bool NeedsTerminationBlock(const TPayerRegistration& r)
{
    return r.Kind == TZusRegistrationKind::crkZwua && r.Source == TPayerZusSource::pzsPayroll
        && (r.ReasonCode == u"100" || r.ReasonCode == u"500") && IsEmployeeTitle(r.InsuranceCode);
}

void WriteInsuredIdentity(TPayerKeduWriter& w, const TContractPerson& p)
{
    w.Open(QStringLiteral("III"));
    w.Value(P(1), KeepDigits(p.Pesel));
    w.Value(P(5), TPayerKeduWriter::Text(p.LastName, 31, true));
    w.Value(P(6), TPayerKeduWriter::Text(p.FirstName, 22, true));
    // The same choice of date that the validation tested, so a person with no stored date still
    // gets the one from the PESEL.
    w.Date(P(7), BirthDateOrPesel(p));
    w.Close(QStringLiteral("III"));
}

void WriteInsuredPersonalData(TPayerKeduWriter& w, const TContractPerson& p)
{
    w.Open(QStringLiteral("IV"));
    // Second name and family name are optional; an empty one produces no tag.
    w.Value(P(1), TPayerKeduWriter::Text(p.SecondName, 22, true));
    w.Value(P(2), TPayerKeduWriter::Text(p.FamilyName, 31, true));
    // A blank citizenship is written as Polish, without any message to the user.
    const QString citizenship = p.Citizenship.trimmed().isEmpty() ? QStringLiteral("POLSKIE") : p.Citizenship;
    w.Value(P(3), TPayerKeduWriter::Text(citizenship, 22, true));
    w.Value(P(4), TContractPersonHelper::IsFemale(p) ? QStringLiteral("K") : QStringLiteral("M"));
    w.Close(QStringLiteral("IV"));
}

void WriteAddressBlock(TPayerKeduWriter& w, const QString& name, const TPersonAddress& a, const QString& phone)
{
    w.Open(name);
    w.Value(P(1), KeepDigits(a.PostalCode));
    w.Value(P(2), TPayerKeduWriter::Text(a.City, 26, true));
    w.Value(P(3), TPayerKeduWriter::Text(a.Commune, 26, true));
    w.Value(P(4), TPayerKeduWriter::Text(a.Street, 30, true));
    w.Value(P(5), TPayerKeduWriter::Text(a.HouseNumber, 7, true));
    w.Value(P(6), TPayerKeduWriter::Text(a.FlatNumber, 7, true));
    // A number longer than 12 digits is left out, not cut, since a shortened one would be a
    // different number. "+48 123 456 789" gives 11 digits and is written.
    const QString digits = KeepDigits(phone);
    if (digits.size() <= 12)
        w.Value(P(7), digits);
    w.Close(name);
}

void WriteAddressBlocks(TPayerKeduWriter& w, const TContractPerson& p, const QString& first, const QString& second)
{
    // With a registered address, that one goes into the first block with the phone, and the
    // residence into the second. Without it, the residence takes the first block and the second is
    // not written at all. ValidateRegistration makes the same distinction, so change both
    // together.
    const bool registered = !TPersonAddressHelper::IsEmpty(p.Registered);
    WriteAddressBlock(w, first, registered ? p.Registered : TContractPersonHelper::ResidenceAddress(p), p.Phone);
    if (registered)
        WriteAddressBlock(w, second, TContractPersonHelper::ResidenceAddress(p), QString());
}

// The kind of insurance decides which of the blocks VI and VIII appear. The writer does not sort
// anything, so the blocks must be opened here in the order the form has them.
void WriteZua(TPayerKeduWriter& w, const TPayerKeduPayer& payer, const TPayerRegistration& r, const TContractPerson& p,
              const QDate& fillDate)
{
    const bool fromPayroll = r.Source == TPayerZusSource::pzsPayroll;
    const bool obligatory = r.Insurance == TContractInsurance::ciObligatory;
    const bool voluntary = r.Insurance == TContractInsurance::ciVoluntary;
    // Obligatory insurance brings the accident one with it; voluntary insurance does so only for
    // work at the payer's premises. Such a voluntary contract therefore gets block VI with p2, p3
    // and p4 false and p5 true, besides its block VIII.
    const bool accident = obligatory || (voluntary && r.Civil.Contract.AtPayerPremises);
    // A change of data keeps the day the insurance began, when it is known. With InsuredFrom
    // 2025-03-01 and EventDate 2025-06-10, a change writes 2025-03-01 in blocks VI, VII and VIII,
    // and a new registration writes 2025-06-10.
    const QDate date = r.DataChange && !r.InsuredFrom.isNull() ? r.InsuredFrom : r.EventDate;
    w.BeginDocument(QStringLiteral("ZUSZUA"));
    w.Open(QStringLiteral("I"));
    // Exactly one of the two fields is written, and they differ in form: p2 holds the digit "1",
    // p1 the word "true".
    if (r.DataChange)
        w.Value(P(2), QStringLiteral("1"));
    else
        w.Flag(P(1), true);
    w.Close(QStringLiteral("I"));
    w.Payer(payer);
    WriteInsuredIdentity(w, p);
    WriteInsuredPersonalData(w, p);
    w.Open(QStringLiteral("V"));
    w.InsuranceTitle(P(1), r.InsuranceCode);
    w.Close(QStringLiteral("V"));
    if (obligatory || accident) {
        w.Open(QStringLiteral("VI"));
        w.Date(P(1), date);
        // Flag writes "false" as well, so p2 to p5 are all present whenever the block is.
        w.Flag(P(2), obligatory);
        w.Flag(P(3), obligatory);
        w.Flag(P(4), obligatory && fromPayroll);
        w.Flag(P(5), accident);
        w.Close(QStringLiteral("VI"));
    }
    w.Open(QStringLiteral("VII"));
    w.Date(P(1), date);
    w.Value(P(2), p.NfzBranch);
    w.Close(QStringLiteral("VII"));
    // The choice of voluntary sickness insurance is ignored for payroll registrations. For an
    // obligatory contract of another source it opens block VIII with p5 and p6 alone.
    const bool voluntarySickness = r.VoluntarySickness && !fromPayroll;
    if (voluntary || voluntarySickness) {
        w.Open(QStringLiteral("VIII"));
        if (voluntary) {
            w.Flag(P(1), true);
            w.Date(P(2), date);
            w.Flag(P(3), true);
            w.Date(P(4), date);
        }
        if (voluntarySickness) {
            w.Flag(P(5), true);
            w.Date(P(6), date);
        }
        w.Close(QStringLiteral("VIII"));
    }
    w.Open(QStringLiteral("X"));
    w.Value(P(1), r.OccupationCode.trimmed());
    w.Close(QStringLiteral("X"));
    WriteAddressBlocks(w, p, QStringLiteral("XI"), QStringLiteral("XII"));
    w.Open(QStringLiteral("XIV"));
    w.Date(P(1), fillDate);
    w.Close(QStringLiteral("XIV"));
    w.Close(QStringLiteral("ZUSZUA"));
}

// The counterpart of WriteZua for health insurance alone: there are no social insurance blocks,
// the occupation code stands beside the title in block V, and the addresses go to blocks VIII and
// IX.
void WriteZza(TPayerKeduWriter& w, const TPayerKeduPayer& payer, const TPayerRegistration& r, const TContractPerson& p,
              const QDate& fillDate)
{
    w.BeginDocument(QStringLiteral("ZUSZZA"));
    w.Open(QStringLiteral("I"));
    w.Flag(P(1), true);
    w.Close(QStringLiteral("I"));
    w.Payer(payer);
    WriteInsuredIdentity(w, p);
    WriteInsuredPersonalData(w, p);
    w.Open(QStringLiteral("V"));
    w.InsuranceTitle(P(1), r.InsuranceCode);
    w.Value(P(2), r.OccupationCode.trimmed());
    w.Close(QStringLiteral("V"));
    w.Open(QStringLiteral("VI"));
    w.Date(P(1), r.EventDate);
    w.Value(P(2), p.NfzBranch);
    w.Close(QStringLiteral("VI"));
    WriteAddressBlocks(w, p, QStringLiteral("VIII"), QStringLiteral("IX"));
    w.Open(QStringLiteral("XI"));
    w.Date(P(1), fillDate);
    w.Close(QStringLiteral("XI"));
    w.Close(QStringLiteral("ZUSZZA"));
}

// Carries the identity but no personal data, address or NFZ branch, which is why
// ValidateRegistration does not ask for those with this kind.
void WriteZwua(TPayerKeduWriter& w, const TPayerKeduPayer& payer, const TPayerRegistration& r, const TContractPerson& p,
               const QDate& fillDate)
{
    w.BeginDocument(QStringLiteral("ZUSZWUA"));
    w.Open(QStringLiteral("I"));
    w.Flag(P(1), true);
    w.Close(QStringLiteral("I"));
    w.Payer(payer);
    WriteInsuredIdentity(w, p);
    w.Open(QStringLiteral("IV"));
    w.InsuranceTitle(P(1), r.InsuranceCode);
    w.Date(P(2), r.EventDate);
    w.Value(P(3), r.ReasonCode);
    w.Close(QStringLiteral("IV"));
    if (NeedsTerminationBlock(r)) {
        const TPayerTermination& t = r.Termination;
        w.Open(QStringLiteral("V"));
        w.Date(P(1), t.EndDate);
        w.Value(P(2), TPayerKeduWriter::Text(t.ModeCode, 3, true));
        w.Value(P(3), TPayerKeduWriter::Text(t.LegalBasisCode, 3, true));
        // The text of the legal basis belongs to code 550 only; text stored with another code
        // stays out of the file.
        if (t.LegalBasisCode.trimmed() == u"550")
            w.Value(P(4), TPayerKeduWriter::Text(t.LegalBasisText, 72, true));
        // Integer would write a 0 too; the validation, which admits only 1 and 2, keeps an unset
        // side out of the file.
        w.Integer(P(5), t.InitiatedBy);
        w.Close(QStringLiteral("V"));
    }
    w.Open(QStringLiteral("VI"));
    w.Date(P(1), fillDate);
    w.Close(QStringLiteral("VI"));
    w.Close(QStringLiteral("ZUSZWUA"));
}

}  // namespace

QString RegistrationKeduFileName(const TPayerKeduPayer& payer, const TPayerRegistrations& list, const QDate& date)
{
    const QString id = payer.Nip.isEmpty() ? payer.Pesel : payer.Nip;
    // A single registration is named after its own kind, event date and person. Otherwise the name
    // takes the date passed in and the number of registrations, so three of them on 2025-03-14 end
    // in "ZGLOSZENIA_2025-03-14_3.xml".
    if (list.size() == 1) {
        const TPayerRegistration& r = list.first();
        return QStringLiteral("ZUS_%1_%2_%3_%4.xml")
            .arg(id, RegistrationKindCode(r.Kind), IsoDate(r.EventDate), KeepDigits(r.Person.Pesel));
    }
    return QStringLiteral("ZUS_%1_ZGLOSZENIA_%2_%3.xml").arg(id, IsoDate(date)).arg(list.size());
}

QStringList ValidateRegistration(const TPayerRegistration& registration, const QDate& fillDate)
{
    const TPayerRegistration& r = registration;
    const QString L = Label(r);
    // Returns before the other checks, as nothing of a RUD would be written. Its one message is
    // enough to make BuildRegistrationKedu refuse the whole list.
    if (r.Kind == TZusRegistrationKind::crkRud)
        return {L + QStringLiteral(": zgłoszenie umowy o dzieło (RUD) składa się w PUE ZUS - nie ma go ")
                + QStringLiteral("w pliku KEDU.")};
    // The checks look at the normalized person because that is also what gets written.
    const TContractPerson p = TContractPersonHelper::Normalized(r.Person);
    QStringList list;
    if (!IsValidPesel(p.Pesel))
        list << L + QStringLiteral(": brak poprawnego PESEL-u.");
    if (p.LastName.isEmpty())
        list << L + QStringLiteral(": brak nazwiska.");
    if (p.FirstName.isEmpty())
        list << L + QStringLiteral(": brak imienia.");
    // The family and second names are examined only when the main pair has no bad character, so a
    // registration gets at most one message of this sort.
    QString finding = CheckNameCharacters(p.LastName, p.FirstName);
    if (finding.isEmpty())
        finding = CheckNameCharacters(p.FamilyName, p.SecondName);
    if (!finding.isEmpty())
        list << L + QStringLiteral(": ") + finding + u'.';
    // Without a stored date, birth is itself taken from the PESEL and cannot disagree with it; the
    // comparison matters for a stored date, such as 1990-05-02 against 1990-05-03. It is skipped
    // while fromPesel is null. A birth on the filling date passes.
    const QDate birth = BirthDateOrPesel(p);
    QDate fromPesel;
    TryPeselBirthDate(p.Pesel, fromPesel);
    if (birth.isNull())
        list << L + QStringLiteral(": brak daty urodzenia.");
    else if (birth > fillDate)
        list << L + QStringLiteral(": data urodzenia nie może być późniejsza niż data wypełnienia.");
    else if (!fromPesel.isNull() && fromPesel != birth)
        list << QStringLiteral("%1: data urodzenia %2 nie zgadza się z numerem PESEL (%3).")
                    .arg(L, FormatAppDate(birth), FormatAppDate(fromPesel));
    // Counted after dropping everything but digits, so "0110 00" passes. InsuranceTitle later
    // splits the six digits into 4, 1 and 1.
    if (KeepDigits(r.InsuranceCode).size() != 6)
        list << L + QStringLiteral(": brak kodu tytułu ubezpieczenia (6 cyfr).");
    if (r.EventDate.isNull())
        list << L + QStringLiteral(": brak daty ")
                + (r.Kind == TZusRegistrationKind::crkZwua ? QStringLiteral("wyrejestrowania.")
                                                           : QStringLiteral("powstania obowiązku ubezpieczeń."));
    // Everything that only ZUA and ZZA need is checked in this branch, which ends with its own
    // return; the code after it sees ZWUA alone.
    if (r.Kind != TZusRegistrationKind::crkZwua) {
        // The kind of form must agree with the insurance: ZUA needs a social part, ZZA health
        // insurance and nothing else.
        if (r.Kind == TZusRegistrationKind::crkZua && !TContractInsuranceHelper::HasSocial(r.Insurance))
            list << L + QStringLiteral(": zgłoszenie ZUA dotyczy ubezpieczeń społecznych - przy samym zdrowotnym składa się ZZA.");
        if (r.Kind == TZusRegistrationKind::crkZza && r.Insurance != TContractInsurance::ciHealthOnly)
            list << L + QStringLiteral(": zgłoszenie ZZA dotyczy tylko ubezpieczenia zdrowotnego.");
        if (!IsValidNfzBranch(p.NfzBranch))
            list << L + QStringLiteral(": brak oddziału NFZ (01R-16R) w danych osoby.");
        if (!TContractPersonHelper::HasPolishAddress(p))
            list << L + QStringLiteral(": adres zamieszkania za granicą - zgłoszenie przygotuj w programie Płatnik / eZUS.");
        if (!TPersonAddressHelper::IsEmpty(p.Registered)) {
            ValidateAddress(list, p.Registered, L + QStringLiteral(" - adres zameldowania"));
            ValidateAddress(list, TContractPersonHelper::ResidenceAddress(p), L + QStringLiteral(" - adres zamieszkania"));
        } else {
            ValidateAddress(list, TContractPersonHelper::ResidenceAddress(p),
                            L + QStringLiteral(" - adres zamieszkania (zameldowania)"));
        }
        const QString occupation = r.OccupationCode.trimmed();
        // A code that is present but wrong, such as "12345", gets a message about its form; a
        // missing one gets a message naming the contract where it has to be entered.
        if (!IsValidOccupationCode(occupation)) {
            if (!occupation.isEmpty())
                list << L + QStringLiteral(": kod wykonywanego zawodu ma 6 cyfr (klasyfikacja zawodów i specjalności).");
            else if (r.Source == TPayerZusSource::pzsPayroll)
                list << L + QStringLiteral(": brak kodu zawodu w umowie o pracę.");
            else
                list << L + QStringLiteral(": brak kodu zawodu w umowie zlecenia (zakładka Zgłoszenia umowy).");
        }
        return list;
    }
    static const QRegularExpression reason(QStringLiteral("^\\d{3}$"));
    // Matched without trimming, because NeedsTerminationBlock and WriteZwua use the code as
    // stored: "100 " is reported.
    if (!reason.match(r.ReasonCode).hasMatch())
        list << L + QStringLiteral(": brak kodu przyczyny wyrejestrowania.");
    if (NeedsTerminationBlock(r)) {
        const TPayerTermination& t = r.Termination;
        // Termination data that is empty altogether gives one message instead of one for each
        // field.
        if (TPayerTerminationHelper::IsEmpty(t)) {
            list << L + QStringLiteral(": brak danych rozwiązania umowy o pracę (ZWUA blok V - okno umowy, zakładka „Rozwiązanie”: ")
                        + QStringLiteral("tryb, podstawa prawna, strona inicjująca).");
        } else {
            // The deregistration falls on the day after the employment ends: an end on 2025-03-31
            // requires an event date of 2025-04-01. With no event date there is nothing to
            // compare, and that gap is already in the list.
            if (t.EndDate.isNull())
                list << L + QStringLiteral(": brak daty rozwiązania / wygaśnięcia stosunku pracy.");
            else if (!r.EventDate.isNull() && r.EventDate != t.EndDate.addDays(1))
                list << QStringLiteral("%1: data rozwiązania stosunku pracy (%2) to dzień przed wyrejestrowaniem (%3).")
                            .arg(L, FormatAppDate(t.EndDate), FormatAppDate(r.EventDate));
            static const QRegularExpression mode(QStringLiteral("^\\d{2}[RW]$"));
            // Put in upper case as the writer will do, so "22r" is accepted and written as "22R".
            if (!mode.match(t.ModeCode.trimmed().toUpper()).hasMatch())
                list << L + QStringLiteral(": kod trybu rozwiązania / wygaśnięcia stosunku pracy ma postać np. 22R, 23R, 48W.");
            const QString legal = t.LegalBasisCode.trimmed();
            if (!reason.match(legal).hasMatch())
                list << L + QStringLiteral(": brak kodu podstawy prawnej rozwiązania stosunku pracy (np. 402, 403, 407).");
            else if (legal == u"550" && t.LegalBasisText.trimmed().isEmpty())
                list << L + QStringLiteral(": przy kodzie podstawy prawnej 550 podaj podstawę prawną tekstem.");
            if (t.InitiatedBy != 1 && t.InitiatedBy != 2)
                list << L + QStringLiteral(": brak strony inicjującej rozwiązanie stosunku pracy (pracownik / pracodawca).");
        }
    }
    return list;
}

QString BuildRegistrationKedu(const TPayerKeduPayer& payer, const TPayerRegistrations& list,
                              const TPayerKeduProgram& program, const QDate& fillDate)
{
    // Problems are gathered, not thrown one at a time: the payer's come first, then those of each
    // registration in list order.
    QStringList problems = ValidateKeduPayer(payer);
    if (list.isEmpty())
        problems << QStringLiteral("Brak zgłoszeń do zapisania w pliku.");
    for (const TPayerRegistration& r : list)
        problems += ValidateRegistration(r, fillDate);
    if (!problems.isEmpty())
        throw EPayerKeduError(QStringLiteral("Plik KEDU zgłoszeń - brakujące dane:\r\n")
                              + problems.join(QStringLiteral("\r\n")));
    TPayerKeduWriter w;
    w.BeginKedu(program);
    for (const TPayerRegistration& r : list) {
        // Normalized again, since ValidateRegistration worked on a copy of its own.
        const TContractPerson p = TContractPersonHelper::Normalized(r.Person);
        switch (r.Kind) {
        case TZusRegistrationKind::crkZua: WriteZua(w, payer, r, p, fillDate); break;
        case TZusRegistrationKind::crkZza: WriteZza(w, payer, r, p, fillDate); break;
        case TZusRegistrationKind::crkZwua: WriteZwua(w, payer, r, p, fillDate); break;
        // Not reached with a RUD in the list, because the validation has refused it by then.
        case TZusRegistrationKind::crkRud: break;
        }
    }
    // The root tag has to be closed before the schema check, which needs the complete text.
    const QString xml = w.EndKedu();
    RequireValidKedu(xml);
    return xml;
}
