#pragma once
// The main window's commands of the civil-contract module (persons,
// contracts, bills, payer settings) and of the indicators window.

#include "app/uModuleRegistry.h"

#include <functional>
#include <memory>

class TPayrollRepository;

// Whether a person has an employment contract in the company: the person
// register changes an employee's record under the employment rights.
std::function<bool(qint32 personId)> EmployeeCheck(const std::shared_ptr<TPayrollRepository>& payroll,
                                                   qint32 companyId);

QList<TWindowCommand> ContractsWindowCommands();
QList<TWindowCommand> IndicatorsWindowCommands();
