// The window "Wysyłka do e-Deklaracji" driven headless: its layout, the
// choice of the way of sending, the refusals it shows and a sending through
// a stub of the gateway into a send history on SQLite.

#include "declarations/windows/uPelvoEDeclarationSendForm.h"

#include "base/uCodePages.h"
#include "base/uDateTexts.h"
#include "base/uPermissions.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "tests/common/CompanyTestDatabase.h"
#include "declarations/windows/uEDeclarationSendControls.h"
#include "platform/uKsefPkcs11.h"
#include "platform/uSettingsStore.h"
#include "tests/common/ModalScript.h"
#include "tests/common/TestSigningCertificates.h"
#include "tests/common/MisbehavingHttpPeer.h"
#include "tests/common/WhileWaiting.h"
#include "tests/declarations/EDeclarationStub.h"
#include "tests/declarations/SendingTestData.h"
#include "tests/declarations/GatewaySchemas.h"
#include "tests/pkcs11/SoftHsmToken.h"
#include "ui/uAppBusyCall.h"
#include "ui/uAppEditors.h"
#include "ui/uAppGridView.h"
#include "ui/uKsefCertificatesForm.h"
#include "users/uUser.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QDir>
#include <QPixmap>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class EDeclarationSendForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::UserSettings()->remove(QStringLiteral("Podpis"));
        // No cards of the machine: only what a test registers or makes.
        SetPkcs11ModulePath(Dir.filePath(QStringLiteral("brak-modulu.so")));
        ResetPkcs11Module();
        OpenCompanyTestDatabase(Db, Dir, QStringLiteral("s.db"), QStringLiteral("Alfa"), QStringLiteral("5260250274"));
        if (HasFatalFailure())
            return;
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
        Request.Xml = TFormShape().Xml();
    }
    void TearDown() override
    {
        // Whatever a test sent, the gateway got the official interface.
        EXPECT_EQ(CapturedRequestErrors(Stub.RawBodies()), QString());
        ResetPkcs11Module();
        SetPkcs11ModulePath(QString());
        qunsetenv("SOFTHSM2_CONF");
        Platform::UserSettings()->remove(QStringLiteral("Podpis"));
    }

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
              QStringLiteral("PIT-4R za 2025 r. Płatnik: Jan Kowalski Usługi, NIP ") + Company.FormattedNip() + u'.');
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

    // A signed file of another form is refused before the gateway; a
    // cancelled choice ends without a word.
    c->MethodCombo()->setCurrentIndex(2);
    QByteArray file;
    c->SignedFileFunc = [&] { return file; };
    form->SetStatus(QString());
    EXPECT_FALSE(form->Send());
    EXPECT_TRUE(form->StatusText().isEmpty());
    TFormShape pit11;
    pit11.Document = QStringLiteral("PIT-11");
    file = SignedOutside(pit11.Xml()).toUtf8();
    EXPECT_FALSE(form->Send());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wybrany plik podpisany zawiera PIT-11, a wysyłany jest PIT-4R - wybierz "
                                                 "plik z podpisanym dokumentem PIT-4R."));
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions[0], QStringLiteral("Wysłać PIT-4R za 2025 r. przez e-Deklaracje (%1) podpisany poza programem?")
                                .arg(TEDeclarationEnvironmentHelper::Caption(edeProduction)));

    // An empty file chosen in the program's own file window: refused with a
    // sentence naming the file, before any question.
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("PIT-4R podpisany.xml"));
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    c->SignedFileFunc = nullptr;
    QTimer dialogWatch;
    QObject::connect(&dialogWatch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialogWatch.stop();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setText(empty);
        QTest::keyClick(name, Qt::Key_Return);
    });
    dialogWatch.start(20);
    EXPECT_FALSE(form->Send());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Plik %1 jest pusty. Wybierz plik XML deklaracji z podpisem "
                                                 "kwalifikowanym (XAdES) złożonym poza programem.")
                                      .arg(QDir::toNativeSeparators(empty)));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(Questions.size(), 1);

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
    EXPECT_TRUE(Questions[0].startsWith(QStringLiteral("Wysłać PIT-4R za 2025 r. ")));  // a valid certificate: no warning
    EXPECT_TRUE(Questions[0].endsWith(QStringLiteral(" z podpisem kwalifikowanym (Anna Nowak)?"))) << Questions[0].toStdString();
    EXPECT_TRUE(Stub.Actions().isEmpty());

    // Signed with the store's key after the password question.
    Answer = true;
    c->PasswordFunc = [&](const TKsefCertificateInfo& certificate, QString& password) {
        EXPECT_EQ(certificate.Thumbprint, a.Thumbprint);
        password = first.Password;
        return true;
    };
    Stub.Answer(Reply(301, QStringLiteral("PODPIS-1")));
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
        w->SendControls()->SignedFileFunc = [this] { return SignedOutside(Request.Xml).toUtf8(); };
        // The first attempt meets a refusal of the gateway and stays open.
        Stub.Answer(Reply(411));
        QTest::mouseClick(w->SendButton(), Qt::LeftButton);
        ++attempts;
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->StatusText(), QStringLiteral("Bramka e-Deklaracje nie przyjęła dokumentu: ") + GatewayStatusText(411) +
                                       QStringLiteral(" - PIT-4R już złożono, wyślij korektę"));
        Stub.Answer(Reply(301, QStringLiteral("REF-9")));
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
    // The refused attempt left the office too: its row says it was refused.
    EXPECT_EQ(StoredRows(), 2);

    TModalScript cancel;
    cancel.Then<TfrmPelvoEDeclarationSend>([](TfrmPelvoEDeclarationSend* w) { w->reject(); });
    EXPECT_FALSE(TfrmPelvoEDeclarationSend::Execute(&Sends, Company, Request, QStringLiteral("kasia"), true, sent));
    EXPECT_EQ(sent.Id, 0);
    EXPECT_EQ(StoredRows(), 2);
}

