/*
 * Builds the registry rows of the payroll commands; each row pairs a command with a function that
 * makes its window from the context of the click. The rows for employment contracts and payroll
 * lists are written out here, while those for PPK, absences, work time, deductions and bonuses
 * come from their own modules and join the same list. Printing, the persons register, documents,
 * schedules and sent transfers reach the two forms as callbacks, set after construction.
 */
#include "app/uPayrollWindows.h"

#include "app/uAbsencesWindows.h"
#include "app/uContractsWindows.h"
#include "app/uBonusesWindows.h"
#include "app/uDeclarationsWindows.h"
#include "app/uDeductionsWindows.h"
#include "app/uPelvoSession.h"
#include "app/uPpkWindows.h"
#include "app/uWorkTimeWindows.h"
#include "contracts/windows/uContractPersonsForm.h"
#include "documents/windows/uEmploymentDocumentsForm.h"
#include "payroll/storage/uPayrollAbsencesDocumentSource.h"
#include "payroll/windows/uEmploymentContractsForm.h"
#include "payroll/windows/uPayrollPrint.h"
#include "payroll/windows/uPayrollsForm.h"

QList<TWindowCommand> PayrollWindowCommands()
{
    QList<TWindowCommand> commands = {
        {.Command = PelvoCommand::Employment,
         .Window = [](const TModuleWindowContext& c) -> QWidget* {
             auto* form = new TfrmEmploymentContracts(nullptr, c.Session->Payroll.get(), c.Session->Company,
                                                      c.PayrollAccess, QDate(), c.TaxOffices);
             // The callbacks run long after this function has returned and its context is gone, so
             // they hold copies. The shared pointer also keeps the repository alive as long as a
             // callback that holds it.
             const std::shared_ptr<TPayrollRepository> repository = c.Session->Payroll;
             const TCompany company = c.Session->Company;
             const TPayrollAccess payroll = c.PayrollAccess;
             const QStringList offices = c.TaxOffices;
             // The register opened from here changes employees' records under
             // the employment rights; a contractor's record stays read-only, as
             // this window carries no rights on civil contracts.
             form->PersonsProc = [repository, company, payroll, offices] {
                 if (!repository)
                     return;
                 TCivilContractAccess access;
                 access.UserName = payroll.UserName;
                 access.Employment = payroll.Employment;
                 TfrmContractPersons persons(nullptr, &repository->Persons(), company, access, offices,
                                             QStringLiteral("Osoby (pracownicy i wykonawcy)"));
                 persons.IsEmployee = EmployeeCheck(repository, company.Id);
                 persons.exec();
             };
             form->DocumentsProc = [repository, company, payroll](const TEmploymentContract& contract) {
                 if (!repository)
                     return;
                 // The source is a local object passed by address, so nothing may use it once
                 // Execute has returned.
                 TPayrollDocumentSource source(*repository);
                 TfrmEmploymentDocuments::Execute(&source, company, contract, payroll);
             };
             form->OpeningEditor = PayrollOpeningEditor(repository, company, payroll);
             return form;
         }},
        {.Command = PelvoCommand::Payrolls,
         .Window = [](const TModuleWindowContext& c) -> QWidget* {
             auto* form = new TfrmPayrolls(nullptr, c.Session->Payroll.get(), c.Session->Company, c.PayrollAccess);
             form->SetPrintProc(TPayrollPrint::PayrollPrintProc(c.Session->Payroll.get()));
             form->PayslipProc = TPayrollPrint::PayslipPrintProc(c.Session->Payroll.get());
             form->HasSchedule = [repository = c.Session->Payroll](qint32 personId, int year, int month) {
                 return repository && repository->HasSchedule(personId, year, month);
             };
             // Unlike the callbacks with copies, this one keeps the session pointer and reads the
             // session as it stands at the call, so the session has to outlive the form.
             form->SentTransfers = [session = c.Session](const TPayroll& p) { return PayrollSentTransfersText(*session, p); };
             return form;
         }},
        PpkWindowCommand(),
        AbsencesWindowCommand(),
    };
    // These modules return several rows at once, so they are appended instead of being listed
    // above.
    commands += WorkTimeWindowCommands();
    commands += DeductionWindowCommands();
    commands += BonusesWindowCommands();
    return commands;
}
