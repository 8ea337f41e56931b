#pragma once
// The unattended installation of a local SQL Server 2022 Express instance.
// The installer is a Windows program run through the Windows shell with
// elevation; on the systems this program runs on it cannot exist, so
// RunSqlServerSetup answers with a Polish message saying so, and the
// connection window hides its "Zainstaluj..." button. What does not depend on
// Windows is here and exact: the checks of the instance name and the sa
// password, the generated Configuration.ini (UTF-16 LE with a preamble) and
// install.cmd (ASCII), the command lines, the reading of the script's log and
// the texts of the exit codes.

#include "core/uDbConnectionConfig.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>

struct TSqlServerSetupOptions {
    QString InstanceName = QStringLiteral("Qir");
    QString SaPassword;
    QString Collation = QStringLiteral("Polish_CI_AS");
    QString SysAdminAccount;
    QString SetupFile;
    QString WorkDirectory;
    bool OpenFirewall = true;
    quint64 ParentWindow = 0;
};

struct TSqlServerSetupResult {
    bool Success = false;
    bool AlreadyInstalled = false;
    bool RebootRequired = false;
    bool FirewallConfigured = false;
    quint32 ExitCode = 0;
    QString Message;
    QString LogFolder;
};

struct TSqlServerInstallLog {
    bool ExtractDone = false;
    qint32 ExtractCode = 0;
    bool SetupDone = false;
    qint32 SetupCode = 0;
    bool FirewallDone = false;
    qint32 FirewallCode = 0;
};

using TSqlServerSetupProgress = std::function<void(const QString& text, qint32 percent, bool cancelAllowed)>;
using TSqlServerSetupCancelled = std::function<bool()>;

// Whether the installation exists on this system at all (Windows only).
bool SqlServerSetupAvailable();
// The reason the installation cannot run here.
QString SqlServerSetupUnavailableMessage();

TSqlServerSetupOptions DefaultSqlServerSetupOptions();
bool CheckSqlServerSystemRequirements(QString& message);
bool ValidateInstanceName(const QString& name, QString& message);
bool ValidateSaPassword(const QString& password, QString& message);
// USERDOMAIN\USERNAME, or USERNAME alone.
QString DefaultSysAdminAccount();
QString SqlServerSetupWorkDirectory();

// The text of Configuration.ini (lines ending with CR LF) and the bytes of
// the file: UTF-16 little-endian with the preamble FF FE.
QString BuildConfigurationFile(const TSqlServerSetupOptions& options);
QByteArray ConfigurationFileBytes(const TSqlServerSetupOptions& options);
// The text of install.cmd (CR LF) and its bytes (ASCII, no preamble).
QString BuildInstallScript(const QString& instanceName);
QByteArray InstallScriptBytes(const QString& instanceName);
QString InstallScriptParameters(const QString& script, const QString& package, bool openFirewall);
QString WebInstallerParameters(const QString& mediaFolder);
TSqlServerInstallLog ParseInstallLog(const QString& text);
QString SetupExitCodeMessage(quint32 exitCode, const QString& logFolder);

// Refuses here with SqlServerSetupUnavailableMessage(); never raises.
TSqlServerSetupResult RunSqlServerSetup(const TSqlServerSetupOptions& options,
                                        const TSqlServerSetupProgress& progress = {},
                                        const TSqlServerSetupCancelled& cancelled = {});

// A connection to the new instance as "sa" with the direct protocol option.
TDbConnectionParams SqlServerConnectionParams(const TSqlServerSetupOptions& options, const QString& name,
                                              const QString& computerName);
// Adds "SQL Server.Provider=prDirect" unless the options name "SQL
// Server.Provider" or "Provider"; lines joined by CR LF, trimmed.
QString EnsureSqlServerProviderOption(const QString& specificOptions);
