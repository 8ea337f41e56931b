// The main of every test executable: a Qt application object (a GUI one for
// the folders with windows), Qt's test mode for standard paths and a private
// settings file, so that no test touches the real user's folders.
#include "platform/uSettingsStore.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef PELVO_GUI_TESTS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
#ifdef PELVO_GUI_TESTS
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QStandardPaths::setTestModeEnabled(true);
    TestApplication app(argc, argv);
    QTemporaryDir settingsDir;
    Platform::SetUserSettingsFile(settingsDir.filePath(QStringLiteral("settings.ini")));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
