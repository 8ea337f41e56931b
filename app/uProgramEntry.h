#pragma once
// The program entry after the application object exists: title, the start's
// dialogs, module registration, session start, main window and message loop,
// and the session end that always follows.

#include <QWidget>
#include <functional>

struct TPelvoSession;
class TModuleRegistry;

// Creates the main window for a started session (it receives a copy of the
// record and owns none of its objects; the registry gives it the modules'
// window commands). Unset: the program ends after the start, which prepared
// the database.
using TMainWindowFactory = std::function<QWidget*(TPelvoSession& session, const TModuleRegistry& modules)>;
TMainWindowFactory& MainWindowFactory();

// The session of this run.
TPelvoSession& Session();

// Runs the start and, when it succeeded, the main window; returns the exit code.
int RunProgram();
