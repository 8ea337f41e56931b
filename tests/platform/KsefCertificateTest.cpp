/*
 * Registers PKCS#12 files made for the test, lists them and signs with their keys, and checks each
 * signature with the openssl program. Registration passes through the user's settings, so a later
 * listing or signer finds a certificate by its thumbprint alone, while the password is asked for
 * through a callback when signing. The other tests cover the refusals, the choice of the default
 * certificate and the hash and text helpers.
 */
#include "platform/uKsefCertificate.h"

#include "platform/uSettingsStore.h"
#include "tests/common/TestSigningCertificates.h"

#include <QFile>
#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Settings outlive a test, so the group is removed on both sides: before, in case an earlier run
// was broken off, and after, to leave nothing behind. The tests that count certificates rely on
// this empty start. Each test gets a new fixture and so a new Dir.
class KsefCertificateTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::UserSettings()->remove(QStringLiteral("Podpis")); }
    void TearDown() override { Platform::UserSettings()->remove(QStringLiteral("Podpis")); }
    QTemporaryDir Dir;
};

// Takes the public key out of the certificate and lets openssl check the signature, so the result
// does not rest on the program's own code. An ECDSA signature must come in DER form. The bare file
// names work because openssl is run in the certificate's folder.
bool VerifiesWithOpenssl(const TTestSigningCertificate& c, const QByteArray& data, const QByteArray& signature)
{
    QFile d(c.Folder + QStringLiteral("/dane.bin")), s(c.Folder + QStringLiteral("/podpis.bin"));
    if (!d.open(QIODevice::WriteOnly) || !s.open(QIODevice::WriteOnly))
        return false;
    d.write(data);
    s.write(signature);
    // Both files must be closed, and so flushed, before openssl reads them.
    d.close();
    s.close();
    QString error;
    RunOpenssl(c.Folder, {QStringLiteral("x509"), QStringLiteral("-in"), c.CertPem, QStringLiteral("-pubkey"),
                          QStringLiteral("-noout"), QStringLiteral("-out"), QStringLiteral("pub.pem")},
               error);
    return RunOpenssl(c.Folder,
                      {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-verify"),
                       QStringLiteral("pub.pem"), QStringLiteral("-signature"), QStringLiteral("podpis.bin"),
                       QStringLiteral("dane.bin")},
                      error);
}

// OpenSSL verifies ECDSA in DER; the signer gives bare r and s.
QByteArray DerOfRawEcdsa(const QByteArray& raw)
{
    // A DER INTEGER is signed and as short as possible. Leading zeros go as long as the next byte
    // has its top bit clear, and one zero is added when the first byte has it set. So 00 12
    // becomes 02 01 12, while both 80 and 00 80 become 02 02 00 80.
    auto integer = [](QByteArray v) {
        while (v.size() > 1 && v.at(0) == 0 && !(quint8(v.at(1)) & 0x80))
            v.remove(0, 1);
        if (quint8(v.at(0)) & 0x80)
            v.prepend('\0');
        return QByteArray(1, 0x02) + char(v.size()) + v;
    };
    // The first 32 bytes are r and the rest is s. Each integer takes at most 2 + 33 bytes, so the
    // body is at most 70, and the one-byte lengths, good up to 127, are enough.
    const QByteArray body = integer(raw.left(32)) + integer(raw.mid(32));
    return QByteArray(1, 0x30) + char(body.size()) + body;
}

}  // namespace

