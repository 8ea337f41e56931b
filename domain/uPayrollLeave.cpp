#include "domain/uPayrollLeave.h"

#include "domain/uMoney.h"
#include "domain/uPayrollCalendar.h"
#include "domain/uPayrollItem.h"
#include "domain/uSeniority.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// numerator / denominator hundredths, rounded half away from zero, as hours or days.
Currency Hundredths(PelvoInt128 numerator, PelvoInt128 denominator)
{
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const bool negative = numerator < 0;
    const PelvoInt128 n = negative ? -numerator : numerator;
    const PelvoInt128 q = (2 * n + denominator) / (2 * denominator);
    return Currency::fromRaw(qint64(negative ? -q : q) * 100);
}

// Whole days rounded up; a quotient that is a whole number stays.
int CeilDays(qint64 numerator, qint64 denominator)
{
    return int(std::ceil(double(numerator) / double(denominator) - 0.000001));
}

bool Counts(const TLeaveContract& c, const QDate& from, const QDate& to)
{
    return c.StartDate.isValid() && c.StartDate <= to && (!c.EndDate.isValid() || c.EndDate >= from);
}

struct TLeaveSpan {
    QDate From;
    QDate To;
};

// One unbroken employment within a year.
struct TLeaveEmployment {
    QDate From;
    QDate To;
    const TLeaveContract* Deciding = nullptr;
};


// Absences after which, lasting at least a month, the year's leave is cut in
// proportion: unpaid leave, childcare leave and an unexcused absence.
bool CutsLeave(TAbsenceKind kind)
{
    return kind == akUnpaidLeave || kind == akParentalLeave || kind == akUnexcused;
}

// Unbroken runs of such days (of any of those kinds) lasting at least a month.
QList<TLeaveSpan> LongAbsences(const TAbsenceDays& days)
{
    QList<QDate> dates;
    for (const TAbsenceDay& d : days)
        if (d.Date.isValid() && CutsLeave(d.Kind))
            dates.append(d.Date);
    std::sort(dates.begin(), dates.end());
    QList<TLeaveSpan> spans;
    QList<TLeaveSpan> result;
    for (const QDate& d : dates) {
        if (!spans.isEmpty() && d <= spans.last().To.addDays(1))
            spans.last().To = std::max(spans.last().To, d);
        else
            spans.append({d, d});
    }
    for (const TLeaveSpan& s : spans)
        if (s.To >= MonthsPeriodLastDay(s.From, 1))
            result.append(s);
    return result;
}

bool WhollyAbsent(const QList<TLeaveSpan>& spans, const QDate& from, const QDate& to)
{
    for (const TLeaveSpan& s : spans)
        if (s.From <= from && s.To >= to)
            return true;
    return false;
}

// The first long absence beginning within the employment's days of the year.
QDate FirstAbsenceStart(const QList<TLeaveSpan>& spans, const QDate& from, const QDate& to)
{
    for (const TLeaveSpan& s : spans)
        if (s.From >= from && s.From <= to)
            return s.From;
    return {};
}

Currency UsedBefore(const TAbsenceDays& days, int year, const QDate& day)
{
    Currency used;
    for (const TAbsenceDay& d : days)
        if (d.Date.year() == year && d.Date < day && (d.Kind == akLeave || d.Kind == akLeaveOnDemand))
            used += d.Hours;
    return used;
}

