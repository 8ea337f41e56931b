/*
 * Answers whether a user may edit, delete or print by looking the right up in one of the two
 * permission sets of a TPayrollAccess, and words the refusal of a printout. It keeps no state and
 * blocks nothing itself, so the caller has to ask before it acts.
 */
#include "domain/uPayrollAccess.h"

#include "domain/uPrintRight.h"

bool TPayrollAccessHelper::CanEditEmployment(const TPayrollAccess& access)
{
    // Either right is enough, so true doesn't tell the caller which of them the user holds.
    return access.Employment.contains(upAdd) || access.Employment.contains(upEdit);
}

bool TPayrollAccessHelper::CanDeleteEmployment(const TPayrollAccess& access)
{
    return access.Employment.contains(upDelete);
}

bool TPayrollAccessHelper::CanEditPayrolls(const TPayrollAccess& access)
{
    return access.Payrolls.contains(upAdd) || access.Payrolls.contains(upEdit);
}

bool TPayrollAccessHelper::CanDeletePayrolls(const TPayrollAccess& access)
{
    return access.Payrolls.contains(upDelete);
}

bool TPayrollAccessHelper::CanPrintPayrolls(const TPayrollAccess& access)
{
    return access.Payrolls.contains(upPrint);
}

bool TPayrollAccessHelper::CanPrintEmployment(const TPayrollAccess& access)
{
    return access.Employment.contains(upPrint);
}

QString TPayrollAccessHelper::PayrollPrintRefusal(const QString& printout)
{
    return PrintRightRefusal(printout, QStringLiteral("Płace - listy płac"));
}

QString TPayrollAccessHelper::EmploymentPrintRefusal(const QString& printout)
{
    return PrintRightRefusal(printout, QStringLiteral("Pelvo - pracownicy i umowy o pracę"));
}
