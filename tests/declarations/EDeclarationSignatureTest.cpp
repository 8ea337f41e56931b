/*
 * Checks the program's XML canonicalisation and XAdES signing of a declaration against two
 * independent command-line tools, so the code under test is not judged only by itself. One sample
 * form feeds both: its canonical text must equal xmllint's output, and its signed text must pass
 * xmlsec1 and stop passing once a digit changes. Between them, a test ties the signed properties
 * as hashed to the same properties as embedded. The external programs run through one helper,
 * which hands back their output and, on request, their exit code.
 */
#include "tests/common/ExternalTool.h"
#include "declarations/uEDeclarationGateway.h"
#include "declarations/uKsefXades.h"

#include "platform/uSettingsStore.h"
#include "tests/common/TestSigningCertificates.h"

#include <QFile>
#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// A form as the declaration writers write it: an XML declaration, CR LF line
// ends, namespaces declared on the root only, the prefix used below it.
const QString Form = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<Deklaracja xmlns:etd=\"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/09/13/eD/DefinicjeTypy/\" "
    "xmlns=\"http://crd.gov.pl/wzor/2023/12/13/13065/\">\r\n"
    "  <Naglowek>\r\n"
    "    <KodFormularza kodSystemowy=\"PIT-11 (29)\" kodPodatku=\"PIT\" rodzajZobowiazania=\"Z\" "
    "wersjaSchemy=\"1-0E\">PIT-11</KodFormularza>\r\n"
    "    <Rok>2025</Rok>\r\n"
    "  </Naglowek>\r\n"
    "  <Podmiot1 rola=\"Płatnik\">\r\n"
    "    <etd:OsobaNiefizyczna><etd:NIP>5260001246</etd:NIP><etd:PelnaNazwa>Firma &amp; Syn &quot;Łódź&quot;"
    "</etd:PelnaNazwa></etd:OsobaNiefizyczna>\r\n"
    "  </Podmiot1>\r\n"
    "  <Podmiot2 rola=\"Podatnik\">\r\n"
    "    <etd:OsobaFizyczna><etd:PESEL>85010112345</etd:PESEL></etd:OsobaFizyczna>\r\n"
    "    <Pusty/>\r\n"
    "  </Podmiot2>\r\n"
    "</Deklaracja>\r\n");

// Blocks until the tool ends, with no time limit. Its standard error is merged into the returned
// text, so a failed assertion can print the tool's own diagnostics; equally, a warning would
// become part of a text that is compared.
QString RunTool(const QString& program, const QStringList& arguments, const QString& folder, const QByteArray& input = {},
            int* exitCode = nullptr)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    TestTools::RequireTool(program);
    p.start(program, arguments);
    if (!input.isEmpty()) {
        p.write(input);
    }
    // A tool told to read "-" waits for end of input, so without this close the unlimited wait
    // below would never return.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

class EDeclarationSignatureTest : public ::testing::Test {
protected:
    // The group is dropped before the test as well as after it, so a run that ended before
    // TearDown leaves nothing behind for the next one.
    void SetUp() override { Platform::UserSettings()->remove(QStringLiteral("Podpis")); }
    void TearDown() override { Platform::UserSettings()->remove(QStringLiteral("Podpis")); }
    QTemporaryDir Dir;
};

}  // namespace

TEST(EDeclarationSignature, TheCanonicalFormIsThatOfXmllint)
{
    QTemporaryDir dir;
    int code = 0;
    const QString expected = RunTool(QStringLiteral("xmllint"), {QStringLiteral("--exc-c14n"), QStringLiteral("-")},
                                 dir.path(), Form.toUtf8(), &code);
    ASSERT_EQ(code, 0) << expected.toStdString();
    const QString canonical = ExclusiveC14n(Form);
    // Compared character by character, so whitespace between elements counts too.
    EXPECT_EQ(canonical, expected);
    // The prefix is declared where it is used, the default namespace on the
    // root only, attributes sorted, the empty element opened and closed.
    EXPECT_TRUE(canonical.startsWith(QStringLiteral("<Deklaracja xmlns=\"http://crd.gov.pl/wzor/2023/12/13/13065/\">\n")));
    // Attributes without a namespace sort by name: kodPodatku moves ahead of kodSystemowy because
    // P comes before S.
    EXPECT_TRUE(canonical.contains(QStringLiteral(
        "<KodFormularza kodPodatku=\"PIT\" kodSystemowy=\"PIT-11 (29)\" rodzajZobowiazania=\"Z\" wersjaSchemy=\"1-0E\">")));
    // The two etd elements are siblings, so each declares the prefix again; etd:NIP inherits it
    // from its parent and carries no declaration.
    EXPECT_TRUE(canonical.contains(QStringLiteral("<etd:OsobaNiefizyczna xmlns:etd=")));
    EXPECT_TRUE(canonical.contains(QStringLiteral("<etd:OsobaFizyczna xmlns:etd=")));
    EXPECT_TRUE(canonical.contains(QStringLiteral("<etd:NIP>5260001246</etd:NIP>")));
    // In canonical text &quot; becomes a plain quotation mark, while &amp; has to stay escaped.
    EXPECT_TRUE(canonical.contains(QStringLiteral("Firma &amp; Syn \"Łódź\"")));
    EXPECT_TRUE(canonical.contains(QStringLiteral("<Pusty></Pusty>")));
    // CR LF or LF: the same canonical text.
    EXPECT_EQ(ExclusiveC14n(QString(Form).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))), canonical);
    EXPECT_THROW(ExclusiveC14n(QStringLiteral("nie XML")), EEDeclarationError);
}

