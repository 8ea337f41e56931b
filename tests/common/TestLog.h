#pragma once
// The log file of a test run: in the run's temporary folder (TestMain.cpp),
// never beside the test executable. A test that points the log elsewhere
// puts this one back when it ends.

#include "base/uLog.h"

#include <QString>

QString TestMainLogFile();

namespace TestLog {

// Points the log at `file` for the lifetime of the object.
class TLogFileScope {
public:
    explicit TLogFileScope(const QString& file) : FSaved(LogFileName()) { SetLogFileName(file); }
    ~TLogFileScope() { SetLogFileName(FSaved); }
    TLogFileScope(const TLogFileScope&) = delete;
    TLogFileScope& operator=(const TLogFileScope&) = delete;

private:
    QString FSaved;
};

}  // namespace TestLog
