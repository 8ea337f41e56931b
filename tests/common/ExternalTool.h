#pragma once
// Command-line tools the tests check the program's files with (sqlite3,
// xmllint, pdftotext, 7z, unzip, openssl, xmlsec1, softhsm2-util, ...).
// ./test.sh installs every one of them. A tool that is missing, does not start
// or does not finish fails the test with the tool's name: a check that cannot
// run must never pass.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace TestTools {

// The full path of the tool, or an empty string after a failure naming it.
inline QString RequireTool(const QString& name)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        ADD_FAILURE() << "Brak programu " << name.toStdString()
                      << " w PATH, a test nie może bez niego niczego sprawdzić; ./test.sh instaluje go sam.";
    return path;
}

struct TToolRun {
    bool Ran = false;  // started and ended normally (any exit code)
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;

    bool Ok() const { return Ran && ExitCode == 0; }
    QString OutText() const { return QString::fromUtf8(Out); }
    QString ErrText() const { return QString::fromUtf8(Err); }
};

struct TToolOptions {
    QByteArray Input;
    QString WorkingDirectory;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    // No clock by default: the tool is waited for to its end.
    int TimeoutMs = -1;
};

// Runs the tool to its end. A missing tool, one that cannot start, crashes or
// times out is a test failure naming it; its exit code is the caller's to judge.
inline TToolRun RunTool(const QString& name, const QStringList& arguments, const TToolOptions& options = {})
{
    TToolRun run;
    const QString path = RequireTool(name);
    if (path.isEmpty())
        return run;
    QProcess p;
    p.setProcessEnvironment(options.Environment);
    if (!options.WorkingDirectory.isEmpty())
        p.setWorkingDirectory(options.WorkingDirectory);
    p.start(path, arguments);
    if (!p.waitForStarted(30000)) {
        ADD_FAILURE() << name.toStdString() << " nie uruchomił się: " << p.errorString().toStdString();
        return run;
    }
    if (!options.Input.isEmpty())
        p.write(options.Input);
    p.closeWriteChannel();
    if (!p.waitForFinished(options.TimeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        ADD_FAILURE() << name.toStdString() << " nie zakończył pracy w " << options.TimeoutMs / 1000 << " s.";
        return run;
    }
    run.Out = p.readAllStandardOutput();
    run.Err = p.readAllStandardError();
    if (p.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << name.toStdString() << " zakończył się awarią: " << run.Err.toStdString();
        return run;
    }
    run.Ran = true;
    run.ExitCode = p.exitCode();
    return run;
}

// The standard output of a tool that must succeed.
inline QString ToolOutput(const QString& name, const QStringList& arguments, const TToolOptions& options = {})
{
    const TToolRun run = RunTool(name, arguments, options);
    EXPECT_TRUE(run.Ok()) << name.toStdString() << " " << arguments.join(u' ').toStdString() << ": "
                          << run.ErrText().toStdString();
    return run.OutText();
}

}  // namespace TestTools

// In a test body: fails and leaves the test when the tool is missing.
#define REQUIRE_TOOL(name)                                                       \
    do {                                                                         \
        if (TestTools::RequireTool(QStringLiteral(name)).isEmpty())              \
            return;                                                              \
    } while (0)
