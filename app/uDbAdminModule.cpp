// The database tools joined to the program: the main window's backup command,
// the backup at close and the reminder at start of the session, and the
// parts of the automatic backup that the program settings window uses.
#include "app/uModuleRegistry.h"
#include "app/uPelvoSession.h"
#include "app/uStartupWindows.h"
#include "core/uDbAutoBackupSettings.h"
#include "dbadmin/uDbAutoBackup.h"
#include "dbadmin/uDbMaintenance.h"
#include "dbadmin/windows/uDbAutoBackupForm.h"
#include "dbadmin/windows/uDbBackupForm.h"

namespace {

// "Kopia bazy": the backup window for the program's own database; after a
// restore (or connections closed for one) the program starts again.
TWindowCommand BackupCommand()
{
    return {.Command = PelvoCommand::Backup, .Execute = [](const TModuleWindowContext& c) {
                return TfrmDbBackup::ExecuteForProgram(c.Session->ConnectionParams, c.Session->User.Login,
                                                       c.ReleaseDatabase, c.Restart);
            }};
}

}  // namespace

void BindDbAdminTools()
{
    // Without a screen nobody could answer the reminder or watch the backup
    // at close: the program then goes without them (the backup window of the
    // main window and the settings window need a screen anyway).
    if (!HasScreen())
        return;
    PelvoSessionSteps().RemindAutoBackup = [](const TDbConnectionParams& params, TProgramParameters& parameters) {
        RemindAutoBackup(params, &parameters);
    };
    PelvoSessionSteps().RunAutoBackupOnClose = [](const TDbConnectionParams& params, TProgramParameters& parameters) {
        return RunAutoBackupOnClose(params, &parameters);
    };
    DbAutoBackupFuncs().LastBackupTime = TDbAutoBackup::LastBackupTime;
    DbAutoBackupFuncs().RunBackup = [](const TDbConnectionParams& params, const TDbAutoBackupSettings& settings) {
        return TfrmDbAutoBackup::Execute(params, settings);
    };
}

void RegisterDbAdminModule(TModuleRegistry& registry)
{
    DbProgramName() = TPelvoApp::TitleText();
    registry.Register({
        .Name = QStringLiteral("dbadmin"),
        .SchemaSteps = {},
        .ProgramFunctions = {},
        .Services = {},
        .WindowCommands = {BackupCommand()},
    });
}
