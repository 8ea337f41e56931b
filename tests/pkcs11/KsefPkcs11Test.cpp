/*
 * Runs the token certificate code against a SoftHSM token created for each test, and has outside
 * tools judge the results: OpenSSL for bare signatures, xmlsec1 for signed XML. A test usually
 * picks a certificate from ListSigningCertificates, gives its thumbprint and a PIN callback to
 * TKsefStoreSigner, and checks the signature or the message of the exception. The module path, the
 * settings and the environment belong to the whole process, so the fixture clears them around each
 * test. Other cases cover a token that refuses or disappears, a module that cannot be loaded and
 * the p11-kit proxy.
 */
#include "tests/common/ExternalTool.h"
#include "declarations/uEDeclarationGateway.h"
#include "base/uDateTexts.h"
#include "platform/uKsefCertificate.h"
#include "platform/uKsefPkcs11.h"
#include "platform/uSettingsStore.h"
#include "tests/common/TestLog.h"
#include "tests/pkcs11/SoftHsmToken.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

class KsefPkcs11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests count the listed certificates exactly, so settings left by an earlier run must
        // go first.
        Platform::UserSettings()->remove(QStringLiteral("Podpis"));
        // A failed ASSERT here skips the test body, but GoogleTest still calls TearDown.
        ASSERT_TRUE(TSoftHsmToken::Available());
        ASSERT_TRUE(Token.Create(Dir.path())) << Token.Error.toStdString();
    }
    void TearDown() override
    {
        // The signature test switches this on for one row, and a failed ASSERT in that row would
        // leave it on for the tests that follow.
        SetPkcs11RawRsaOnly(false);
        ResetPkcs11Module();
        qunsetenv("SOFTHSM2_CONF");
        Platform::UserSettings()->remove(QStringLiteral("Podpis"));
    }

    // Lists the certificates afresh and returns the first one with this name. When there is none
    // the result is a default-constructed record, which callers recognise by its empty Thumbprint.
    TKsefCertificateInfo Listed(const QString& displayName)
    {
        for (const TKsefCertificateInfo& c : ListSigningCertificates())
            if (c.DisplayName == displayName)
                return c;
        return {};
    }

    // Builds a callback that answers with a fixed PIN. The PIN is copied into it, but the counter
    // is held by pointer, so the counter must outlive the signer that keeps the callback.
    // Returning true means the PIN was given; a callback returning false stands for a cancelled
    // question.
    TKsefPasswordFunc PinFunc(const QString& pin, int* asked = nullptr)
    {
        return [pin, asked](const TKsefCertificateInfo& c, QString& answer) {
            if (asked)
                ++*asked;
            EXPECT_TRUE(IsTokenCertificate(c));
            answer = pin;
            return true;
        };
    }

    // Declared before Token and therefore destroyed after it, so the folder still exists while the
    // token object is being destroyed.
    QTemporaryDir Dir;
    TSoftHsmToken Token;
};

// Runs a program to its end and returns its standard output and error merged, so that a failed
// assertion can show the whole report. A crash gives the exit code -1, which callers comparing
// with 0 see as a failure.
QString Tool(const QString& program, const QStringList& arguments, const QString& folder, int* exitCode)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    TestTools::RequireTool(program);
    p.start(program, arguments);
    // -1 means no time limit; the default of 30 seconds could cut off a slow tool.
    p.waitForFinished(-1);
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

// A short write counts as a failure too. The file is closed on return, so a tool started next
// reads the full content.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// OpenSSL verifies ECDSA in DER; the token gives bare r and s.
QByteArray DerOfRawEcdsa(const QByteArray& raw)
{
    // A DER INTEGER is signed and as short as possible. Leading zero bytes are dropped unless the
    // next byte has its top bit set, and a zero is put in front when the first byte would
    // otherwise read as negative: 00 00 7F becomes 02 01 7F, and 80 becomes 02 02 00 80. The size
    // check keeps one byte for the value zero. The input must not be empty, which the callers
    // ensure by asserting the signature size first.
    auto integer = [](QByteArray v) {
        while (v.size() > 1 && v.at(0) == 0 && !(quint8(v.at(1)) & 0x80))
            v.remove(0, 1);
        if (quint8(v.at(0)) & 0x80)
            v.prepend('\0');
        return QByteArray(1, 0x02) + char(v.size()) + v;
    };
    // The halves are r and s. For P-256 each is 32 bytes and takes at most 35 once encoded (tag,
    // length, a possible zero, value), so the body is at most 70 bytes and the one-byte length
    // form, valid up to 127, is enough.
    const QByteArray body = integer(raw.left(raw.size() / 2)) + integer(raw.mid(raw.size() / 2));
    return QByteArray(1, 0x30) + char(body.size()) + body;
}

