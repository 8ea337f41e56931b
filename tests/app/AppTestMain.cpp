// The main of the program's tests: the program's application object (with
// its handler of unexpected errors), Qt's test mode for standard paths and a
// private settings file, so that no test touches the real user's folders.
#include "app/uPelvoApplication.h"
#include "platform/uSettingsStore.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    TPelvoApplication app(argc, argv);
    QTemporaryDir settingsDir;
    Platform::SetUserSettingsFile(settingsDir.filePath(QStringLiteral("settings.ini")));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
