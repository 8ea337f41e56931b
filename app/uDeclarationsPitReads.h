#pragma once
// The PIT reads of the payer's window over the payroll repository.

#include "core/uCompany.h"
#include "declarations/uDeclarationXml.h"
#include "declarations/uPayerPit11Row.h"

#include <functional>

class TPayrollRepository;

std::function<TContractYearTax(int year)> PitTaxTableReader(TPayrollRepository* repository, qint32 companyId);
std::function<TPayerPit11Rows(int year)> Pit11RowsReader(TPayrollRepository* repository, qint32 companyId);
std::function<TContractPayer()> PitPayerReader(TPayrollRepository* repository, const TCompany& company);
