/*
 * Cleans and checks single absences, then turns all absences of one person into day records that
 * say who pays, at what rate and how far the limits are used up. The table of kinds drives both
 * halves: its flags decide which fields survive normalization and which branch a day takes in
 * Classify. Classify walks the absences in date order and carries state from day to day, namely
 * the previous day, the benefit period and the yearly counters, so a day cannot be classified
 * alone. The day helpers, texts and report codes at the end read the finished records.
 */
#include "domain/uPayrollAbsence.h"
#include "domain/uMoney.h"
#include "domain/uRecordLists.h"

#include <QHash>
#include <algorithm>

namespace {
// Properties of one absence kind. Employer marks sickness the employer pays first, Sickness marks
// incapacity that uses up the benefit period, and NoWaiting marks kinds payable without a waiting
// period.
struct TKindRow {
    const char16_t* Caption;
    bool Employer, Sickness, Benefit, PaidLeave, Annual, NoWaiting;
    // Default percentage of pay. Classify replaces it for maternity leave, rehabilitation and some
    // hospital days.
    int Rate;
    // Filled in for kinds without a benefit too, so a name here does not mean that a benefit is
    // due; the Benefit flag tells that.
    const char16_t* BenefitName;
};

// Indexed by the numeric value of TAbsenceKind, so the rows must stay in the order of the
// enumeration. A row out of place would silently give a kind the caption, payer and rate of
// another.
const TKindRow KindRows[AbsenceKindCount] = {
    {u"Choroba (zwolnienie lekarskie)", true, true, true, false, false, false, 80, u"Zasiłek chorobowy"},
    {u"Choroba w okresie ciąży", true, true, true, false, false, false, 100, u"Zasiłek chorobowy"},
    {u"Wypadek w drodze do pracy lub z pracy", true, true, true, false, false, true, 100, u"Zasiłek chorobowy"},
    {u"Badania lub zabieg dawcy komórek, tkanek, narządów", true, true, true, false, false, false, 100, u"Zasiłek chorobowy"},
    {u"Wypadek przy pracy, choroba zawodowa", false, true, true, false, false, true, 100,
     u"Zasiłek chorobowy z ubezpieczenia wypadkowego"},
    {u"Opieka nad dzieckiem lub członkiem rodziny", false, false, true, false, false, false, 80, u"Zasiłek opiekuńczy"},
    {u"Urlop macierzyński, rodzicielski, ojcowski", false, false, true, false, false, false, 100, u"Zasiłek macierzyński"},
    {u"Urlop bezpłatny", false, false, false, false, false, false, 0, u"Zasiłek chorobowy"},
    {u"Nieobecność usprawiedliwiona niepłatna", false, false, false, false, false, false, 0, u"Zasiłek chorobowy"},
    {u"Nieobecność nieusprawiedliwiona", false, false, false, false, false, false, 0, u"Zasiłek chorobowy"},
    {u"Urlop wypoczynkowy", false, false, false, true, true, false, 100, u"Zasiłek chorobowy"},
    {u"Urlop na żądanie", false, false, false, true, true, false, 100, u"Zasiłek chorobowy"},
    {u"Urlop okolicznościowy", false, false, false, true, false, false, 100, u"Zasiłek chorobowy"},
    {u"Opieka nad dzieckiem do 14 lat (art. 188 KP)", false, false, false, true, false, false, 100, u"Zasiłek chorobowy"},
    {u"Zwolnienie - siła wyższa (art. 148¹ KP, 50%)", false, false, false, true, false, false, 50, u"Zasiłek chorobowy"},
    {u"Urlop opiekuńczy (art. 173¹ KP, bezpłatny)", false, false, false, false, false, false, 0, u"Zasiłek chorobowy"},
    {u"Świadczenie rehabilitacyjne (po okresie zasiłkowym)", false, false, true, false, false, false, 90,
     u"Świadczenie rehabilitacyjne"},
    {u"Urlop wychowawczy", false, false, false, false, false, false, 0, u"Zasiłek chorobowy"},
};

const TKindRow& Row(TAbsenceKind kind)
{
    // A value outside the enumeration gets the last row, which has no flags and a rate of 0, so it
    // is treated as unpaid instead of reading past the table.
    const int i = int(kind);
    return KindRows[(i >= 0 && i < AbsenceKindCount) ? i : AbsenceKindCount - 1];
}

TAbsenceValidationResult Fail(TAbsenceField field, const QString& message)
{
    TAbsenceValidationResult r;
    r.Valid = false;
    r.Field = field;
    r.Message = message;
    return r;
}

// Care benefit days of one calendar year by group: stated by the employee
// (days this payer's absences do not show) and paid here.
struct TCareYear {
    // Both arrays are indexed by TCareRecipient, so a recipient must pass through CareGroup before
    // it is used here.
    int Stated[3] = {0, 0, 0};
    int Paid[3] = {0, 0, 0};