TEST(KsefCrypto, HashesAndEncodings)
{
    EXPECT_EQ(HexText(Sha256Bytes("abc")), QStringLiteral("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
    EXPECT_EQ(HexText(Sha1Bytes("abc")), QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D"));
    EXPECT_EQ(Base64Text(QByteArray()), QString());
    // The length is given because the first byte is zero; without it the array would end there and
    // be empty.
    EXPECT_EQ(HexText(QByteArray("\x00\xff", 2)), QStringLiteral("00FF"));
}

TEST_F(KsefCertificateTest, RegisteredFilesAreListedAndSignWithTheirKeys)
{
    // Both kinds are registered in one fixture without clearing the settings, which is why the
    // list holds two certificates after the loop.
    for (bool ecdsa : {false, true}) {
        SCOPED_TRACE(ecdsa ? "ECDSA" : "RSA");
        const TTestSigningCertificate c =
            MakeSigningCertificate(Dir.path(), ecdsa ? QStringLiteral("ec") : QStringLiteral("rsa"), ecdsa);
        ASSERT_TRUE(c.Error.isEmpty()) << c.Error.toStdString();
        const TKsefCertificateInfo info = RegisterCertificateFile(c.P12, c.Password);
        EXPECT_EQ(info.KeyAlgorithm, ecdsa ? kkaEcdsa : kkaRsa);
        EXPECT_EQ(info.SerialNumber, QStringLiteral("256"));
        // 256 is 0x100, which takes the two bytes 01 00, so the hex text keeps its leading zero.
        EXPECT_EQ(info.SerialNumberHex, QStringLiteral("0100"));
        EXPECT_EQ(info.DisplayName, QStringLiteral("Jan Kowalski"));
        EXPECT_TRUE(info.Subject.startsWith(QStringLiteral("CN=Jan Kowalski, O=Firma & Syn Sp. z o.o., C=PL")))
            << info.Subject.toStdString();
        // SHA-1 gives 20 bytes, two hex digits each.
        EXPECT_EQ(info.Thumbprint.size(), 40);

        // The thumbprint may be given in any case and with separators.
        QString spaced;
        for (int i = 0; i < 40; i += 2)
            spaced += info.Thumbprint.mid(i, 2).toLower() + QLatin1Char(' ');
        // Counts the password questions: making the signer and signing once must ask exactly once.
        int asked = 0;
        TKsefStoreSigner signer(spaced, [&](const TKsefCertificateInfo&, QString& password) {
            ++asked;
            password = c.Password;
            return true;
        });
        const QByteArray data("<ds:SignedInfo>zażółć</ds:SignedInfo>");
        const QByteArray signature = signer.SignSha256(data);
        EXPECT_EQ(asked, 1);
        // ECDSA on P-256 gives r and s of 32 bytes each, 64 together; RSA gives as many bytes as
        // its modulus, 2048 / 8 = 256.
        EXPECT_EQ(signature.size(), ecdsa ? 64 : 256);
        EXPECT_TRUE(VerifiesWithOpenssl(c, data, ecdsa ? DerOfRawEcdsa(signature) : signature));
    }
    const TKsefCertificates list = ListSigningCertificates();
    ASSERT_EQ(list.size(), 2);

    // The password never reaches the settings.
    QFile raw(Platform::UserSettingsFile());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(raw.readAll()).contains(QStringLiteral("Hasło")));
}

TEST_F(KsefCertificateTest, RefusalsSayWhatToFix)
{
    const TTestSigningCertificate c = MakeSigningCertificate(Dir.path(), QStringLiteral("rsa"), false);
    ASSERT_TRUE(c.Error.isEmpty()) << c.Error.toStdString();
    // Gives the message of the refusal, or an empty text when the call goes through, so a missing
    // refusal fails the comparisons below.
    auto errorOf = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const EKsefCertificate& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(errorOf([&] { RegisterCertificateFile(c.P12, QStringLiteral("złe")); }),
              QStringLiteral("Nieprawidłowe hasło do pliku certyfikatu %1.").arg(c.P12));
    EXPECT_TRUE(errorOf([&] { RegisterCertificateFile(c.CertPem, QString()); }).contains(QStringLiteral("PKCS#12")));
    // 39 characters fail on the form of the thumbprint. The 40 in the next check are well formed
    // but belong to no registered certificate, as the attempts above were refused. Both errors
    // come from the constructor, before a password is needed, so the callback may be empty.
    EXPECT_EQ(errorOf([&] { TKsefStoreSigner(QString(39, u'A'), {}); }),
              QStringLiteral("Nieprawidłowy odcisk certyfikatu (wymagane 40 znaków szesnastkowych SHA-1)."));
    EXPECT_TRUE(errorOf([&] { TKsefStoreSigner(QString(40, u'A'), {}); }).startsWith(QStringLiteral("Nie znaleziono certyfikatu")));

    const TKsefCertificateInfo info = RegisterCertificateFile(c.P12, c.Password);
    // A callback that returns false means the user gave up, which has an exception type of its
    // own, apart from a wrong password.
    TKsefStoreSigner cancelled(info.Thumbprint, [](const TKsefCertificateInfo&, QString&) { return false; });
    try {
        cancelled.SignSha256("x");
        ADD_FAILURE();
    } catch (const EKsefCancelled& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("nie podano hasła")));
    }
    // The constructor accepts this signer, since the password is first tried in SignSha256. The
    // same object is used again after the file is removed, and its error must then change from the
    // password to the missing file.
    TKsefStoreSigner wrong(info.Thumbprint, [](const TKsefCertificateInfo&, QString& p) {
        p = QStringLiteral("złe");
        return true;
    });
    EXPECT_EQ(errorOf([&] { wrong.SignSha256("x"); }), QStringLiteral("Nieprawidłowe hasło do pliku certyfikatu %1.").arg(c.P12));

    // A file removed meanwhile: the certificate is no longer offered.
    QFile::remove(c.P12);
    EXPECT_TRUE(ListSigningCertificates().isEmpty());
    EXPECT_TRUE(errorOf([&] { wrong.SignSha256("x"); }).contains(QStringLiteral("został usunięty")));
}

