/*
 * Drives the certificate window through its buttons and compares the grid, the status line and the
 * stored list of signing certificates. File, password and confirmation questions are answered by
 * callbacks from the fixture, which also records them, so a test can prove that a question was or
 * was not asked. Certificates come from files made on the spot, from an expired one built with
 * OpenSSL and from a software token. Stored settings and the PKCS#11 module are reset around each
 * test, because both outlive a single window.
 */
#include "tests/common/ExternalTool.h"
#include "ui/uKsefCertificatesForm.h"

#include "platform/uKsefPkcs11.h"
#include "platform/uSettingsStore.h"
#include "tests/common/TestSigningCertificates.h"
#include "tests/pkcs11/SoftHsmToken.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace {

// A PKCS#12 file of a P-256 certificate that expired yesterday (the openssl
// command line cannot date a certificate in the past).
bool MakeExpiredP12(const QString& path, const QString& password)
{
    // The key, certificate, PKCS#12 structure and encoded buffer are owned by this function. There
    // is a single exit, so they are released on failure as well; the OpenSSL free functions accept
    // null.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* x509 = X509_new();
    bool ok = key && x509;
    if (ok) {
        // Versions count from zero, so 2 means an X.509 v3 certificate.
        X509_set_version(x509, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x509), 7);
        // The times are seconds from now: valid from 60 days ago until one day ago, with 86400
        // seconds to a day.
        X509_gmtime_adj(X509_getm_notBefore(x509), -60L * 86400);
        X509_gmtime_adj(X509_getm_notAfter(x509), -86400);
        X509_NAME* name = X509_get_subject_name(x509);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Stary Certyfikat"),
                                   -1, -1, 0);
        // Issuer and subject are the same, so the certificate is signed by its own key.
        X509_set_issuer_name(x509, name);
        X509_set_pubkey(x509, key);
        // Signed last, because the signature covers the fields set above. The call returns the
        // signature's length, or zero on failure.
        ok = X509_sign(x509, key, EVP_sha256()) > 0;
    }
    // The zeros leave algorithms and iteration counts to the library's defaults, and no further
    // certificates are packed in.
    PKCS12* p12 = ok ? PKCS12_create(password.toUtf8().constData(), "stary", key, x509, nullptr, 0, 0, 0, 0, 0) : nullptr;
    unsigned char* der = nullptr;
    // Given a null pointer, the encoder allocates the buffer itself, which is why it is freed with
    // OPENSSL_free below.
    const int length = p12 ? i2d_PKCS12(p12, &der) : -1;
    if (length > 0) {
        QFile f(path);
        // A short write counts as failure, so a true result means the whole file was accepted.
        ok = f.open(QIODevice::WriteOnly) && f.write(reinterpret_cast<const char*>(der), length) == length;
    } else {
        ok = false;
    }
    OPENSSL_free(der);
    PKCS12_free(p12);
    X509_free(x509);
    EVP_PKEY_free(key);
    return ok;
}

// Grid column positions; they must stay in the order in which the window shows its columns.
enum { colCertificate, colKey, colState };

// Holds the answers a test wants to give and the record of what the window asked. The callbacks
// point to this object, so a window must not outlive its test.
class KsefCertificatesFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered certificates are kept in the user's settings, so they are cleared before and
        // after the test lest one test see another's files.
        Platform::UserSettings()->remove(QStringLiteral("Podpis"));
        // No module of the machine's cards unless a test makes a token.
        SetPkcs11ModulePath(Dir.filePath(QStringLiteral("brak-modulu.so")));
        ResetPkcs11Module();
    }
    void TearDown() override
    {
        ResetPkcs11Module();
        // SoftHSM finds its configuration through this variable; left set, it could lead a later
        // test to a deleted folder.
        qunsetenv("SOFTHSM2_CONF");
        Platform::UserSettings()->remove(QStringLiteral("Podpis"));
    }

    // A window whose questions answer from the test and are counted.
    std::unique_ptr<TfrmKsefCertificates> Form()
    {
        auto form = std::make_unique<TfrmKsefCertificates>();
        form->FileFunc = [this](QWidget*) {
            ++FilesAsked;
            return ChosenFile;
        };
        form->PasswordFunc = [this](const QString& path, QString& password) {
            PasswordPaths << path;
            password = Password;
            // A null password plays the part of a cancelled dialog. An empty but non-null one
            // would count as an answer.
            return !Password.isNull();
        };
        form->ConfirmFunc = [this](const QString& question) {
            Questions << question;
            return Answer;
        };
        return form;
    }

    QTemporaryDir Dir;
    QString ChosenFile;
    QString Password;
    bool Answer = false;
    int FilesAsked = 0;
    QStringList PasswordPaths;
    QStringList Questions;
};

}  // namespace

