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
#include "dbadmin/windows/uDbConnectionForm.h"
#include "core/uSessionStart.h"

namespace {

// The windows of the tools join the main window only in the program itself,
// which binds them before it registers the subsystems; a program without a
// screen (and a test that brings its own stand-ins) goes without them.
bool GWindowsBound = false;

// "Kopia bazy": the backup window for the program's own database; after a
// restore (or connections closed for one) the program starts again.
TWindowCommand BackupCommand()
{
    return {.Command = PelvoCommand::Backup, .Execute = [](const TModuleWindowContext& c) {
                return TfrmDbBackup::ExecuteForProgram(c.Session->ConnectionParams, c.Session->User.Login,
                                                       c.ReleaseDatabase, c.Restart);
            }};
}

// "Połączenia z bazą": the connection manager over the program's
// connections file.
TWindowCommand ConnectionsCommand()
{
    return {.Command = PelvoCommand::Connections, .Execute = [](const TModuleWindowContext& c) {
                return TfrmDbConnection::Execute(c.Session->ConfigFileName, c.MainWindow);
            }};
}

}  // namespace

void BindDbAdminTools()
{
    // A program without a screen never signs a user in, so neither the
    // reminder nor the backup at close can come up there.
    GWindowsBound = true;
    PelvoSessionSteps().RemindAutoBackup = [](const TDbConnectionParams& params, TProgramParameters& parameters) {
        RemindAutoBackup(params, &parameters);
    };
    PelvoSessionSteps().RunAutoBackupOnClose = [](const TDbConnectionParams& params, TProgramParameters& parameters) {
        return RunAutoBackupOnClose(params, &parameters);
    };
    StartupUi().EditConnections = [](const QString& fileName) { return TfrmDbConnection::Execute(fileName); };
    DbAutoBackupFuncs().LastBackupTime = TDbAutoBackup::LastBackupTime;
    DbAutoBackupFuncs().RunBackup = [](const TDbConnectionParams& params, const TDbAutoBackupSettings& settings) {
        return TfrmDbAutoBackup::Execute(params, settings);
    };
}

void ReleaseDbAdminTools()
{
    GWindowsBound = false;
    PelvoSessionSteps().RemindAutoBackup = {};
    PelvoSessionSteps().RunAutoBackupOnClose = {};
    DbAutoBackupFuncs() = {};
    StartupUi().EditConnections = EditConnectionsStandIn;
}

void RegisterDbAdminModule(TModuleRegistry& registry)
{
    DbProgramName() = TPelvoApp::TitleText();
    registry.Register({
        .Name = QStringLiteral("dbadmin"),
        .SchemaSteps = {},
        .ProgramFunctions = {},
        .Services = {},
        .WindowCommands = GWindowsBound ? QList<TWindowCommand>{ConnectionsCommand(), BackupCommand()}
                                        : QList<TWindowCommand>{},
    });
}
