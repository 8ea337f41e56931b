/*
 * Passes the request for the year's tax table to TPayerDeclarations.
 */
#include "declarations/uPitYear.h"

TContractYearTax PayerPaymentsTaxTable(TPayrollRepository& repository, qint32 companyId, int year)
{
    return TPayerDeclarations::PitMonthTable(repository, companyId, year);
}