// The employments of a year: contracts that follow one another without a
// day's gap, or overlap, are one employment; each is cut to the year. Its
// deciding contract is the one with the latest end, on equal ends the later
// one in the list.
QList<TLeaveEmployment> EmploymentsOfYear(const TLeaveContracts& contracts, int year)
{
    const QDate jan1(year, 1, 1);
    const QDate dec31(year, 12, 31);
    const QDate open(9999, 12, 31);
    QList<TLeaveSpan> spans;
    for (const TLeaveContract& c : contracts)
        if (c.StartDate.isValid())
            spans.append({c.StartDate, c.EndDate.isValid() ? c.EndDate : open});
    std::sort(spans.begin(), spans.end(), [](const TLeaveSpan& a, const TLeaveSpan& b) { return a.From < b.From; });
    QList<TLeaveSpan> merged;
    for (const TLeaveSpan& s : spans) {
        if (!merged.isEmpty() && s.From <= merged.last().To.addDays(1))
            merged.last().To = std::max(merged.last().To, s.To);
        else
            merged.append(s);
    }
    QList<TLeaveEmployment> result;
    for (const TLeaveSpan& s : merged) {
        if (s.From > dec31 || s.To < jan1)
            continue;
        TLeaveEmployment e;
        e.From = std::max(s.From, jan1);
        e.To = std::min(s.To, dec31);
        QDate decidingEnd;
        for (const TLeaveContract& c : contracts) {
            if (!c.StartDate.isValid() || c.StartDate < s.From || c.StartDate > s.To || !Counts(c, jan1, dec31))
                continue;
            const QDate end = c.EndDate.isValid() && c.EndDate < dec31 ? c.EndDate : dec31;
            if (!e.Deciding || end >= decidingEnd) {
                e.Deciding = &c;
                decidingEnd = end;
            }
        }
        if (e.Deciding)
            result.append(e);
    }
    return result;
}
} // namespace

Currency LeaveAvailableHours(const TLeaveYear& leave)
{
    return leave.EntitlementHours + leave.CarryHours + leave.AdjustHours;
}

QString LeaveCardNote(const TLeaveYear& leave)
{
    QStringList sentences;
    if (!leave.CutMonths.isEmpty()) {
        QStringList names;
        for (int m : leave.CutMonths)
            names << MonthYearText(leave.Year, m).chopped(5);  // the name without " 2025"
        sentences << QStringLiteral("Wymiar obniżono o %1/12 (art. 155² KP) za długi urlop bezpłatny, urlop "
                                    "wychowawczy lub nieobecność nieusprawiedliwioną - miesiące %2 %3 r.")
                         .arg(leave.CutMonths.size())
                         .arg(names.join(QStringLiteral(", ")))
                         .arg(leave.Year);
    }
    const Currency remaining = LeaveRemainingHours(leave);
    if (leave.Employed && remaining < Currency())
        sentences << QStringLiteral("Wykorzystany urlop przekracza wymiar o %1 godz.").arg(PercentText(Currency() - remaining));
    return sentences.join(u' ');
}

Currency LeaveRemainingHours(const TLeaveYear& leave)
{
    return LeaveAvailableHours(leave) - leave.UsedHours;
}

Currency LeaveDayHours(const TLeaveYear& leave)
{
    if (leave.WorkTimeDenominator < 1)
        return Currency::fromInt(8);
    return Hundredths(PelvoInt128(800) * leave.WorkTimeNumerator, leave.WorkTimeDenominator);
}

Currency LeaveHoursToDays(const TLeaveYear& leave, Currency hours)
{
    const Currency day = LeaveDayHours(leave);
    if (day.isZero())
        return {};
    return Hundredths(PelvoInt128(hours.raw()) * 100, day.raw());
}

QDate LeaveTenYearsDate(const TLeaveContract& contract)
{
    if (!contract.StartDate.isValid())
        return {};
    // Ten years are reached at the end of the period's last day, the same rule
    // as the jubilee seniority: hired on 1 January 2016 with nothing counted
    // before, the employee holds ten years on 31 December 2025.
    return MonthsPeriodLastDay(contract.StartDate, 120 - contract.PriorMonths - 12 * contract.EducationYears);
}

int LeaveEmployedMonths(const TLeaveContracts& contracts, int year)
{
    int months = 0;
    for (int m = 1; m <= 12; ++m) {
        const QDate first(year, m, 1);
        const QDate last(year, m, first.daysInMonth());
        for (const TLeaveContract& c : contracts) {
            if (Counts(c, first, last)) {
                ++months;
                break;
            }
        }
    }
    return months;
}

bool LeaveEmployedOn(const TLeaveContracts& contracts, const QDate& day)
{
    for (const TLeaveContract& c : contracts)
        if (Counts(c, day, day))
            return true;
    return false;
}

