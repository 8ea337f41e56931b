// The window "Wysyłka do e-Deklaracji" driven headless: its layout, the
// choice of the way of sending, the refusals it shows and a sending through
// a stub of the gateway into a send history on SQLite.

#include "declarations/windows/uPelvoEDeclarationSendForm.h"

#include "base/uDateTexts.h"
#include "base/uPermissions.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "declarations/windows/uEDeclarationSendControls.h"
#include "platform/uSettingsStore.h"
#include "tests/common/ModalScript.h"
#include "tests/common/TestSigningCertificates.h"
#include "tests/declarations/EDeclarationStub.h"
#include "ui/uAppEditors.h"
#include "users/uUser.h"

#include <QComboBox>
#include <QDir>
#include <QPixmap>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class EDeclarationSendForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::UserSettings()->remove(QStringLiteral("Podpis"));
        ASSERT_TRUE(Db.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + Dir.filePath(QStringLiteral("s.db"))));
        TDbMigrator migrator;
        RegisterCompanySchemaSteps(migrator);
        QString error;
        ASSERT_TRUE(migrator.Migrate(&Db, error)) << error.toStdString();
        Db.ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, 'Alfa', 'Alfa', '5260250274')"));
        Sends.CreateSchema();
        Company.Id = 1;
        Company.Name = QStringLiteral("Jan Kowalski Usługi");
        Company.Nip = QStringLiteral("5260250274");
        Company.FirstName = QStringLiteral("Jan Maria");
        Company.LastName = QStringLiteral(" Kowalski ");
        Company.BirthDate = QDate(1970, 5, 1);
        Request.CompanyId = 1;
        Request.Document = QStringLiteral("PIT-4R");
        Request.Year = 2025;
        Request.Xml = QStringLiteral("<Deklaracja><KodFormularza>PIT-4R</KodFormularza></Deklaracja>");
    }
    void TearDown() override { Platform::UserSettings()->remove(QStringLiteral("Podpis")); }

    std::unique_ptr<TfrmPelvoEDeclarationSend> Make(bool canSend = true)
    {
        auto form = std::make_unique<TfrmPelvoEDeclarationSend>(nullptr, &Sends, Company, Request,
                                                                 QStringLiteral("kasia"), canSend);
        form->Transport = Stub.Transport();
        form->ConfirmFunc = [this](const QString& question) {
            Questions << question;
            return Answer;
        };
        return form;
    }
    int StoredRows() const { return int(Sends.GetSends(1, 0).size()); }

    QTemporaryDir Dir;
    TdmDatabase Db;
    TPayerSendRepository Sends{&Db};
    TEDeclarationStub Stub;
    TCompany Company;
    TPelvoSendRequest Request;
    QStringList Questions;
    bool Answer = true;
};

TEST_F(EDeclarationSendForm, LayoutAndTheWayOfSending)
{
    auto form = Make();
    const int incomeYear = QDate::currentDate().year() - 2;
    EXPECT_EQ(form->TitleLabel()->text(), QStringLiteral("Wysyłka do e-Deklaracji"));
    EXPECT_EQ(form->SubtitleLabel()->text(), QStringLiteral("PIT-4R za 2025 r."));
    EXPECT_EQ(form->DocumentLabel()->text(),
              QStringLiteral("PIT-4R za 2025 r.. Płatnik: Jan Kowalski Usługi, NIP ") + Company.FormattedNip() + u'.');
    EXPECT_EQ(form->AuthDataLabel()->text(),
              QStringLiteral("Dane autoryzujące płatnika (dane firmy): NIP %1, Jan Kowalski, data urodzenia %2; przychód - "
                             "z zeznania (PIT-36, PIT-36L, PIT-28) za %3 r., brak zeznania - 0.")
                  .arg(Company.FormattedNip(), FormatAppDate(Company.BirthDate))
                  .arg(incomeYear));
    TEDeclarationSendControls* c = form->SendControls();
    EXPECT_EQ(c->EnvironmentCombo()->count(), 1);
    EXPECT_EQ(c->Environment(), edeProduction);
    EXPECT_EQ(c->MethodCombo()->count(), 3);
    EXPECT_EQ(c->MethodCombo()->itemText(2), QStringLiteral("podpisany poza programem"));
    EXPECT_EQ(c->Method(), TEDeclarationSendMethod::esmAuthData);
    EXPECT_TRUE(form->SendButton()->isEnabled());
    EXPECT_TRUE(form->StatusText().isEmpty());  // no hint at opening
    EXPECT_TRUE(c->AuthAmountEdit()->isVisibleTo(form.get()));
    EXPECT_FALSE(c->CertificateCombo()->isVisibleTo(form.get()));

    // A choice of the user shows its hint; a choice made in code does not.
    c->MethodCombo()->setCurrentIndex(2);
    EXPECT_EQ(form->StatusText(), TEDeclarationSendControls::MethodHint(TEDeclarationSendMethod::esmSignedFile));
    EXPECT_FALSE(c->AuthAmountEdit()->isVisibleTo(form.get()));
    form->SetStatus(QString());
    c->SetMethod(TEDeclarationSendMethod::esmSignature);
    EXPECT_TRUE(form->StatusText().isEmpty());
    EXPECT_TRUE(c->CertificateCombo()->isVisibleTo(form.get()));
    c->MethodCombo()->setCurrentIndex(-1);
    EXPECT_EQ(c->Method(), TEDeclarationSendMethod::esmAuthData);

    Company.BirthDate = QDate();
    EXPECT_EQ(Make()->AuthDataLabel()->text(),
              QStringLiteral("Firma bez danych właściciela (imię, nazwisko, data urodzenia) - dane autoryzujące "
                             "niedostępne; wyślij z podpisem kwalifikowanym."));
    EXPECT_THROW(TfrmPelvoEDeclarationSend(nullptr, nullptr, Company, Request, QString(), true), EArgumentNullException);
}

