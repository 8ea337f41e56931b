/*
 * Converts the employment enums to and from numeric codes and Polish captions, tidies contract
 * data, and works out which terms and which days of a month a contract covers. The terms for a
 * date come in two steps: the contract supplies the starting set, then the latest change in force
 * by that date replaces it, except for the pay kind. Two constant tables hold the termination
 * codes; the code lists, the "code - text" items and the lookups read them, and a lookup can
 * recover the code from an item. Nothing here keeps state between calls: functions take records by
 * const reference and return new values or fill output arguments.
 */
#include "domain/uEmploymentContract.h"
#include "domain/uMoney.h"
#include "domain/uRecordLists.h"


namespace {
// Both pointers refer to zero-terminated UTF-16 literals, which live as long as the program, so
// entries need no cleanup. Str turns them into QString at each use.
struct TDictEntry {
    const char16_t* Code;
    const char16_t* Text;
};

// The order here is the order of the lists built from the table. A code must contain no space,
// because TerminationCodeOf cuts an item at its first space.
const TDictEntry TerminationModes[] = {
    {u"20R", u"bez wypowiedzenia przez pracownika w związku z przejściem zakładu pracy na innego pracodawcę"},
    {u"21R", u"nieuzgodnienie nowych warunków pracy i płacy po przejęciu zakładu pracy"},
    {u"22R", u"na mocy porozumienia stron"},
    {u"23R", u"wypowiedzenie przez pracodawcę"},
    {u"24R", u"wypowiedzenie przez pracownika"},
    {u"25R", u"bez wypowiedzenia przez pracodawcę - naruszenie obowiązków pracowniczych"},
    {u"26R", u"bez wypowiedzenia przez pracodawcę - popełnienie przestępstwa"},
    {u"27R", u"bez wypowiedzenia przez pracodawcę - utrata koniecznych uprawnień"},
    {u"28R", u"z upływem czasu, na który była zawarta umowa o pracę"},
    {u"29R", u"z dniem ukończenia pracy, dla której wykonania była zawarta umowa"},
    {u"30R", u"ze skróconym okresem wypowiedzenia (art. 36¹ KP albo przepisy innych ustaw)"},
    {u"31R", u"przywrócenie do pracy i zatrudnienie u innego pracodawcy"},
    {u"32R", u"bez wypowiedzenia przez pracodawcę - niezdolność do pracy dłuższa niż 3 miesiące"},
    {u"33R", u"bez wypowiedzenia przez pracodawcę - wyczerpanie okresu zasiłkowego, świadczenia rehabilitacyjnego"},
    {u"34R", u"bez wypowiedzenia przez pracodawcę - usprawiedliwiona nieobecność dłuższa niż 1 miesiąc"},
    {u"35R", u"bez wypowiedzenia przez pracownika - orzeczenie o szkodliwym wpływie pracy na zdrowie"},
    {u"36R", u"bez wypowiedzenia przez pracownika - naruszenie obowiązków przez pracodawcę"},
    {u"37R", u"w przypadkach określonych w przepisach szczególnych, innych niż w części XVI"},
    {u"38R", u"powołanie u innego pracodawcy"},
    {u"39R", u"odwołanie"},
    {u"40R", u"odwołanie bez wypowiedzenia"},
    {u"41R", u"wygaśnięcie mandatu"},
    {u"42R", u"z pracownikiem młodocianym - orzeczenie lekarskie o pracy zagrażającej zdrowiu"},
    {u"43R", u"z przyczyn niedotyczących pracownika, grupowe zwolnienie - porozumienie stron"},
    {u"44R", u"z przyczyn niedotyczących pracownika, grupowe zwolnienie - wypowiedzenie"},
    {u"45R", u"z przyczyn niedotyczących pracownika, indywidualne zwolnienie - wypowiedzenie"},
    {u"46R", u"z przyczyn niedotyczących pracownika, indywidualne zwolnienie - porozumienie stron"},
    {u"47W", u"brak powrotu do pracy po zakończeniu stosunku pracy z wyboru"},
    {u"48W", u"śmierć pracownika"},
    {u"49W", u"śmierć pracodawcy"},
    {u"50W", u"tymczasowe aresztowanie"},
    {u"51W", u"powołanie do zawodowej służby wojskowej"},
    {u"52W", u"brak powrotu do pracy po zwolnieniu z czynnej służby wojskowej"},
    {u"53W", u"w przypadkach określonych w przepisach szczególnych"},
};

// These codes are digits only while the mode codes end in a letter, so one code cannot match both
// tables. Code 550 is the entry for a legal basis typed by hand; Normalized tests for that same
// literal, so the two must change together.
const TDictEntry TerminationLegals[] = {
    {u"400", u"art. 23¹ § 4 KP (wypowiedzenie przez pracownika po przejściu zakładu pracy)"},
    {u"401", u"art. 23¹ § 5 KP (nieprzyjęcie nowych warunków po przejściu zakładu pracy)"},
    {u"402", u"art. 30 § 1 pkt 1 KP (porozumienie stron)"},
    {u"403", u"art. 30 § 1 pkt 2 KP (wypowiedzenie)"},
    {u"404", u"art. 30 § 1 pkt 3 w zw. z art. 52 § 1 pkt 1 KP"},
    {u"405", u"art. 30 § 1 pkt 3 w zw. z art. 52 § 1 pkt 2 KP"},
    {u"406", u"art. 30 § 1 pkt 3 w zw. z art. 52 § 1 pkt 3 KP"},
    {u"407", u"art. 30 § 1 pkt 4 KP (upływ czasu, na który zawarto umowę)"},
    {u"408", u"art. 30 § 1 pkt 5 KP w brzmieniu do 21.02.2016 r."},
    {u"409", u"art. 42 § 3 KP"},
    {u"410", u"art. 48 § 2 KP"},
    {u"411", u"art. 30 § 1 pkt 3 w zw. z art. 53 § 1 pkt 1 lit. a KP"},
    {u"412", u"art. 30 § 1 pkt 3 w zw. z art. 53 § 1 pkt 1 lit. b KP"},
    {u"413", u"art. 30 § 1 pkt 3 w zw. z art. 53 § 1 pkt 2 KP"},
    {u"414", u"art. 30 § 1 pkt 3 w zw. z art. 55 § 1 KP"},
    {u"415", u"art. 30 § 1 pkt 3 w zw. z art. 55 § 1¹ KP"},
    {u"416", u"art. 68³ KP"},
    {u"417", u"art. 70 § 2 KP"},
    {u"418", u"art. 70 § 3 KP"},
    {u"419", u"art. 73 § 2 KP"},
    {u"420", u"art. 201 § 2 KP"},
    {u"421", u"art. 30 § 1 pkt 2 KP w zw. z art. 1 ust. 1 ustawy o zwolnieniach grupowych (13.03.2003)"},
    {u"422", u"art. 30 § 1 pkt 2 KP w zw. z art. 10 ust. 1 ustawy o zwolnieniach grupowych (13.03.2003)"},
    {u"423", u"art. 74 KP"},
    {u"424", u"art. 63¹ § 1 KP (śmierć pracownika)"},
    {u"425", u"art. 63² § 1 KP (śmierć pracodawcy)"},
    {u"426", u"art. 66 § 1 KP (tymczasowe aresztowanie)"},
    {u"427", u"art. 63 KP w zw. z art. 18 ust. 2 ustawy o służbie wojskowej żołnierzy zawodowych"},
    {u"428", u"art. 63 KP w zw. z art. 122 ust. 1 ustawy o powszechnym obowiązku obrony RP"},
    {u"429", u"art. 30 § 1 pkt 1 KP w zw. z art. 2 ust. 1 pkt 29 lit. a ustawy o promocji zatrudnienia"},
    {u"430", u"art. 30 § 1 pkt 2 KP w zw. z art. 2 ust. 1 pkt 29 lit. a ustawy o promocji zatrudnienia"},
    {u"431", u"art. 30 § 1 pkt 1 KP w zw. z art. 2 ust. 1 pkt 29 lit. b ustawy o promocji zatrudnienia"},
    {u"432", u"art. 30 § 1 pkt 2 KP w zw. z art. 2 ust. 1 pkt 29 lit. b ustawy o promocji zatrudnienia"},
    {u"433", u"art. 30 § 1 pkt 1 KP w zw. z art. 3 ustawy o ochronie roszczeń pracowniczych"},
    {u"434", u"art. 30 § 1 pkt 2 KP w zw. z art. 3 ustawy o ochronie roszczeń pracowniczych"},
    {u"435", u"art. 30 § 1 pkt 1 KP w zw. z art. 4 ustawy o ochronie roszczeń pracowniczych"},
    {u"436", u"art. 30 § 1 pkt 2 KP w zw. z art. 4 ustawy o ochronie roszczeń pracowniczych"},
    {u"437", u"art. 30 § 1 pkt 1 KP w zw. z art. 5 ustawy o ochronie roszczeń pracowniczych"},
    {u"438", u"art. 30 § 1 pkt 2 KP w zw. z art. 5 ustawy o ochronie roszczeń pracowniczych"},
    {u"439", u"art. 30 § 1 pkt 1 KP w zw. z art. 6 ustawy o ochronie roszczeń pracowniczych"},
    {u"440", u"art. 30 § 1 pkt 2 KP w zw. z art. 6 ustawy o ochronie roszczeń pracowniczych"},
    {u"441", u"art. 30 § 1 pkt 1 KP w zw. z art. 8 ustawy o ochronie roszczeń pracowniczych"},
    {u"442", u"art. 30 § 1 pkt 2 KP w zw. z art. 8 ustawy o ochronie roszczeń pracowniczych"},
    {u"443", u"art. 30 § 1 pkt 1 KP w zw. z art. 8a ustawy o ochronie roszczeń pracowniczych"},
    {u"444", u"art. 30 § 1 pkt 2 KP w zw. z art. 8a ustawy o ochronie roszczeń pracowniczych"},
    {u"445", u"art. 27 ust. 1 pkt 2 ustawy o kuratorach sądowych"},
    {u"446", u"art. 62 ust. 1 pkt 2 ustawy o Państwowej Inspekcji Pracy"},
    {u"447", u"art. 71 ust. 1 pkt 4 ustawy o służbie cywilnej"},
    {u"448", u"art. 13 ust. 1 pkt 2 ustawy o pracownikach urzędów państwowych"},
    {u"449", u"art. 170 ust. 1 pkt 1 ustawy - Przepisy wprowadzające ustawę o Krajowej Administracji Skarbowej"},
    {u"450", u"art. 97 ust. 3 ustawy - Przepisy wprowadzające ustawę o zasadach zarządzania mieniem państwowym"},
    {u"451", u"art. 30 § 1 pkt 1 KP w okolicznościach z art. 20 ust. 1 pkt 1 lub 2 Karty Nauczyciela"},
    {u"452", u"art. 30 § 1 pkt 2 KP w okolicznościach z art. 20 ust. 1 pkt 1 lub 2 Karty Nauczyciela"},
    {u"453", u"art. 20 ust. 1 pkt 1 Karty Nauczyciela"},
    {u"454", u"art. 20 ust. 1 pkt 2 Karty Nauczyciela"},
    {u"455", u"art. 20 ust. 5c Karty Nauczyciela"},
    {u"457", u"art. 20 ust. 7 Karty Nauczyciela"},
    {u"458", u"art. 23 ust. 1 pkt 1 Karty Nauczyciela"},
    {u"459", u"art. 23 ust. 4 pkt 1 Karty Nauczyciela"},
    {u"460", u"art. 27 ust. 1 Karty Nauczyciela"},
    {u"461", u"art. 225 ust. 1, 6 i 10 ustawy - Przepisy wprowadzające ustawę - Prawo oświatowe"},
    {u"462", u"art. 225 ust. 7 pkt 1 ustawy - Przepisy wprowadzające ustawę - Prawo oświatowe"},
    {u"463", u"art. 226 ust. 1 ustawy - Przepisy wprowadzające ustawę - Prawo oświatowe"},
    {u"550", u"inna podstawa prawna (wpisz ją w opisie)"},
};

// No length is passed, so fromUtf16 reads up to the terminating zero; the argument must be
// zero-terminated. The result owns its own copy of the text.
QString Str(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// Leap years come from daysInMonth: February 2024 gives the 29th, February 2023 the 28th. For an
// impossible year or month daysInMonth is 0, so the result is an invalid date rather than an
// error.
QDate LastDayOfMonth(int year, int month)
{
    const QDate first(year, month, 1);
    return QDate(year, month, first.daysInMonth());
}
}  // namespace

// The code is the enum position plus one, so reordering the enum or inserting a value in the
// middle changes the meaning of existing codes. FromCode is the inverse and must keep the same
// offset.
int TEmploymentKindHelper::Code(TEmploymentKind value)
{
    return int(value) + 1;
}

TEmploymentKind TEmploymentKindHelper::FromCode(int code)
{
    // The range is checked before the cast, since a cast alone would accept a number that matches
    // no kind. Code 0, typical of an unset field, is rejected too. A new kind needs a higher upper
    // bound here.
    if (code < 1 || code > 3)
        throw EPayrollError(QStringLiteral("Nieznany rodzaj umowy o pracę: %1.").arg(code));
    return TEmploymentKind(code - 1);
}

QString TEmploymentKindHelper::Caption(TEmploymentKind value)
{
    switch (value) {
    case ekProbation: return QStringLiteral("Na okres próbny");
    case ekFixedTerm: return QStringLiteral("Na czas określony");
    // A value outside the enum also lands here and reads as an indefinite contract, as would a new
    // kind added without its own case.
    default: return QStringLiteral("Na czas nieokreślony");
    }
}

// Tells whether the kind requires an end date; it does not look at the dates of a contract.
// ActiveOn and PeriodInMonth ignore the kind and go by EndDate alone.
bool TEmploymentKindHelper::NeedsEndDate(TEmploymentKind value)
{
    return value == ekProbation || value == ekFixedTerm;
}

// Uses the same offset of one as the contract kind, so the enum order is fixed by the codes.
int TEmploymentPayKindHelper::Code(TEmploymentPayKind value)
{
    return int(value) + 1;
}

TEmploymentPayKind TEmploymentPayKindHelper::FromCode(int code)
{
    // Only 1 and 2 pass; 0 and negative numbers raise an error instead of falling back to monthly
    // pay.
    if (code < 1 || code > 2)
        throw EPayrollError(QStringLiteral("Nieznany sposób wynagradzania: %1.").arg(code));
    return TEmploymentPayKind(code - 1);
}

QString TEmploymentPayKindHelper::Caption(TEmploymentPayKind value)
{
    return value == epkMonthly ? QStringLiteral("Wynagrodzenie miesięczne") : QStringLiteral("Stawka godzinowa");
}

// The position plus one again; FromCode below subtracts it.
int TEmploymentCostsKindHelper::Code(TEmploymentCostsKind value)
{
    return int(value) + 1;
}

TEmploymentCostsKind TEmploymentCostsKindHelper::FromCode(int code)
{
    if (code < 1 || code > 2)
        throw EPayrollError(QStringLiteral("Nieznany rodzaj kosztów uzyskania przychodu: %1.").arg(code));
    return TEmploymentCostsKind(code - 1);
}

QString TEmploymentCostsKindHelper::Caption(TEmploymentCostsKind value)
{
    // The amounts are only part of the caption. Changing them here alters no calculation.
    return value == eckStandard ? QStringLiteral("Podstawowe (250 zł miesięcznie)")
                                : QStringLiteral("Podwyższone - pracownik dojeżdżający (300 zł miesięcznie)");
}

// The code is the enum value itself, without the offset of one used by the other enums here. So 0
// is a valid code and FromCode accepts 0 to 5.
int TEducationLevelHelper::Code(TEducationLevel value)
{
    return int(value);
}

TEducationLevel TEducationLevelHelper::FromCode(int code)
{
    if (code < 0 || code > 5)
        throw EPayrollError(QStringLiteral("Nieznany poziom wykształcenia: %1.").arg(code));
    return TEducationLevel(code);
}

QString TEducationLevelHelper::Caption(TEducationLevel value)
{
    switch (value) {
    case elNone: return QStringLiteral("Bez szkoły wliczanej do stażu");
    case elVocational: return QStringLiteral("Zasadnicza szkoła zawodowa (3 lata)");
    case elSecondaryVocational: return QStringLiteral("Średnia szkoła zawodowa (5 lat)");
    case elSecondaryGeneral: return QStringLiteral("Średnia szkoła ogólnokształcąca (4 lata)");
    case elPostSecondary: return QStringLiteral("Szkoła policealna (6 lat)");
    // Higher education is also the answer for a value out of range, whereas Years gives 0 for such
    // a value.
    default: return QStringLiteral("Szkoła wyższa (8 lat)");
    }
}

int TEducationLevelHelper::Years(TEducationLevel value)
{
    // Indexed by the enum value, so the entries must follow the enum order. The numbers do not
    // simply rise: general secondary school gives 4 years and stands after vocational secondary
    // school with 5.
    static const int years[] = {0, 3, 5, 4, 6, 8};
    const int i = int(value);
    return (i >= 0 && i <= 5) ? years[i] : 0;
}

// Builds a contract with usable defaults: indefinite, full time (1/1), paid monthly, starting on
// the day it is concluded. Both fraction parts must be set, because WorkTimeFraction treats a
// denominator below 1 as no working time. Number, position and pay amounts are left for the caller
// to fill.
TEmploymentContract NewEmploymentContract(qint32 companyId, qint32 personId, const QDate& date)
{
    TEmploymentContract c;
    c.CompanyId = companyId;
    c.PersonId = personId;
    c.Kind = ekIndefinite;
    c.ConclusionDate = date;
    c.StartDate = date;
    c.WorkTimeNumerator = 1;
    c.WorkTimeDenominator = 1;
    c.PayKind = epkMonthly;
    c.CostsKind = eckStandard;
    c.WorkTimeSystem = wtsBasic;
    c.SettlementMonths = 1;
    return c;
}

// Copies the given terms into the change, because a change holds a complete set and not just the
// differences: TermsOn takes all its fields. Leaving one unset here would wipe that term from the
// change date on. The pay kind is not copied, as it stays with the contract.
TEmploymentChange NewEmploymentChange(const TEmploymentContract& contract, const TEmploymentTerms& terms, const QDate& date)
{
    TEmploymentChange ch;
    ch.ContractId = contract.Id;
    ch.ValidFrom = date;
    ch.Position = terms.Position;
    ch.WorkTimeNumerator = terms.WorkTimeNumerator;
    ch.WorkTimeDenominator = terms.WorkTimeDenominator;
    ch.MonthlySalary = terms.MonthlySalary;
    ch.HourlyRate = terms.HourlyRate;
    return ch;
}

// Works on a copy and returns it, so the caller must use the result; the argument stays as it was.
// It only tidies and clears fields, and raises no error for codes that are not in the tables.
TEmploymentContract TEmploymentContractHelper::Normalized(const TEmploymentContract& contract)
{
    TEmploymentContract c = contract;
    c.Number = NormalizeSpaces(c.Number);
    c.Position = NormalizeSpaces(c.Position);
    c.WorkPlace = NormalizeSpaces(c.WorkPlace);
    c.Notes = c.Notes.trimmed();
    // Inner spaces are dropped as well as outer ones, so "1234 56" becomes "123456".
    c.OccupationCode = c.OccupationCode.trimmed().remove(u' ');
    c.TerminationModeCode = c.TerminationModeCode.trimmed().toUpper();
    c.TerminationLegalCode = c.TerminationLegalCode.trimmed();
    // The free text is kept only with code 550; with another code, or none, it is cleared so that
    // it cannot contradict the code. The test relies on the trimming just above: " 550 " would not
    // match before it.
    if (c.TerminationLegalCode == u"550")
        c.TerminationLegalText = NormalizeSpaces(c.TerminationLegalText);
    else
        c.TerminationLegalText.clear();
    // Zero means not set and becomes a one-month period. Other values pass through unchanged.
    if (c.SettlementMonths == 0)
        c.SettlementMonths = 1;
    // Clears the amount that does not belong to the pay kind. A contract switched from monthly to
    // hourly pay thus loses its old monthly salary instead of carrying it along unseen.
    if (c.PayKind == epkMonthly)
        c.HourlyRate = Currency();
    else
        c.MonthlySalary = Currency();
    return c;
}

// Gives the terms as agreed at the start, before any change. TermsOn starts from this set, and it
// is the only source of the pay kind there.
TEmploymentTerms TEmploymentContractHelper::InitialTerms(const TEmploymentContract& contract)
{
    TEmploymentTerms t;
    t.ValidFrom = contract.StartDate;
    t.Position = contract.Position;
    t.WorkTimeNumerator = contract.WorkTimeNumerator;
    t.WorkTimeDenominator = contract.WorkTimeDenominator;
    t.PayKind = contract.PayKind;
    t.MonthlySalary = contract.MonthlySalary;
    t.HourlyRate = contract.HourlyRate;
    return t;
}

// Both the start and the end day count as active. An invalid EndDate means the contract is
// open-ended, while an invalid StartDate means it is never active.
bool TEmploymentContractHelper::ActiveOn(const TEmploymentContract& contract, const QDate& date)
{
    if (!date.isValid() || !contract.StartDate.isValid() || date < contract.StartDate)
        return false;
    return !contract.EndDate.isValid() || date <= contract.EndDate;
}

// Returns the part of the month covered by the contract, both days included. A contract from
// 15.03.2024 with no end gives 15.03 to 31.03 for March and the whole of April. For February it
// returns false.
bool TEmploymentContractHelper::PeriodInMonth(const TEmploymentContract& contract, int year, int month, QDate& from,
                                              QDate& to)
{
    // Cleared first, so that a false result leaves invalid dates and not values from an earlier
    // call.
    from = QDate();
    to = QDate();
    if (month < 1 || month > 12 || !contract.StartDate.isValid())
        return false;
    QDate f(year, month, 1);
    QDate t = LastDayOfMonth(year, month);
    // The month is already known to be 1 to 12, so this catches a year that has no valid date,
    // such as 0.
    if (!f.isValid())
        return false;
    if (contract.StartDate > f)
        f = contract.StartDate;
    if (contract.EndDate.isValid() && contract.EndDate < t)
        t = contract.EndDate;
    // One test covers a contract starting after the month, one that ended before it, and one whose
    // end precedes its start. With a start on 02.04 and March asked for, the range would run from
    // 02.04 to 31.03, so there is no overlap.
    if (t < f)
        return false;
    from = f;
    to = t;
    return true;
}

QString TEmploymentContractHelper::DisplayText(const TEmploymentContract& contract)
{
    if (contract.PersonName.isEmpty())
        return contract.Number;
    return contract.Number + QStringLiteral(" - ") + contract.PersonName;
}

// One filled field is enough, even if the others are empty. Texts are trimmed here, so a contract
// that has not been through Normalized is judged correctly when a field holds only spaces. An
// initiator of 0 means none.
bool TEmploymentContractHelper::HasTermination(const TEmploymentContract& contract)
{
    return !contract.TerminationModeCode.trimmed().isEmpty() || !contract.TerminationLegalCode.trimmed().isEmpty() ||
           !contract.TerminationLegalText.trimmed().isEmpty() || contract.TerminationInitiatedBy != 0;
}

double TEmploymentTermsHelper::WorkTimeFraction(const TEmploymentTerms& terms)
{
    // Guards the division: a missing or negative denominator gives 0. Both numbers are converted
    // to double first, as 3/4 in whole numbers would give 0 instead of 0.75.
    if (terms.WorkTimeDenominator < 1)
        return 0.0;
    return double(terms.WorkTimeNumerator) / double(terms.WorkTimeDenominator);
}

// The fraction is shown as entered and is not reduced, so 2/4 stays "2/4".
QString TEmploymentTermsHelper::WorkTimeText(const TEmploymentTerms& terms)
{
    return QStringLiteral("%1/%2").arg(terms.WorkTimeNumerator).arg(terms.WorkTimeDenominator);
}

QString TEmploymentTermsHelper::SalaryText(const TEmploymentTerms& terms)
{
    if (terms.PayKind == epkHourly)
        return FormatMoney(terms.HourlyRate) + QStringLiteral("/godz.");
    return FormatMoney(terms.MonthlySalary);
}

// Finds the change with the latest start not after the date and lays it over the initial terms.
// With changes from 01.03 and 01.06, a date of 15.05 gives the March terms, 01.06 the June ones,
// and 10.02 the initial ones. The list may be in any order and may mix contracts, since it is
// scanned in full and filtered by contract.
TEmploymentTerms TEmploymentChangeArrayHelper::TermsOn(const TEmploymentChanges& changes,
                                                      const TEmploymentContract& contract, const QDate& date)
{
    TEmploymentTerms t = TEmploymentContractHelper::InitialTerms(contract);
    const TEmploymentChange* best = nullptr;
    for (const TEmploymentChange& ch : changes) {
        // An invalid date rules out all changes, so the initial terms come back.
        if (ch.ContractId != contract.Id || !ch.ValidFrom.isValid() || !date.isValid() || ch.ValidFrom > date)
            continue;
        // When two changes start on the same day, the one with the higher Id wins, so the result
        // does not depend on the order of the list.
        if (!best || ch.ValidFrom > best->ValidFrom || (ch.ValidFrom == best->ValidFrom && ch.Id > best->Id))
            best = &ch;
    }
    // The change replaces the whole set, zero amounts and an empty position included; values are
    // not inherited from earlier changes. PayKind is left as the contract has it, and so it
    // decides which of the two amounts applies.
    if (best) {
        t.ValidFrom = best->ValidFrom;
        t.Position = best->Position;
        t.WorkTimeNumerator = best->WorkTimeNumerator;
        t.WorkTimeDenominator = best->WorkTimeDenominator;
        t.MonthlySalary = best->MonthlySalary;
        t.HourlyRate = best->HourlyRate;
    }
    return t;
}

int TEmploymentChangeArrayHelper::IndexOfId(const TEmploymentChanges& changes, qint32 id)
{
    return int(IndexOfRecordId(changes, id));
}

int TEmploymentContractArrayHelper::IndexOfId(const TEmploymentContracts& contracts, qint32 id)
{
    return int(IndexOfRecordId(contracts, id));
}

QStringList TerminationModeCodes()
{
    QStringList r;
    for (const TDictEntry& e : TerminationModes)
        r.append(Str(e.Code));
    return r;
}

QStringList TerminationLegalCodes()
{
    QStringList r;
    for (const TDictEntry& e : TerminationLegals)
        r.append(Str(e.Code));
    return r;
}

QStringList TerminationModeItems()
{
    QStringList r;
    // TerminationCodeOf reads the code back from this text, so the code must stay first and be
    // followed by a space.
    for (const TDictEntry& e : TerminationModes)
        r.append(Str(e.Code) + QStringLiteral(" - ") + Str(e.Text));
    return r;
}

QStringList TerminationLegalItems()
{
    QStringList r;
    for (const TDictEntry& e : TerminationLegals)
        r.append(Str(e.Code) + QStringLiteral(" - ") + Str(e.Text));
    return r;
}

// Ignores case and outer spaces, so " 22r " finds the entry 22R. An empty result means the code is
// unknown, which TerminationCodeOf uses as its test; an entry with an empty text would therefore
// count as unknown.
QString TerminationModeCaption(const QString& code)
{
    const QString c = code.trimmed();
    for (const TDictEntry& e : TerminationModes)
        if (Str(e.Code).compare(c, Qt::CaseInsensitive) == 0)
            return Str(e.Text);
    return QString();
}

QString TerminationLegalCaption(const QString& code)
{
    const QString c = code.trimmed();
    // A plain comparison is enough, because these codes contain no letters.
    for (const TDictEntry& e : TerminationLegals)
        if (Str(e.Code) == c)
            return Str(e.Text);
    return QString();
}

// Accepts a list item or a bare code: "403 - art. 30..." and "403" both give "403". The part
// before the first space must be in one of the two tables, otherwise the result is empty, as it is
// for empty input. The code keeps the case it was given in, so "22r" stays "22r" until Normalized
// raises it. The caller is not told which table matched.
QString TerminationCodeOf(const QString& item)
{
    const QString t = item.trimmed();
    const qsizetype sp = t.indexOf(u' ');
    const QString part = sp < 0 ? t : t.left(sp);
    if (!TerminationModeCaption(part).isEmpty() || !TerminationLegalCaption(part).isEmpty())
        return part;
    return QString();
}

QString TerminationInitiatorCaption(int value)
{
    if (value == 1)
        return QStringLiteral("pracownik");
    if (value == 2)
        return QStringLiteral("pracodawca");
    // Zero, the value HasTermination reads as no initiator, ends here together with unknown
    // numbers, and the caption is empty.
    return QString();
}