// A signer of a certificate that is described only: it must never sign.
class TDescribedSigner : public IKsefSigner {
public:
    explicit TDescribedSigner(TKsefCertificateInfo info) : FInfo(std::move(info)) {}
    TKsefCertificateInfo Certificate() const override { return FInfo; }
    QByteArray SignSha256(const QByteArray&) override
    {
        ADD_FAILURE() << "signed after the user said no";
        return {};
    }

private:
    TKsefCertificateInfo FInfo;
};

// The list marks an expired certificate; the question before signing with it
// says so too, with the day it expired.
TEST_F(EDeclarationSendForm, TheQuestionWarnsOfAnExpiredCertificate)
{
    auto form = Make();
    TEDeclarationSendControls* c = form->SendControls();
    c->SetMethod(TEDeclarationSendMethod::esmSignature);
    TKsefCertificateInfo info;
    info.DisplayName = QStringLiteral("Jan Kowalski");
    info.NotAfter = QDateTime(QDate(2021, 12, 31), QTime(12, 0), QTimeZone::utc());
    c->SignerFunc = [&info] { return std::make_shared<TDescribedSigner>(info); };
    Answer = false;
    EXPECT_FALSE(form->Send());
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions[0], QStringLiteral("Certyfikat Jan Kowalski wygasł %1 - podpis nim złożony jest nieważny i "
                                           "e-Deklaracje odrzucą dokument. Wysłać PIT-4R za 2025 r. przez e-Deklaracje "
                                           "(%2) z podpisem kwalifikowanym (Jan Kowalski)?")
                                .arg(FormatAppDate(info.NotAfter.toLocalTime().date()),
                                     TEDeclarationEnvironmentHelper::Caption(edeProduction)));

    // Valid until tomorrow: the plain question.
    info.NotAfter = QDateTime::currentDateTimeUtc().addDays(1);
    EXPECT_FALSE(form->Send());
    ASSERT_EQ(Questions.size(), 2);
    EXPECT_TRUE(Questions[1].startsWith(QStringLiteral("Wysłać PIT-4R za 2025 r. "))) << Questions[1].toStdString();
    EXPECT_TRUE(Stub.Actions().isEmpty());
}

