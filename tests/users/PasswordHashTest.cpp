/*
 * Compares password hashes with two outside PBKDF2 implementations and pins down the text form in
 * which they are stored. A hash is made, taken apart into count, salt and key, and its key is
 * recomputed outside from the same salt and count. The remaining tests give the verifying,
 * validating and renewing functions damaged, old and weaker texts. The first test needs the global
 * iteration count at its default and stops at once if it is not.
 */
#include "tests/common/ExternalTool.h"
#include "users/uPasswordHash.h"
#include "base/uException.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// PBKDF2-HMAC-SHA256 computed by Python's hashlib, an implementation that
// shares no code with ours.
QByteArray PythonPbkdf2(const QByteArray& password, const QByteArray& salt, int iterations)
{
    // Password and salt are passed as hex, so arbitrary bytes reach the script unchanged by the
    // command line or a text encoding.
    QProcess p;
    TestTools::RequireTool(QStringLiteral("python3"));
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import hashlib,sys;print(hashlib.pbkdf2_hmac('sha256',bytes.fromhex(sys.argv[1]),"
                            "bytes.fromhex(sys.argv[2]),int(sys.argv[3]),32).hex())"),
             QString::fromLatin1(password.toHex()), QString::fromLatin1(salt.toHex()), QString::number(iterations)});
    // The wait has no time limit. A tool that does not start or ends with an error gives an empty
    // array, which the first test checks for before it compares keys.
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return {};
    return QByteArray::fromHex(p.readAllStandardOutput().trimmed());
}

QByteArray OpensslPbkdf2(const QByteArray& password, const QByteArray& salt, int iterations)
{
    QProcess p;
    TestTools::RequireTool(QStringLiteral("openssl"));
    // The hexpass form matters for the empty-password test, whose input is the byte 0xFF and is
    // not valid UTF-8 text.
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("kdf"), QStringLiteral("-keylen"), QStringLiteral("32"), QStringLiteral("-kdfopt"),
             QStringLiteral("digest:SHA256"), QStringLiteral("-kdfopt"), QStringLiteral("hexpass:") + QString::fromLatin1(password.toHex()),
             QStringLiteral("-kdfopt"), QStringLiteral("hexsalt:") + QString::fromLatin1(salt.toHex()), QStringLiteral("-kdfopt"),
             QStringLiteral("iter:%1").arg(iterations), QStringLiteral("PBKDF2")});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return {};
    // openssl prints the key as pairs of hex digits joined by colons; these are taken out before
    // decoding.
    return QByteArray::fromHex(p.readAllStandardOutput().trimmed().replace(':', ""));
}

TEST(PasswordHash, NewHashHasTheFormatAndMatchesOutsidePbkdf2)
{
    ASSERT_EQ(PasswordHashIterations(), 600000);
    const QString password = QStringLiteral("Zażółć gęślą jaźń!");
    const QString hash = HashPassword(password);
    // The length is 13 for the name, 6 for the count, 24 for the salt, 44 for the key and 3 for
    // the dollar signs, 90 in all. A count with more digits would lengthen the text.
    EXPECT_EQ(hash.size(), 90);
    const QStringList f = hash.split(u'$');
    ASSERT_EQ(f.size(), 4);
    EXPECT_EQ(f[0], QStringLiteral("pbkdf2-sha256"));
    EXPECT_EQ(f[1], QStringLiteral("600000"));
    // Base64 turns every started group of 3 bytes into 4 characters: a 16-byte salt gives 6 groups
    // or 24 characters, a 32-byte key 11 groups or 44.
    EXPECT_EQ(f[2].size(), 24);
    EXPECT_EQ(f[3].size(), 44);

    TPasswordHashParts parts;
    ASSERT_TRUE(ParsePasswordHash(hash, parts));
    EXPECT_EQ(parts.Salt.size(), 16);
    const QByteArray outside = PythonPbkdf2(password.toUtf8(), parts.Salt, 600000);
    ASSERT_FALSE(outside.isEmpty()) << "python3 did not answer";
    EXPECT_EQ(parts.Key, outside);
    EXPECT_TRUE(VerifyPassword(password, hash));
    // Only the case of the first letter differs, so letters outside ASCII must not be folded
    // either.
    EXPECT_FALSE(VerifyPassword(QStringLiteral("zażółć gęślą jaźń!"), hash));
    EXPECT_FALSE(PasswordNeedsRehash(hash));

    // The same password gives another text because the salt is new each time. Two hashes therefore
    // cannot be compared as strings; a password has to go through VerifyPassword.
    const QString second = HashPassword(password);
    EXPECT_NE(second, hash);
    EXPECT_TRUE(VerifyPassword(password, second));
}

TEST(PasswordHash, EmptyPasswordIsDerivedFromByte255)
{
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QString hash = HashPasswordWith(QString(), salt, 1000);
    TPasswordHashParts parts;
    ASSERT_TRUE(ParsePasswordHash(hash, parts));
    // The byte 0xFF never occurs in UTF-8, so no typed password can produce the same input as the
    // empty one.
    EXPECT_EQ(parts.Key, OpensslPbkdf2(QByteArray(1, char(0xFF)), salt, 1000));
    EXPECT_TRUE(VerifyPassword(QString(), hash));
    EXPECT_FALSE(VerifyPassword(QStringLiteral(" "), hash));
}

