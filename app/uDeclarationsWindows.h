#pragma once
// The main window's command of the payer's declarations window.

#include "app/uModuleRegistry.h"

QList<TWindowCommand> DeclarationsWindowCommands();