// Returns an empty string when the signature verifies, otherwise the error text, so callers
// compare with QString(). The file names are fixed, and a second call for the same folder
// overwrites the first one's files.
QString VerifyWithOpenssl(const TTestSigningCertificate& c, const QByteArray& data, const QByteArray& signature)
{
    if (!WriteFile(c.Folder + QStringLiteral("/dane.bin"), data) ||
        !WriteFile(c.Folder + QStringLiteral("/podpis.bin"), signature))
        return QStringLiteral("zapis plików");
    QString error;
    // The public key is taken from the certificate, so a good result also proves that the token
    // signed with the key belonging to that certificate.
    if (!RunOpenssl(c.Folder, {QStringLiteral("x509"), QStringLiteral("-in"), c.CertPem, QStringLiteral("-pubkey"),
                               QStringLiteral("-noout"), QStringLiteral("-out"), QStringLiteral("pub.pem")},
                    error))
        return error;
    RunOpenssl(c.Folder,
               {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-verify"), QStringLiteral("pub.pem"),
                QStringLiteral("-signature"), QStringLiteral("podpis.bin"), QStringLiteral("dane.bin")},
               error);
    return error;
}

// Turns the outcome of a call into text: empty when nothing was thrown, the message of a refusal,
// or a prefixed message for a cancellation. Exceptions of other types pass through and fail the
// test.
QString ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EKsefCancelled& e) {
        return QStringLiteral("anulowano: ") + e.message();
    } catch (const EKsefCertificate& e) {
        return e.message();
    }
    return QString();
}

}  // namespace

TEST_F(KsefPkcs11Test, TokenCertificatesWithKeysFollowTheRegisteredFiles)
{
    const TTestSigningCertificate file =
        MakeSigningCertificate(Dir.path(), QStringLiteral("plik"), false, QStringLiteral("Adam Plikowy"));
    ASSERT_TRUE(file.Error.isEmpty());
    RegisterCertificateFile(file.P12, file.Password);

    const TKsefCertificates list = ListSigningCertificates();
    // One registered file and the two token certificates that have a key.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0).DisplayName, QStringLiteral("Adam Plikowy"));
    EXPECT_FALSE(IsTokenCertificate(list.at(0)));
    EXPECT_EQ(CertificateKeyLocation(list.at(0)), list.at(0).KeyFile);

    // The certificate without a key on the token is not offered; the token's
    // own order of the others is kept, whatever it is.
    const struct {
        const TTestSigningCertificate* Source;
        QString Name;
        TKsefKeyAlgorithm Algorithm;
        QByteArray Id;
    } expected[] = {{&Token.Rsa, QStringLiteral("Jan Kowalski"), kkaRsa, "\x01"},
                    {&Token.Ec, QStringLiteral("Ewa Nowak"), kkaEcdsa, "\x02"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].Name.toStdString());
        // The token's certificates may come in either order. A name found at neither place gives
        // index 2, where the comparison of DisplayName then fails.
        const int index = list.at(1).DisplayName == expected[i].Name ? 1 : 2;
        const TKsefCertificateInfo& c = list.at(index);
        EXPECT_EQ(c.DisplayName, expected[i].Name);
        EXPECT_EQ(c.KeyAlgorithm, expected[i].Algorithm);
        EXPECT_EQ(c.Der, TSoftHsmToken::DerOf(*expected[i].Source));
        EXPECT_TRUE(c.HasPrivateKey);
        EXPECT_TRUE(c.KeyFile.isEmpty());
        EXPECT_EQ(c.TokenLabel, Token.Label);
        EXPECT_FALSE(c.TokenSerial.isEmpty());
        EXPECT_EQ(c.TokenObjectId, expected[i].Id);
        EXPECT_EQ(CertificateKeyLocation(c), QStringLiteral("karta/token: Karta testowa"));
        // The test certificates name their holder as the issuer too, so the first argument fills
        // both places of %1.
        EXPECT_EQ(CertificateDisplayText(c),
                  QStringLiteral("%1 (wystawca: %1, ważny do %2)")
                      .arg(expected[i].Name, FormatAppDate(c.NotAfter.toLocalTime().date())));
    }
    // A token certificate is remembered as the last one like a file's.
    EXPECT_NE(list.at(1).DisplayName, list.at(2).DisplayName);
    // The last entry is saved rather than the first, so an index that merely fell back to 0 would
    // not pass.
    SaveLastCertificate(list.at(2).Thumbprint);
    EXPECT_EQ(DefaultCertificateIndex(ListSigningCertificates(), 0), 2);
}

