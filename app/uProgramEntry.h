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
// window commands). By default the program's main window; unset, the program
// ends after the start.
using TMainWindowFactory = std::function<QWidget*(TPelvoSession& session, const TModuleRegistry& modules)>;
TMainWindowFactory& MainWindowFactory();

// The session of this run.
TPelvoSession& Session();

// Runs the start and, when it succeeded with a signed-in user and a selected
// company, the main window; then always the session's end (and the restart
// when one was asked for). An error that escaped the start is reported after
// the session ended. Returns the exit code.
int RunProgram();
