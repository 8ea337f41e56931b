/*
 * Works out whether a person has PPK contributions on a day and at what rates, dates the enrolment
 * and re-enrolment steps, and checks settings and entries field by field. Dated lists go through
 * IndexInForce, which picks a single record; PpkRatesForPerson then joins the person's entry, the
 * resignation rules and the settings of that day. Validation looks at a normalized copy, so its
 * verdict holds for what Normalized returns, not for the raw input. No state is kept between
 * calls.
 */
#include "domain/uPpkRules.h"

#include "domain/uIdentifiers.h"
#include "domain/uMoney.h"

namespace {

// The second argument of fromParts counts ten-thousandths: (1, 5000) is 1.5 and (0, 5000) is 0.5.
// The values are percentages, not fractions.
const Currency EmployerBasicRate = Currency::fromParts(1, 5000);  // 1.5 % for everybody
const Currency MaxEmployerExtra = Currency::fromParts(2, 5000);
const Currency MaxEmployeeRate = Currency::fromInt(2);
const Currency MinEmployeeBasic = Currency::fromParts(0, 5000);
// The text limits are compared with QString::length after trimming, so they count UTF-16 units
// without the outer blanks.
constexpr int MaxInstitutionLength = 200;
constexpr int MaxContractNumberLength = 50;
constexpr int MaxNotesLength = 500;

// Picks the entry in force on the day among those accepted by `take`: the
// latest start not after the day, of equal days the higher id.
template <typename T, typename Start, typename Take>
int IndexInForce(const QList<T>& list, const QDate& day, Start start, Take take)
{
    int best = -1;
    for (int i = 0; i < int(list.size()); ++i) {
        const T& e = list[i];
        const QDate from = start(e);
        // A null start or a null day matches nothing, while a start equal to the day does match.
        if (!take(e) || !from.isValid() || !day.isValid() || from > day)
            continue;
        if (best < 0) {
            best = i;
            continue;
        }
        const QDate bestFrom = start(list[best]);
        // The list need not be sorted. Two entries from 1 May with Ids 4 and 9 give 9 in either
        // order, and an entry with Id 0 loses to a numbered one of the same day.
        if (from > bestFrom || (from == bestFrom && e.Id > list[best].Id))
            best = i;
    }
    return best;
}

QDate MonthStart(const QDate& d) { return QDate(d.year(), d.month(), 1); }

}  // namespace

// The code follows the order of the enumerators, so reordering them or inserting one in the middle
// would change the meaning of codes already stored.
int TPpkFileFormatHelper::Code(TPpkFileFormat value) { return int(value) + 1; }

TPpkFileFormat TPpkFileFormatHelper::FromCode(int code) { return code == 2 ? pffCsv : pffXml; }

QString TPpkFileFormatHelper::Caption(TPpkFileFormat value)
{
    switch (value) {
    case pffXml: return QStringLiteral("XML (plik .PPK, UTF-8)");
    case pffCsv: return QStringLiteral("CSV (średnik, Windows-1250, wiersz nagłówków)");
    }
    // Reached only by a value outside the enumeration, such as an unchecked cast; FromCode cannot
    // produce one.
    throw EPayrollError(QStringLiteral("Nieznany format pliku PPK: %1.").arg(int(value)));
}

QString TPpkFileFormatHelper::Extension(TPpkFileFormat value)
{
    switch (value) {
    case pffXml: return QStringLiteral(".PPK");
    case pffCsv: return QStringLiteral(".csv");
    }
    throw EPayrollError(QStringLiteral("Nieznany format pliku PPK: %1.").arg(int(value)));
}

int TPpkIncomeMomentHelper::Code(TPpkIncomeMoment value) { return int(value) + 1; }

TPpkIncomeMoment TPpkIncomeMomentHelper::FromCode(int code) { return code == 2 ? pimSameMonth : pimNextMonth; }

