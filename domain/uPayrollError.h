#pragma once
// The errors of the whole payroll module.

#include "base/uException.h"

// Every refusal and every error of the payroll module.
class EPayrollError : public Exception { using Exception::Exception; };
// A payroll row was changed by another user meanwhile.
class EPayrollConflictError : public EPayrollError { using EPayrollError::EPayrollError; };
