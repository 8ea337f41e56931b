/*
 * Supplies two commands, each opening a new parentless window over the session's payroll
 * repository with the user's payroll rights; the session is read when a command runs, not when the
 * list is built.
 */
#include "app/uBonusesWindows.h"

#include "app/uPelvoSession.h"
#include "payroll/windows/bonuses/uBonusesForm.h"
#include "payroll/windows/bonuses/uJubileeForm.h"

QList<TWindowCommand> BonusesWindowCommands()
{
    return {
        {.Command = PelvoCommand::Bonuses,
         .Window = [](const TModuleWindowContext& c) -> QWidget* {
             return new TfrmBonuses(nullptr, c.Session->Payroll.get(), c.Session->Company, c.PayrollAccess, QDate());
         }},
        {.Command = PelvoCommand::Jubilee,
         .Window = [](const TModuleWindowContext& c) -> QWidget* {
             return new TfrmJubilee(nullptr, c.Session->Payroll.get(), c.Session->Company, c.PayrollAccess, QDate());
         }},
    };
}
