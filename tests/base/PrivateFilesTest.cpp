/*
 * Checks that newly made folders and files are open to their owner alone, that what already exists
 * keeps its rights and content, and that the user's data and configuration folders end in the
 * expected path. The rights are read back from a temporary folder under a fixed umask.
 */
#include "base/uPrivateFiles.h"
#include "tests/common/FileModes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using TestFiles::Mode;

namespace {

TEST(PrivateFiles, NewFoldersAndFilesAreTheOwnersAloneExistingOnesAreLeftAlone)
{
    // With this umask a folder made the ordinary way gets 0755 and a file 0644, so the private
    // modes 0700 and 0600 below cannot come about by chance.
    TestFiles::TUmask usual(022);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("wspolny"))));
    ASSERT_EQ(Mode(dir.filePath(QStringLiteral("wspolny"))), 0755);

    // Two folder levels are missing above the file, and both have to be made private on the way.
    const QString file = dir.filePath(QStringLiteral("wspolny/Qir Software/Pelvo/Pelvo.db"));
    bool created = false;
    ASSERT_TRUE(MakePrivateFile(file, &created));
    EXPECT_TRUE(created);
    EXPECT_EQ(Mode(file), 0600);
    EXPECT_EQ(QFile(file).size(), 0);
    EXPECT_EQ(Mode(dir.filePath(QStringLiteral("wspolny/Qir Software"))), 0700);
    EXPECT_EQ(Mode(dir.filePath(QStringLiteral("wspolny/Qir Software/Pelvo"))), 0700);
    EXPECT_EQ(Mode(dir.filePath(QStringLiteral("wspolny"))), 0755) << "a folder that was there keeps its rights";

    // An existing file is neither emptied nor changed.
    QFile other(dir.filePath(QStringLiteral("wspolny/inny.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("treść");
    other.close();
    ASSERT_EQ(Mode(other.fileName()), 0644);
    // created still holds true from the first call, so the false below proves that the function
    // also writes it when the file was already there.
    ASSERT_TRUE(MakePrivateFile(other.fileName(), &created));
    EXPECT_FALSE(created);
    EXPECT_EQ(Mode(other.fileName()), 0644);
    EXPECT_EQ(other.size(), qint64(QByteArray("treść").size()));
    // ...until it is made private on purpose.
    ASSERT_TRUE(MakeFilePrivate(other.fileName()));
    EXPECT_EQ(Mode(other.fileName()), 0600);

    // A folder that already exists counts as success.
    EXPECT_TRUE(MakePrivateFolder(dir.filePath(QStringLiteral("wspolny"))));
    EXPECT_FALSE(MakePrivateFolder(other.fileName() + QStringLiteral("/pod")));  // a file is in the way
    EXPECT_FALSE(MakePrivateFile(other.fileName() + QStringLiteral("/pod.db")));
}

TEST(PrivateFiles, TheUsersOwnFoldersLieBelowTheOrganisation)
{
    EXPECT_TRUE(UserDataFolder(QStringLiteral("Pelvo")).endsWith(QStringLiteral("/Qir Software/Pelvo")));
    EXPECT_TRUE(UserConfigFolder().endsWith(QStringLiteral("/Qir Software")));
}

}  // namespace
