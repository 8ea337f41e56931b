// The ZUS due date in every place that shows or uses it, for a payer of each
// kind, over one prepared SQLite database: a February list paid on 10 March
// is March's, due by the payer kind's day of April in the declarations
// window, the payroll lists window and list dialog, the list printout, the
// bills window, the payments tab and the draft transfer made from it.
#include "SessionTestSupport.h"

#include "app/uModuleRegistry.h"
#include "contracts/uCivilContractRepository.h"
#include "contracts/windows/uContractBillForm.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "declarations/windows/uPayerDeclarationsForm.h"
#include "domain/indicators/uIndicatorService.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uEmploymentContract.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/windows/uPayrollPrint.h"
#include "payroll/windows/uPayrollsForm.h"
#include "transfers/uTransferRepository.h"
#include "transfers/uTransferService.h"
#include "base/uDateTexts.h"
#include "contracts/windows/uContractWindowTools.h"

#include <memory>

namespace {

class DueDatesInProgram : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        Modules.RegisterProgramFunctions(QString::fromUtf16(TPelvoApp::FunctionGroup));
    }
    void TearDown() override
    {
        ClearAppFunctions();
        SessionTest::TearDown();
    }
};

}  // namespace

TEST_F(DueDatesInProgram, EveryPlaceGivesTheDueDateOfThePayersKindForTheMonthOfPayment)
{
    SaveDefault(TPelvoApp::LocalDatabaseParams(Dir.filePath(QStringLiteral("d.db"))));
    Session.Database = std::make_shared<TdmDatabase>();
    ASSERT_TRUE(Session.Database->Connect(TPelvoApp::LocalDatabaseParams(Dir.filePath(QStringLiteral("d.db")))));
    bool adminCreated = false;
    QString error;
    ASSERT_TRUE(TPelvoApp::PrepareDatabase(Session, Modules, adminCreated, error)) << error.toStdString();
    // A natural person's company: today every place but the declarations
    // window said the 15th.
    Session.Database->ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip, imie, nazwisko, "
                                             "data_urodzenia) VALUES (1, 'Alfa', 'Alfa Jan Nowak', '5260250274', 'Jan', "
                                             "'Nowak', :urodzony)"),
                              {{QStringLiteral("urodzony"), QDate(1970, 5, 1)}});
    ASSERT_TRUE(Session.Companies->FindById(1, Session.Company));
    Session.User.Login = QStringLiteral("kasia");
    Session.User.IsAdmin = true;
    // The transfers are made on 15 March 2026, before every due date.
    ASSERT_TRUE(Session.Transfers);
    Session.Transfers->SetClock([] { return QDateTime(QDate(2026, 3, 15), QTime(12, 0)); });
    ASSERT_TRUE(Session.Indicators);
    Session.Indicators->UpdateFromCatalog();
    TCompanyBankAccount account = NewCompanyBankAccount(1);
    account.AccountNumber = QStringLiteral("61109010140000071219812874");
    account.CurrencyCode = QStringLiteral("PLN");
    account.IsDefault = true;
    Session.TransferRepository->SaveAccount(account);

    TContractPerson person = NewContractPerson(1);
    person.FirstName = QStringLiteral("Anna");
    person.LastName = QStringLiteral("Żak");
    person.Pesel = QStringLiteral("95051012340");
    person.Street = QStringLiteral("Długa");
    person.HouseNumber = QStringLiteral("5");
    person.PostalCode = QStringLiteral("90-001");
    person.City = QStringLiteral("Łódź");
    person.BankAccount = QStringLiteral("61109010140000071219812874");
    Session.Contracts->SavePerson(person, QStringLiteral("kasia"));
    TEmploymentContract contract = NewEmploymentContract(1, person.Id, QDate(2026, 1, 1));
    contract.Number = QStringLiteral("UP/1/2026");
    contract.Position = QStringLiteral("Księgowa");
    contract.MonthlySalary = Currency::fromInt(6000);
    Session.Payroll->SaveContract(contract, QStringLiteral("kasia"));
    TPayroll february = Session.Payroll->NewPayroll(1, 2026, 2);
    february.PaymentDate = QDate(2026, 3, 10);
    Session.Payroll->SavePayroll(february, QStringLiteral("kasia"));
    ASSERT_EQ(Session.Payroll->AddEmployees(february.Id), 1);
    Session.Payroll->ApprovePayroll(february.Id, QStringLiteral("kasia"));

    struct TRow {
        TZusPayerKind Kind;
        QDate Due;
    };
    const TRow rows[] = {
        {TZusPayerKind::zpkOther, QDate(2026, 4, 20)},
        {TZusPayerKind::zpkLegalPerson, QDate(2026, 4, 15)},
        {TZusPayerKind::zpkBudgetUnit, QDate(2026, 4, 5)},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(TZusPayerKindHelper::Caption(r.Kind).toStdString());
        TContractPayerSettings settings = Session.Contracts->GetPayerSettings(1);
        settings.PayerKind = r.Kind;
        settings.ZusAccount = QStringLiteral("78101010230000261395200000");
        Session.Contracts->SavePayerSettings(settings, QStringLiteral("kasia"));
        const QString due = DateText(r.Due);

        // The declarations window: March's DRA.
        TModuleWindowContext context;
        context.Session = &Session;
        context.ContractAccess = TPelvoApp::ContractAccess(Session);
        std::unique_ptr<QWidget> window(Modules.FindWindowCommand(PelvoCommand::Declarations)->Window(context));
        auto* form = qobject_cast<TfrmPayerDeclarations*>(window.get());
        ASSERT_NE(form, nullptr);
        form->SetZusPeriod(2026, 3);
        EXPECT_TRUE(form->ZusSummaryText().contains(QStringLiteral("Termin opłacenia i złożenia DRA: ") +
                                                    FormatAppDate(r.Due)))
            << form->ZusSummaryText().toStdString();

        // The payments tab and the draft transfer it makes.
        form->SetPaymentPeriod(2026, 3);
        const TPayerPayment* zus = nullptr;
        for (const TPayerPayment& p : form->Payments())
            if (p.Kind == TPayerPaymentKind::ppkZus)
                zus = &p;
        ASSERT_NE(zus, nullptr);
        EXPECT_EQ(zus->DueDate, r.Due);
        ASSERT_TRUE(form->CreatePayment);
        TPayerPayment keyed = *zus;
        keyed.Key += QStringLiteral("/%1").arg(TZusPayerKindHelper::Code(r.Kind));
        form->CreatePayment(keyed);
        TTransferFilter filter;
        filter.CompanyId = 1;
        bool found = false;
        for (const TTransfer& t : Session.TransferRepository->GetTransfers(filter))
            if (t.Notes == keyed.Key) {
                found = true;
                EXPECT_EQ(t.ExecutionDate, r.Due);
            }
        EXPECT_TRUE(found);

        // The payroll lists window and the list dialog.
        TfrmPayrolls lists(nullptr, Session.Payroll.get(), Session.Company, TPelvoApp::PayrollAccess(Session),
                           QDate(2026, 3, 15));
        ASSERT_TRUE(lists.SelectPayroll(february.Id));
        EXPECT_TRUE(lists.SummaryText().contains(QStringLiteral("Składki ZUS za marzec 2026 - do ") + due))
            << lists.SummaryText().toStdString();
        TfrmPayroll dialog(nullptr, Session.Payroll.get(), Session.Company, february, TPelvoApp::PayrollAccess(Session),
                           QDate(2026, 3, 15));
        EXPECT_TRUE(dialog.TermsText().contains(QStringLiteral("- do ") + due + u';')) << dialog.TermsText().toStdString();

        // The list printout.
        const TPrintDocument printout = LoadPayrollListDocument(Session.Payroll.get(), february.Id);
        ASSERT_EQ(printout.Sections.size(), 2);
        EXPECT_TRUE(printout.Sections[1].Notes.contains(QStringLiteral("- termin ") + FormatPrintDate(r.Due) +
                                                        QStringLiteral(". Zaliczki")))
            << printout.Sections[1].Notes.toStdString();

        // The bills window of March.
        TfrmContractBills bills(nullptr, Session.Contracts, Session.Company, TPelvoApp::ContractAccess(Session),
                                QDate(2026, 3, 15));
        bills.SetPeriod(2026, 3);
        EXPECT_TRUE(bills.SummaryText().contains(QStringLiteral("ZUS do ") + due)) << bills.SummaryText().toStdString();
    }
}
