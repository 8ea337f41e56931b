// The ZUS due date in every place that shows or uses it, for a payer of each
// kind, over one prepared SQLite database: a February list paid on 10 March
// is March's, due by the payer kind's day of April in the declarations
// window, the payroll lists window and list dialog, the list printout, the
// bills window, the payments tab and the draft transfer made from it.
#include "InProgramTestSupport.h"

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

using DueDatesInProgram = InProgramTest;

}  // namespace

TEST_F(DueDatesInProgram, EveryPlaceGivesTheDueDateOfThePayersKindForTheMonthOfPayment)
{
    ASSERT_NO_FATAL_FAILURE(PrepareLocalDatabase(QStringLiteral("d.db")));
    // A natural person's company: today every place but the declarations
    // window said the 15th.
    ASSERT_NO_FATAL_FAILURE(AddNaturalPersonCompany());
    // The transfers are made on 15 March 2026, before every due date.
    ASSERT_TRUE(Session.Transfers);
    Session.Transfers->SetClock([] { return QDateTime(QDate(2026, 3, 15), QTime(12, 0)); });
    ASSERT_TRUE(Session.Indicators);
    Session.Indicators->UpdateFromCatalog();
    AddCompanyBankAccount();

    AddEmployee(QDate(2026, 1, 1), QStringLiteral("61109010140000071219812874"));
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
        const std::unique_ptr<TfrmPayerDeclarations> form = OpenDeclarationsWindow();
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
