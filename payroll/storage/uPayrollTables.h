#pragma once
// The table descriptions of payroll storage, shared by the source files of
// the repository. The column types and the steps that add them are in
// uPayrollSchemaTables.cpp.

#include "core/uDbTable.h"

const TDbTable& EmploymentContractTable();  // umowa_o_prace
const TDbTable& EmploymentChangeTable();    // umowa_o_prace_zmiana
const TDbTable& PayrollTable();             // lista_plac

class TDbRow;
// The highest running number among the "numer" values of the rows that read
// "<prefix><n><suffix>" (letter case counts); a middle that is not a whole
// number counts as 0, other forms do not count; 0 when there is none.
int HighestNumberSequence(TDbRow& numbers, const QString& prefix, const QString& suffix);