QString TPpkIncomeMomentHelper::Caption(TPpkIncomeMoment value)
{
    switch (value) {
    case pimNextMonth:
        return QStringLiteral("W miesiącu następnym (wpłata do instytucji do 15. dnia - przychód z wynagrodzeniem "
                              "wypłaconym w tym miesiącu)");
    case pimSameMonth:
        return QStringLiteral("W miesiącu wypłaty wynagrodzenia (wpłata do instytucji w tym samym miesiącu)");
    }
    throw EPayrollError(QStringLiteral("Nieznany moment przychodu z wpłaty PPK pracodawcy: %1.").arg(int(value)));
}

// Id stays 0, so TPpkSettingsHelper::IsEmpty takes the new record for "no settings" until it gets
// an Id. The file format and the income moment keep their struct defaults.
TPpkSettings NewPpkSettings(qint32 companyId, const QDate& day)
{
    TPpkSettings s;
    s.CompanyId = companyId;
    s.ValidFrom = day;
    return s;
}

TPpkMember NewPpkMember(qint32 companyId, qint32 personId, const QDate& day)
{
    TPpkMember m;
    m.CompanyId = companyId;
    m.PersonId = personId;
    m.DateFrom = day;
    // The struct default would be a zero rate, which ValidatePpkMember refuses as below 0.5 %.
    m.EmployeeBasic = Currency::fromInt(2);
    return m;
}

TPpkSettings TPpkSettingsHelper::Normalized(const TPpkSettings& settings)
{
    TPpkSettings s = settings;
    s.Institution = TrimBlanks(s.Institution);
    s.ContractNumber = TrimBlanks(s.ContractNumber);
    s.Notes = TrimBlanks(s.Notes);
    // Spaces inside the number go too: "12 3456" becomes "123456" before the account check sees
    // it.
    s.Account = TrimBlanks(s.Account).remove(QLatin1Char(' '));
    return s;
}

TPpkMember TPpkMemberHelper::Normalized(const TPpkMember& member)
{
    TPpkMember m = member;
    m.Notes = TrimBlanks(m.Notes);
    // Without the flag PpkRatesForPerson takes the company's rate, so a leftover own rate is
    // zeroed here and cannot fail the range check.
    if (!m.EmployerExtraOwn)
        m.EmployerExtra = Currency();
    return m;
}

bool TPpkMemberHelper::ResignedBeforeStart(const TPpkMember& member)
{
    // A resignation stops its whole month, so an entry from 10 May resigned on 20 May never
    // contributes (1 May is not after 10 May). Resigned on 3 June, it had contributed in May, and
    // the result is false.
    return member.ResignDate.isValid() && member.DateFrom.isValid() && MonthStart(member.ResignDate) <= member.DateFrom;
}

int TPpkSettingsArrayHelper::IndexOf(const TPpkSettingsList& list, qint32 id)
{
    for (int i = 0; i < int(list.size()); ++i)
        if (list[i].Id == id)
            return i;
    return -1;
}

TPpkSettings TPpkSettingsArrayHelper::ValidOn(const TPpkSettingsList& list, const QDate& day)
{
    // CompanyId is not compared, so the list must hold the settings of one company only.
    const int i = IndexInForce(list, day, [](const TPpkSettings& s) { return s.ValidFrom; },
                               [](const TPpkSettings&) { return true; });
    return i < 0 ? TPpkSettings() : list[i];
}

int TPpkMemberArrayHelper::IndexOf(const TPpkMembers& list, qint32 id)
{
    for (int i = 0; i < int(list.size()); ++i)
        if (list[i].Id == id)
            return i;
    return -1;
}

TPpkMembers TPpkMemberArrayHelper::OfPerson(const TPpkMembers& list, qint32 personId)
{
    TPpkMembers result;
    for (const TPpkMember& m : list)
        if (m.PersonId == personId)
            result.append(m);
    return result;
}