TEST_F(KsefCertificateTest, TheLastCertificateAndTheDefaultChoice)
{
    const TTestSigningCertificate a = MakeSigningCertificate(Dir.path(), QStringLiteral("a"), true, QStringLiteral("Anna"));
    const TTestSigningCertificate b = MakeSigningCertificate(Dir.path(), QStringLiteral("b"), true, QStringLiteral("Bogdan"));
    ASSERT_TRUE(a.Error.isEmpty() && b.Error.isEmpty());
    RegisterCertificateFile(a.P12, a.Password);
    const TKsefCertificateInfo second = RegisterCertificateFile(b.P12, b.Password);
    const TKsefCertificates list = ListSigningCertificates();
    // An empty list has no default, hence -1. With certificates but no saved choice the first one
    // is taken.
    EXPECT_EQ(DefaultCertificateIndex({}, 0), -1);
    EXPECT_EQ(DefaultCertificateIndex(list, 0), 0);
    // Saved in lower case and read back in the form the list uses, so the two can be compared
    // directly.
    SaveLastCertificate(second.Thumbprint.toLower());
    EXPECT_EQ(LastCertificateThumbprint(), second.Thumbprint);
    // Looked up by thumbprint, so the test does not depend on the order of the list.
    EXPECT_EQ(DefaultCertificateIndex(list, 0), IndexOfThumbprint(list, second.Thumbprint));
    SaveLastCertificate(QString(40, u'B'));  // not in the list: nothing saved
    EXPECT_EQ(LastCertificateThumbprint(), second.Thumbprint);
    // The saved choice now points at a certificate that is gone, so the default falls back to the
    // first of those left.
    UnregisterCertificate(second.Thumbprint);
    EXPECT_EQ(DefaultCertificateIndex(ListSigningCertificates(), 0), 0);
    EXPECT_EQ(NormalizeThumbprint(QStringLiteral("ab:cd 12")), QStringLiteral("ABCD12"));

    // A copy in which only the end date changes. The untouched original is checked last, so the
    // expiry mark can come only from NotAfter.
    TKsefCertificateInfo old = list.first();
    old.NotAfter = QDateTime(QDate(2021, 1, 1), QTime(0, 0), QTimeZone::utc());
    EXPECT_TRUE(IsCertificateExpired(old));
    EXPECT_TRUE(CertificateDisplayText(old).endsWith(QStringLiteral(" - WYGASŁ")));
    EXPECT_FALSE(CertificateDisplayText(list.first()).contains(QStringLiteral("WYGASŁ")));
}
