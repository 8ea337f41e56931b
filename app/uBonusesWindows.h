#pragma once
// The main window's commands of the bonuses and jubilee awards windows.

#include "app/uModuleRegistry.h"

QList<TWindowCommand> BonusesWindowCommands();
