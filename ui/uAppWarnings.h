#pragma once
// Failures the windows survive: a window is shown, a list or a window closes
// even when storing or restoring its settings failed, but the failure is
// written to the program log as a warning instead of vanishing.

#include <QString>

// Call only inside a catch block. Logs `what` (a Polish text saying what
// failed, beginning with the subject and a colon), then ": " and the message
// of the exception being handled. An abort (EAbort) stays silent. Never raises.
void LogCaughtWarning(const QString& what) noexcept;
