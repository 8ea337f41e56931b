#pragma once
// The fixture of the tests that open a module's windows as the program does:
// the rights of the program's functions offered by the modules, the rows
// those tests start from in a prepared database (a natural person's company
// with the administrator "kasia" signed in, its bank account, and an employee
// on an employment contract), and the payer's declarations window made by the
// program's command.

#include "SessionTestSupport.h"

#include "contracts/uCivilContractRepository.h"
#include "core/uCompanyRepository.h"
#include "declarations/windows/uPayerDeclarationsForm.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uEmploymentContract.h"
#include "payroll/storage/uPayrollRepository.h"
#include "transfers/uTransferRepository.h"

#include <memory>

class InProgramTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // The rights of the functions exist once the modules offered them.
        Modules.RegisterProgramFunctions(QString::fromUtf16(TPelvoApp::FunctionGroup));
    }
    void TearDown() override
    {
        ClearAppFunctions();
        SessionTest::TearDown();
    }

    // Company 1, Jan Nowak's business, selected in the session, with the
    // administrator "kasia" signed in.
    void AddNaturalPersonCompany()
    {
        Session.Database->ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip, imie, "
                                                 "nazwisko, data_urodzenia) VALUES (1, 'Alfa', 'Alfa Jan Nowak', "
                                                 "'5260250274', 'Jan', 'Nowak', :urodzony)"),
                                  {{QStringLiteral("urodzony"), QDate(1970, 5, 1)}});
        ASSERT_TRUE(Session.Companies->FindById(1, Session.Company));
        Session.User.Login = QStringLiteral("kasia");
        Session.User.IsAdmin = true;
    }

    // The company's default bank account in złoty.
    void AddCompanyBankAccount()
    {
        TCompanyBankAccount account = NewCompanyBankAccount(1);
        account.AccountNumber = QStringLiteral("61109010140000071219812874");
        account.CurrencyCode = QStringLiteral("PLN");
        account.IsDefault = true;
        Session.TransferRepository->SaveAccount(account);
    }

    // Anna Żak of Łódź, with her own bank account when one is given, hired as
    // an accountant for 6000 złoty a month from the given day.
    TContractPerson AddEmployee(const QDate& hired, const QString& bankAccount = QString())
    {
        TContractPerson person = NewContractPerson(1);
        person.FirstName = QStringLiteral("Anna");
        person.LastName = QStringLiteral("Żak");
        person.Pesel = QStringLiteral("95051012340");
        person.Street = QStringLiteral("Długa");
        person.HouseNumber = QStringLiteral("5");
        person.PostalCode = QStringLiteral("90-001");
        person.City = QStringLiteral("Łódź");
        if (!bankAccount.isEmpty())
            person.BankAccount = bankAccount;
        Session.Contracts->SavePerson(person, QStringLiteral("kasia"));
        TEmploymentContract contract = NewEmploymentContract(1, person.Id, hired);
        contract.Number = QStringLiteral("UP/1/2026");
        contract.Position = QStringLiteral("Księgowa");
        contract.MonthlySalary = Currency::fromInt(6000);
        Session.Payroll->SaveContract(contract, QStringLiteral("kasia"));
        return person;
    }

    // The payer's declarations window as the program's command makes it for
    // the session's user; null, with the failure recorded, when the command
    // is missing or makes another window.
    std::unique_ptr<TfrmPayerDeclarations> OpenDeclarationsWindow()
    {
        TModuleWindowContext context;
        context.ContractAccess = TPelvoApp::ContractAccess(Session);
        return OpenModuleWindow<TfrmPayerDeclarations>(PelvoCommand::Declarations, context);
    }
};
