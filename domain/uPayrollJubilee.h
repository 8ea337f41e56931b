#pragma once
// Jubilee awards: the company's thresholds (years of service and the award as
// a percentage of the salary), the earlier employment periods counted into a
// person's seniority, the awards granted and the records of the award
// forecast, with the award amount, texts and the checks before saving.

#include "base/uCurrency.h"
#include "domain/uPayrollValidation.h"
#include "domain/uSeniority.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// One threshold of the company's list (the list has no identifiers).
struct TJubileeThreshold {
    int Years = 0;        // 1..70
    Currency Percent;     // 0.01..1000 % of the base salary
};

using TJubileeThresholds = QList<TJubileeThreshold>;

struct TJubileeAward {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    qint32 Years = 0;             // the threshold reached
    QDate RightDate;              // the day the right arose
    Currency Percent;
    Currency BaseSalary;
    Currency Amount;
    qint32 PayYear = 0;           // the payroll month it is paid on
    qint32 PayMonth = 0;
    qint32 PayrollId = 0;         // the list it was paid on; 0 while not paid
    QString Notes;                // at most 500 characters
    QString CreatedBy;
    QDateTime CreatedAt;
    QString ModifiedBy;
    QDateTime ModifiedAt;
    qint32 Version = 0;
    // Filled by the reader.
    QString PersonName;
    QString PayrollNumber;
    Currency PaidAmount;
    bool Approved = false;
};

using TJubileeAwards = QList<TJubileeAward>;

// An award a person will reach, or has reached without a recorded award.
struct TJubileeForecast {
    qint32 PersonId = 0;
    QString PersonName;
    TSeniority Seniority;         // held on the forecast day
    int Years = 0;                // the threshold
    QDate RightDate;
    Currency Percent;
    Currency BaseSalary;
    Currency Amount;
    Currency EmployerCost;        // the employer's contributions on the amount
    bool Overdue = false;         // the right date lies before the forecast day
};

using TJubileeForecasts = QList<TJubileeForecast>;

// BaseSalary × Percent / 100 rounded to grosze.
Currency JubileeAmount(Currency baseSalary, Currency percent);
// "Nagroda jubileuszowa za 20 lat pracy".
QString JubileeAwardName(const TJubileeAward& award);
// "na liście 5/2025 (robocza)" or "do wypłaty - lista za maj 2025".
QString JubileeAwardPayText(const TJubileeAward& award);

struct TJubileeAwardHelper {
    // Notes trimmed, amount and base salary rounded to grosze.
    static TJubileeAward Normalized(const TJubileeAward& award);
};

struct TJubileeThresholdArrayHelper {
    static int Count(const TJubileeThresholds& list) { return int(list.size()); }
    static void Add(TJubileeThresholds& list, const TJubileeThreshold& t) { list.append(t); }
    // By years; -1 when none.
    static int IndexOf(const TJubileeThresholds& list, int years);
    // A copy sorted by years ascending.
    static TJubileeThresholds Sorted(const TJubileeThresholds& list);
};

struct TJubileeAwardArrayHelper {
    static int Count(const TJubileeAwards& list) { return int(list.size()); }
    static void Add(TJubileeAwards& list, const TJubileeAward& a) { list.append(a); }
    static int IndexOf(const TJubileeAwards& list, qint32 id);
    // The person's award for that threshold; -1 when none.
    static int IndexOfYears(const TJubileeAwards& list, qint32 personId, int years);
};

TPayrollValidationResult ValidateJubileeThresholds(const TJubileeThresholds& thresholds);
TPayrollValidationResult ValidateSeniorityPeriod(const TSeniorityPeriod& period);
TPayrollValidationResult ValidateJubileeAward(const TJubileeAward& award);