    int Used(TCareRecipient r) const { return Stated[r] + Paid[r]; }

    // Whether one more day of care for r still fits every limit of the year.
    bool Allows(TCareRecipient r) const
    {
        const int child = Used(crChild);
        const int others = Used(crChildSpecial) + Used(crFamilyMember);
        // Both the group's own limit and the common limit of 60 must have room. With no child
        // days, 20 special and 10 family days make 30 and the next family day is refused; after a
        // single child day the family group may go on to its own 14.
        if (Used(r) >= TCareRecipientHelper::YearLimit(r) || child + others >= CareDaysCommonLimit)
            return false;
        // Care for the 30- and 14-day groups alone shares 30 days (art. 33 ust. 2).
        return r == crChild || child > 0 || others < CareDaysCommonLimitWithoutChild;
    }
};

TCareRecipient CareGroup(TCareRecipient r)
{
    // An unknown recipient counts as the 60-day group, which also keeps the index into the
    // TCareYear arrays within bounds.
    return (r >= crChild && r <= crFamilyMember) ? r : crChild;
}

// Stands for the empty first day of an insurance period (the day numbering's zero).
const QDate OpenPeriodStart(1899, 12, 30);

bool InRange(const QDate& day, const QDate& from, const QDate& to)
{
    // Both ends belong to the range. A null QDate sorts before every valid one, so without the
    // validity checks a missing first day would act as an open start.
    return day.isValid() && from.isValid() && to.isValid() && day >= from && day <= to;
}
}  // namespace

int TAbsenceKindHelper::Code(TAbsenceKind value)
{
    // Codes of kinds start at 1, while those of the other enumerations here equal the enum value.
    // The codes are stored, so reordering the enumeration would change the meaning of saved
    // records.
    return int(value) + 1;
}

TAbsenceKind TAbsenceKindHelper::FromCode(int code)
{
    // Checked before the cast, so an unknown stored code raises an error instead of becoming an
    // invalid enum value.
    if (code < 1 || code > AbsenceKindCount)
        throw EPayrollError(QStringLiteral("Nieznany rodzaj nieobecności: %1.").arg(code));
    return TAbsenceKind(code - 1);
}

QString TAbsenceKindHelper::Caption(TAbsenceKind value)
{
    return QString::fromUtf16(Row(value).Caption);
}

int TMaternityLeaveHelper::Code(TMaternityLeave value)
{
    return int(value);
}

TMaternityLeave TMaternityLeaveHelper::FromCode(int code)
{
    // The upper bound is the value of mlPaternity, the last one; it has to grow together with the
    // enumeration.
    if (code < 0 || code > 4)
        throw EPayrollError(QStringLiteral("Nieznany rodzaj urlopu z zasiłkiem macierzyńskim: %1.").arg(code));
    return TMaternityLeave(code);
}

QString TMaternityLeaveHelper::Caption(TMaternityLeave value)
{
    // The default branch serves mlMaternity and also any value outside the enumeration; Rate falls
    // back to 100 in the same way.
    switch (value) {
    case mlMaternityAll: return QStringLiteral("Urlop macierzyński - 81,5% (wniosek o zasiłek za cały okres)");
    case mlParental: return QStringLiteral("Urlop rodzicielski - 70%");
    case mlParentalAll: return QStringLiteral("Urlop rodzicielski - 81,5% (wniosek o zasiłek za cały okres)");
    case mlPaternity: return QStringLiteral("Urlop ojcowski - 100%");
    default: return QStringLiteral("Urlop macierzyński - 100%");
    }
}

Currency TMaternityLeaveHelper::Rate(TMaternityLeave value)
{
    switch (value) {
    case mlMaternityAll:
    // The second argument counts ten-thousandths, so 5000 makes 81.5 percent.
    case mlParentalAll: return Currency::fromParts(81, 5000);
    case mlParental: return Currency::fromInt(70);
    default: return Currency::fromInt(100);
    }
}

int TMaternityOtherTitlesHelper::Code(TMaternityOtherTitles value)
{
    return int(value);
}

TMaternityOtherTitles TMaternityOtherTitlesHelper::FromCode(int code)
{
    if (code < 0 || code > 2)
        throw EPayrollError(QStringLiteral("Nieznany zbieg tytułów zasiłku macierzyńskiego: %1.").arg(code));
    return TMaternityOtherTitles(code);
}