TEST_F(KsefPkcs11Test, SignaturesOfTheTokenKeysVerifyWithOpenssl)
{
    // Size is the exact length of the bare signature: 256 bytes for a 2048-bit RSA key, and 64 for
    // P-256, which is 32 bytes of r followed by 32 of s.
    const struct {
        const char* Name;
        const TTestSigningCertificate* Source;
        QString DisplayName;
        bool RawRsaOnly;
        int Size;
    } rows[] = {
        {"RSA, CKM_SHA256_RSA_PKCS", &Token.Rsa, QStringLiteral("Jan Kowalski"), false, 256},
        {"RSA, CKM_RSA_PKCS nad DigestInfo", &Token.Rsa, QStringLiteral("Jan Kowalski"), true, 256},
        {"ECDSA P-256, r||s", &Token.Ec, QStringLiteral("Ewa Nowak"), false, 64},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // Set in every row, so the ECDSA row switches off what the row before it switched on.
        SetPkcs11RawRsaOnly(row.RawRsaOnly);
        const TKsefCertificateInfo info = Listed(row.DisplayName);
        ASSERT_FALSE(info.Thumbprint.isEmpty());
        int asked = 0;
        TKsefStoreSigner signer(info.Thumbprint, PinFunc(Token.Pin, &asked));
        const QByteArray data("<ds:SignedInfo>zażółć gęślą jaźń</ds:SignedInfo>");
        const QByteArray signature = signer.SignSha256(data);
        EXPECT_EQ(asked, 1);
        // Fatal on purpose: DerOfRawEcdsa splits the signature in half and needs the right length.
        ASSERT_EQ(signature.size(), row.Size);
        const bool ecdsa = info.KeyAlgorithm == kkaEcdsa;
        EXPECT_EQ(VerifyWithOpenssl(*row.Source, data, ecdsa ? DerOfRawEcdsa(signature) : signature), QString());
        // Each signature logs in and out: a second one asks the PIN again.
        signer.SignSha256("drugi");
        EXPECT_EQ(asked, 2);
    }
}