TEST_F(EDeclarationSendForm, RefusalsStayInTheWindow)
{
    // Without the send right the button is off and Send names the right.
    auto readOnly = Make(false);
    EXPECT_FALSE(readOnly->SendButton()->isEnabled());
    EXPECT_EQ(readOnly->StatusText(), MissingPermissionMessage(upSend));
    EXPECT_TRUE(readOnly->StatusIsError());
    readOnly->SetStatus(QString());
    EXPECT_FALSE(readOnly->Send());
    EXPECT_EQ(readOnly->StatusText(), MissingPermissionMessage(upSend));

    auto form = Make();
    TEDeclarationSendControls* c = form->SendControls();
    // No certificate in the store: the list stays empty.
    c->MethodCombo()->setCurrentIndex(1);
    EXPECT_EQ(c->CertificateCombo()->count(), 0);
    EXPECT_FALSE(form->Send());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wybierz certyfikat podpisu kwalifikowanego (magazyn certyfikatów Windows)."));
    EXPECT_TRUE(form->StatusIsError());

    // A signed file of another form is refused before the gateway; an empty
    // one or a cancelled choice ends without a word.
    c->MethodCombo()->setCurrentIndex(2);
    QString file;
    c->SignedFileFunc = [&] { return file; };
    form->SetStatus(QString());
    EXPECT_FALSE(form->Send());
    EXPECT_TRUE(form->StatusText().isEmpty());
    file = SignedOutside(QStringLiteral("PIT-11"));
    EXPECT_FALSE(form->Send());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wybrany plik podpisany nie zawiera dokumentu PIT-4R."));
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions[0], QStringLiteral("Wysłać PIT-4R za 2025 r. przez e-Deklaracje (%1) podpisany poza programem?")
                                .arg(TEDeclarationEnvironmentHelper::Caption(edeProduction)));

    // Authorising data of an owner without a birth date: refused, nothing stored.
    Company.BirthDate = QDate();
    auto noOwner = Make();
    noOwner->SendControls()->SetAuthAmount(Currency::fromString(u"1234.5"));
    EXPECT_FALSE(noOwner->Send());
    EXPECT_EQ(noOwner->StatusText(), QStringLiteral("Dane autoryzujące: podaj datę urodzenia. Dane autoryzujące - imię, "
                                                    "nazwisko i data urodzenia właściciela w danych firmy (tylko płatnik "
                                                    "będący osobą fizyczną)."));
    EXPECT_TRUE(Questions.last().endsWith(QStringLiteral(" z danymi autoryzującymi (przychód 1 234,50 zł)?")))
        << Questions.last().toStdString();

    // An error of the signer while preparing is shown as the error text.
    c->SetMethod(TEDeclarationSendMethod::esmSignature);
    c->SignerFunc = []() -> IKsefSignerPtr { throw EKsefCertificate(QStringLiteral("Certyfikat wygasł.")); };
    EXPECT_FALSE(form->Send());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Certyfikat wygasł."));
    EXPECT_TRUE(Stub.Actions().isEmpty());
    EXPECT_EQ(StoredRows(), 0);
}

