#pragma once
// The main window's commands of the payroll windows: employment contracts
// and payroll lists.

#include "app/uModuleRegistry.h"

#include <functional>

// Whether a person has a work schedule in a month; the payroll item dialog
// asks it. Empty until working-time storage provides it (then: no schedule).
using THasScheduleFunc = std::function<bool(qint32 personId, int year, int month)>;

QList<TWindowCommand> PayrollWindowCommands();
