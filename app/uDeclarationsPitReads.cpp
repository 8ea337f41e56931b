#include "app/uDeclarationsPitReads.h"

#include "declarations/uPitYear.h"

std::function<TContractYearTax(int year)> PitTaxTableReader(TPayrollRepository* repository, qint32 companyId)
{
    return [repository, companyId](int year) { return TPayerDeclarations::PitMonthTable(*repository, companyId, year); };
}

std::function<TContractPayer()> PitPayerReader(TPayrollRepository* repository, const TCompany& company)
{
    return [repository, company] { return PitPayer(*repository, company); };
}
