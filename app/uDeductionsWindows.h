#pragma once
// The main window's command of the deductions window.

#include "app/uModuleRegistry.h"

QList<TWindowCommand> DeductionWindowCommands();