QString TMaternityOtherTitlesHelper::Caption(TMaternityOtherTitles value)
{
    switch (value) {
    case motThisPayer: return QStringLiteral("Także z innych tytułów - podwyższenie wypłaca ten płatnik");
    case motOtherPayer: return QStringLiteral("Także z innych tytułów - podwyższenie wypłaca inny płatnik albo ZUS");
    default: return QStringLiteral("Tylko u tego płatnika");
    }
}

int TCareRecipientHelper::Code(TCareRecipient value)
{
    return int(value);
}

TCareRecipient TCareRecipientHelper::FromCode(int code)
{
    if (code < 0 || code > 2)
        throw EPayrollError(QStringLiteral("Nieznana osoba objęta opieką: %1.").arg(code));
    return TCareRecipient(code);
}

QString TCareRecipientHelper::Caption(TCareRecipient value)
{
    switch (value) {
    case crChildSpecial:
        return QStringLiteral("Dziecko z art. 32 ust. 1 pkt 2a lub 2b ustawy zasiłkowej (do 30 dni w roku)");
    case crFamilyMember:
        return QStringLiteral("Inny członek rodziny, także chore dziecko powyżej 14 lat (do 14 dni w roku)");
    default: return QStringLiteral("Dziecko do 8 lat albo chore dziecko do 14 lat (do 60 dni w roku)");
    }
}

int TCareRecipientHelper::YearLimit(TCareRecipient value)
{
    // The three limits add up to 104 days, more than the common 60, so TCareYear::Allows has to
    // test both.
    switch (value) {
    case crChildSpecial: return 30;
    case crFamilyMember: return 14;
    default: return 60;
    }
}

QString TAbsencePayHelper::Caption(TAbsencePay value)
{
    switch (value) {
    case apWaiting: return QStringLiteral("okres wyczekiwania - bez świadczenia");
    case apEmployer: return QStringLiteral("wynagrodzenie chorobowe");
    case apZus: return QStringLiteral("zasiłek");
    case apExhausted: return QStringLiteral("po okresie zasiłkowym - bez zasiłku");
    case apPaidLeave: return QStringLiteral("płatne jak za urlop");
    default: return QStringLiteral("bez wynagrodzenia");
    }
}

bool IsEmployerSickPayKind(TAbsenceKind kind) { return Row(kind).Employer; }
bool IsSicknessKind(TAbsenceKind kind) { return Row(kind).Sickness; }
bool IsBenefitKind(TAbsenceKind kind) { return Row(kind).Benefit; }
bool IsPaidLeaveKind(TAbsenceKind kind) { return Row(kind).PaidLeave; }
bool IsAnnualLeaveKind(TAbsenceKind kind) { return Row(kind).Annual; }
bool IsAccidentKind(TAbsenceKind kind) { return Row(kind).NoWaiting; }
int AbsenceKindRate(TAbsenceKind kind) { return Row(kind).Rate; }

bool IsJustifiedExceptUnpaidLeave(TAbsenceKind kind)
{
    // Unpaid, unexcused, carer's and parental leave have neither flag and give false.
    return IsBenefitKind(kind) || IsPaidLeaveKind(kind) || kind == akExcusedUnpaid;
}

bool IsExcusedKind(TAbsenceKind kind)
{
    return kind != akUnexcused;
}

bool MaternityLeaveAllowsOtherTitles(TMaternityLeave leave)
{
    // Normalized relies on this to clear the other-titles fields of a paternity leave.
    return leave != mlPaternity;
}

bool IsParentalLeave(TMaternityLeave leave)
{
    return leave == mlParental || leave == mlParentalAll;
}

TAbsence NewAbsence(qint32 companyId, qint32 personId, TAbsenceKind kind, const QDate& dateFrom, const QDate& dateTo)
{
    // Leaves Id at 0 and the remaining fields at their defaults; nothing is checked here, that is
    // the work of ValidateAbsence.
    TAbsence a;
    a.CompanyId = companyId;
    a.PersonId = personId;
    a.Kind = kind;
    a.DateFrom = dateFrom;
    a.DateTo = dateTo;
    return a;
}