// A windows-1250 file signed elsewhere leaves the window as its bytes.
TEST_F(EDeclarationSendForm, ASignedFileLeavesTheWindowAsItsBytes)
{
    TFormShape shape;
    shape.PayerName = QStringLiteral("Zakład Ślusarski Łódź");
    QString text = SignedOutside(shape.Xml());
    text.replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"windows-1250\""));
    const QByteArray file = EncodeSingleByte(text, TSingleByteCodePage::Windows1250);
    auto form = Make();
    form->SendControls()->SetMethod(TEDeclarationSendMethod::esmSignedFile);
    form->SendControls()->SignedFileFunc = [&] { return file; };
    Stub.Answer(Reply(301, QStringLiteral("PLIK-1")));
    ASSERT_TRUE(form->Send()) << form->StatusText().toStdString();
    EXPECT_EQ(SentDocument(Stub.Bodies()[0]), file);
    EXPECT_EQ(form->Sent().ReferenceId, QStringLiteral("PLIK-1"));
}

// The index of the listed certificate of that holder, -1 when none is.
int IndexOfHolder(const TKsefCertificates& certificates, const QString& name)
{
    for (int i = 0; i < certificates.size(); ++i)
        if (certificates[i].DisplayName == name)
            return i;
    return -1;
}

// A step of the certificates window that registers the file and closes.
std::function<void(TfrmKsefCertificates*)> AddsFile(const TTestSigningCertificate& file)
{
    return [file](TfrmKsefCertificates* w) {
        w->FileFunc = [file](QWidget*) { return file.P12; };
        w->PasswordFunc = [file](const QString&, QString& password) {
            password = file.Password;
            return true;
        };
        EXPECT_TRUE(w->AddFile()) << w->StatusText().toStdString();
        w->reject();
    };
}

// A step of the certificates window that removes the holder's certificate.
std::function<void(TfrmKsefCertificates*)> RemovesHolder(const QString& name)
{
    return [name](TfrmKsefCertificates* w) {
        ASSERT_TRUE(w->View()->FocusRecord(IndexOfHolder(w->Certificates(), name)));
        w->ConfirmFunc = [](const QString&) { return true; };
        EXPECT_TRUE(w->RemoveFocused()) << w->StatusText().toStdString();
        w->reject();
    };
}

TEST_F(EDeclarationSendForm, CertificatesButtonOpensTheirWindowAndReadsTheListAgain)
{
    const TTestSigningCertificate first = MakeSigningCertificate(Dir.path(), QStringLiteral("a"), true, QStringLiteral("Anna Nowak"));
    const TTestSigningCertificate second = MakeSigningCertificate(Dir.path(), QStringLiteral("b"), false, QStringLiteral("Jan Kowalski"));
    ASSERT_TRUE(first.Error.isEmpty() && second.Error.isEmpty()) << first.Error.toStdString() << second.Error.toStdString();
    auto form = Make();
    TEDeclarationSendControls* c = form->SendControls();
    QComboBox* list = c->CertificateCombo();
    // The button goes with the certificate list: only for a signature made
    // in the program.
    EXPECT_FALSE(c->CertificatesButton()->isVisibleTo(form.get()));
    c->MethodCombo()->setCurrentIndex(1);
    EXPECT_TRUE(c->CertificatesButton()->isVisibleTo(form.get()));
    EXPECT_EQ(list->count(), 0);

    // A file added in the certificates window is on the list at once.
    TModalScript script;
    script.Then<TfrmKsefCertificates>(AddsFile(first));
    QTest::mouseClick(c->CertificatesButton(), Qt::LeftButton);
    EXPECT_EQ(script.Pending(), 0);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(list->itemText(0), CertificateDisplayText(c->Certificates()[0]));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Certyfikatów do podpisu: 1."));
    EXPECT_FALSE(form->StatusIsError());

    // The user's choice outlives the window, even when another certificate
    // was the one used last.
    script.Then<TfrmKsefCertificates>(AddsFile(second));
    QTest::mouseClick(c->CertificatesButton(), Qt::LeftButton);
    ASSERT_EQ(list->count(), 2);
    const int annaAt = IndexOfHolder(c->Certificates(), QStringLiteral("Anna Nowak"));
    const int janAt = IndexOfHolder(c->Certificates(), QStringLiteral("Jan Kowalski"));
    ASSERT_TRUE(annaAt >= 0 && janAt >= 0);
    EXPECT_EQ(list->currentIndex(), annaAt);
    SaveLastCertificate(c->Certificates()[janAt].Thumbprint);
    script.Then<TfrmKsefCertificates>([](TfrmKsefCertificates* w) { w->reject(); });
    QTest::mouseClick(c->CertificatesButton(), Qt::LeftButton);
    EXPECT_EQ(list->currentIndex(), IndexOfHolder(c->Certificates(), QStringLiteral("Anna Nowak")));

    // The chosen certificate removed there: the one used last is chosen.
    script.Then<TfrmKsefCertificates>(RemovesHolder(QStringLiteral("Anna Nowak")));
    QTest::mouseClick(c->CertificatesButton(), Qt::LeftButton);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(c->Certificates()[list->currentIndex()].DisplayName, QStringLiteral("Jan Kowalski"));

    // None left: the status says where to add one, and sending asks for it.
    script.Then<TfrmKsefCertificates>(RemovesHolder(QStringLiteral("Jan Kowalski")));
    QTest::mouseClick(c->CertificatesButton(), Qt::LeftButton);
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak certyfikatów do podpisu: przyciskiem „Certyfikaty...” dodaj plik "
                                                 "certyfikatu albo, po włożeniu karty lub tokenu, odśwież tam listę."));
    EXPECT_FALSE(form->Send());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wybierz certyfikat podpisu kwalifikowanego (magazyn certyfikatów Windows)."));
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(script.FailureText(), QString());
    EXPECT_TRUE(Stub.Actions().isEmpty());
}

