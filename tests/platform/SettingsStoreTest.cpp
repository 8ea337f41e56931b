#include "platform/uSettingsStore.h"
#include "tests/common/FileModes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The settings may hold the file secret of the connections file: the file
// and the folder made for it are the user's alone, also when an earlier
// version left the file readable by everybody.
TEST(SettingsStore, TheSettingsFileIsTheUsersAlone)
{
    TestFiles::TUmask usual(022);
    QTemporaryDir dir;
    const QString saved = Platform::UserSettingsFile();
    const QString file = dir.filePath(QStringLiteral("config/Qir Software/Pelvo.ini"));
    Platform::SetUserSettingsFile(file);
    Platform::UserSettings()->setValue(QStringLiteral("Szyfrowanie/SekretPliku"), QStringLiteral("00"));
    EXPECT_EQ(TestFiles::Mode(file), 0600);
    EXPECT_EQ(TestFiles::Mode(dir.filePath(QStringLiteral("config"))), 0700);
    EXPECT_EQ(TestFiles::Mode(dir.filePath(QStringLiteral("config/Qir Software"))), 0700);

    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
    EXPECT_EQ(Platform::UserSettings()->value(QStringLiteral("Szyfrowanie/SekretPliku")).toString(),
              QStringLiteral("00"));
    EXPECT_EQ(TestFiles::Mode(file), 0600);
    Platform::SetUserSettingsFile(saved);
}

}  // namespace
