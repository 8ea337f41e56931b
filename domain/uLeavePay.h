#pragma once
// Pay for leave and the cash equivalent for leave not taken, from the approved
// payroll items before the month: which components count, the variable pay
// and hours of the three months before, the components for periods longer than
// a month over the twelve months before, the hourly rate of a leave day and
// the monthly pay base of the equivalent. Pure functions.

#include "base/uCurrency.h"
#include "domain/uEmploymentContract.h"
#include "domain/uPayrollAbsence.h"
#include "domain/uPayrollItem.h"

#include <QDate>
#include <QList>

// One month with an approved item among the three before.
struct TLeavePayMonth {
    QDate Month;           // its first day
    Currency Variable;     // components paid for at most a month, the hourly wage left out
    Currency HourlyWage;   // the basic pay of hourly contracts
    int WorkedDays = 0;    // of the item with most required days
    int JustifiedDays = 0; // working days missed for an excused absence
};

using TLeavePayMonths = QList<TLeavePayMonth>;

struct TLeavePayBasis {
    // Components paid for periods of at most a month, of the three months before,
    // without the hourly wage.
    Currency Variable;
    Currency Hours;       // hours worked in those months (the item with most hours of each)
    int Months = 0;       // months with an approved item among the three
    TLeavePayMonths Recent;  // those months, the nearest first
    // Components for quarters and years, paid in the twelve months before.
    Currency Periodic;
    Currency PeriodicHours;
    int PeriodicMonths = 0;
    // The days of the months with an approved item among the twelve, the
    // nearest first (their pay fields are not used).
    TLeavePayMonths PeriodicPeriod;
};

// Whether a component is left out of leave pay altogether: one-off bonuses,
// awards, jubilee awards, pay and benefits for sickness and other excused
// absence, leave pay and the equivalent.
bool LeavePayExcludes(const TPayComponent& component);

// The basis from the approved items of the months before the month of `month`.
TLeavePayBasis LeavePayBasisOf(const TPayrollItems& items, const TEmploymentContracts& contracts, const QDate& month);

// The basis of the equivalent: that of leave pay, with the working days of paid
// leave among `days` counted as excused absence in their month, for their pay
// is left out of the basis as that of sickness is.
TLeavePayBasis LeaveEquivalentBasisOf(const TPayrollItems& items, const TEmploymentContracts& contracts,
                                      const QDate& month, const TAbsenceDays& days);

// Hourly rate of the variable part of leave pay, to 0.0001: the variable pay
// per hour worked plus the periodic components per hour worked over a year.
// The hourly wage of hourly staff is added by the caller at the rate of the day.
Currency LeaveVariableHourRate(const TLeavePayBasis& basis);

// Monthly pay base of the leave equivalent in the month (year, month) in which
// the right to it arises, to 0.0001, with the terms in force at the end of
// employment. A salary fixed as a monthly rate counts at the amount due; pay
// that varies from month to month, the hourly wage among it, counts as the
// average of the months found; where days of them were missed for an excused
// absence, the period's pay per day worked (in grosze) times the days the
// period had to be worked. The periodic components count as their monthly
// average over the twelve months, topped up the same way where days of those
// months were missed. An hourly employee with no month found gets the rate
// times the month's norm hours at the work-time fraction.
Currency LeaveEquivalentPayBase(const TLeavePayBasis& basis, const TEmploymentTerms& terms, int year, int month);