TEST(EDeclarationSignature, SignedPropertiesAndTexts)
{
    TKsefCertificateInfo c;
    c.Der = "certyfikat";
    c.Issuer = QStringLiteral("CN=Centrum <A&B>");
    c.SerialNumber = QStringLiteral("256");
    // Single-digit month, hour, minute and second show the zero padding, and the UTC zone gives
    // the closing Z.
    const QDateTime at(QDate(2026, 2, 27), QTime(8, 5, 9), QTimeZone::utc());
    EXPECT_EQ(XadesTime(at), QStringLiteral("2026-02-27T08:05:09Z"));
    const QString hashed = SignedPropertiesXml(c, at, true);
    const QString embedded = SignedPropertiesXml(c, at, false);
    EXPECT_TRUE(hashed.contains(QStringLiteral("<ds:X509IssuerName xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">"
                                               "CN=Centrum &lt;A&amp;B&gt;</ds:X509IssuerName>")));
    EXPECT_TRUE(embedded.contains(QStringLiteral("<ds:X509SerialNumber>256</ds:X509SerialNumber>")));
    // Namespace declarations are the only permitted difference. Any other would make the digest
    // cover a text that the signed file does not contain.
    EXPECT_EQ(QString(hashed).remove(QStringLiteral(" xmlns:xades=\"http://uri.etsi.org/01903/v1.3.2#\""))
                  .remove(QStringLiteral(" xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"")),
              embedded);
    // The hashed text is already canonical.
    EXPECT_EQ(ExclusiveC14n(hashed), hashed);
}

TEST_F(EDeclarationSignatureTest, SignaturesOfBothKeyKindsVerifyWithXmlsec)
{
    for (bool ecdsa : {false, true}) {
        SCOPED_TRACE(ecdsa ? "ECDSA" : "RSA");
        const TTestSigningCertificate c =
            MakeSigningCertificate(Dir.path(), ecdsa ? QStringLiteral("ec") : QStringLiteral("rsa"), ecdsa);
        ASSERT_TRUE(c.Error.isEmpty()) << c.Error.toStdString();
        // Registration comes first because it yields the thumbprint by which the signer is told
        // which certificate to use.
        const TKsefCertificateInfo info = RegisterCertificateFile(c.P12, c.Password);
        // The callback holds the certificate data by reference, so that data must outlive the
        // signer; both last for one pass of the loop.
        TKsefStoreSigner signer(info.Thumbprint, [&](const TKsefCertificateInfo&, QString& password) {
            password = c.Password;
            return true;
        });
        const QString signedXml = SignXades(Form, &signer, QDateTime(QDate(2026, 2, 27), QTime(8, 5, 9), QTimeZone::utc()));
        const QString path = Dir.filePath(ecdsa ? QStringLiteral("ec.xml") : QStringLiteral("rsa.xml"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(signedXml.toUtf8());
        // Closing flushes the file, so that xmlsec1, a separate process, reads it whole.
        out.close();
        int code = 0;
        // Without a DTD xmlsec1 cannot know which attributes are identifiers, so Id is named for
        // each element that may be referred to. The test's own certificate serves as the trusted
        // root.
        const QString report = RunTool(QStringLiteral("xmlsec1"),
                                   {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), c.CertPem,
                                    QStringLiteral("--id-attr:Id"), QStringLiteral("Object"),
                                    QStringLiteral("--id-attr:Id"), QStringLiteral("SignedProperties"),
                                    QStringLiteral("--id-attr:Id"), QStringLiteral("Signature"), path},
                                   Dir.path(), {}, &code);
        EXPECT_EQ(code, 0) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("OK"))) << report.toStdString();

        // A changed byte of the embedded form breaks the signature.
        QString tampered = signedXml;
        // One digit changes, 5260001246 to 5260001247, so the file stays well-formed XML and the
        // stored signature value is untouched.
        tampered.replace(QStringLiteral("5260001246"), QStringLiteral("5260001247"));
        QFile bad(path);
        // Opening for writing only truncates the file, so the altered text replaces the valid one
        // under the same path.
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(tampered.toUtf8());
        bad.close();
        RunTool(QStringLiteral("xmlsec1"),
            {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), c.CertPem, QStringLiteral("--id-attr:Id"),
             QStringLiteral("Object"), QStringLiteral("--id-attr:Id"), QStringLiteral("SignedProperties"), path},
            Dir.path(), {}, &code);
        EXPECT_NE(code, 0);
    }
    EXPECT_THROW(SignXades(Form, nullptr, QDateTime::currentDateTimeUtc()), EArgumentNullException);
}