TAbsence TAbsenceHelper::Normalized(const TAbsence& absence)
{
    // Clears the fields that do not apply to the kind, so values left over from an earlier choice
    // of kind are neither checked nor kept. The order matters: the maternity leave type is settled
    // first, the other titles depend on it, and the other benefit depends on the titles.
    TAbsence a = absence;
    a.Certificate = a.Certificate.trimmed().toUpper();
    a.Notes = a.Notes.trimmed();
    a.ManualBase = RoundGrosze(a.ManualBase);
    if (a.Kind != akMaternity)
        a.MaternityLeave = mlMaternity;
    if (!(a.Kind == akMaternity && MaternityLeaveAllowsOtherTitles(a.MaternityLeave)))
        a.OtherTitles = motNone;
    // The amount is kept only when this payer pays the supplement; a negative one survives here
    // and is refused by ValidateAbsence.
    a.OtherBenefit = a.OtherTitles == motThisPayer ? RoundGrosze(a.OtherBenefit) : Currency();
    if (!(a.Kind == akMaternity && a.MaternityLeave == mlMaternityAll))
        a.CompensationRequest = QDate();
    if (!IsSicknessKind(a.Kind)) {
        a.HospitalFrom = QDate();
        a.HospitalTo = QDate();
    }
    if (a.Kind != akCare) {
        a.CareFor = crChild;
        a.CareDaysUsed = 0;
    }
    return a;
}

TAbsenceValidationResult ValidateAbsence(const TAbsence& absence)
{
    // The checks run on a cleaned copy, so a leftover in a field that does not apply cannot fail.
    // The caller's record stays as it was and has to be normalized separately before saving. The
    // first failed check decides the result.
    const TAbsence a = TAbsenceHelper::Normalized(absence);
    if (a.PersonId == 0)
        return Fail(afPerson, QStringLiteral("Wybierz pracownika."));
    if (!a.DateFrom.isValid())
        return Fail(afDateFrom, QStringLiteral("Podaj pierwszy dzień nieobecności."));
    if (!a.DateTo.isValid())
        return Fail(afDateTo, QStringLiteral("Podaj ostatni dzień nieobecności."));
    if (a.DateFrom > a.DateTo)
        return Fail(afDateTo, QStringLiteral("Ostatni dzień nieobecności jest wcześniejszy niż pierwszy."));
    const int maxDays = a.Kind == akParentalLeave ? 1096 : 366;
    // Must come after the date checks, because AbsenceCalendarDays returns 0 for missing or
    // reversed dates and would pass the limit. Both ends count: 1 January to 31 December of a leap
    // year is 366 days and still fits.
    if (AbsenceCalendarDays(a) > maxDays)
        return Fail(afDateTo, QStringLiteral("Nieobecność może obejmować najwyżej %1 dni - dłuższą wpisz w częściach "
                                             "(np. kolejne zwolnienia lekarskie).")
                                  .arg(maxDays));
    if (a.Certificate.size() > 30)
        return Fail(afCertificate, QStringLiteral("Seria i numer zaświadczenia - najwyżej %1 znaków.").arg(30));
    if (a.ManualBase < Currency())
        return Fail(afBase, QStringLiteral("Podstawa wymiaru nie może być ujemna."));
    // A work accident is refused here as well: it is a sickness kind, but not one the employer
    // pays.
    if (a.ManualBase > Currency() && !IsEmployerSickPayKind(a.Kind))
        return Fail(afBase, QStringLiteral("Podstawę wymiaru wpisuje się tylko przy chorobie (wynagrodzenie "
                                           "chorobowe pracodawcy)."));
    if (a.HospitalFrom.isValid() != a.HospitalTo.isValid())
        return Fail(afHospital, QStringLiteral("Podaj pierwszy i ostatni dzień pobytu w szpitalu (albo żaden)."));
    // The previous check ensures that both hospital dates are set or neither is, so testing the
    // first one is enough.
    if (a.HospitalFrom.isValid() &&
        (a.HospitalFrom > a.HospitalTo || a.HospitalFrom < a.DateFrom || a.HospitalTo > a.DateTo))
        return Fail(afHospital, QStringLiteral("Pobyt w szpitalu musi mieścić się w okresie nieobecności."));
    if (a.OtherBenefit < Currency())
        return Fail(afOtherTitles, QStringLiteral("Kwota zasiłku z innych tytułów nie może być ujemna."));
    if (a.CompensationRequest.isValid() && a.CompensationRequest < a.DateTo)
        return Fail(afCompensation,
                    QStringLiteral("Wniosek o wyrównanie zasiłku do 100% (art. 31 ust. 4) dotyczy pobranego zasiłku - "
                                   "data wniosku nie wcześniejsza niż ostatni dzień urlopu macierzyńskiego."));
    if (a.CareDaysUsed < 0 || a.CareDaysUsed > CareDaysCommonLimit)
        return Fail(afCare, QStringLiteral("Dni zasiłku opiekuńczego wykorzystane już w tym roku (np. przez drugiego "
                                           "rodzica) - podaj liczbę od 0 do %1.")
                                .arg(CareDaysCommonLimit));
    if (a.Notes.size() > 500)
        return Fail(afNotes, QStringLiteral("Uwagi - najwyżej %1 znaków.").arg(500));
    return TAbsenceValidationResult();
}