TEST_F(KsefCertificatesFormTest, AddsAFileWithItsPasswordAndRemovesItAfterConfirmation)
{
    const TTestSigningCertificate c = MakeSigningCertificate(Dir.path(), QStringLiteral("rsa"), false);
    ASSERT_TRUE(c.Error.isEmpty()) << c.Error.toStdString();
    auto form = Form();
    form->show();
    EXPECT_EQ(GridRowCount(form->View()), 0);

    // A cancelled file dialog asks nothing more.
    QTest::mouseClick(form->AddFileButton(), Qt::LeftButton);
    EXPECT_EQ(FilesAsked, 1);
    EXPECT_TRUE(PasswordPaths.isEmpty());

    // A wrong password: the reason in the status line, nothing registered.
    ChosenFile = c.P12;
    Password = QStringLiteral("złe");
    QTest::mouseClick(form->AddFileButton(), Qt::LeftButton);
    // The path appears once, so after a wrong password the window gives up instead of asking
    // again.
    EXPECT_EQ(PasswordPaths, QStringList{c.P12});
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nieprawidłowe hasło do pliku certyfikatu %1.").arg(c.P12));
    EXPECT_FALSE(form->Changed());
    // Looks past the window at the stored list, which must not hold a certificate that could not
    // be opened.
    EXPECT_TRUE(ListSigningCertificates().isEmpty());

    Password = c.Password;
    QTest::mouseClick(form->AddFileButton(), Qt::LeftButton);
    ASSERT_EQ(form->Certificates().size(), 1);
    EXPECT_TRUE(form->Changed());
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_EQ(ListSigningCertificates().size(), 1);
    ASSERT_EQ(GridRowCount(form->View()), 1);
    const TKsefCertificateInfo& info = form->Certificates().first();
    EXPECT_EQ(GetGridValue(form->View(), 0, colCertificate).toString(), CertificateDisplayText(info));
    EXPECT_EQ(GetGridValue(form->View(), 0, colKey).toString(), c.P12);
    EXPECT_EQ(GetGridValue(form->View(), 0, colState).toString(), QStringLiteral("ważny"));

    // "No" keeps it; "Yes" removes it from the list and leaves the file.
    Answer = false;
    QTest::mouseClick(form->RemoveFileButton(), Qt::LeftButton);
    // Questions is filled before the answer is given, so the wording can be checked although the
    // answer is "no".
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions.first(), QStringLiteral("Usunąć certyfikat Jan Kowalski z listy certyfikatów do podpisu? "
                                                "Plik %1 pozostanie na dysku.")
                                     .arg(c.P12));
    EXPECT_EQ(ListSigningCertificates().size(), 1);
    Answer = true;
    QTest::mouseClick(form->RemoveFileButton(), Qt::LeftButton);
    EXPECT_TRUE(ListSigningCertificates().isEmpty());
    EXPECT_EQ(GridRowCount(form->View()), 0);
    // Removal takes away the registration, not the user's file.
    EXPECT_TRUE(QFile::exists(c.P12));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Usunięto z listy certyfikat Jan Kowalski."));
}

TEST_F(KsefCertificatesFormTest, AnExpiredCertificateIsListedAndMarked)
{
    const QString path = Dir.filePath(QStringLiteral("stary.p12"));
    ASSERT_TRUE(MakeExpiredP12(path, QStringLiteral("hasło")));
    auto form = Form();
    ChosenFile = path;
    Password = QStringLiteral("hasło");
    // Expiry does not stop the adding: the call succeeds and the window marks the entry instead.
    ASSERT_TRUE(form->AddFile());
    ASSERT_EQ(GridRowCount(form->View()), 1);
    EXPECT_TRUE(GetGridValue(form->View(), 0, colCertificate).toString().endsWith(QStringLiteral(" - WYGASŁ")));
    EXPECT_EQ(GetGridValue(form->View(), 0, colState).toString(), QStringLiteral("wygasł"));
}

TEST_F(KsefCertificatesFormTest, TokenCertificatesShowTheirTokenAndStayOffTheRemoval)
{
    // Where SoftHSM is not installed the test ends here and passes without checking anything.
    if (!TSoftHsmToken::Available())
        return;
    TSoftHsmToken token;
    // The token has to exist before the window is made, since its first listing is expected to
    // hold the two token certificates.
    ASSERT_TRUE(token.Create(Dir.path())) << token.Error.toStdString();
    auto form = Form();
    form->show();
    ASSERT_EQ(GridRowCount(form->View()), 2);
    EXPECT_EQ(GetGridValue(form->View(), 0, colKey).toString(), QStringLiteral("karta/token: Karta testowa"));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Certyfikatów: 2 (z plików: 0, z kart i tokenów: 2)."));

    QTest::mouseClick(form->RemoveFileButton(), Qt::LeftButton);
    // The refusal comes before the confirmation, so the user is not asked about something that
    // cannot be done.
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_TRUE(form->StatusIsError());
    const TKsefCertificateInfo& first = form->Certificates().first();
    EXPECT_EQ(form->StatusText(),
              QStringLiteral("Certyfikat %1 jest na karcie lub tokenie „Karta testowa” - program go nie zapisuje, więc "
                             "nie można go usunąć z listy. Wyjmij kartę, a zniknie po odświeżeniu.")
                  .arg(first.DisplayName));
    EXPECT_FALSE(form->Changed());

    // Runs only when a folder for screenshots is given. The extra file certificate makes the
    // picture show both kinds, and it is unregistered afterwards because the last check expects an
    // empty grid.
    if (const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        const TTestSigningCertificate c = MakeSigningCertificate(Dir.path(), QStringLiteral("plik"), true,
                                                                 QStringLiteral("Anna Plikowa"));
        RegisterCertificateFile(c.P12, c.Password);
        form->Reload();
        QTest::qWait(200);
        form->grab().save(dir + QStringLiteral("/KsefCertificates.png"));
        UnregisterCertificate(form->Certificates().first().Thumbprint);
    }

    // "Odśwież" sees the token gone.
    int code = 0;
    QProcess p;
    TestTools::RequireTool(QStringLiteral("softhsm2-util"));
    p.start(QStringLiteral("softhsm2-util"), {QStringLiteral("--delete-token"), QStringLiteral("--token"), token.Label});
    p.waitForFinished(-1);
    code = p.exitCode();
    // If the token were still there, the empty grid expected below would fail and wrongly point at
    // the window.
    ASSERT_EQ(code, 0);
    // The window is not told about the deletion; reading the list again has to find it out.
    QTest::mouseClick(form->RefreshListButton(), Qt::LeftButton);
    EXPECT_EQ(GridRowCount(form->View()), 0);
}