bool TPpkMemberArrayHelper::InForce(const TPpkMembers& list, qint32 personId, const QDate& day, TPpkMember& member)
{
    // The person filter runs inside the pick, so a later entry of somebody else cannot displace
    // this person's entry.
    const int i = IndexInForce(list, day, [](const TPpkMember& m) { return m.DateFrom; },
                               [personId](const TPpkMember& m) { return m.PersonId == personId; });
    // The output is overwritten in both outcomes; whatever the caller held there is lost even when
    // the result is false.
    member = i < 0 ? TPpkMember() : list[i];
    return i >= 0;
}

bool TPpkMemberArrayHelper::Latest(const TPpkMembers& list, qint32 personId, TPpkMember& member)
{
    // The far day also lets in entries that have yet to start, which InForce for the current day
    // would pass over.
    return InForce(list, personId, QDate(2099, 12, 31), member);
}

bool PpkAgeReached(const QDate& birthDate, const QDate& day, int years)
{
    if (!birthDate.isValid() || !day.isValid())
        return false;
    // The day the age is reached already counts.
    return day >= DateAtAge(birthDate, years);
}

QDate PpkReenrolmentDate(const QDate& resignDate)
{
    // The law re-enrols every four years from 2023; a resignation up to the
    // end of February still counts for that year's re-enrolment.
    int year = 2023;
    // A resignation on 28 February 2023 keeps 2023, one on 1 March 2023 moves to 2027. A null date
    // skips the loop and gives 1 April 2023.
    while (resignDate.isValid() && QDate(year, 3, 1) <= resignDate)
        year += 4;
    return QDate(year, 4, 1);
}

QDate PpkReenrolmentNoticeDate(const QDate& day)
{
    if (!day.isValid())
        return QDate();
    // Stepping back from 1 March gives 28 or 29 February without a leap year test.
    return QDate(day.year(), 3, 1).addDays(-1);
}

TPpkRates PpkRatesForPerson(const TPpkMembers& members, const TPpkSettingsList& settings,
                            const TContractPerson& person, const QDate& day)
{
    // The untouched record, with Active false, is the answer of every early return below.
    TPpkRates rates;
    TPpkMember entry;
    if (!TPpkMemberArrayHelper::InForce(members, person.Id, day, entry))
        return rates;
    bool reenrolled = false;
    // The comparison is with the start of the month, not the declaration itself: a resignation of
    // 10 May 2024 already stops 3 May 2024, and the stop lasts until 1 April 2027.
    if (entry.ResignDate.isValid() && day >= MonthStart(entry.ResignDate)) {
        // Contributions stop for the whole month of the declaration and stay
        // stopped until the re-enrolment; nobody is re-enrolled at 55 or more.
        const QDate reenrolment = PpkReenrolmentDate(entry.ResignDate);
        // Age is measured on the re-enrolment date, not on the day asked for. Somebody who turns
        // 55 after being re-enrolled therefore keeps the rates.
        if (day < reenrolment || PpkAgeReached(person.BirthDate, reenrolment, 55))
            return rates;
        reenrolled = true;
    }
    // Missing settings do not make the person inactive: SettingsId is then 0 and the company's
    // extra rate is zero, while the entry's rates still apply.
    const TPpkSettings s = TPpkSettingsArrayHelper::ValidOn(settings, day);
    rates.Active = true;
    rates.MemberId = entry.Id;
    rates.SettingsId = s.Id;
    rates.EmployeeBasic = entry.EmployeeBasic;
    rates.EmployeeExtra = entry.EmployeeExtra;
    rates.EmployerBasic = EmployerBasicRate;
    // The flag decides, not the amount, so an own rate of zero overrides a company rate above
    // zero.
    rates.EmployerExtra = entry.EmployerExtraOwn ? entry.EmployerExtra : s.EmployerExtra;
    rates.Reenrolled = reenrolled;
    return rates;
}

