#pragma once
// Waiting in a test for something the program does in its own time (a
// background task ending, a child program ending). The wait has no clock of
// its own: on a busy machine work takes longer, and only the suite's time
// limit ends a wait for something that never comes.

#include <QProcess>
#include <QTest>

// Lets the event loop run until `done` holds.
template <class TDone>
bool WaitUntil(TDone done)
{
    while (!done())
        QTest::qWait(5);
    return true;
}

// Waits for the child program's end; false when it could not be started
// or did not end normally.
inline bool WaitForEnd(QProcess& process)
{
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit;
}
