/*
 * Gives the main window its deductions row: a factory that builds the window over the session's
 * payroll repository and selected company.
 */
#include "app/uDeductionsWindows.h"

#include "app/uPelvoSession.h"
#include "payroll/windows/deductions/uDeductionsForm.h"

QList<TWindowCommand> DeductionWindowCommands()
{
    return {
        {.Command = PelvoCommand::Deductions,
         .Window = [](const TModuleWindowContext& c) -> QWidget* {
             return new TfrmDeductions(nullptr, c.Session->Payroll.get(), c.Session->Company, c.PayrollAccess, QDate());
         }},
    };
}
