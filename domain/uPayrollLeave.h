#pragma once
// Annual leave of a person under the Labour Code as the program applies it:
// 20 or 26 days by seniority (earlier employment and schooling counted),
// reduced for part-time work and rounded up to whole days, granted in
// proportion to the months of employment or by twelfths in the year of a
// first job, with the hours left from the previous year carried over; the
// leave used in the year and the cash equivalent for leave not taken.
// Leave is held in hours: one day is 8 hours whatever the work-time fraction.

#include "base/uCurrency.h"
#include "domain/uPayrollAbsence.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// One employment contract as the leave rules see it.
struct TLeaveContract {
    QDate StartDate;
    QDate EndDate;               // empty = open-ended
    int PriorMonths = 0;         // months of earlier employment counted into the seniority
    int EducationYears = 0;      // years of schooling counted
    bool FirstJob = false;
    int WorkTimeNumerator = 1;   // the fraction in force at the contract's end
    int WorkTimeDenominator = 1;
};

using TLeaveContracts = QList<TLeaveContract>;

// A manual correction of a year's leave.
struct TLeaveAdjustment {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    qint32 Year = 0;
    Currency Hours;              // positive adds, negative takes away
    QString Description;
    QString CreatedBy;
    QDateTime CreatedAt;
    QString PersonName;          // display only
};

using TLeaveAdjustments = QList<TLeaveAdjustment>;

// The leave of a person in one year.
struct TLeaveYear {
    int Year = 0;
    bool Employed = false;
    int BaseDays = 0;            // 20 or 26
    QDate TenYearsDate;          // the day ten years of seniority are reached, when in the year
    int Months = 0;              // calendar months with at least one day of employment
    int WorkTimeNumerator = 0;
    int WorkTimeDenominator = 0;
    Currency EntitlementHours;
    Currency CarryHours;         // from the previous year
    Currency AdjustHours;
    Currency UsedHours;          // leave and leave on demand taken
    int OnDemandDays = 0;
    Currency ChildCareHours;
    Currency ForceMajeureHours;
    int CarerDays = 0;
    QString Rule;                // how the entitlement was reached
    // The months of the year not counted for a long unpaid absence (art. 155² KP).
    QList<int> CutMonths;
};

// `firstDataYear` is the earliest year the program holds any data of the
// person (9999 when none); nothing is carried into a year up to and including it.
TLeaveYear LeaveEntitlement(const TLeaveContracts& contracts, const TAbsenceDays& days,
                            const TLeaveAdjustments& adjustments, int year, int firstDataYear);
Currency LeaveAvailableHours(const TLeaveYear& leave);
// What the leave card says beside the figures: why the entitlement was cut
// for a long unpaid absence, with its months, and by how much the leave
// taken exceeds what the year gives. Empty when there is neither.
QString LeaveCardNote(const TLeaveYear& leave);
Currency LeaveRemainingHours(const TLeaveYear& leave);
// Hours of one working day of the person (8 at full time), to 0.01.
Currency LeaveDayHours(const TLeaveYear& leave);
Currency LeaveHoursToDays(const TLeaveYear& leave, Currency hours);
QDate LeaveTenYearsDate(const TLeaveContract& contract);
int LeaveEmployedMonths(const TLeaveContracts& contracts, int year);
bool LeaveEmployedOn(const TLeaveContracts& contracts, const QDate& day);
// The monthly coefficient of the leave equivalent: the year's norm in days / 12,
// at the work-time fraction.
Currency LeaveMonthCoefficient(int year, int workTimeNumerator, int workTimeDenominator);
Currency LeaveEquivalentAmount(Currency payBase, int year, int workTimeNumerator, int workTimeDenominator,
                               Currency hours);
