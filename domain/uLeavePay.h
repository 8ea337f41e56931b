#pragma once
// Pay for leave and the cash equivalent for leave not taken, from the approved
// payroll items before the month: which components count, the variable pay
// and hours of the three months before, the components for periods longer than
// a month over the twelve months before, the hourly rate of a leave day and
// the monthly pay base of the equivalent. Pure functions.

#include "base/uCurrency.h"
#include "domain/uEmploymentContract.h"
#include "domain/uPayrollItem.h"

#include <QDate>

struct TLeavePayBasis {
    // Components paid for periods of at most a month, of the three months before.
    Currency Variable;
    Currency Hours;       // hours worked in those months (the item with most hours of each)
    int Months = 0;       // months with an approved item among the three
    int WorkedDays = 0;   // days worked and days of excused absence of those months
    int JustifiedDays = 0;
    // Components for quarters and years, paid in the twelve months before.
    Currency Periodic;
    Currency PeriodicHours;
    int PeriodicMonths = 0;
};

// Whether a component is left out of leave pay altogether: one-off bonuses,
// awards, jubilee awards, pay and benefits for sickness and other excused
// absence, leave pay and the equivalent.
bool LeavePayExcludes(const TPayComponent& component);

// The basis from the approved items of the months before the month of `month`.
TLeavePayBasis LeavePayBasisOf(const TPayrollItems& items, const TEmploymentContracts& contracts, const QDate& month);

// Hourly rate of the variable part of leave pay, to 0.0001: the variable pay
// per hour worked plus the periodic components per hour worked over a year.
// The hourly wage of hourly staff is added by the caller at the rate of the day.
Currency LeaveVariableHourRate(const TLeavePayBasis& basis);

// Monthly pay base of the leave equivalent, to 0.0001: the fixed monthly pay due
// in the month, the average variable pay of the months found topped up for the
// days of excused absence, and the monthly average of the periodic components.
Currency LeaveEquivalentPayBase(const TLeavePayBasis& basis, Currency fixedMonthlyPay);
