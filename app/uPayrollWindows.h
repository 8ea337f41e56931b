#pragma once
// The main window's commands of the payroll windows: employment contracts
// and payroll lists.

#include "app/uModuleRegistry.h"

QList<TWindowCommand> PayrollWindowCommands();