bool AbsenceHospitalOn(const TAbsence& absence, const QDate& day)
{
    return InRange(day, absence.HospitalFrom, absence.HospitalTo);
}

TAbsence AbsenceWithHospital(const TAbsence& absence, const QDate& from, const QDate& to)
{
    // Replaces any earlier stay with the part of the given one that falls within the absence. For
    // an absence of 5 to 20 March, a stay of 1 to 10 March is cut to 5 to 10 March, and a stay in
    // April leaves both dates empty.
    TAbsence a = absence;
    a.HospitalFrom = QDate();
    a.HospitalTo = QDate();
    if (!IsSicknessKind(a.Kind) || !from.isValid() || !to.isValid() || !a.DateFrom.isValid() || !a.DateTo.isValid())
        return a;
    const QDate f = std::max(from, a.DateFrom);
    const QDate t = std::min(to, a.DateTo);
    if (f <= t) {
        a.HospitalFrom = f;
        a.HospitalTo = t;
    }
    return a;
}

int AbsenceCalendarDays(const TAbsence& absence)
{
    if (!absence.DateFrom.isValid() || !absence.DateTo.isValid() || absence.DateFrom > absence.DateTo)
        return 0;
    // Both ends count, so 1 to 3 May is 3 days.
    return int(absence.DateFrom.daysTo(absence.DateTo)) + 1;
}

bool AbsenceOverlaps(const TAbsence& absence, const QDate& from, const QDate& to)
{
    if (!absence.DateFrom.isValid() || !absence.DateTo.isValid() || !from.isValid() || !to.isValid())
        return false;
    // One shared day is enough, so an absence ending on the day the range starts overlaps it.
    return absence.DateFrom <= to && absence.DateTo >= from;
}

void TAbsenceArrayHelper::Delete(TAbsences& a, int index)
{
    DeleteRecordAt(a, index);
}

int TAbsenceArrayHelper::IndexOf(const TAbsences& a, qint32 id)
{
    return int(IndexOfRecordId(a, id));
}

TAbsenceDays TAbsenceDayArrayHelper::OfAbsence(const TAbsenceDays& a, qint32 absenceId)
{
    TAbsenceDays r;
    for (const TAbsenceDay& d : a)
        if (d.AbsenceId == absenceId)
            r.append(d);
    return r;
}

TAbsenceDays TAbsenceDayArrayHelper::Between(const TAbsenceDays& a, const QDate& from, const QDate& to)
{
    TAbsenceDays r;
    for (const TAbsenceDay& d : a)
        if (InRange(d.Date, from, to))
            r.append(d);
    return r;
}

int TAbsenceDayArrayHelper::CountOfPay(const TAbsenceDays& a, TAbsencePay pay)
{
    int n = 0;
    for (const TAbsenceDay& d : a)
        if (d.Pay == pay)
            ++n;
    return n;
}

Currency TAbsenceDayArrayHelper::EmployerSickPay(const TAbsenceDays& a)
{
    Currency s;
    // Adds DailyPay, which Classify leaves at zero; the sum means something only after payroll
    // storage has filled the amounts in.
    for (const TAbsenceDay& d : a)
        if (d.Pay == apEmployer)
            s += d.DailyPay;
    return s;
}

bool TAbsenceDayArrayHelper::Find(const TAbsenceDays& a, const QDate& date, TAbsenceDay& day)
{
    // Returns the first match, although overlapping absences can give several records for one
    // date. Without a match the output is reset, so no data of an earlier search stays in it.
    for (const TAbsenceDay& d : a)
        if (d.Date == date) {
            day = d;
            return true;
        }
    day = TAbsenceDay();
    return false;
}

int EmployerSickDaysLimit(const QDate& birthDate, int year)
{
    // The lower limit starts in the year after the one of the 50th birthday: for a person born in
    // 1975, 2025 still gives 33 and 2026 gives 14. An unknown birth date gives 33.
    return (birthDate.isValid() && year > birthDate.year() + 50) ? 14 : 33;
}

