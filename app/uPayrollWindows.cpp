#include "app/uPayrollWindows.h"

#include "app/uPelvoSession.h"
#include "payroll/windows/uEmploymentContractsForm.h"
#include "payroll/windows/uPayrollPrint.h"
#include "payroll/windows/uPayrollsForm.h"

QList<TWindowCommand> PayrollWindowCommands()
{
    return {
        {.Command = PelvoCommand::Employment,
         .Window = [](const TModuleWindowContext& c) -> QWidget* {
             return new TfrmEmploymentContracts(nullptr, c.Session->Payroll.get(), c.Session->Company, c.PayrollAccess,
                                                QDate(), c.TaxOffices);
         }},
        {.Command = PelvoCommand::Payrolls,
         .Window = [](const TModuleWindowContext& c) -> QWidget* {
             auto* form = new TfrmPayrolls(nullptr, c.Session->Payroll.get(), c.Session->Company, c.PayrollAccess);
             form->SetPrintProc(TPayrollPrint::PayrollPrintProc(c.Session->Payroll.get()));
             form->PayslipProc = TPayrollPrint::PayslipPrintProc(c.Session->Payroll.get());
             // HasSchedule stays empty (no schedules) until working-time storage answers it.
             return form;
         }},
    };
}
