#include "domain/uLeavePay.h"
#include "domain/uMoney.h"
#include "domain/uPayrollCalendar.h"
#include "domain/uSicknessBase.h"

#include <algorithm>

namespace {
bool IsHourlyContract(const TEmploymentContracts& contracts, qint32 contractId)
{
    const int c = TEmploymentContractArrayHelper::IndexOfId(contracts, contractId);
    return c >= 0 && contracts[c].PayKind == epkHourly;
}

bool IsPeriodic(const TPayComponent& p)
{
    return p.BonusPeriod == bnpQuarterly || p.BonusPeriod == bnpAnnual;
}

Currency Quotient(PelvoInt128 numerator, PelvoInt128 denominator)
{
    return denominator == 0 ? Currency() : Currency::fromRaw(DivRoundHalfEven(numerator, denominator));
}

// The pay of the period topped up where the employee missed days of it for an
// excused absence: the pay actually paid in the period divided by the days
// worked in it and multiplied by the days he would have worked in it, the
// months of the period together, not each month on its own. The pay of a day
// is an amount in grosze, as payroll practice and the published examples take
// it.
Currency ToppedUp(Currency pay, const TLeavePayMonths& months)
{
    int worked = 0, toWork = 0;
    bool shortMonth = false;
    for (const TLeavePayMonth& m : months) {
        worked += m.WorkedDays;
        toWork += m.WorkedDays + m.JustifiedDays;
        if (m.JustifiedDays > 0)
            shortMonth = true;
    }
    if (!shortMonth || worked <= 0)
        return pay;
    return RoundGroszeOfQuotient(PelvoInt128(pay.raw()), worked) * qint64(toWork);
}

// The average of the months' variable pay with the hourly wage, topped up.
Currency ToppedUpMonthlyAverage(const TLeavePayMonths& months)
{
    if (months.isEmpty())
        return Currency();
    Currency pay;
    for (const TLeavePayMonth& m : months)
        pay += m.Variable + m.HourlyWage;
    return Quotient(PelvoInt128(ToppedUp(pay, months).raw()), months.size());
}

// Days of paid leave among the month's days worked count as excused absence.
void MoveLeaveDays(TLeavePayMonths& months, const TAbsenceDays& days)
{
    for (TLeavePayMonth& m : months) {
        int leaveDays = 0;
        for (const TAbsenceDay& d : days)
            if (d.Pay == apPaidLeave && d.Hours > Currency() && d.Date.year() == m.Month.year() &&
                d.Date.month() == m.Month.month())
                ++leaveDays;
        // A day of leave stays among the days worked of its item.
        leaveDays = std::min(leaveDays, m.WorkedDays);
        m.WorkedDays -= leaveDays;
        m.JustifiedDays += leaveDays;
    }
}
}  // namespace

bool LeavePayExcludes(const TPayComponent& component)
{
    switch (component.Kind) {
    case pckAward:
    case pckSickPay:
    case pckLeavePay:
    case pckLeaveEquivalent:
    case pckBenefit:
    case pckMaternity:
    case pckParentalTopUp:
    case pckRehabilitation:
    case pckJubilee: return true;
    case pckBonusGrant: return component.BonusPeriod == bnpNone;  // a one-off bonus
    default: return false;
    }
}

TLeavePayBasis LeavePayBasisOf(const TPayrollItems& items, const TEmploymentContracts& contracts, const QDate& month)
{
    TLeavePayBasis basis;
    const QDate first(month.year(), month.month(), 1);
    for (int back = 1; back <= 12; ++back) {
        const QDate m = first.addMonths(-back);
        // The month's parts once, not for every item of the years read.
        const int year = m.year(), monthOfYear = m.month();
        const bool recent = back <= 3;
        bool found = false;
        Currency monthHours;
        TLeavePayMonth pay;
        const TPayrollItem* daysItem = nullptr;
        for (const TPayrollItem& item : items) {
            if (item.PayrollStatus != prsApproved || item.Year != year || item.Month != monthOfYear)
                continue;
            found = true;
            const bool hourly = IsHourlyContract(contracts, item.ContractId);
            for (const TPayComponent& p : item.Components) {
                if (LeavePayExcludes(p))
                    continue;
                if (IsPeriodic(p))
                    basis.Periodic += p.Amount;
                else if (p.Auto && hourly)
                    pay.HourlyWage += p.Amount;
                else if (!p.Fixed)
                    pay.Variable += p.Amount;
            }
            const Currency h = item.WorkHours + item.Overtime50 + item.Overtime100;
            if (h > monthHours)
                monthHours = h;
            if (!daysItem || item.RequiredDays > daysItem->RequiredDays ||
                (item.RequiredDays == daysItem->RequiredDays && item.WorkedDays < daysItem->WorkedDays))
                daysItem = &item;
        }
        if (!found)
            continue;
        ++basis.PeriodicMonths;
        basis.PeriodicHours += monthHours;
        pay.Month = m;
        pay.WorkedDays = StoredItemDays(*daysItem).Worked;
        pay.JustifiedDays = daysItem->JustifiedDays;
        basis.PeriodicPeriod << TLeavePayMonth{m, Currency(), Currency(), pay.WorkedDays, pay.JustifiedDays};
        if (!recent)
            continue;
        ++basis.Months;
        basis.Hours += monthHours;
        basis.Variable += pay.Variable;
        basis.Recent << pay;
    }
    return basis;
}

TLeavePayBasis LeaveEquivalentBasisOf(const TPayrollItems& items, const TEmploymentContracts& contracts,
                                      const QDate& month, const TAbsenceDays& days)
{
    TLeavePayBasis basis = LeavePayBasisOf(items, contracts, month);
    MoveLeaveDays(basis.Recent, days);
    MoveLeaveDays(basis.PeriodicPeriod, days);
    return basis;
}

Currency LeaveVariableHourRate(const TLeavePayBasis& basis)
{
    Currency rate;
    if (basis.Hours > Currency())
        rate += Quotient(PelvoInt128(basis.Variable.raw()) * Currency::Scale, basis.Hours.raw());
    if (basis.PeriodicHours > Currency())
        rate += Quotient(PelvoInt128(basis.Periodic.raw()) * Currency::Scale, basis.PeriodicHours.raw());
    return rate;
}

Currency LeaveEquivalentPayBase(const TLeavePayBasis& basis, const TEmploymentTerms& terms, int year, int month)
{
    Currency base = terms.PayKind == epkMonthly ? terms.MonthlySalary : Currency();
    if (!basis.Recent.isEmpty())
        base += ToppedUpMonthlyAverage(basis.Recent);
    else if (terms.PayKind == epkHourly && terms.WorkTimeDenominator > 0)
        base += RoundGroszeOfQuotient(PelvoInt128(terms.HourlyRate.raw()) * MonthHoursNorm(year, month) *
                                          terms.WorkTimeNumerator,
                                      PelvoInt128(terms.WorkTimeDenominator));
    // The components for longer periods are topped up as the monthly ones
    // are, over the twelve months they are taken from.
    if (basis.PeriodicMonths > 0)
        base += Quotient(ToppedUp(basis.Periodic, basis.PeriodicPeriod).raw(), basis.PeriodicMonths);
    return base;
}
