// A month of a user with the view right alone, through the windows the
// program makes for him, on a real SQLite file: he sees the approved list
// and the bailiff's title, but neither the list, nor a payslip, nor the
// letter to the bailiff with the debtor's PESEL is printed; nothing is
// written. A clerk with the print right then gets the letter's dialog.
#include "SessionTestSupport.h"

#include "core/uCompanyRepository.h"
#include "domain/indicators/uIndicatorService.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uEmploymentContract.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/windows/deductions/uDeductionLettersForm.h"
#include "payroll/windows/deductions/uDeductionsForm.h"
#include "payroll/windows/uPayrollsForm.h"
#include "tests/common/ExternalTool.h"
#include "tests/common/ModalScript.h"
#include "users/uModuleAccess.h"

#include <QPushButton>

namespace {

class ViewOnlyMonth : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        Modules.RegisterProgramFunctions(QString::fromUtf16(TPelvoApp::FunctionGroup));
        PrepareLocalDatabase(QStringLiteral("miesiac.db"));
        ASSERT_TRUE(Session.Indicators);
        Session.Indicators->UpdateFromCatalog();  // the published rates of the month
        Session.Database->ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, "
                                                 "'Alfa', 'Alfa', '1234563218')"));
        ASSERT_TRUE(Session.Companies->FindById(1, Alfa));
        Session.Company = Alfa;
        Session.User.Id = 7;
        Session.User.Login = QStringLiteral("podglad");
    }
    void TearDown() override
    {
        ClearAppFunctions();
        SessionTest::TearDown();
    }
    QString Dump()
    {
        return TestTools::ToolOutput(QStringLiteral("sqlite3"), {Dir.filePath(QStringLiteral("miesiac.db")), QStringLiteral(".dump")});
    }
    TModuleWindowContext ContextWith(TUserPermissions rights)
    {
        Session.User.Permissions.clear();
        for (const QString& code : {QStringLiteral("PAYROLLS"), QStringLiteral("EMPLOYMENT_CONTRACTS")})
            SetFunctionPermissions(Session.User.Permissions, code, rights);
        TModuleWindowContext c;
        c.Session = &Session;
        c.ContractAccess = TPelvoApp::ContractAccess(Session);
        c.PayrollAccess = TPelvoApp::PayrollAccess(Session);
        return c;
    }

    TCompany Alfa;
};

}  // namespace

TEST_F(ViewOnlyMonth, NothingWithPersonalDataIsPrintedWithoutThePrintRight)
{
    // The month as the clerk left it: Anna's contract, her approved list and
    // a bailiff's seizure of her wages.
    TContractPerson anna = NewContractPerson(Alfa.Id);
    anna.FirstName = QStringLiteral("Anna");
    anna.LastName = S(u"Żak");
    anna.Pesel = QStringLiteral("95051012340");
    anna.Street = QStringLiteral("Długa");
    anna.HouseNumber = QStringLiteral("5");
    anna.PostalCode = QStringLiteral("90-001");
    anna.City = S(u"Łódź");
    Session.Contracts->SavePerson(anna, QStringLiteral("kadry"));
    const QDate month(2025, 3, 1);  // a month of the built-in rates
    TEmploymentContract contract = NewEmploymentContract(Alfa.Id, anna.Id, month.addMonths(-2));
    contract.Number = QStringLiteral("UP/1");
    contract.Position = S(u"Księgowa");
    contract.MonthlySalary = Currency::fromInt(6000);
    Session.Payroll->SaveContract(contract, QStringLiteral("kadry"));
    TDeductionTitle seizure = NewDeductionTitle(Alfa.Id, anna.Id, month);
    seizure.Kind = dkEnforcement;
    seizure.Scope = dsWages;
    seizure.Creditor = QStringLiteral("Komornik Jan Nowak");
    seizure.Address1 = S(u"ul. Sądowa 2");
    seizure.Address2 = QStringLiteral("00-001 Warszawa");
    seizure.Reference = QStringLiteral("KM 12/25");
    seizure.Debt = Currency::fromInt(5000);
    Session.Payroll->SaveDeduction(seizure, QStringLiteral("kadry"));

    TPayroll list = Session.Payroll->NewPayroll(Alfa.Id, month.year(), month.month());
    Session.Payroll->SavePayroll(list, QStringLiteral("kadry"));
    ASSERT_EQ(Session.Payroll->AddEmployees(list.Id), 1);
    Session.Payroll->ApprovePayroll(list.Id, QStringLiteral("kadry"));
    const QString before = Dump();
    const TModuleWindowContext viewer = ContextWith({upView});
    {
        // No window of any kind may open: the script has no step for one.
        TModalScript none;
        auto deductions = OpenModuleWindow<TfrmDeductions>(PelvoCommand::Deductions, viewer);
        ASSERT_NE(deductions, nullptr);
        ASSERT_TRUE(deductions->SelectTitle(seizure.Id));
        EXPECT_FALSE(deductions->LetterButton()->isEnabled());
        EXPECT_FALSE(deductions->OpenLetter());
        EXPECT_EQ(deductions->StatusText(),
                  S(u"Pismo do komornika zawiera dane osobowe i wymaga prawa wydruku w funkcji „Płace - listy płac”. "
                    u"Poproś administratora o to prawo."));

        auto lists = OpenModuleWindow<TfrmPayrolls>(PelvoCommand::Payrolls, viewer);
        ASSERT_NE(lists, nullptr);
        lists->LoadPayrolls(list.Id);
        EXPECT_FALSE(lists->PrintButton()->isVisibleTo(lists.get()));
        EXPECT_FALSE(lists->PrintPayroll());
        EXPECT_TRUE(lists->StatusText().startsWith(S(u"Lista płac zawiera dane osobowe"))) << lists->StatusText().toStdString();

        Session.Payroll->FindPayroll(list.Id, list);
        TfrmPayroll dialog(nullptr, Session.Payroll.get(), Alfa, list, viewer.PayrollAccess);
        dialog.SetPrintProc([](const TPayroll&) { ADD_FAILURE() << "the list was printed"; });
        dialog.SetPayslipProc([](const TPayrollItem&) { ADD_FAILURE() << "a payslip was printed"; });
        ASSERT_EQ(dialog.Items().size(), 1);
        ASSERT_TRUE(dialog.SelectItem(dialog.Items()[0].Id));
        EXPECT_FALSE(dialog.PrintPayslip());
        EXPECT_FALSE(dialog.PrintPayroll());
        EXPECT_TRUE(none.Failures.isEmpty()) << none.FailureText().toStdString();
    }
    EXPECT_TRUE(Dump() == before) << "the viewer's month changed the database";

    // With the print right the same command opens the letter.
    const TModuleWindowContext printer = ContextWith({upView, upPrint});
    auto deductions = OpenModuleWindow<TfrmDeductions>(PelvoCommand::Deductions, printer);
    ASSERT_NE(deductions, nullptr);
    ASSERT_TRUE(deductions->SelectTitle(seizure.Id));
    EXPECT_TRUE(deductions->LetterButton()->isEnabled());
    TModalScript script;
    script.Then<TfrmDeductionLetter>([](TfrmDeductionLetter* d) { d->reject(); });
    EXPECT_TRUE(deductions->OpenLetter());
    EXPECT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
}