int TAbsenceCalc::InsuredDaysBefore(const QList<TInsurancePeriod>& periods, const QDate& day)
{
    if (!day.isValid())
        return 0;
    // A period without a first day is open towards the past.
    QList<TInsurancePeriod> p = periods;
    for (TInsurancePeriod& x : p)
        if (!x.DateFrom.isValid())
            x.DateFrom = OpenPeriodStart;
    // The walk back below needs the periods ordered by their first day.
    std::stable_sort(p.begin(), p.end(),
                     [](const TInsurancePeriod& a, const TInsurancePeriod& b) { return a.DateFrom < b.DateFrom; });
    int h = -1;
    // Keeps the last match, the covering period that starts latest. A day outside every period
    // gives 0, however long the earlier insurance was.
    for (int i = 0; i < p.size(); ++i)
        if (p[i].DateFrom <= day && (!p[i].DateTo.isValid() || p[i].DateTo >= day))
            h = i;
    if (h < 0)
        return 0;
    // The day itself is not counted: insurance from 1 March gives 30 on 31 March.
    qint64 result = p[h].DateFrom.daysTo(day);
    QDate start = p[h].DateFrom;
    for (int i = h - 1; i >= 0; --i) {
        // An earlier period without an end is taken to last until the day, so it overlaps the
        // later one.
        const QDate end = p[i].DateTo.isValid() ? p[i].DateTo : day;
        if (end >= start) {
            // Only the part before the earliest day counted so far is added, so overlapping
            // periods do not count a day twice.
            if (p[i].DateFrom < start) {
                result += p[i].DateFrom.daysTo(start);
                start = p[i].DateFrom;
            }
        } else {
            // A break longer than 30 days interrupts the insurance.
            if (end.daysTo(start) - 1 > 30)
                break;
            result += p[i].DateFrom.daysTo(end) + 1;
            start = p[i].DateFrom;
        }
    }
    return int(result);
}

bool TAbsenceCalc::WaitingPeriodServed(const TSicknessSettings& settings, const QDate& day)
{
    // A covering period marked NoWaiting settles the matter at once, whatever its length.
    for (const TInsurancePeriod& p : settings.Periods)
        if (p.NoWaiting && day.isValid() && (!p.DateFrom.isValid() || p.DateFrom <= day) &&
            (!p.DateTo.isValid() || p.DateTo >= day))
            return true;
    // With no insurance periods recorded, the waiting period counts as served, so missing data
    // does not withhold pay.
    if (settings.Periods.isEmpty())
        return true;
    // For insurance from 1 March, 30 March has 29 days behind it and still waits, while 31 March
    // has 30 and is payable.
    return InsuredDaysBefore(settings.Periods, day) >= 30;
}

