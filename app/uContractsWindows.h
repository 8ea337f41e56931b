#pragma once
// The main window's commands of the civil-contract module (persons,
// contracts, bills, payer settings) and of the indicators window.

#include "app/uModuleRegistry.h"

QList<TWindowCommand> ContractsWindowCommands();
QList<TWindowCommand> IndicatorsWindowCommands();
