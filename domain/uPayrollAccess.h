#pragma once
// What the signed-in user may do in the payroll windows, and the two payroll
// program functions to which rights are granted.

#include "base/uPermissions.h"

#include <QString>

inline const QString EmploymentContractsFunction = QStringLiteral("EMPLOYMENT_CONTRACTS");
inline const QString PayrollsFunction = QStringLiteral("PAYROLLS");

struct TPayrollAccess {
    QString UserName;
    TUserPermissions Employment;  // rights on EMPLOYMENT_CONTRACTS
    TUserPermissions Payrolls;    // rights on PAYROLLS
};

struct TPayrollAccessHelper {
    // Employment contracts, absences, e-ZLA import and work schedules.
    static bool CanEditEmployment(const TPayrollAccess& access);
    static bool CanDeleteEmployment(const TPayrollAccess& access);
    // Payroll lists, PPK, deductions, bonuses and jubilee awards.
    static bool CanEditPayrolls(const TPayrollAccess& access);
    static bool CanDeletePayrolls(const TPayrollAccess& access);
    static bool CanPrintPayrolls(const TPayrollAccess& access);
    // Work schedules and time cards are printed under the employment function.
    static bool CanPrintEmployment(const TPayrollAccess& access);
    // What a printout refused for the missing print right says: `printout`
    // starts the sentence ("Pasek wypłaty"…).
    static QString PayrollPrintRefusal(const QString& printout);
    static QString EmploymentPrintRefusal(const QString& printout);
};
