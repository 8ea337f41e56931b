#pragma once
// Notices that a file the program keeps for itself (its log, the user's
// settings) could not be written. Nothing stops for them, so they are told
// once per run, in the main window's status line: the main window installs
// the procedure that shows them. A notice told before it did waits for it.
//
// The procedure is called on the thread that ran into the failure and
// without any lock of the caller held; it must hand the text over to its own
// thread and must not raise.

#include <QString>
#include <functional>

using TFileNoticeProc = std::function<void(const QString& text)>;

// Installs (or, with an empty procedure, removes) the procedure; notices
// told before are handed to it at once, in the order they came.
void SetFileNoticeProc(TFileNoticeProc proc);

// Tells the text under its key unless a notice of that key was told already
// in this run. True when this call told it.
bool TellFileNoticeOnce(const QString& key, const QString& text) noexcept;

// Whether a notice of the key was told in this run (a caller may spare the
// work of composing it).
bool FileNoticeTold(const QString& key);

// Forgets the notices told and waiting (tests start each case afresh).
void ResetFileNotices();