TEST(PasswordHash, MalformedTextsVerifyNothing)
{
    const QByteArray salt("12345678abcdefgh");
    const QString good = HashPasswordWith(QStringLiteral("pw"), salt, 1000);
    const QString key31 = QString::fromLatin1(QByteArray(31, 'k').toBase64());
    const QString salt7 = QString::fromLatin1(QByteArray(7, 's').toBase64());
    const QStringList f = good.split(u'$');
    // Each of the first entries spoils one property of a good hash: the case of the name, the
    // number of fields, the count (999 is just under the accepted 1000, 10000001 is too high,
    // +1000 has a sign), the salt length, the key length or the Base64 alphabet. An empty salt,
    // foreign text and an empty string follow.
    const QString bad[] = {
        QStringLiteral("PBKDF2-SHA256$%1$%2$%3").arg(f[1], f[2], f[3]),
        good + QStringLiteral("$x"),
        QStringLiteral("pbkdf2-sha256$999$%1$%2").arg(f[2], f[3]),
        QStringLiteral("pbkdf2-sha256$10000001$%1$%2").arg(f[2], f[3]),
        QStringLiteral("pbkdf2-sha256$+1000$%1$%2").arg(f[2], f[3]),
        QStringLiteral("pbkdf2-sha256$1000$%1$%2").arg(salt7, f[3]),
        QStringLiteral("pbkdf2-sha256$1000$%1$%2").arg(f[2], key31),
        QStringLiteral("pbkdf2-sha256$1000$%1$%2").arg(f[2], QStringLiteral("!!!!") + f[3].mid(4)),
        QStringLiteral("pbkdf2-sha256$1000$$%1").arg(f[3]),
        QStringLiteral("' OR 1=1 --"),
        QString(),
    };
    for (const QString& text : bad) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(IsPasswordHashValid(text));
        EXPECT_FALSE(VerifyPassword(QStringLiteral("pw"), text));
        // A text that cannot be parsed also counts as one to renew, so a true answer here says
        // nothing about whether the password was right.
        EXPECT_TRUE(PasswordNeedsRehash(text));
    }
    // Blanks and tabs around a stored hash are ignored when it is verified.
    EXPECT_TRUE(VerifyPassword(QStringLiteral("pw"), QStringLiteral("  ") + good + QStringLiteral(" \t")));
}

TEST(PasswordHash, LegacyHashesAreRecognisedAndNeedRehash)
{
    const QString legacy = LegacyPasswordHash(QStringLiteral("tajne"));
    EXPECT_EQ(legacy.size(), 32);
    EXPECT_TRUE(IsLegacyPasswordHash(legacy.toUpper()));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("tajne"), QStringLiteral(" ") + legacy.toUpper()));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("Tajne"), legacy));
    EXPECT_TRUE(PasswordNeedsRehash(legacy));
    // The length of 32 is right, but g is not a hexadecimal digit, so length alone does not make a
    // legacy hash.
    EXPECT_FALSE(IsLegacyPasswordHash(legacy.left(31) + u'g'));
    // MD5 of the UTF-8 bytes, as every MD5 tool computes it.
    EXPECT_EQ(LegacyPasswordHash(QStringLiteral("abc")), QStringLiteral("9098b617171e5464c43a69093fed6963"));
}

TEST(PasswordHash, LowerCountNeedsRehashAndArgumentsAreGuarded)
{
    const QByteArray salt("saltsalt");
    // 100000 rounds are valid but fewer than the default 600000: the password verifies and the
    // hash is still marked for renewal.
    const QString h = HashPasswordWith(QStringLiteral("pw"), salt, 100000);
    EXPECT_TRUE(VerifyPassword(QStringLiteral("pw"), h));
    EXPECT_TRUE(PasswordNeedsRehash(h));
    // Whether a hash needs renewing is read from its text; no key is derived.
    const QString above = QStringLiteral("pbkdf2-sha256$600001$") + QString::fromLatin1(salt.toBase64()) + u'$'
                          + QString::fromLatin1(QByteArray(PasswordKeySize, '\x11').toBase64());
    ASSERT_TRUE(IsPasswordHashValid(above));
    EXPECT_FALSE(PasswordNeedsRehash(above));
    EXPECT_THROW(HashPasswordWith(QStringLiteral("pw"), salt, 999), ERangeError);
    // Seven bytes of salt are one too few; the eight bytes of "saltsalt" were accepted above.
    EXPECT_THROW(HashPasswordWith(QStringLiteral("pw"), QByteArray("1234567"), 1000), EArgumentException);
    // A negative count must not become billions of rounds.
    EXPECT_THROW(DerivePasswordKey(QStringLiteral("pw"), salt, -1), ERangeError);
    EXPECT_THROW(DerivePasswordKey(QStringLiteral("pw"), salt, 0), ERangeError);
    EXPECT_TRUE(ConstantTimeEquals(QByteArray("abc"), QByteArray("abc")));
    EXPECT_FALSE(ConstantTimeEquals(QByteArray("abc"), QByteArray("abd")));
    // Arrays of different length are unequal even when one begins with the whole of the other.
    EXPECT_FALSE(ConstantTimeEquals(QByteArray("abc"), QByteArray("abcd")));
}

}  // namespace
