/*
 * Runs Protect and Unprotect against real key files in temporary folders. The first Protect makes
 * the key file, and Unprotect must give the data back only with the same key, the same purpose and
 * an undamaged blob. The tests also look at the key file itself: its size, its permissions, and
 * that reading does not create it. Each test has its own folder, so no key passes from one to
 * another.
 */
#include "platform/uDataProtection.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using Platform::TDataProtection;

namespace {

TEST(DataProtection, RoundTripWithPrivateKeyFile)
{
    QTemporaryDir dir;
    // The cfg folder does not exist yet, so Protect has to create it along with the key.
    const QString keyFile = dir.filePath(QStringLiteral("cfg/klucz"));
    TDataProtection dp(keyFile);
    QByteArray blob, plain;
    QString error;
    ASSERT_TRUE(dp.Protect(QByteArray("Zażółć"), QByteArray("cel"), blob, error)) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
    // st_mode also carries the file type, 0100600 for a regular file; the mask leaves the
    // permission bits, 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QFileInfo(keyFile).size(), 32);
    EXPECT_FALSE(blob.contains("Zażółć"));
    ASSERT_TRUE(dp.Unprotect(blob, QByteArray("cel"), plain, error)) << error.toStdString();
    EXPECT_EQ(plain, QByteArray("Zażółć"));

    // A second protection of the same bytes differs (fresh nonce), the key stays.
    QByteArray blob2;
    ASSERT_TRUE(dp.Protect(QByteArray("Zażółć"), QByteArray("cel"), blob2, error));
    EXPECT_NE(blob, blob2);
    // Empty data round-trips too.
    ASSERT_TRUE(dp.Protect(QByteArray(), QByteArray(), blob2, error));
    ASSERT_TRUE(dp.Unprotect(blob2, QByteArray(), plain, error));
    EXPECT_TRUE(plain.isEmpty());
}

TEST(DataProtection, RefusesOtherKeyOtherPurposeAndDamage)
{
    QTemporaryDir dir;
    TDataProtection mine(dir.filePath(QStringLiteral("a/klucz")));
    TDataProtection other(dir.filePath(QStringLiteral("b/klucz")));
    QByteArray blob, plain, otherBlob;
    QString error;
    ASSERT_TRUE(mine.Protect(QByteArray("sekret"), QByteArray("cel"), blob, error));
    ASSERT_TRUE(other.Protect(QByteArray("x"), QByteArray("cel"), otherBlob, error));  // makes the other key

    // The other key exists by now, so this refusal comes from a key that does not match and not
    // from a missing file.
    EXPECT_FALSE(other.Unprotect(blob, QByteArray("cel"), plain, error));
    EXPECT_TRUE(plain.isEmpty());
    EXPECT_FALSE(mine.Unprotect(blob, QByteArray("inny cel"), plain, error));
    // Flips the lowest bit of one byte at offsets 0, 5, 10 and so on, each time in a fresh copy,
    // so that damage in any region of the blob longer than four bytes is tried. A failure prints
    // the offset.
    for (int i = 0; i < blob.size(); i += 5) {
        QByteArray damaged = blob;
        damaged[i] = char(damaged[i] ^ 0x01);
        EXPECT_FALSE(mine.Unprotect(damaged, QByteArray("cel"), plain, error)) << i;
    }
    // Input too short to be a whole blob, down to none, must be refused like damaged input.
    EXPECT_FALSE(mine.Unprotect(blob.left(10), QByteArray("cel"), plain, error));
    EXPECT_FALSE(mine.Unprotect(QByteArray(), QByteArray("cel"), plain, error));

    // Reading never creates a key: a missing key file refuses the data.
    TDataProtection none(dir.filePath(QStringLiteral("c/klucz")));
    EXPECT_FALSE(none.Unprotect(blob, QByteArray("cel"), plain, error));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("c/klucz"))));
}

TEST(DataProtection, KeyReadableByOthersIsRefused)
{
    QTemporaryDir dir;
    const QString keyFile = dir.filePath(QStringLiteral("klucz"));
    TDataProtection dp(keyFile);
    QByteArray blob, plain;
    QString error;
    ASSERT_TRUE(dp.Protect(QByteArray("x"), QByteArray(), blob, error));
    // 0644 adds reading for the group and for others. The key's content is unchanged, so only the
    // permissions can cause the refusal, and the message is checked to confirm that.
    ASSERT_EQ(::chmod(QFile::encodeName(keyFile).constData(), 0644), 0);
    EXPECT_FALSE(dp.Unprotect(blob, QByteArray(), plain, error));
    EXPECT_TRUE(error.contains(QStringLiteral("inni użytkownicy"))) << error.toStdString();
}

TEST(DataProtection, DefaultKeyFileLiesInTheUsersConfigFolder)
{
    const QString path = Platform::DefaultDataProtectionKeyFile();
    EXPECT_TRUE(path.contains(QStringLiteral("Qir Software"))) << path.toStdString();
}

}  // namespace