TEST_F(EDeclarationSendForm, ACardInsertedWhileTheWindowIsOpenSignsAfterItsPin)
{
    if (!TSoftHsmToken::Available())
        return;
    auto form = Make();
    TEDeclarationSendControls* c = form->SendControls();
    c->SetMethod(TEDeclarationSendMethod::esmSignature);
    EXPECT_EQ(c->CertificateCombo()->count(), 0);

    // The card goes into the reader; the certificates window looks again.
    TSoftHsmToken token;
    ASSERT_TRUE(token.Create(Dir.path())) << token.Error.toStdString();
    TModalScript script;
    script.Then<TfrmKsefCertificates>([](TfrmKsefCertificates* w) {
        QTest::mouseClick(w->RefreshListButton(), Qt::LeftButton);
        EXPECT_EQ(w->Certificates().size(), 2);
        w->reject();
    });
    QTest::mouseClick(c->CertificatesButton(), Qt::LeftButton);
    EXPECT_EQ(script.FailureText(), QString());
    ASSERT_EQ(c->CertificateCombo()->count(), 2);
    const int janAt = IndexOfHolder(c->Certificates(), QStringLiteral("Jan Kowalski"));
    ASSERT_GE(janAt, 0);
    c->CertificateCombo()->setCurrentIndex(janAt);

    // Signed on the card after its PIN; the card's certificate is the one
    // remembered.
    QStringList asked;
    c->PasswordFunc = [&](const TKsefCertificateInfo& certificate, QString& pin) {
        asked << certificate.TokenLabel;
        pin = token.Pin;
        return true;
    };
    Stub.Answer(Reply(301, QStringLiteral("KARTA-1")));
    EXPECT_TRUE(form->Send()) << form->StatusText().toStdString();
    EXPECT_EQ(asked, QStringList{token.Label});
    EXPECT_EQ(Stub.Actions(), QStringList{QStringLiteral("urn:sendDocument")});
    EXPECT_EQ(form->Sent().ReferenceId, QStringLiteral("KARTA-1"));
    EXPECT_EQ(StoredRows(), 1);
    EXPECT_EQ(LastCertificateThumbprint(), c->Certificates()[janAt].Thumbprint);
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions[0].endsWith(QStringLiteral(" z podpisem kwalifikowanym (Jan Kowalski)?"))) << Questions[0].toStdString();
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
    // A long holder's name shows that the list and its button fit.
    const TTestSigningCertificate file = MakeSigningCertificate(
        Dir.path(), QStringLiteral("r"), true, QStringLiteral("Katarzyna Wiśniewska-Grzybowska"));
    ASSERT_TRUE(file.Error.isEmpty()) << file.Error.toStdString();
    RegisterCertificateFile(file.P12, file.Password);
    auto form = Make(false);
    form->show();
    const char* names[] = {"auth", "signature", "file"};
    for (int i = 0; i < 3; ++i) {
        form->SendControls()->MethodCombo()->setCurrentIndex(i);
        QTest::qWait(50);
        const QPixmap pm = form->grab();
        EXPECT_FALSE(pm.isNull());
        EXPECT_LE(form->SendControls()->CertificateCombo()->geometry().right(), form->width());
        QPushButton* certificates = form->SendControls()->CertificatesButton();
        if (certificates->isVisible()) {
            EXPECT_LE(certificates->mapTo(form.get(), QPoint(certificates->width(), 0)).x(), form->width());
        }
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            pm.save(QStringLiteral("%1/edeclaration_send_%2.png").arg(dir, QString::fromLatin1(names[i])));
        }
    }
}

