#include "domain/uPayrollLeave.h"

#include "domain/uMoney.h"
#include "domain/uPayrollCalendar.h"

#include <QStringList>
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

} // namespace

Currency LeaveAvailableHours(const TLeaveYear& leave)
{
    return leave.EntitlementHours + leave.CarryHours + leave.AdjustHours;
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
    return contract.StartDate.addMonths(120 - contract.PriorMonths - 12 * contract.EducationYears);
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
                       Currency previousRemaining)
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

    // The higher entitlement is granted for the whole year in which ten years are reached.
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
        // Whole months worked from the start: the largest w with
        // start + w months - 1 day not after the end in the year.
        int w = 0;
        while (deciding->StartDate.addMonths(w + 1).addDays(-1) <= decidingEnd)
            ++w;
        r.EntitlementHours = Hundredths(PelvoInt128(fullDays) * 800 * w, 12);
        rule << QStringLiteral("pierwsza praca - %1/12 (pełne miesiące pracy)").arg(w);
    } else if (r.Months == 12) {
        r.EntitlementHours = Currency::fromInt(qint64(fullDays) * 8);
    } else {
        r.EntitlementHours = Currency::fromInt(qint64(CeilDays(qint64(fullDays) * r.Months, 12)) * 8);
        rule << QStringLiteral("%1/12 roku - proporcjonalnie").arg(r.Months);
    }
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

    Currency remaining;
    for (int y = first; y <= year; ++y) {
        result = LeaveOfYear(contracts, days, adjustments, y, firstDataYear, remaining);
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
