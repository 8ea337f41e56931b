#pragma once
// The PPK window on the main window's command, over the session's payroll
// repository.

#include "app/uModuleRegistry.h"

TWindowCommand PpkWindowCommand();
