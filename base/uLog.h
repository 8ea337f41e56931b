#pragma once
// The program log. Every part of the program writes through LogInfo,
// LogWarning and LogError; each entry becomes one line of a UTF-8 text file
// in the user's data folder (named after the executable, extension ".log";
// see LogFileName)
// and, while the data core has attached a connection, one row of the table
// "dziennik".
//
// Line format: "yyyy-MM-dd HH:mm:ss.zzz [LEVEL] text" + CR LF, where LEVEL is
// "INFORMACJA", "OSTRZEŻENIE" or "BŁĄD". The text is written unchanged; the
// log adds only the time and the level. Callers must never pass passwords or
// other secrets in log texts.
//
// Writing to the log never raises and never shows anything. All writes of the
// process are serialised by one lock; each entry opens, appends to and closes
// the file (nothing is buffered), so an entry is on disk when the call returns.
// A failed write is tried up to six times with 250 ms pauses while another
// program holds the file; a full or read-only disk, missing rights or a
// file-size limit lose the line at once, without waiting, and the first line
// lost is told once in the status line (base/uFileNotices.h). Before a write
// would take the file past 100 MiB the file is renamed aside to
// "<name>_yyyyMMdd-HHmmss.log" (or "...-1.log", "-2.log", ... when taken) and a
// new file is begun.

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <functional>

enum class TLogLevel { Information, Warning, Error };

// "INFORMACJA", "OSTRZEŻENIE" or "BŁĄD"; ERangeError for a value outside the enumeration.
QString LogLevelName(TLogLevel level);

// The common write of one entry. Never raises.
void WriteLog(TLogLevel level, const QString& text) noexcept;
void LogInfo(const QString& text) noexcept;
void LogWarning(const QString& text) noexcept;
void LogError(const QString& text) noexcept;

// The largest size the log file may reach before it is set aside.
inline constexpr qint64 LogMaxFileSize = 104857600;  // 100 MiB

// The complete line (with CR LF) that an entry at `time` produces.
QString FormatLogLine(const QDateTime& time, TLogLevel level, const QString& text);

// The name under which `logFileName` is set aside at `time`: the full name
// without ".log", "_", the time as "yyyyMMdd-HHmmss", ".log"; when that file
// exists, the first free "<stem>-N.log" with N = 1, 2, 3, ...
QString LogSetAsideFileName(const QString& logFileName, const QDateTime& time);

// The program name (the executable's file name without folder and extension),
// the computer name and the system user name written into every table row.
QString LogProgramName();
QString LogComputerName();
QString LogUserName();

// The log file: by default "<program name>.log" in the user's data folder of
// the program (UserDataFolder, base/uPrivateFiles.h), for every account its
// own; never beside the executable. A new file gets mode 0600, a new folder
// for it 0700.
// SetLogFileName overrides it (tests point it into a temporary folder); an
// empty name returns to the default.
QString LogFileName();
void SetLogFileName(const QString& fileName);

// The pause before each repeated write attempt; 250 ms unless a test shortens it.
int LogRetryDelayMs();
void SetLogRetryDelayMs(int ms);

// What the file writes of the log cost since the start (or the last reset):
// attempts made, pauses waited before repeated attempts, lines lost.
struct TLogFileStats {
    qint64 Attempts = 0;
    qint64 Pauses = 0;
    qint64 LostLines = 0;
};
TLogFileStats LogFileStats();
void ResetLogFileStats();

// A second destination of every entry: the data core installs one that
// writes the row of the table "dziennik" (core/uLogTable.h). It is called
// with the log's lock held, on the writing thread, never for an entry written
// from inside itself, and must not raise.
using TLogRowWriter = std::function<void(const QDateTime& time, TLogLevel level, const QString& text)>;
void SetLogRowWriter(TLogRowWriter writer);
