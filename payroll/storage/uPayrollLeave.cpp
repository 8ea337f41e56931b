// Leave: manual corrections of a person's leave, the leave year put together
// from contracts, absence days, corrections and items, and the yearly limits
// an absence may not break.
#include "payroll/storage/uPayrollCalcCache.h"
#include "payroll/storage/uPayrollLeaveInputs.h"

#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
#include "domain/uCivilContractHelpers.h"

#include <QLocale>
#include <algorithm>

namespace {

// Turns a person's contracts, absence days, payroll items and corrections into the leave balance
// of a year, and stores or removes the corrections. LeaveYearFrom is the common path: it converts
// the contracts, finds the first year with data and passes everything to LeaveEntitlement.
// LeaveYear, PreviewLeaveYear and RequireLeaveLimits differ in the absence days they give it:
// stored ones, stored ones with an edited absence put in, or those of the caller. A correction is
// written in a fixed order within one transaction: note the approved results, change the row,
// recalculate the person, then require the approved results to be unchanged.
QString P(const char16_t* name) { return QString::fromUtf16(name); }

// Ends with WHERE, so each user must append a condition. The aliases k and w are part of what
// those conditions and the sort order rely on.
const QString AdjustmentSelect = QStringLiteral(
    "SELECT k.id, k.id_firma, k.id_umowa_wykonawca, k.rok, k.godziny, k.opis, k.utworzyl, k.data_utworzenia, "
    "w.nazwisko, w.imie FROM urlop_korekta k JOIN umowa_wykonawca w ON w.id = k.id_umowa_wykonawca WHERE ");

// Needs every column of AdjustmentSelect, including the joined surname and first name. Trimming
// removes the stray space when one of the two is empty.
TLeaveAdjustment ReadLeaveAdjustmentRow(const TDbRow& r)
{
    TLeaveAdjustment k;
    k.Id = r.Int(u"id");
    k.CompanyId = r.Int(u"id_firma");
    k.PersonId = r.Int(u"id_umowa_wykonawca");
    k.Year = r.Int(u"rok");
    k.Hours = r.Money(u"godziny");
    k.Description = r.Text(u"opis");
    k.CreatedBy = r.Text(u"utworzyl");
    k.CreatedAt = r.DateTime(u"data_utworzenia");
    k.PersonName = (r.Text(u"nazwisko") + u' ' + r.Text(u"imie")).trimmed();
    return k;
}

// Hours with at most two decimals and the user's decimal separator.
QString HoursText(Currency hours)
{
    QString text = hours.toString(2);
    // 7.50 becomes 7.5 and 8.00 becomes 8. The test for a point protects the zeros of a whole
    // number such as 100.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // Comes last, because the trimming above looks for a point and not for the user's separator.
    return text.replace(u'.', QLocale().decimalPoint());
}

}  // namespace

// Gives each contract a single working time fraction, the one in force on its last day, or at the
// end of 2099 when it is open-ended. A contract begun full-time and changed to half-time for good
// therefore counts as 1/2. The callback supplies the changes by contract id, so the caller decides
// whether they come from a cache.
TLeaveContracts LeaveContractsOf(const TEmploymentContracts& contracts,
                                 const std::function<TEmploymentChanges(qint32)>& changes)
{
    TLeaveContracts list;
    for (const TEmploymentContract& c : contracts) {
        TLeaveContract l;
        l.StartDate = c.StartDate;
        l.EndDate = c.EndDate;
        l.PriorMonths = c.PriorExperienceMonths;
        l.EducationYears = TEducationLevelHelper::Years(c.Education);
        l.FirstJob = c.FirstJob;
        const TEmploymentTerms terms = TEmploymentChangeArrayHelper::TermsOn(
            changes(c.Id), c, c.EndDate.isValid() ? c.EndDate : QDate(2099, 12, 31));
        l.WorkTimeNumerator = terms.WorkTimeNumerator;
        l.WorkTimeDenominator = terms.WorkTimeDenominator;
        list.append(l);
    }
    return list;
}

int FirstLeaveYear(const TPayrollItems& items, const TAbsenceDays& days, const TLeaveAdjustments& adjustments)
{
    int firstItemYear = 0;
    // Items without a positive year are passed over; zero in firstItemYear means that none has
    // been found yet.
    for (const TPayrollItem& item : items)
        if (item.Year > 0 && (firstItemYear == 0 || item.Year < firstItemYear))
            firstItemYear = item.Year;
    return FirstLeaveYear(firstItemYear, days, adjustments);
}

// Takes the earliest year among the three sources: items from 2022, an absence in 2021 and a
// correction for 2020 give 2020. A first item year of zero or less means no items. With nothing at
// all the result is 9999, which lies after any real year.
int FirstLeaveYear(int firstItemYear, const TAbsenceDays& days, const TLeaveAdjustments& adjustments)
{
    int first = firstItemYear > 0 ? firstItemYear : 9999;
    for (const TAbsenceDay& d : days)
        first = std::min(first, d.Date.year());
    for (const TLeaveAdjustment& k : adjustments)
        first = std::min(first, int(k.Year));
    return first;
}

