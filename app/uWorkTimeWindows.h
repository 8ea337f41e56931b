#pragma once
// The main window's command of the working-time window.

#include "app/uModuleRegistry.h"

QList<TWindowCommand> WorkTimeWindowCommands();
