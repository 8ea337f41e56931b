#pragma once
// Checks an employment contract, a change of its terms, a payroll list, a pay
// component and a payroll item must pass before they are saved. Each check
// returns the first failing rule: the field a window focuses and the message.

#include "domain/uEmploymentContract.h"
#include "domain/uPayrollItem.h"

#include <QString>

enum TPayrollField {
    pfNone,
    pfNumber,
    pfPerson,
    pfConclusionDate,
    pfStartDate,
    pfEndDate,
    pfPosition,
    pfWorkTime,
    pfSalary,
    pfHourlyRate,
    pfCopyright,
    pfValidFrom,
    pfMonth,
    pfPaymentDate,
    pfAccidentRate,
    pfComponentName,
    pfComponentAmount,
    pfHours,
    pfSicknessInsuredFrom,
    pfPreviousSickDays,
    pfPriorExperience,
    pfOvertime,
    pfSettlementMonths,
    pfInstitution,
    pfAccount,
    pfPpkRate,
    pfDateFrom,
    pfDateTo,
    pfCreditor,
    pfReference,
    pfDebt,
    pfMonthlyAmount,
    pfOccupation,
    pfTermination
};

struct TPayrollValidationResult {
    bool Valid = true;
    TPayrollField Field = pfNone;
    QString Message;
};

TPayrollValidationResult PayrollValidationOk();
TPayrollValidationResult PayrollValidationError(TPayrollField field, const QString& message);
// Numerator and denominator at least 1, numerator not above the denominator,
// denominator at most 100.
bool IsValidWorkTime(int numerator, int denominator);
TPayrollValidationResult ValidateEmploymentContract(const TEmploymentContract& contract);
TPayrollValidationResult ValidateEmploymentChange(const TEmploymentChange& change, const TEmploymentContract& contract);
TPayrollValidationResult ValidatePayroll(const TPayroll& payroll);
TPayrollValidationResult ValidatePayComponent(const TPayComponent& component);
TPayrollValidationResult ValidatePayrollItem(const TPayrollItem& item);