QDate PpkObligationDate(const TEmploymentContracts& contracts, qint32 personId, const QDate& day,
                        QDate& employmentStart)
{
    // Cleared first, so that the early return below leaves no old value with the caller.
    employmentStart = QDate();
    // 1. The start of the employment in force on the day.
    QDate start;
    // Several contracts may be active on the day; the earliest start among them wins.
    for (const TEmploymentContract& c : contracts)
        if (c.PersonId == personId && TEmploymentContractHelper::ActiveOn(c, day)
            && (!start.isValid() || c.StartDate < start))
            start = c.StartDate;
    if (!start.isValid())
        return QDate();
    // 2. Contracts that run up to the day before it (or overlap it) make one
    // continuous employment with it.
    for (bool changed = true; changed;) {
        // The list may be in any order, so a contract passed over earlier can join once the start
        // has moved back. The start only moves to earlier dates, which ends the loop.
        changed = false;
        for (const TEmploymentContract& c : contracts) {
            if (c.PersonId != personId || !c.StartDate.isValid() || c.StartDate >= start)
                continue;
            // With a start of 1 July, a contract ending on 30 June joins; one ending on 29 June
            // leaves a gap and is left to step 3.
            if (!c.EndDate.isValid() || c.EndDate >= start.addDays(-1)) {
                start = c.StartDate;
                changed = true;
            }
        }
    }
    // 3. Earlier employment of the last 12 months shortens the three months;
    // each contract counts on its own.
    const QDate yearBack = start.addMonths(-12);
    qint64 earlierDays = 0;
    bool counted = false;
    for (const TEmploymentContract& c : contracts) {
        // Contracts reaching the day before the start are either merged already or begin no
        // earlier than it, so they must not count as earlier days.
        if (c.PersonId != personId || !c.StartDate.isValid() || !c.EndDate.isValid()
            || c.EndDate >= start.addDays(-1))
            continue;
        // Only the part inside the 12 months counts, both ends included: for a start of 1 July
        // 2024, a contract from 1 May to 10 July 2023 adds 10 days.
        const QDate from = std::max(yearBack, c.StartDate);
        if (from > c.EndDate)
            continue;
        earlierDays += from.daysTo(c.EndDate) + 1;
        counted = true;
    }
    employmentStart = start;
    // 4. Ninety days in all when earlier days count, else three calendar months.
    if (counted)
        return earlierDays < 90 ? start.addDays(90 - earlierDays - 1) : start;
    // A start of 1 January gives 31 March. With 30 earlier days the branch above gives start + 59,
    // the 60th day of the new employment, since the start itself is a day worked.
    return start.addMonths(3).addDays(-1);
}

QDate PpkObligationDate(const TEmploymentContracts& contracts, qint32 personId, const QDate& day)
{
    QDate start;
    return PpkObligationDate(contracts, personId, day, start);
}

QDate PpkEnrolmentDeadline(const QDate& day)
{
    if (!day.isValid())
        return QDate();
    // Going through the first of the month makes the day irrelevant: 1 and 31 January both give 10
    // February.
    return MonthStart(day).addMonths(1).addDays(9);
}