TEST_F(KsefPkcs11Test, XadesSignedOnTheTokenVerifiesWithXmlsec)
{
    // The form holds what an XML parser changes or decodes: CRLF line ends, which it reads as LF,
    // an escaped ampersand and letters outside ASCII. A digest taken over the unparsed text would
    // not match the one xmlsec1 computes.
    const QString form = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<Deklaracja xmlns=\"http://crd.gov.pl/wzor/2023/12/13/13065/\">\r\n"
        "  <Naglowek><KodFormularza>PIT-11</KodFormularza><Rok>2025</Rok></Naglowek>\r\n"
        "  <Podmiot1 rola=\"Płatnik\"><NIP>5260001246</NIP><Nazwa>Firma &amp; Syn „Łódź”</Nazwa></Podmiot1>\r\n"
        "</Deklaracja>\r\n");
    for (const auto* source : {&Token.Rsa, &Token.Ec}) {
        const bool ecdsa = source == &Token.Ec;
        SCOPED_TRACE(ecdsa ? "ECDSA" : "RSA");
        const TKsefCertificateInfo info = Listed(ecdsa ? QStringLiteral("Ewa Nowak") : QStringLiteral("Jan Kowalski"));
        TKsefStoreSigner signer(info.Thumbprint, PinFunc(Token.Pin));
        // A fixed time in UTC keeps the signed content independent of the clock and the time zone
        // of the machine.
        const QString signedXml =
            SignXades(form, &signer, QDateTime(QDate(2026, 2, 27), QTime(8, 5, 9), QTimeZone::utc()));
        const QString path = Dir.filePath(ecdsa ? QStringLiteral("ec.xml") : QStringLiteral("rsa.xml"));
        ASSERT_TRUE(WriteFile(path, signedXml.toUtf8()));
        int code = 0;
        // The certificate is passed as its own trust anchor because no outside authority issued
        // it. The id-attr options tell xmlsec1 which elements carry an Id attribute; with no DTD
        // to declare them, it could not resolve the signature's references to parts of the
        // document.
        const QString report = Tool(QStringLiteral("xmlsec1"),
                                    {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), source->CertPem,
                                     QStringLiteral("--id-attr:Id"), QStringLiteral("Object"),
                                     QStringLiteral("--id-attr:Id"), QStringLiteral("SignedProperties"),
                                     QStringLiteral("--id-attr:Id"), QStringLiteral("Signature"), path},
                                    Dir.path(), &code);
        EXPECT_EQ(code, 0) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("OK"))) << report.toStdString();
    }
}