// Zero for the person or the year means no limit on it; the company always applies. Each condition
// is added together with its parameter, so that the statement and the list stay in step.
TLeaveAdjustments TPayrollRepository::GetLeaveAdjustments(qint32 companyId, qint32 personId, int year)
{
    QString sql = AdjustmentSelect + QStringLiteral("k.id_firma = :id_firma");
    TSqlParams params{{P(u"id_firma"), companyId}};
    if (personId != 0) {
        sql += QStringLiteral(" AND k.id_umowa_wykonawca = :id_osoby");
        params.append({P(u"id_osoby"), personId});
    }
    if (year != 0) {
        sql += QStringLiteral(" AND k.rok = :rok");
        params.append({P(u"rok"), year});
    }
    TLeaveAdjustments list;
    TDbRow row = FConnection->Select(sql + QStringLiteral(" ORDER BY k.rok, w.nazwisko, w.imie, k.id"), params);
    while (row.Next())
        list.append(ReadLeaveAdjustmentRow(row));
    return list;
}

// The corrections are stored by company, so the person is looked up first; an unknown one gives an
// empty list. All years are read, since FirstLeaveYear needs the earliest of them.
TLeaveAdjustments TPayrollRepository::PersonLeaveAdjustments(qint32 personId)
{
    TContractPerson person;
    if (!CachedPerson(personId, person))
        return {};
    return GetLeaveAdjustments(person.CompanyId, personId, 0);
}

// Works on a copy and hands it back only after the transaction has succeeded, so a refused
// correction leaves the caller's object untouched, without an id.
void TPayrollRepository::AddLeaveAdjustment(TLeaveAdjustment& adjustment, const QString& user)
{
    TLeaveAdjustment k = adjustment;
    RequirePayroll(k.CompanyId);
    TContractPerson person;
    // The person must belong to the company named in the correction, otherwise the row would join
    // one company's leave to another's employee.
    if (!FPersons->FindPerson(k.PersonId, person) || person.CompanyId != k.CompanyId)
        throw EPayrollError(QStringLiteral("Wybierz pracownika firmy."));
    if (k.Year < 2000 || k.Year > 2100)
        throw EPayrollError(QStringLiteral("Podaj rok korekty urlopu."));
    // Both limits are allowed: 1000 and -1000 pass, while 0 and 1000.01 are refused.
    if (k.Hours == Currency() || k.Hours > Currency::fromInt(1000) || k.Hours < Currency::fromInt(-1000))
        throw EPayrollError(
            QStringLiteral("Korekta urlopu: godziny różne od zera, najwyżej 1000 (ujemne - zmniejszenie)."));
    // Trimmed before the checks, so a description of spaces counts as empty and the 200 characters
    // are those actually stored.
    k.Description = k.Description.trimmed();
    if (k.Description.isEmpty())
        throw EPayrollError(QStringLiteral("Podaj opis korekty (np. urlop zaległy z poprzedniego programu)."));
    if (k.Description.size() > 200)
        throw EPayrollError(QStringLiteral("Opis korekty - najwyżej 200 znaków."));

    TCalcScope scope(*this);
    k.CreatedBy = user.trimmed();
    k.CreatedAt = Now();
    RunInTransaction([&] {
        // Must be read before the insert, as it is what the recalculated results are compared
        // with.
        const TApprovedResults approved = ApprovedResultsOf(k.PersonId);
        k.Id = qint32(FConnection->InsertAndGetId(QStringLiteral("urlop_korekta"),
                                                  {{P(u"id_firma"), k.CompanyId},
                                                   {P(u"id_umowa_wykonawca"), k.PersonId},
                                                   {P(u"rok"), k.Year},
                                                   {P(u"godziny"), QVariant::fromValue(k.Hours)},
                                                   {P(u"opis"), k.Description},
                                                   {P(u"utworzyl"), k.CreatedBy},
                                                   {P(u"data_utworzenia"), k.CreatedAt}}));
        // Starts at 1 January of the correction's year, not at today: a correction for 2023
        // recalculates from 2023-01-01, because its hours can alter that year and those after it.
        RecalculatePerson(k.PersonId, QDate(k.Year, 1, 1));
        // Stands inside the transaction so that a refusal also takes back the insert and the
        // recalculation.
        RequireApprovedUnchanged(k.PersonId, approved);
    });
    k.PersonName = TContractPersonHelper::NameLastFirst(person);
    adjustment = k;
}

// An id that no longer exists is passed over silently. The row is read before it is deleted
// because its company, person and year are needed for the check and the recalculation.
void TPayrollRepository::DeleteLeaveAdjustment(qint32 id)
{
    TDbRow row = FConnection->Select(AdjustmentSelect + QStringLiteral("k.id = :id"), {{P(u"id"), id}});
    if (!row.Next())
        return;
    const TLeaveAdjustment k = ReadLeaveAdjustmentRow(row);
    RequirePayroll(k.CompanyId);
    TCalcScope scope(*this);
    RunInTransaction([&] {
        const TApprovedResults approved = ApprovedResultsOf(k.PersonId);
        FConnection->ExecSQL(QStringLiteral("DELETE FROM urlop_korekta WHERE id = :id"), {{P(u"id"), id}});
        RecalculatePerson(k.PersonId, QDate(k.Year, 1, 1));
        RequireApprovedUnchanged(k.PersonId, approved);
    });
}

