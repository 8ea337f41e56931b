#pragma once
// Year-to-date figures of one employee carried over from the previous payroll
// program when the company starts using this one in the middle of a year.
// Payroll storage adds them to the year's running totals (tax threshold,
// pension base cap, relief limits, 50 % costs, overtime, sick-pay days and the
// benefit period).

#include "base/uCurrency.h"
#include "domain/uCivilContract.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

struct TPayrollOpening {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    qint32 Year = 0;
    // The first day handled by this program; the figures cover 1 January to the day before.
    QDate TransitionDate;
    // Carried amounts, never negative.
    Currency Revenue;            // taxable revenue
    Currency Costs;              // tax-deductible costs
    Currency CopyrightRevenue;   // revenue with 50 % costs, part of Revenue
    Currency CopyrightCosts;     // those 50 % costs, part of Costs
    Currency TaxBase;
    Currency Advance;            // tax advances withheld
    Currency SocialDeducted;     // employee social contributions deducted from income
    Currency Health;
    Currency ExemptRevenue;      // revenue exempt under a relief
    Currency SocialExempt;       // employee social contributions on the exempt revenue
    Currency PensionBase;        // pension and disability base so far, for the yearly cap
    Currency OvertimeHours;
    TBillRelief Relief = TBillRelief::brNone;
    qint32 SickPayDays = 0;      // employer sick-pay days already used in the year
    // An incapacity still running on the day before the transition.
    QDate IncapacityFrom;
    qint32 BenefitDays = 0;      // days of the benefit period up to that day
    bool BenefitFromZus = false; // on that day ZUS paid, the employer limit being used up
    QString Notes;
    QString ModifiedBy;
    QDateTime ModifiedAt;
};

using TPayrollOpenings = QList<TPayrollOpening>;

TPayrollOpening NewPayrollOpening(qint32 companyId, qint32 personId, qint32 year, const QDate& transitionDate);
// The last day covered by the carried figures; empty without a transition date.
QDate OpeningLastDay(const TPayrollOpening& opening);
bool HasOpeningIncapacity(const TPayrollOpening& opening);

struct TPayrollOpeningArrayHelper {
    static void Add(TPayrollOpenings& openings, const TPayrollOpening& opening) { openings.append(opening); }
    // The person's record of that year; -1 when none.
    static int IndexOf(const TPayrollOpenings& openings, qint32 personId, qint32 year);
};

// The message of the first rule the record breaks; empty when it is valid.
QString ValidatePayrollOpening(const TPayrollOpening& opening);
