#pragma once
// Base of employer sick pay and of ZUS sickness benefits for the first day of
// an incapacity: the average monthly pay of the full months among the twelve
// calendar months before the month of incapacity, supplemented for excused
// absences, the contract salary when no month can be used, the rule after a
// change of the work-time fraction, and quarterly and annual bonuses; with the
// lowest base, the daily amount and the whole calendar months between two
// incapacities. Pure functions.

#include "base/uCurrency.h"
#include "domain/uEmploymentContract.h"
#include "domain/uPayrollItem.h"

#include <QDate>
#include <QList>
#include <QString>

struct TSicknessPeriodicBonus {
    TBonusPeriod Period = bnpNone;
    QDate ForFrom;
    QDate ForTo;
    Currency Amount;
    QString Name;
};

struct TSicknessBaseMonth {
    qint32 Year = 0;
    qint32 Month = 0;
    bool FullMonth = false;
    qint32 WorkTimeNumerator = 0;
    qint32 WorkTimeDenominator = 0;
    Currency FixedAmount;
    Currency FixedDeduction;
    Currency VariableAmount;
    Currency SocialRate;  // employee social contributions over the social base, in percent
    qint32 RequiredDays = 0;
    qint32 WorkedDays = 0;
    qint32 JustifiedDays = 0;
    QList<TSicknessPeriodicBonus> Bonuses;
};

using TSicknessBaseMonths = QList<TSicknessBaseMonth>;

struct TSicknessBaseCalc {
    // One month per payroll month of the approved items, ascending.
    static TSicknessBaseMonths MonthsFromItems(const TPayrollItems& items, const TEmploymentContracts& contracts);
    // The monthly base: MonthlyPart plus PeriodicBonusPart; Rule explains it.
    static Currency Calculate(const QDate& firstDay, const TSicknessBaseMonths& months, Currency contractSalary,
                              int workTimeNumerator, int workTimeDenominator, Currency defaultSocialRate, QString& rule,
                              const QDate& employmentStart = QDate());
    static Currency MonthlyPart(const QDate& firstDay, const TSicknessBaseMonths& months, Currency contractSalary,
                                int workTimeNumerator, int workTimeDenominator, Currency defaultSocialRate,
                                QString& rule, const QDate& employmentStart = QDate());
    static Currency PeriodicBonusPart(const QDate& firstDay, const TSicknessBaseMonths& months,
                                      Currency defaultSocialRate, QString& rule, const QDate& employmentStart = QDate());
};

// What one month adds to the base, after the employee's social contributions.
// The days to work and worked of a stored item as the month's norm gives
// them: an item stored before its days to work knew the Saturday holiday
// counted every weekday, one more than the norm for each such holiday.
struct TItemDays {
    int Required = 0;
    int Worked = 0;
};
TItemDays StoredItemDays(const TPayrollItem& item);
Currency SicknessBaseMonthAmount(const TSicknessBaseMonth& month, Currency defaultSocialRate);
// The month topped up to the whole month as for a person who worked less than
// half the time in every month: fixed pay in full, variable pay divided by the
// days worked and multiplied by the days to be worked.
Currency SicknessBaseMonthFullAmount(const TSicknessBaseMonth& month, Currency defaultSocialRate);
// The lowest base: the minimum wage less the employee's social contributions,
// at the work-time fraction.
Currency MinimumSicknessBase(Currency minimumWage, Currency employeeSocialRate, int workTimeNumerator,
                             int workTimeDenominator);
// Pay of one day: Base × Rate / 100 / 30, rounded to grosze.
Currency DailyBenefit(Currency base, Currency rate);
// Whole calendar months lying between two incapacities.
int FullCalendarMonthsBetween(const QDate& lastDay, const QDate& nextDay);
