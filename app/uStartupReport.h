#pragma once
// What the start tells on the terminal. Whenever there is no screen (and so
// no sign-in window), nobody sees a dialog: the start's errors are printed to the standard error output
// and, after the start, where the database, the log and the first
// administrator's password setting are, to the standard output; in Polish,
// like everything the user reads. Qt's own notices go to the log instead.

#include <QString>
#include <QStringList>
#include <QtMessageHandler>
#include <functional>

struct TPelvoSession;

// Whether the start reports on the terminal (see above).
bool ReportsOnTerminal();

// Where the lines go: the standard error output for errors, the standard
// output for the rest. Tests put a sink of their own here.
using TTerminalSink = std::function<void(const QString& line, bool error)>;
TTerminalSink& TerminalSink();

// Lets the start's error dialogs and its connection question also print
// their message on the terminal (call after BindStartupDialogs).
void BindStartupReport();

// The lines printed after the start (`started`: whether it succeeded).
QStringList StartReportLines(const TPelvoSession& session, bool started);
// Prints them when the start reports on the terminal.
void ReportStart(const TPelvoSession& session, bool started);

// Qt's notices (warnings about the environment and the like) are written to
// the program log, not to the terminal; a fatal one goes to both.
void LogQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message);
