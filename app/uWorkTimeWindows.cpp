/*
 * Supplies a single window command whose factory builds the schedules form without a parent, on a
 * payroll object the session still owns.
 */
#include "app/uWorkTimeWindows.h"

#include "app/uPelvoSession.h"
#include "payroll/windows/uWorkSchedulesForm.h"

QList<TWindowCommand> WorkTimeWindowCommands()
{
    return {
        {.Command = PelvoCommand::WorkTime,
         .Window = [](const TModuleWindowContext& c) -> QWidget* {
             return new TfrmWorkSchedules(nullptr, c.Session->Payroll.get(), c.Session->Company, c.PayrollAccess,
                                          QDate());
         }},
    };
}