// The items serve only to find the first year; used leave comes from the days, which the caller
// must have worked out for the same person.
TLeaveYear TPayrollRepository::LeaveYearFrom(qint32 personId, int year, const TPayrollItems& items,
                                             const TAbsenceDays& days)
{
    const TLeaveAdjustments adjustments = PersonLeaveAdjustments(personId);
    const TLeaveContracts contracts =
        LeaveContractsOf(PersonContracts(personId), [this](qint32 id) { return CachedChanges(id); });
    return LeaveEntitlement(contracts, days, adjustments, year, FirstLeaveYear(items, days, adjustments));
}

TLeaveYear TPayrollRepository::LeaveYear(qint32 personId, int year)
{
    TPersonReadScope scope(*this);
    const TPayrollItems items = GetPersonItems(personId);
    return LeaveYearFrom(personId, year, items, CalculateAbsenceDays(personId, items, PersonAbsences(personId)));
}

// Shows the year as it would be with the absence saved, without writing anything. An absence with
// no person gives an empty year; one with missing or reversed dates gives the year without it.
TLeaveYear TPayrollRepository::PreviewLeaveYear(const TAbsence& absence, int year)
{
    const TAbsence a = TAbsenceHelper::Normalized(absence);
    if (a.PersonId == 0)
        return {};
    TPersonReadScope scope(*this);
    const bool ranged = a.DateFrom.isValid() && a.DateTo.isValid() && a.DateFrom <= a.DateTo;
    TAbsences list;
    for (const TAbsence& other : PersonAbsences(a.PersonId))
        if (other.Id != a.Id && !(ranged && AbsenceOverlaps(other, a.DateFrom, a.DateTo)))
            list.append(other);
    if (ranged)
        list.append(a);
    const TPayrollItems items = GetPersonItems(a.PersonId);
    return LeaveYearFrom(a.PersonId, year, items, CalculateAbsenceDays(a.PersonId, items, list));
}

// Throws when the absence would exceed a yearly limit; kinds without a limit here return at once.
// The days must already include the absence, as nothing is added to them.
void TPayrollRepository::RequireLeaveLimits(const TAbsence& absence, const TPayrollItems& items,
                                            const TAbsenceDays& days)
{
    const TAbsenceKind kind = absence.Kind;
    if (kind != akLeave && kind != akLeaveOnDemand && kind != akChildCare && kind != akForceMajeure &&
        kind != akCarerLeave)
        return;
    // An absence over New Year is checked against each year it touches: 29 December 2024 to 3
    // January 2025 checks both 2024 and 2025.
    for (int year = absence.DateFrom.year(); year <= absence.DateTo.year(); ++year) {
        const TLeaveYear leave = LeaveYearFrom(absence.PersonId, year, items, days);
        // Leave on demand also draws on the ordinary entitlement, so it must pass this check and
        // its own below. Using the hours up to exactly zero is allowed.
        if ((kind == akLeave || kind == akLeaveOnDemand) && LeaveRemainingHours(leave) < Currency())
            throw EPayrollError(
                QStringLiteral("Urlop wypoczynkowy w %1 r. przekracza wymiar: do wykorzystania %2 godz. (wymiar %3, "
                               "zaległy %4, korekty %5), wykorzystano by %6 godz. Urlop zaległy sprzed programu "
                               "wpisz jako korektę urlopu.")
                    .arg(year)
                    .arg(HoursText(LeaveAvailableHours(leave)), HoursText(leave.EntitlementHours),
                         HoursText(leave.CarryHours), HoursText(leave.AdjustHours), HoursText(leave.UsedHours)));
        // The fourth day passes and the fifth is refused.
        if (kind == akLeaveOnDemand && leave.OnDemandDays > 4)
            throw EPayrollError(QStringLiteral("Urlop na żądanie w %1 r.: najwyżej %2 dni (art. 167² KP).").arg(year).arg(4));
        // Measured in hours whichever way it was taken: 16 pass, anything above is refused.
        if (kind == akChildCare && leave.ChildCareHours > Currency::fromInt(16))
            throw EPayrollError(QStringLiteral("Opieka nad dzieckiem (art. 188 KP) w %1 r.: najwyżej 2 dni albo %2 godz.")
                                    .arg(year)
                                    .arg(16));
        if (kind == akForceMajeure && leave.ForceMajeureHours > Currency::fromInt(16))
            throw EPayrollError(
                QStringLiteral("Zwolnienie z powodu siły wyższej (art. 148¹ KP) w %1 r.: najwyżej 2 dni albo %2 godz.")
                    .arg(year)
                    .arg(16));
        // Counted in days, unlike the two hourly limits above; five are allowed.
        if (kind == akCarerLeave && leave.CarerDays > 5)
            throw EPayrollError(QStringLiteral("Urlop opiekuńczy (art. 173¹ KP) w %1 r.: najwyżej %2 dni.").arg(year).arg(5));
    }
}
