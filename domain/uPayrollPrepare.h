#pragma once
// Rebuilds a payroll item's pay components for its month before it is taken
// from gross to net: the basic salary of the part of the month the contract
// covers (split over changes of terms, reduced for absences), employer sick pay
// and benefits of the classified absence days, leave pay, overtime, night work,
// the leave equivalent, components granted elsewhere, and the inputs of the
// top-up of a maternity benefit to the parental-benefit amount. Also sets the
// item's days, hours and norms. Pure functions.

#include "base/uCurrency.h"
#include "domain/uEmploymentContract.h"
#include "domain/uPayrollAbsence.h"
#include "domain/uPayrollItem.h"

#include <functional>

struct TPayrollPrepareInput {
    TAbsenceDays AbsenceDays;       // classified days with amounts and hours filled
    Currency EquivalentHours;
    Currency EquivalentAmount;      // 0 = no equivalent this month
    Currency MinimumWage;
    bool HasSchedule = false;
    Currency ScheduleMonthHours;
    Currency SchedulePeriodHours;
    qint32 ScheduleWorkDays = 0;
    Currency Overtime50;
    Currency Overtime100;
    Currency NightHours;
    bool PayerPaysBenefits = false;
    TPayComponents Granted;         // bonus grants, jubilee awards, maternity top-ups
};

// Accepts or rejects a calendar year; an empty function accepts every year.
using TYearFilterFunc = std::function<bool(int year)>;

void PreparePayrollItem(TPayrollItem& item, const TEmploymentContract& contract, const TEmploymentChanges& changes,
                        const TPayrollPrepareInput& input);
// Basic salary of a period of a month, paid pro rata by the full-time norm of
// each segment between changes of terms; periodHours gets the period's norm at
// the contract's work-time fraction.
Currency PeriodBasicSalary(const TEmploymentContract& contract, const TEmploymentChanges& changes, int year, int month,
                           const QDate& periodFrom, const QDate& periodTo, Currency hours, Currency& periodHours);
// The parental-benefit amount (1,000.00 zł a month) for a number of days of a month.
Currency ParentalBenefitAmount(int days, int daysOfMonth);
TAbsenceDays MaternityTopUpDays(const TAbsenceDays& days, qint32 absenceId, const TYearFilterFunc& yearFilter = {});
TPayComponents MaternityTopUpComponents(const TAbsenceDays& days, int year, int month,
                                        const TYearFilterFunc& yearFilter = {});
