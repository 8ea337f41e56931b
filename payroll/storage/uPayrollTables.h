#pragma once
// The table descriptions of payroll storage, shared by the source files of
// the repository. The column types and the steps that add them are in
// uPayrollSchemaTables.cpp.

#include "core/uDbTable.h"

const TDbTable& EmploymentContractTable();  // umowa_o_prace
const TDbTable& EmploymentChangeTable();    // umowa_o_prace_zmiana
const TDbTable& PayrollTable();             // lista_plac

class TDbRow;
// The number to propose after the "numer" values of the rows that read
// "<prefix><n><suffix>" (letter case counts; contracts/uDocumentNumbers.h):
// the highest n + 1, never past the range of n.
QString NextNumberInSequence(TDbRow& numbers, const QString& prefix, const QString& suffix);
