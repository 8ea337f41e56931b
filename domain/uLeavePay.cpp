#include "domain/uLeavePay.h"
#include "domain/uMoney.h"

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
        const bool recent = back <= 3;
        bool found = false;
        Currency monthHours;
        const TPayrollItem* daysItem = nullptr;
        for (const TPayrollItem& item : items) {
            if (item.PayrollStatus != prsApproved || item.Year != m.year() || item.Month != m.month())
                continue;
            found = true;
            const bool hourly = IsHourlyContract(contracts, item.ContractId);
            for (const TPayComponent& p : item.Components) {
                if (LeavePayExcludes(p))
                    continue;
                if (IsPeriodic(p))
                    basis.Periodic += p.Amount;
                else if (recent && !p.Fixed && !(p.Auto && hourly))
                    basis.Variable += p.Amount;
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
        if (!recent)
            continue;
        ++basis.Months;
        basis.Hours += monthHours;
        basis.WorkedDays += daysItem->WorkedDays;
        basis.JustifiedDays += daysItem->JustifiedDays;
    }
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

Currency LeaveEquivalentPayBase(const TLeavePayBasis& basis, Currency fixedMonthlyPay)
{
    Currency base = fixedMonthlyPay;
    if (basis.Months > 0) {
        // Months not worked whole for an excused absence: the variable pay per day
        // worked times the days that would have been worked.
        const int worked = basis.WorkedDays;
        const int whole = basis.WorkedDays + basis.JustifiedDays;
        if (worked > 0 && whole > worked)
            base += Quotient(PelvoInt128(basis.Variable.raw()) * whole, PelvoInt128(worked) * basis.Months);
        else
            base += Quotient(basis.Variable.raw(), basis.Months);
    }
    if (basis.PeriodicMonths > 0)
        base += Quotient(basis.Periodic.raw(), basis.PeriodicMonths);
    return base;
}
