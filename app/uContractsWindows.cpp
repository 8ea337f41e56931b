/*
 * Ties the civil-contract windows and the indicators window to main window commands. The command
 * lambdas capture nothing: what a window needs comes from the context at the moment the command
 * runs. Commands with Window return a new form to the caller, while the payer settings command
 * runs its dialog itself through Execute. EmployeeCheck is the link to payroll, telling the
 * persons window who is an employee.
 */
#include "app/uContractsWindows.h"

#include "app/uPelvoSession.h"
#include "contracts/windows/uCivilContractsForm.h"
#include "contracts/windows/uContractBillForm.h"
#include "contracts/windows/uContractBillPrint.h"
#include "contracts/windows/uContractPayerSettingsForm.h"
#include "contracts/windows/uContractPersonsForm.h"
#include "domain/indicators/windows/uIndicatorsForm.h"
#include "payroll/storage/uPayrollRepository.h"

std::function<bool(qint32)> EmployeeCheck(const std::shared_ptr<TPayrollRepository>& payroll, qint32 companyId)
{
    return [payroll, companyId](qint32 personId) {
        // Without a payroll repository nobody counts as an employee; that test stands first
        // because it guards the call after it. The contracts are asked for on each call, so the
        // answer is not fixed when the window opens.
        return payroll && !payroll->GetContracts(companyId, personId).isEmpty();
    };
}

QList<TWindowCommand> ContractsWindowCommands()
{
    return {
        {.Command = PelvoCommand::Persons,
         .Window = [](const TModuleWindowContext& c) -> QWidget* {
             auto* form = new TfrmContractPersons(nullptr, c.Session->Contracts, c.Session->Company, c.ContractAccess,
                                                  c.TaxOffices, QStringLiteral("Osoby (pracownicy i wykonawcy)"));
             form->IsEmployee = EmployeeCheck(c.Session->Payroll, c.Session->Company.Id);
             return form;
         }},
        {.Command = PelvoCommand::Contracts,
         .Window = [](const TModuleWindowContext& c) -> QWidget* {
             auto* form = new TfrmCivilContracts(nullptr, c.Session->Contracts, c.Session->Company, c.ContractAccess,
                                                 QDate(), c.TaxOffices);
             form->PrintProc = TContractBillPrint::PrintProc(c.Session->Contracts);
             return form;
         }},
        {.Command = PelvoCommand::Bills,
         .Window = [](const TModuleWindowContext& c) -> QWidget* {
             auto* form = new TfrmContractBills(nullptr, c.Session->Contracts, c.Session->Company, c.ContractAccess);
             form->SetPrintProc(TContractBillPrint::PrintProc(c.Session->Contracts));
             return form;
         }},
        {.Command = PelvoCommand::PayerSettings,
         .Execute = [](const TModuleWindowContext& c) {
             return TfrmContractPayerSettings::Execute(c.Session->Contracts, c.Session->Company, c.ContractAccess,
                                                       c.TaxOffices);
         }},
    };
}

QList<TWindowCommand> IndicatorsWindowCommands()
{
    return {{.Command = PelvoCommand::Indicators, .Window = [](const TModuleWindowContext& c) -> QWidget* {
                 auto* form = new TfrmIndicators();
                 // The constructor is given no data, so the repository and the edit right are
                 // handed over here, before the caller receives the form.
                 form->Initialize(c.Session->Indicators.get(), c.CanEdit);
                 return form;
             }}};
}
