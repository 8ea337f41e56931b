#pragma once
// Commands the event loop starts (a ribbon button, a tab's close button, a
// timer of the main window) run through here. Qt's event loop cannot carry
// an exception, so an error that the command does not report itself is
// caught where the loop entered our code and handed to the program's handler
// of unexpected errors (logged and shown); the program goes on.

#include <exception>
#include <functional>

// The program's handler of unexpected errors, called inside the catch block
// with the exception being handled. Without one the error is only logged.
using TAppExceptionProc = std::function<void(const std::exception_ptr& error)>;
TAppExceptionProc& AppExceptionProc();

// Runs the command; an exception is passed to AppExceptionProc(). Never raises.
void RunAppCommand(const std::function<void()>& command) noexcept;

// Hands the exception being handled to AppExceptionProc(); call only inside a
// catch block. Never raises.
void HandleAppException() noexcept;