namespace {

TLeaveYear LeaveOfYear(const TLeaveContracts& contracts, const TAbsenceDays& days,
                       const TLeaveAdjustments& adjustments, int year, int firstDataYear,
                       const QList<TLeaveSpan>& longAbsences, Currency previousRemaining)
{
    TLeaveYear r;
    r.Year = year;
    const QDate jan1(year, 1, 1);
    const QDate dec31(year, 12, 31);

    const TLeaveContract* deciding = nullptr;
    QDate decidingEnd;
    for (const TLeaveContract& c : contracts) {
        if (!Counts(c, jan1, dec31))
            continue;
        r.Employed = true;
        const QDate end = c.EndDate.isValid() && c.EndDate < dec31 ? c.EndDate : dec31;
        if (!deciding || end >= decidingEnd) {
            deciding = &c;
            decidingEnd = end;
        }
    }

    if (r.Employed && year > firstDataYear && LeaveEmployedOn(contracts, jan1)
        && LeaveEmployedOn(contracts, jan1.addDays(-1)))
        r.CarryHours = MaxAmount(Currency(), previousRemaining);

    for (const TLeaveAdjustment& a : adjustments)
        if (a.Year == year)
            r.AdjustHours += a.Hours;

    for (const TAbsenceDay& d : days) {
        if (d.Date.year() != year)
            continue;
        switch (d.Kind) {
        case akLeave:
            r.UsedHours += d.Hours;
            break;
        case akLeaveOnDemand:
            r.UsedHours += d.Hours;
            if (d.Hours > Currency())
                ++r.OnDemandDays;
            break;
        case akChildCare:
            r.ChildCareHours += d.Hours;
            break;
        case akForceMajeure:
            r.ForceMajeureHours += d.Hours;
            break;
        case akCarerLeave:
            if (d.Hours > Currency())
                ++r.CarerDays;
            break;
        default:
            break;
        }
    }

    if (!r.Employed)
        return r;

    const int n = std::max(1, deciding->WorkTimeNumerator);
    const int den = std::max(1, deciding->WorkTimeDenominator);
    r.WorkTimeNumerator = n;
    r.WorkTimeDenominator = den;

    // The higher entitlement is due from the day ten years are reached, so the
    // whole year in which that day falls is counted at 26 days.
    const QDate tenYears = LeaveTenYearsDate(*deciding);
    r.BaseDays = decidingEnd >= tenYears ? 26 : 20;
    if (tenYears.year() == year && tenYears <= decidingEnd)
        r.TenYearsDate = tenYears;

    const int fullDays = CeilDays(qint64(r.BaseDays) * n, den);
    r.Months = LeaveEmployedMonths(contracts, year);

    QStringList rule;
    rule << QStringLiteral("%1 dni (staż %2 10 lat)")
                .arg(r.BaseDays)
                .arg(r.BaseDays == 26 ? QStringLiteral("co najmniej") : QStringLiteral("poniżej"));
    if (n != den)
        rule << QStringLiteral("etat %1/%2 - %3 dni").arg(n).arg(den).arg(fullDays);

    if (deciding->FirstJob && deciding->StartDate.year() == year) {
        // Whole months worked from the start: the largest w whose period of
        // w months ends not after the end in the year.
        int w = 0;
        while (MonthsPeriodLastDay(deciding->StartDate, w + 1) <= decidingEnd)
            ++w;
        r.EntitlementHours = Hundredths(PelvoInt128(fullDays) * 800 * w, 12);
        rule << QStringLiteral("pierwsza praca - %1/12 (pełne miesiące pracy)").arg(w);
        r.Rule = rule.join(QStringLiteral("; "));
        return r;
    }

    const QList<TLeaveEmployment> employments = EmploymentsOfYear(contracts, year);
    bool monthTaken[12] = {};
    int totalDays = 0;
    int capDays = 0;
    int cutMonths = 0;
    QStringList parts;
    for (const TLeaveEmployment& e : employments) {
        const int en = std::max(1, e.Deciding->WorkTimeNumerator);
        const int ed = std::max(1, e.Deciding->WorkTimeDenominator);
        const int base = e.To >= LeaveTenYearsDate(*e.Deciding) ? 26 : 20;
        const int full = CeilDays(qint64(base) * en, ed);
        capDays = std::max(capDays, full);

        // A month of the year counts for the first employment that has a day
        // in it; a month spent wholly on a long unpaid absence does not count.
        int months = 0;
        int uncut = 0;
        QList<int> cut;
        for (int m = 1; m <= 12; ++m) {
            if (monthTaken[m - 1])
                continue;
            const QDate first = std::max(QDate(year, m, 1), e.From);
            const QDate last = std::min(QDate(year, m, QDate(year, m, 1).daysInMonth()), e.To);
            if (first > last)
                continue;
            monthTaken[m - 1] = true;
            ++uncut;
            if (!WhollyAbsent(longAbsences, first, last))
                ++months;
            else
                cut.append(m);
        }
        // The cut is not made when the leave of the year was used up before
        // the absence began.
        const QDate absenceStart = FirstAbsenceStart(longAbsences, e.From, e.To);
        if (months < uncut && absenceStart.isValid()) {
            const int uncutDays = uncut == 12 ? full : CeilDays(qint64(full) * uncut, 12);
            if (UsedBefore(days, year, absenceStart) >= Currency::fromInt(qint64(uncutDays) * 8)) {
                months = uncut;
                cut.clear();
            }
        }
        r.CutMonths += cut;
        cutMonths += uncut - months;
        const int entitled = months == 12 ? full : CeilDays(qint64(full) * months, 12);
        totalDays += entitled;
        parts << QStringLiteral("%1/12 - %2 dni").arg(months).arg(entitled);
    }
    // Several employments never give more than a whole year would.
    totalDays = std::min(totalDays, capDays);
    r.EntitlementHours = Currency::fromInt(qint64(totalDays) * 8);

    if (cutMonths > 0)
        rule << QStringLiteral("bez %1/12 za urlop bezpłatny, wychowawczy lub nieobecność nieusprawiedliwioną "
                               "(co najmniej miesiąc)")
                    .arg(cutMonths);
    if (employments.size() > 1)
        rule << QStringLiteral("osobno za każde zatrudnienie: %1").arg(parts.join(QStringLiteral(" + ")));
    else if (r.Months - cutMonths < 12)
        rule << QStringLiteral("%1/12 roku - proporcjonalnie").arg(r.Months - cutMonths);
    r.Rule = rule.join(QStringLiteral("; "));
    return r;
}

} // namespace