TPayrollValidationResult ValidatePpkSettings(const TPpkSettings& settings)
{
    // The first failed check is the one reported. The caller's record is not changed, so
    // normalizing it before saving is the caller's task.
    const TPpkSettings s = TPpkSettingsHelper::Normalized(settings);
    if (!s.ValidFrom.isValid())
        return PayrollValidationError(pfValidFrom, QStringLiteral(
            "Podaj dzień, od którego obowiązują ustawienia (umowa o zarządzanie PPK albo jej zmiana)."));
    if (s.Institution.isEmpty())
        return PayrollValidationError(pfInstitution,
                                      QStringLiteral("Podaj instytucję finansową (umowa o zarządzanie PPK)."));
    if (s.Institution.length() > MaxInstitutionLength)
        return PayrollValidationError(pfInstitution, QStringLiteral("Instytucja finansowa - najwyżej %1 znaków.")
                                                         .arg(MaxInstitutionLength));
    // The account is optional: an empty one passes, and only a filled one is checked.
    if (!s.Account.isEmpty() && !IsValidZusAccount(s.Account))
        return PayrollValidationError(pfAccount,
                                      QStringLiteral("Rachunek do wpłat: 26 cyfr (NRB) z poprawną liczbą kontrolną."));
    if (s.ContractNumber.length() > MaxContractNumberLength)
        return PayrollValidationError(pfNone, QStringLiteral("Numer umowy o zarządzanie PPK - najwyżej %1 znaków.")
                                                  .arg(MaxContractNumberLength));
    // Both ends are allowed; Currency() is the zero.
    if (s.EmployerExtra < Currency() || s.EmployerExtra > MaxEmployerExtra)
        return PayrollValidationError(pfPpkRate, QStringLiteral(
            "Wpłata dodatkowa pracodawcy: 0-2,5% wynagrodzenia (art. 26 ust. 2 ustawy o PPK)."));
    if (s.Notes.length() > MaxNotesLength)
        return PayrollValidationError(pfNone, QStringLiteral("Uwagi - najwyżej %1 znaków.").arg(MaxNotesLength));
    return PayrollValidationOk();
}

TPayrollValidationResult ValidatePpkMember(const TPpkMember& member)
{
    const TPpkMember m = TPpkMemberHelper::Normalized(member);
    if (m.PersonId == 0)
        return PayrollValidationError(pfPerson, QStringLiteral("Wybierz pracownika."));
    if (!m.DateFrom.isValid())
        return PayrollValidationError(pfDateFrom, QStringLiteral(
            "Podaj dzień od (umowa o prowadzenie PPK, wznowienie wpłat albo zmiana wysokości wpłat; "
            "deklaracja przed zapisem - dzień deklaracji)."));
    // Equal dates must pass, because that is how a resignation declared before enrolment is
    // recorded.
    if (m.ResignDate.isValid() && m.ResignDate < m.DateFrom)
        return PayrollValidationError(pfDateTo, QStringLiteral(
            "Deklaracja rezygnacji nie może być wcześniejsza niż dzień od (deklaracja przed zapisem - wpis z dniem "
            "od równym dniu deklaracji)."));
    if (m.EmployeeBasic < MinEmployeeBasic || m.EmployeeBasic > MaxEmployeeRate)
        return PayrollValidationError(pfPpkRate, QStringLiteral(
            "Wpłata podstawowa pracownika: 2% albo obniżona 0,5-2% (art. 27 ust. 1-2 ustawy o PPK)."));
    if (m.EmployeeExtra < Currency() || m.EmployeeExtra > MaxEmployeeRate)
        return PayrollValidationError(pfPpkRate,
                                      QStringLiteral("Wpłata dodatkowa pracownika: 0-2% (art. 27 ust. 3 ustawy o PPK)."));
    if (m.EmployerExtraOwn && (m.EmployerExtra < Currency() || m.EmployerExtra > MaxEmployerExtra))
        return PayrollValidationError(pfPpkRate,
                                      QStringLiteral("Wpłata dodatkowa pracodawcy: 0-2,5% (art. 26 ust. 2 ustawy o PPK)."));
    if (m.Notes.length() > MaxNotesLength)
        return PayrollValidationError(pfNone, QStringLiteral("Uwagi - najwyżej %1 znaków.").arg(MaxNotesLength));
    return PayrollValidationOk();
}

bool PpkSameInstitution(const QString& a, const QString& b)
{
    // Folding maps one UTF-16 unit to one, so texts of different length cannot be equal, and the
    // loop below may index both by the same position.
    if (a.size() != b.size())
        return false;
    auto fold = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') ? char16_t(u - u'a' + u'A') : u;
    };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}
