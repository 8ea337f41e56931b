#pragma once
// The one explicit, ordered list of what the modules of the program register
// at start: their schema steps (in the fixed module order, which is the order
// of the program-wide schema run), the session hooks and the program
// functions rights are granted on. Nothing here depends on the order in which
// code happens to be initialised.

class TDbMigrator;
struct TPelvoAppHooks;

// Every module's schema steps, in module order.
void RegisterSchemaSteps(TDbMigrator& migrator);
// The session steps of the subsystems after the data core.
void RegisterSessionHooks(TPelvoAppHooks& hooks);
// Both, into the program-wide registry and hooks; a second call does nothing.
void RegisterModules();
