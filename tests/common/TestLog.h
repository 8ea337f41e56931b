#pragma once
// The log file of a test run: in the run's temporary folder (TestMain.cpp),
// never beside the test executable. A test that points the log elsewhere
// puts this one back when it ends: SetLogFileName(TestMainLogFile()).

#include "base/uLog.h"

#include <QString>

QString TestMainLogFile();
