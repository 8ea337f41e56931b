#pragma once
// The table descriptions of payroll storage, shared by the source files of
// the repository. The column types and the steps that add them are in
// uPayrollSchemaTables.cpp.

#include "core/uDbTable.h"

const TDbTable& EmploymentContractTable();  // umowa_o_prace
const TDbTable& EmploymentChangeTable();    // umowa_o_prace_zmiana
