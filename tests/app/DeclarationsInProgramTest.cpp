// The payer's declarations window as the program opens it, over a prepared
// SQLite database: the sending of a form through the sending window to a
// stub of the e-Declarations gateway (reached at the address of the
// installation setting, over the program's own HTTPS client) and its UPO,
// the employees' registrations recorded in payroll storage, and the payments
// turned into draft transfers.
#include "InProgramTestSupport.h"

#include "app/uModuleRegistry.h"
#include "contracts/uCivilContractRepository.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "declarations/windows/uEDeclarationSendControls.h"
#include "declarations/windows/uPayerDeclarationsForm.h"
#include "declarations/windows/uPelvoEDeclarationSendForm.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/indicators/uIndicatorService.h"
#include "domain/uEmploymentContract.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/uHttpClient.h"
#include "platform/uSettingsStore.h"
#include "tests/common/ModalScript.h"
#include "tests/declarations/EDeclarationStub.h"
#include "tests/declarations/GatewaySchemas.h"
#include "transfers/uTransferRepository.h"
#include "transfers/uTransferService.h"
#include "ui/uAppGridView.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

namespace {

class DeclarationsInProgram : public InProgramTest {
protected:
    void SetUp() override
    {
        InProgramTest::SetUp();
        SetHttpSharedCaCertificates({LoopbackCertificate().Certificate});
        Platform::UserSettings()->setValue(QString::fromUtf16(EDeclarationProductionHostSetting),
                                           QStringLiteral("127.0.0.1:%1").arg(QUrl(Stub.Url()).port()));
    }
    void TearDown() override
    {
        Platform::UserSettings()->remove(QString::fromUtf16(EDeclarationProductionHostSetting));
        SetHttpSharedCaCertificates({});
        InProgramTest::TearDown();
    }
    TEDeclarationStub Stub;
};

}  // namespace

