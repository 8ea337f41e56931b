#pragma once
// Button and grid handlers of the core windows run through here: an error
// that a window does not report itself reaches the program's handler of
// unexpected errors (logged, shown in the program dialog) instead of
// unwinding through Qt's event loop, which cannot carry exceptions.

#include <functional>

void RunWindowCommand(const std::function<void()>& command);