TLeaveYear LeaveEntitlement(const TLeaveContracts& contracts, const TAbsenceDays& days,
                            const TLeaveAdjustments& adjustments, int year, int firstDataYear)
{
    TLeaveYear result;
    result.Year = year;
    int first = year;
    bool any = false;
    for (const TLeaveContract& c : contracts) {
        if (!c.StartDate.isValid())
            continue;
        any = true;
        first = std::min(first, c.StartDate.year());
    }
    if (!any)
        return result;

    const QList<TLeaveSpan> longAbsences = LongAbsences(days);
    Currency remaining;
    for (int y = first; y <= year; ++y) {
        result = LeaveOfYear(contracts, days, adjustments, y, firstDataYear, longAbsences, remaining);
        remaining = LeaveRemainingHours(result);
    }
    return result;
}

Currency LeaveMonthCoefficient(int year, int workTimeNumerator, int workTimeDenominator)
{
    const int norm = WorkingHoursNorm(QDate(year, 1, 1), QDate(year, 12, 31));
    Currency c = Hundredths(PelvoInt128(norm) * 100, 96);
    if (workTimeDenominator > 0)
        c = Hundredths(PelvoInt128(c.raw()) * workTimeNumerator, PelvoInt128(workTimeDenominator) * 100);
    return c;
}

Currency LeaveEquivalentAmount(Currency payBase, int year, int workTimeNumerator, int workTimeDenominator,
                               Currency hours)
{
    const Currency coefficient = LeaveMonthCoefficient(year, workTimeNumerator, workTimeDenominator);
    if (coefficient <= Currency() || payBase <= Currency() || hours <= Currency())
        return {};
    // Each quotient and the product are rounded once, straight to grosze: a
    // day rate of 950.67495 is 950.67, not 950.6750 and then 950.68.
    const Currency dayPay = RoundGroszeOfQuotient(PelvoInt128(payBase.raw()) * Currency::Scale, coefficient.raw());
    const Currency hourPay = RoundGroszeOfQuotient(dayPay.raw(), 8);
    return RoundGroszeOfQuotient(PelvoInt128(hourPay.raw()) * hours.raw(), Currency::Scale);
}