TAbsenceDays TAbsenceCalc::Classify(const TAbsences& absences, const TSicknessSettings& settings)
{
    TAbsenceDays result;
    TAbsences sorted = absences;
    // Yearly limits and runs are used up in date order, so the order of the input must not matter;
    // the Id settles equal first days.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TAbsence& a, const TAbsence& b) {
        if (a.DateFrom != b.DateFrom)
            return a.DateFrom < b.DateFrom;
        return a.Id < b.Id;
    });

    // Days paid by the employer, by calendar year, measured against EmployerSickDaysLimit.
    QHash<int, int> employerDays;
    // Days of employer-paid kinds of sickness by year, whoever pays them and waiting days
    // included; only the hospital rate uses this count.
    QHash<int, int> sicknessDays;
    for (const TPreviousSickDays& p : settings.Previous)
        if (p.Year > 0 && p.Days > 0) {
            employerDays[p.Year] += p.Days;
            sicknessDays[p.Year] += p.Days;
        }

    QHash<int, TCareYear> careYears;

    // A day for every day of every valid absence, so that the list does not
    // grow day by day (a large employer's window classifies a year of them).
    qint64 dayCount = 0;
    for (const TAbsence& a : sorted)
        if (a.DateFrom.isValid() && a.DateTo.isValid() && a.DateFrom <= a.DateTo)
            dayCount += a.DateFrom.daysTo(a.DateTo) + 1;
    // The reservation is capped at 1,048,576 records, so a mistyped year cannot request a huge
    // block at once; a longer list still grows while days are appended.
    result.reserve(qsizetype(std::min<qint64>(dayCount, 1 << 20)));

    bool hasQ = false;
    // The day handled last, valid only when hasQ is set; runs of days are recognized by comparing
    // with it.
    TAbsenceDay Q;
    // Benefit days used in the current benefit period, compared with the limit in L.
    int C = 0;
    int L = 182;
    // Last day of incapacity, kept across other absences so that the length of a break can be
    // measured.
    QDate T;

    // Incapacity from before the recorded absences is set up as if its last day had just been
    // handled. An absence starting the next day continues that run and its payer, and a later one
    // may still continue the count of benefit days. This day is not added to the result.
    if (settings.PriorIncapacityTo.isValid() && settings.PriorBenefitDays > 0) {
        hasQ = true;
        Q.Date = settings.PriorIncapacityTo;
        Q.Kind = akSickness;
        Q.ChainStart = settings.PriorIncapacityFrom.isValid() ? settings.PriorIncapacityFrom : settings.PriorIncapacityTo;
        Q.Pay = settings.PriorBenefitZus ? apZus : apEmployer;
        Q.BenefitDay = settings.PriorBenefitDays;
        C = settings.PriorBenefitDays;
        T = settings.PriorIncapacityTo;
    }

    for (const TAbsence& a : sorted) {
        if (!a.DateFrom.isValid() || !a.DateTo.isValid())
            continue;
        const TCareRecipient careFor = CareGroup(a.CareFor);
        // The statement is booked to the year of the absence's first day only, also when the
        // absence runs past New Year.
        if (a.Kind == akCare && a.CareDaysUsed > 0) {
            // Days used elsewhere only grow during a year: the largest statement holds.
            int& stated = careYears[a.DateFrom.year()].Stated[careFor];
            // Statements of 5 and later 8 days give 8, not 13.
            stated = std::max(stated, a.CareDaysUsed);
        }
        for (QDate D = a.DateFrom; D <= a.DateTo; D = D.addDays(1)) {
            TAbsenceDay day;
            day.Date = D;
            day.AbsenceId = a.Id;
            day.Kind = a.Kind;
            day.Rate = Currency::fromInt(AbsenceKindRate(a.Kind));
            if (a.Kind == akMaternity) {
                day.MaternityLeave = a.MaternityLeave;
                day.OtherTitles = a.OtherTitles;
                day.OtherBenefit = a.OtherBenefit;
                day.CompensationRequest = a.CompensationRequest;
                day.Rate = TMaternityLeaveHelper::Rate(a.MaternityLeave);
            }
            // True only when the previous record is for the calendar day directly before, whatever
            // its kind.
            const bool follows = hasQ && Q.Date.isValid() && Q.Date.addDays(1) == D;
            if (IsSicknessKind(a.Kind)) {
                // Any sickness kind continues any other, so a change of the cause does not start a
                // new run.
                const bool continues = follows && IsSicknessKind(Q.Kind);
                day.ChainStart = continues ? Q.ChainStart : D;
                // A new benefit period starts after a break of more than 60 days, and for
                // pregnancy after any break. When incapacity ended on 31 March, a start on 31 May
                // leaves 60 free days and keeps the count, while 1 June resets it.
                if (!continues && (!T.isValid() || T.daysTo(D) - 1 > 60 || a.Kind == akPregnancy)) {
                    C = 0;
                    L = 182;
                }
                // The longer limit then also covers other sickness that follows, until the benefit
                // period is reset.
                if (a.Kind == akPregnancy)
                    L = 270;
                // Set for waiting and exhausted days too, so they also push forward the point from
                // which a break is measured.
                T = D;
                const int Y = D.year();
                if (IsAccidentKind(a.Kind) || WaitingPeriodServed(settings, D)) {
                    ++C;
                    day.BenefitDay = C;
                    // The order of these cases matters. Exhaustion comes first, and a work
                    // accident never uses the employer's days. The check of the previous day keeps
                    // a run with ZUS over New Year, when the fresh yearly count would hand it back
                    // to the employer. Sickness directly after a work accident is not held there,
                    // since the accident was never the employer's to pay.
                    if (C > L)
                        day.Pay = apExhausted;
                    else if (a.Kind == akWorkAccident)
                        day.Pay = apZus;
                    else if (continues && Q.Pay == apZus && IsEmployerSickPayKind(Q.Kind))
                        day.Pay = apZus;  // a run that passed to ZUS stays with ZUS
                    else if (employerDays.value(Y) < EmployerSickDaysLimit(settings.BirthDate, Y)) {
                        employerDays[Y] += 1;
                        day.Pay = apEmployer;
                        day.EmployerDay = employerDays.value(Y);
                    } else
                        day.Pay = apZus;
                } else {
                    // A waiting day uses neither the benefit period nor the employer's limit.
                    day.Pay = apWaiting;
                }
                int K = 0;
                if (IsEmployerSickPayKind(a.Kind)) {
                    sicknessDays[Y] += 1;
                    K = sicknessDays.value(Y);
                }
                if (a.Kind == akSickness && day.Pay == apZus && AbsenceHospitalOn(a, D)) {
                    day.Hospital = true;
                    // Under the 14-day limit, the 15th to 33rd sickness day of the year is paid at
                    // 80 percent and later ones at 70; under the 33-day limit it is 70.
                    day.Rate = (EmployerSickDaysLimit(settings.BirthDate, Y) == 14 && K >= 15 && K <= 33)
                                   ? Currency::fromInt(80)
                                   : Currency::fromInt(70);
                }
            } else if (a.Kind == akCare || a.Kind == akMaternity || a.Kind == akRehabilitation) {
                day.Pay = apZus;
                day.ChainStart = (follows && Q.Kind == a.Kind) ? Q.ChainStart : D;
                if (a.Kind == akRehabilitation) {
                    const Currency hundred = Currency::fromInt(100);
                    // The full rate is inherited day by day: the first day takes it from the
                    // pregnancy or accident directly before, and later days from the previous
                    // rehabilitation day. The accident flag travels the same way, and a gap of one
                    // day ends both.
                    if (follows && (Q.Kind == akPregnancy ||
                                    (Q.Kind == akRehabilitation && Q.Rate == hundred && !Q.Accident))) {
                        day.Rate = hundred;
                    } else if (follows && (Q.Kind == akWorkAccident || (Q.Kind == akRehabilitation && Q.Accident))) {
                        day.Rate = hundred;
                        day.Accident = true;
                    } else {
                        // A run starting on 10 January is paid at 90 percent up to 9 April and at
                        // 75 from 10 April.
                        day.Rate = D < day.ChainStart.addMonths(3) ? Currency::fromInt(90) : Currency::fromInt(75);
                    }
                    if (D >= day.ChainStart.addMonths(12))
                        day.Pay = apExhausted;
                } else if (a.Kind == akCare) {
                    // Care benefit is paid for a limited number of days a year,
                    // counted in date order whatever the number of children.
                    TCareYear& year = careYears[D.year()];
                    // A refused day is not counted, and a day of another group may still be paid:
                    // once the 14 family days are used, care for a child can go on.
                    if (year.Allows(careFor))
                        ++year.Paid[careFor];
                    else
                        day.Pay = apExhausted;
                }
            } else if (IsPaidLeaveKind(a.Kind)) {
                day.Pay = apPaidLeave;
            } else {
                day.Pay = apNone;
            }
            result.append(day);
            // Recorded for every kind, so a leave day between two sick days ends the run, while T
            // still remembers the last incapacity for the 60-day rule.
            Q = day;
            hasQ = true;
        }
    }
    return result;
}

