#pragma once
// The PIT reads of the payer's window over the payroll repository.

#include "core/uCompany.h"
#include "declarations/uDeclarationXml.h"
#include "declarations/uPayerPit11Row.h"

#include <functional>

class TPayrollRepository;

std::function<TContractYearTax(int year)> PitTaxTableReader(TPayrollRepository* repository, qint32 companyId);
std::function<TPayerPit11Rows(int year)> Pit11RowsReader(TPayrollRepository* repository, qint32 companyId);
// The row of one person alone, and the stamp of the year's data.
std::function<TPayerPit11Rows(int year, qint32 personId)> Pit11PersonReader(TPayrollRepository* repository,
                                                                           qint32 companyId);
std::function<QString(int year)> Pit11StampReader(TPayrollRepository* repository, qint32 companyId);
std::function<TContractPayer()> PitPayerReader(TPayrollRepository* repository, const TCompany& company);