TEST_F(KsefPkcs11Test, RefusalsOfTheTokenSayWhatToFix)
{
    const TKsefCertificateInfo info = Listed(QStringLiteral("Jan Kowalski"));
    ASSERT_FALSE(info.Thumbprint.isEmpty());

    // A wrong PIN: no signature, the message names the token.
    TKsefStoreSigner wrong(info.Thumbprint, PinFunc(QStringLiteral("9999")));
    QByteArray signature;
    // The assignment happens only if SignSha256 returns, so an empty signature below confirms that
    // it threw.
    const QString wrongPin = ErrorOf([&] { signature = wrong.SignSha256("x"); });
    // SoftHSM flags a low count of tries after a failure (it never locks).
    EXPECT_EQ(wrongPin, QStringLiteral("Nieprawidłowy PIN karty lub tokenu „Karta testowa” - dokument nie został "
                                       "podpisany. Zostało niewiele prób przed zablokowaniem PIN-u - sprawdź go, zanim "
                                       "wpiszesz ponownie."));
    EXPECT_TRUE(signature.isEmpty());
    // The failed login left nothing behind: the right PIN signs next.
    TKsefStoreSigner right(info.Thumbprint, PinFunc(Token.Pin));
    EXPECT_EQ(ErrorOf([&] { signature = right.SignSha256("x"); }), QString());
    EXPECT_EQ(signature.size(), 256);
    // The PIN itself is never in a message or the log.
    EXPECT_FALSE(wrongPin.contains(QStringLiteral("9999")));

    // A cancelled question.
    QString askedFor;
    // Returning false is how a PIN question is cancelled. The callback keeps the token label to
    // show that it was told which token the question concerns.
    TKsefStoreSigner cancelled(info.Thumbprint, [&](const TKsefCertificateInfo& c, QString&) {
        askedFor = c.TokenLabel;
        return false;
    });
    EXPECT_EQ(ErrorOf([&] { cancelled.SignSha256("x"); }),
              QStringLiteral("anulowano: Nie podpisano dokumentu: nie podano PIN-u karty lub tokenu „Karta testowa”."));
    EXPECT_EQ(askedFor, Token.Label);

    // A key that is not (or no longer) on the token.
    TKsefCertificateInfo noKey = info;
    // Only the object id differs from a working certificate and the PIN is right, so the failure
    // must come from the search for the key. SignSha256OnToken is called directly because
    // TKsefStoreSigner takes a thumbprint and could not be given the altered record.
    noKey.TokenObjectId = "\x03";
    EXPECT_EQ(ErrorOf([&] { SignSha256OnToken(noKey, PinFunc(Token.Pin), "x"); }),
              QStringLiteral("Na karcie lub tokenie „Karta testowa” nie ma klucza prywatnego certyfikatu Jan Kowalski. "
                             "Wybierz inny certyfikat albo sprawdź kartę w programie producenta."));

    // The token taken out after the certificate was chosen: said before the
    // PIN is asked.
    int asked = 0;
    // Built while the token is still present, as when a user chooses a certificate and then pulls
    // the card out.
    TKsefStoreSigner later(info.Thumbprint, PinFunc(Token.Pin, &asked));
    int code = 0;
    const QString out = Tool(QStringLiteral("softhsm2-util"),
                             {QStringLiteral("--delete-token"), QStringLiteral("--token"), Token.Label}, Dir.path(), &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    // The token was deleted by another process, so state loaded earlier in this one must not
    // answer for it.
    ResetPkcs11Module();
    EXPECT_EQ(ErrorOf([&] { later.SignSha256("x"); }),
              QStringLiteral("Karta lub token „Karta testowa” z certyfikatem Jan Kowalski został wyjęty z czytnika albo "
                             "nie odpowiada. Włóż go ponownie i podpisz dokument jeszcze raz."));
    // Zero questions show that the absence was noticed before the PIN callback ran.
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(ListSigningCertificates().isEmpty());
}

TEST_F(KsefPkcs11Test, AMissingModuleLeavesTheFileCertificates)
{
    const TTestSigningCertificate file =
        MakeSigningCertificate(Dir.path(), QStringLiteral("plik"), true, QStringLiteral("Adam Plikowy"));
    ASSERT_TRUE(file.Error.isEmpty());
    RegisterCertificateFile(file.P12, file.Password);
    // Lies in a subfolder of the temporary folder that the test never creates, so loading is bound
    // to fail.
    const QString missing = Dir.filePath(QStringLiteral("brak/libnieistniejacy-pkcs11.so"));
    SetPkcs11ModulePath(missing);
    EXPECT_EQ(Pkcs11ModulePath(), missing);

    const TKsefCertificates list = ListSigningCertificates();
    // The SoftHSM token still exists, but without its module just the registered file remains in
    // the list.
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.at(0).DisplayName, QStringLiteral("Adam Plikowy"));
    // Logged once, not at every listing.
    ListSigningCertificates();
    QFile log(TestMainLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The path contains the temporary folder's unique name, so lines logged by other tests cannot
    // match. Two listings ran above, yet one line is expected.
    EXPECT_EQ(text.count(QStringLiteral("Nie wczytano modułu PKCS#11 ") + missing), 1) << text.toStdString();

    // The default is the p11-kit proxy again once the setting is cleared.
    SetPkcs11ModulePath(QString());
    EXPECT_EQ(Pkcs11ModulePath(), QStringLiteral("p11-kit-proxy.so"));
}

// The default module, the p11-kit proxy, reaches the token through SoftHSM's
// registration with p11-kit (the softhsm2 package installs it).
TEST_F(KsefPkcs11Test, TheSystemProxyReachesTheRegisteredModules)
{
    ASSERT_TRUE(QFile::exists(QStringLiteral("/usr/share/p11-kit/modules/softhsm2.module")))
        << "SoftHSM2 nie jest zarejestrowany w p11-kit (pakiet softhsm2; ./test.sh instaluje go sam).";
    ResetPkcs11Module();
    SetPkcs11ModulePath(QString());
    const TKsefCertificateInfo info = Listed(QStringLiteral("Ewa Nowak"));
    // Fails only when the certificate is missing and the proxy cannot be loaded either, which is
    // the case its message explains. If the proxy loads but the certificate is still missing, the
    // empty TokenLabel stops the test at the next assertion.
    ASSERT_FALSE(info.Thumbprint.isEmpty() && !QLibrary(Pkcs11ModulePath()).load())
        << "Brak modułu p11-kit-proxy.so (pakiet p11-kit-modules; ./test.sh instaluje go sam).";
    ASSERT_EQ(info.TokenLabel, Token.Label);
    TKsefStoreSigner signer(info.Thumbprint, PinFunc(Token.Pin));
    const QByteArray signature = signer.SignSha256("przez p11-kit");
    ASSERT_EQ(signature.size(), 64);
    EXPECT_EQ(VerifyWithOpenssl(Token.Ec, "przez p11-kit", DerOfRawEcdsa(signature)), QString());
}
