// The main of every test executable: a Qt application object (a GUI one for
// the folders with windows), Qt's test mode for standard paths, and a
// temporary folder of the run that holds the private settings file, the log
// and the runtime folder, so that no test touches the real user's folders
// and nothing is left behind when the run ends.
#include "base/uLog.h"
#include "platform/uSettingsStore.h"
#include "tests/common/TestLog.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#if defined(PELVO_TEST_APPLICATION_HEADER)
// A folder whose tests run under an application object of its own (the
// program's tests under the program's, with its handler of unexpected errors).
#include PELVO_TEST_APPLICATION_HEADER
using TestApplication = PELVO_TEST_APPLICATION;
#elif defined(PELVO_GUI_TESTS)
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {
QString GLogFile;
}  // namespace

QString TestMainLogFile()
{
    return GLogFile;
}

int main(int argc, char** argv)
{
#ifdef PELVO_GUI_TESTS
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // Made before the application object and removed after it: Qt makes a
    // runtime folder in the temporary directory when none is set, and would
    // leave it there.
    QTemporaryDir runDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runDir.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runDir.path()));
#ifdef PELVO_GUI_TESTS
    // Qt's offscreen screen is 800 x 800 pixels unless told otherwise; the
    // windows are made for a screen of at least 1280 x 800, so the tests lay
    // them out on one.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && runDir.isValid()) {
        const QString config = runDir.filePath(QStringLiteral("screen.json"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(R"({"screens": [{"name": "Ekran", "x": 0, "y": 0, "width": 1280, "height": 800,)"
                       R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            file.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
        }
    }
#endif
    QStandardPaths::setTestModeEnabled(true);
    int exitCode = 0;
    {
        TestApplication app(argc, argv);
        Platform::SetUserSettingsFile(runDir.filePath(QStringLiteral("settings.ini")));
        GLogFile = runDir.filePath(QStringLiteral("test.log"));
        SetLogFileName(GLogFile);
        ::testing::InitGoogleTest(&argc, argv);
        exitCode = RUN_ALL_TESTS();
    }
    return exitCode;
}