QString AbsenceDayPayText(const TAbsenceDay& day)
{
    if (day.Kind == akCare && day.Pay == apExhausted)
        return QStringLiteral("limit zasiłku opiekuńczego wyczerpany");
    return TAbsencePayHelper::Caption(day.Pay);
}

QString AbsenceDayZusCode(const TAbsenceDay& day)
{
    // Who pays decides before the kind does: the same illness is 331 while the employer pays and
    // 313 once ZUS does. Waiting days and days beyond a limit reach the last branch and mostly get
    // 151.
    switch (day.Pay) {
    case apEmployer:
        return QStringLiteral("331");
    case apZus:
        switch (day.Kind) {
        case akWorkAccident: return QStringLiteral("314");
        case akCare: return QStringLiteral("312");
        case akMaternity: return QStringLiteral("311");
        case akRehabilitation: return day.Accident ? QStringLiteral("322") : QStringLiteral("321");
        default: return QStringLiteral("313");
        }
    case apPaidLeave:
        return QString();
    default:
        switch (day.Kind) {
        case akUnpaidLeave: return QStringLiteral("111");
        case akUnexcused: return QStringLiteral("152");
        case akCarerLeave: return QStringLiteral("131");
        case akParentalLeave: return QStringLiteral("121");
        default: return QStringLiteral("151");
        }
    }
}

bool IsAccidentInsuranceDay(const TAbsenceDay& day)
{
    // The second test catches rehabilitation days that follow a work accident, which Classify
    // flags.
    return day.Kind == akWorkAccident || day.Accident;
}

QString AbsenceBenefitName(TAbsenceKind kind)
{
    return QString::fromUtf16(Row(kind).BenefitName);
}

QString PercentText(Currency rate)
{
    QString s = rate.toString(2);
    // Zeros are cut only behind a decimal point, so 100 cannot shrink to 1. From 81.50 comes 81,5,
    // and 80.00 is cut to 80. before the point goes too.
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    s.replace(u'.', u',');
    if (s == u"-0")
        s = QStringLiteral("0");
    return s;
}

QString DaysText(int n)
{
    // Polish uses the singular for 1 only; 0 and all other numbers take the same plural.
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? QStringLiteral("dzień") : QStringLiteral("dni"));
}