TEST_F(EDeclarationSendForm, ChosenCertificateIsRememberedEvenWhenTheUserSaysNo)
{
    const TTestSigningCertificate first = MakeSigningCertificate(Dir.path(), QStringLiteral("a"), true, QStringLiteral("Anna Nowak"));
    const TTestSigningCertificate second = MakeSigningCertificate(Dir.path(), QStringLiteral("b"), true, QStringLiteral("Jan Kowalski"));
    ASSERT_TRUE(first.Error.isEmpty() && second.Error.isEmpty()) << first.Error.toStdString() << second.Error.toStdString();
    const TKsefCertificateInfo a = RegisterCertificateFile(first.P12, first.Password);
    const TKsefCertificateInfo b = RegisterCertificateFile(second.P12, second.Password);
    SaveLastCertificate(b.Thumbprint);

    auto form = Make();
    TEDeclarationSendControls* c = form->SendControls();
    c->MethodCombo()->setCurrentIndex(1);
    ASSERT_EQ(c->CertificateCombo()->count(), 2);
    const int indexA = IndexOfThumbprint(c->Certificates(), a.Thumbprint);
    const int indexB = IndexOfThumbprint(c->Certificates(), b.Thumbprint);
    ASSERT_TRUE(indexA >= 0 && indexB >= 0);
    EXPECT_EQ(c->CertificateCombo()->currentIndex(), indexB);  // the one used last
    EXPECT_EQ(c->CertificateCombo()->itemText(indexA), CertificateDisplayText(a));
    c->CertificateCombo()->setCurrentIndex(indexA);
    Answer = false;
    EXPECT_FALSE(form->Send());
    EXPECT_EQ(LastCertificateThumbprint(), a.Thumbprint);
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions[0].endsWith(QStringLiteral(" z podpisem kwalifikowanym (Anna Nowak)?"))) << Questions[0].toStdString();
    EXPECT_TRUE(Stub.Actions().isEmpty());

    // Signed with the store's key after the password question.
    Answer = true;
    c->PasswordFunc = [&](const TKsefCertificateInfo& certificate, QString& password) {
        EXPECT_EQ(certificate.Thumbprint, a.Thumbprint);
        password = first.Password;
        return true;
    };
    Stub.Answer(QStringLiteral("<status>301</status><refId>PODPIS-1</refId>"));
    EXPECT_TRUE(form->Send());
    EXPECT_EQ(form->Sent().ReferenceId, QStringLiteral("PODPIS-1"));
    EXPECT_EQ(Stub.Actions(), QStringList{QStringLiteral("urn:sendDocument")});
}

TEST_F(EDeclarationSendForm, ExecuteSendsAfterAFailedAttemptAndReturnsTheStoredSending)
{
    int attempts = 0;
    TModalScript script;
    script.Then<TfrmPelvoEDeclarationSend>([&](TfrmPelvoEDeclarationSend* w) {
        w->Transport = Stub.Transport();
        w->ConfirmFunc = [](const QString&) { return true; };
        w->SendControls()->SetMethod(TEDeclarationSendMethod::esmSignedFile);
        w->SendControls()->SignedFileFunc = [] { return SignedOutside(QStringLiteral("PIT-4R")); };
        // The first attempt meets a refusal of the gateway and stays open.
        Stub.Answer(QStringLiteral("<status>411</status>"));
        QTest::mouseClick(w->SendButton(), Qt::LeftButton);
        ++attempts;
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->StatusText(), QStringLiteral("Bramka e-Deklaracje nie przyjęła dokumentu: W systemie jest już złożony "
                                                  "dokument z takim identyfikatorem podatkowym (kod 411) - PIT-4R już "
                                                  "złożono, wyślij korektę"));
        Stub.Answer(QStringLiteral("<status>301</status><refId>REF-9</refId>"));
        QTest::mouseClick(w->SendButton(), Qt::LeftButton);
    });
    TPayerSend sent;
    sent.Id = 99;
    EXPECT_TRUE(TfrmPelvoEDeclarationSend::Execute(&Sends, Company, Request, QStringLiteral("kasia"), true, sent));
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(script.FailureText(), QString());
    EXPECT_GT(sent.Id, 0);
    EXPECT_EQ(sent.ReferenceId, QStringLiteral("REF-9"));
    EXPECT_EQ(sent.SentBy, QStringLiteral("kasia"));
    EXPECT_EQ(StoredRows(), 1);

    TModalScript cancel;
    cancel.Then<TfrmPelvoEDeclarationSend>([](TfrmPelvoEDeclarationSend* w) { w->reject(); });
    EXPECT_FALSE(TfrmPelvoEDeclarationSend::Execute(&Sends, Company, Request, QStringLiteral("kasia"), true, sent));
    EXPECT_EQ(sent.Id, 0);
    EXPECT_EQ(StoredRows(), 1);
}

// Renders the window with each way of sending into PNG files when
// PELVO_SCREENSHOT_DIR names a folder (run under xvfb-run for real fonts).
TEST_F(EDeclarationSendForm, RendersEachWayOfSending)
{
    const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR");
    Request.Document = QStringLiteral("PIT-11");
    Request.PersonId = 7;
    Request.PersonName = QStringLiteral("Anna Żak");
    Request.Correction = true;
    auto form = Make(false);
    form->show();
    const char* names[] = {"auth", "signature", "file"};
    for (int i = 0; i < 3; ++i) {
        form->SendControls()->MethodCombo()->setCurrentIndex(i);
        QTest::qWait(50);
        const QPixmap pm = form->grab();
        EXPECT_FALSE(pm.isNull());
        EXPECT_LE(form->SendControls()->CertificateCombo()->geometry().right(), form->width());
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            pm.save(QStringLiteral("%1/edeclaration_send_%2.png").arg(dir, QString::fromLatin1(names[i])));
        }
    }
}

}  // namespace