TEST_F(DeclarationsInProgram, SendingRegistrationsAndPaymentsReachTheirStorage)
{
    ASSERT_NO_FATAL_FAILURE(PrepareLocalDatabase(QStringLiteral("d.db")));
    ASSERT_TRUE(Session.PayerSends);
    ASSERT_TRUE(Session.Transfers);
    ASSERT_NO_FATAL_FAILURE(AddNaturalPersonCompany());
    // The contribution rates the registrations are worked out with.
    ASSERT_TRUE(Session.Indicators);
    Session.Indicators->UpdateFromCatalog();

    const std::unique_ptr<TfrmPayerDeclarations> form = OpenDeclarationsWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->SendDocument());
    EXPECT_TRUE(form->RequestUpo);
    form->show();
    form->Tabs()->setCurrentIndex(2);
    EXPECT_TRUE(form->SendPit4RButton()->isVisible());
    EXPECT_TRUE(form->SendPit4RButton()->isEnabled());
    EXPECT_TRUE(form->UpoButton()->isEnabled());

    // Sending: the sending window opens for the form and the clerk sends a
    // file signed outside the program.
    TModalScript script;
    QString refusal;
    script.Then<TfrmPelvoEDeclarationSend>([&refusal](TfrmPelvoEDeclarationSend* w) {
        EXPECT_EQ(w->SubtitleLabel()->text(), QStringLiteral("PIT-4R za 2025 r."));
        w->ConfirmFunc = [](const QString&) { return true; };
        w->SendControls()->SetMethod(TEDeclarationSendMethod::esmSignedFile);
        w->SendControls()->SignedFileFunc = [] { return SignedOutside(TFormShape().Xml()).toUtf8(); };
        QTest::mouseClick(w->SendButton(), Qt::LeftButton);
        if (w->isVisible()) {
            refusal = w->StatusText();
            w->reject();
        }
    });
    Stub.Answer(Reply(301, QStringLiteral("REF-2025")));
    EXPECT_TRUE(form->SendDocument()(QStringLiteral("PIT-4R"), 2025, 0, QString(), false, TFormShape().Xml()));
    EXPECT_EQ(script.FailureText(), QString());
    EXPECT_EQ(refusal, QString());
    const TPayerSends stored = Session.PayerSends->GetSends(1, 2025);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].ReferenceId, QStringLiteral("REF-2025"));
    EXPECT_EQ(stored[0].SentBy, QStringLiteral("kasia"));
    EXPECT_EQ(stored[0].Environment, QStringLiteral("PROD"));
    EXPECT_TRUE(LogText().contains(QStringLiteral("PIT-4R za 2025 r. (bramka PROD), numer referencyjny REF-2025, "
                                                  "użytkownik kasia")))
        << LogText().toStdString();

    // Its UPO through the window's command.
    form->SendYearCombo()->setCurrentText(QStringLiteral("2025"));
    form->LoadSends();
    ASSERT_EQ(form->Sends().size(), 1);
    ASSERT_TRUE(LocateGridValue(form->SendView(), stored[0].Id, 0));
    Stub.Answer(Reply(200, QString(), GatewayUpo(QStringLiteral("REF-2025"))));
    EXPECT_TRUE(form->RequestSelectedUpo());
    TPayerSend send;
    ASSERT_TRUE(Session.PayerSends->FindSend(stored[0].Id, send));
    EXPECT_EQ(send.Status, 200);
    EXPECT_EQ(send.Upo, GatewayUpo(QStringLiteral("REF-2025")));
    EXPECT_EQ(Stub.Actions(), (QStringList{QStringLiteral("urn:sendDocument"), QStringLiteral("urn:requestUPO")}));
    // The installation's gateway address moved the requests to the stub;
    // they still speak the official interface.
    EXPECT_EQ(CapturedRequestErrors(Stub.RawBodies()), QString());
    EXPECT_EQ(form->StatusText(), QStringLiteral("PIT-4R za 2025 r.: ") + TPayerSendHelper::StatusText(send) + u'.');
    // The tab as the clerk sees it, saved when PELVO_SCREENSHOT_DIR names a
    // folder (under xvfb-run for real fonts).
    if (const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        form->resize(1280, 640);
        form->Tabs()->setCurrentIndex(form->Tabs()->count() - 1);
        QTest::qWait(50);
        QDir().mkpath(dir);
        form->grab().save(dir + QStringLiteral("/payer_edeclarations_tab.png"));
    }

    // An employee's registration is recorded by payroll storage.
    const TContractPerson person = AddEmployee(QDate(2026, 3, 1));
    form->LoadRegistrations();
    const auto employeeZua = [&] {
        for (int i = 0; i < form->Registrations().size(); ++i) {
            const TPayerRegistration& r = form->Registrations()[i];
            if (r.Source == TPayerZusSource::pzsPayroll && r.Kind == TZusRegistrationKind::crkZua && r.Person.Id == person.Id)
                return i;
        }
        return -1;
    };
    const int row = employeeZua();
    ASSERT_GE(row, 0) << form->StatusText().toStdString() << " " << form->Registrations().size();
    EXPECT_FALSE(TPayerRegistrationHelper::IsFiled(form->Registrations()[row]));
    ASSERT_TRUE(LocateGridValue(form->RegistrationView(), row + 1, 0));
    EXPECT_TRUE(form->MarkFiled()) << form->StatusText().toStdString();
    // Read back through the registrations the window lists: no longer
    // pending, and filed today among all of them.
    EXPECT_EQ(employeeZua(), -1);
    form->SetPendingOnly(false);
    ASSERT_GE(employeeZua(), 0);
    EXPECT_EQ(form->Registrations()[employeeZua()].FiledOn, form->Today());
    const TPayrollZusFilings filings = Session.Payroll->GetZusFilings(1);
    ASSERT_EQ(filings.size(), 1);
    EXPECT_EQ(filings[0].PersonId, person.Id);
    EXPECT_EQ(filings[0].Kind, TContractRegistrationKind::crkZua);
    EXPECT_EQ(filings[0].FiledOn, form->Today());
    EXPECT_EQ(filings[0].EventDate, QDate(2026, 3, 1));
    EXPECT_EQ(filings[0].FiledBy, QStringLiteral("kasia"));

    // A tax payment becomes a draft transfer to the tax micro-account and
    // then counts as created.
    ASSERT_TRUE(form->CreatePayment && form->PaymentKeys);
    AddCompanyBankAccount();
    form->SetPaymentPeriod(2026, 3);  // the month's reads run over the real tables
    TPayerPayment tax;
    tax.Kind = TPayerPaymentKind::ppkPit4R;
    tax.Key = QStringLiteral("Pelvo/PIT-4R/2026-03");
    tax.RecipientName = QStringLiteral("URZĄD SKARBOWY");
    tax.Amount = Currency::fromString(u"1234");
    tax.Title = QStringLiteral("Zaliczki PIT 03/2026");
    tax.DueDate = QDate(2099, 4, 20);
    tax.TaxNip = QStringLiteral("526-025-02-74");
    tax.TaxPeriod = QStringLiteral("26M03");
    tax.TaxForm = QStringLiteral("PIT-4R");
    form->CreatePayment(tax);
    EXPECT_EQ(form->PaymentKeys(), QStringList{tax.Key});
    TTransferFilter filter;
    filter.CompanyId = 1;
    const TTransfers transfers = Session.TransferRepository->GetTransfers(filter);
    ASSERT_EQ(transfers.size(), 1);
    EXPECT_EQ(transfers[0].Kind, tkTax);
    EXPECT_EQ(transfers[0].Status, tsDraft);
    EXPECT_EQ(transfers[0].RecipientAccount, TransferTaxMicroAccount(QStringLiteral("5260250274")));
    EXPECT_EQ(transfers[0].TaxIdentifier, QStringLiteral("5260250274"));
    EXPECT_EQ(transfers[0].Notes, tax.Key);
    EXPECT_EQ(transfers[0].ExecutionDate, QDate(2099, 4, 20));
    EXPECT_EQ(transfers[0].CreatedBy, QStringLiteral("kasia"));
}

TEST_F(DeclarationsInProgram, WithoutTransferRightsThePaymentsAreOnlyListed)
{
    ASSERT_NO_FATAL_FAILURE(PrepareLocalDatabase(QStringLiteral("d.db")));
    Session.Database->ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, 'Alfa', "
                                             "'Alfa', '5260250274')"));
    ASSERT_TRUE(Session.Companies->FindById(1, Session.Company));
    Session.User.Login = QStringLiteral("ola");
    SetFunctionPermissions(Session.User.Permissions, QStringLiteral("CIVIL_CONTRACT_DECLARATIONS"), {upView});
    const std::unique_ptr<TfrmPayerDeclarations> form = OpenDeclarationsWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->CreatePayment);
    EXPECT_FALSE(form->PaymentKeys);
    // The send buttons show, but only the send right enables them.
    form->show();
    form->Tabs()->setCurrentIndex(2);
    EXPECT_TRUE(form->SendPit4RButton()->isVisible());
    EXPECT_FALSE(form->SendPit4RButton()->isEnabled());
    EXPECT_FALSE(form->UpoButton()->isEnabled());
}
