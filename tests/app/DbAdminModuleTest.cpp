// The database tools joined to the program: once bound, the main window's
// connection and backup commands, the connection window of the start, the
// backup at close, the reminder and the settings window's backup are theirs;
// released, the program is as it was without them.
#include "app/uModuleRegistry.h"
#include "app/uPelvoSession.h"
#include "app/uStartupWindows.h"
#include "core/uDbAutoBackupSettings.h"
#include "core/uSessionStart.h"
#include "dbadmin/uDbMaintenance.h"

#include <gtest/gtest.h>

namespace {

TEST(DbAdminModule, BindingGivesTheProgramTheToolsAndReleasingTakesThemBack)
{
    const TStartupUi savedUi = StartupUi();
    {
        TModuleRegistry unbound;
        RegisterModules(unbound);
        EXPECT_EQ(unbound.FindWindowCommand(PelvoCommand::Backup), nullptr);
        EXPECT_EQ(DbProgramName(), QStringLiteral("Pelvo i Płace"));
    }
    BindDbAdminTools();
    TModuleRegistry bound;
    RegisterModules(bound);
    const TWindowCommand* backup = bound.FindWindowCommand(PelvoCommand::Backup);
    const TWindowCommand* connections = bound.FindWindowCommand(PelvoCommand::Connections);
    ASSERT_NE(backup, nullptr);
    ASSERT_NE(connections, nullptr);
    EXPECT_TRUE(bool(backup->Execute));
    EXPECT_TRUE(bool(connections->Execute));
    EXPECT_TRUE(bool(PelvoSessionSteps().RemindAutoBackup));
    EXPECT_TRUE(bool(PelvoSessionSteps().RunAutoBackupOnClose));
    EXPECT_TRUE(bool(DbAutoBackupFuncs().LastBackupTime));
    EXPECT_TRUE(bool(DbAutoBackupFuncs().RunBackup));
    EXPECT_TRUE(bool(StartupUi().EditConnections));

    ReleaseDbAdminTools();
    TModuleRegistry released;
    RegisterModules(released);
    EXPECT_EQ(released.FindWindowCommand(PelvoCommand::Backup), nullptr);
    EXPECT_FALSE(bool(PelvoSessionSteps().RemindAutoBackup));
    EXPECT_FALSE(bool(DbAutoBackupFuncs().RunBackup));
    StartupUi() = savedUi;
}

}  // namespace