// The window while a sending waits for a gateway on 127.0.0.1 that does
// not answer: it stays alive, a second click sends nothing, the window does
// not close, "Przerwij" stops the call and says the gateway may hold the
// document, and the history keeps it as unknown.
TEST_F(EDeclarationSendForm, ASecondClickSendsNothingAndPrzerwijStopsTheCall)
{
    TMisbehavingHttpPeer peer({TPeerAct::paSilent});
    const auto window = Make();
    TfrmPelvoEDeclarationSend& form = *window;
    int questions = 0;
    form.ConfirmFunc = [&](const QString&) {
        ++questions;
        return true;
    };
    form.Transport = std::make_shared<TPeerTransport>(peer.Url(), 5000, 60000);
    form.show();

    TWhileWaiting during([&] { return peer.Requests() > 0; }, [&] {
        // The window answers while it waits, with its commands disabled.
        EXPECT_TRUE(TAppBusyCall::IsBusy(&form));
        EXPECT_FALSE(form.SendButton()->isEnabled());
        EXPECT_FALSE(form.CancelButton()->isEnabled());
        EXPECT_FALSE(form.SendControls()->MethodCombo()->isEnabled());
        EXPECT_FALSE(form.SendControls()->EnvironmentCombo()->isEnabled());
        EXPECT_EQ(form.StatusText(), QStringLiteral("Wysyłanie…"));
        QTest::mouseClick(form.SendButton(), Qt::LeftButton);
        EXPECT_FALSE(form.Send());
        // Neither "Anuluj" (Escape) nor the close box ends the window.
        form.reject();
        form.close();
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Trwa wysyłanie - poczekaj na koniec albo naciśnij")))
            << form.StatusText().toStdString();
        // "Przerwij" stops the call; the window stays to say what happened.
        QTest::mouseClick(TAppBusyCall::StopButton(&form), Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
    });
    QTest::mouseClick(form.SendButton(), Qt::LeftButton);

    ASSERT_TRUE(during.Done());
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(peer.Requests(), 1);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(TAppBusyCall::IsRunning());
    EXPECT_TRUE(form.SendButton()->isEnabled());
    EXPECT_TRUE(form.CancelButton()->isEnabled());
    EXPECT_FALSE(TAppBusyCall::StopButton(&form)->isVisible());
    EXPECT_TRUE(form.SendControls()->MethodCombo()->isEnabled());
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral(
        "Nie otrzymano pełnej odpowiedzi bramki e-Deklaracje Ministerstwa Finansów: połączenie przerwano na życzenie "
        "użytkownika. Bramka mogła otrzymać dokument")))
        << form.StatusText().toStdString();
    const TPayerSends rows = Sends.GetSends(1, 0);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(TPayerSendHelper::IsUnknown(rows[0]));

    // The next attempt names that sending in its question before anything
    // leaves; "No" sends nothing.
    QString asked;
    form.ConfirmFunc = [&](const QString& question) {
        asked = question;
        return false;
    };
    QTest::mouseClick(form.SendButton(), Qt::LeftButton);
    EXPECT_TRUE(asked.startsWith(QStringLiteral("W historii wysyłek jest już PIT-4R za 2025 r. wysłany"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("stan nieznany")));
    EXPECT_EQ(peer.Requests(), 1);

    // With no sending under way "Anuluj" closes the window.
    QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), int(mrCancel));
}

}  // namespace
