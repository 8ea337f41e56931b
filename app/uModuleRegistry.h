#pragma once
// What each subsystem brings to the program, recorded by one registration
// call per subsystem (RegisterModules, in a fixed order):
//   - its schema steps, under the schema modules they belong to;
//   - the program functions rights are granted on;
//   - its services: a factory that fills the subsystem's fields of the session;
//   - its window commands: the table of the main window's commands and the
//     windows they open (a module window joins the program by one row here,
//     never by an edit of the main window).
//
// Schema modules run in one fixed order (SchemaModuleOrder), which is not the
// order of the calls: the subsystems interleave there (the users' session
// lock comes after the companies of the data core), and one module may take
// steps from several places ("Place" from the payroll and the bonus storage,
// interleaved by version). Program functions, services and window commands
// keep the order of the calls.
//
// A subsystem registered twice is recorded once; putting the schema steps
// into a migrator twice adds nothing the second time.

#include "domain/uCivilContractAccess.h"
#include "domain/uPayrollAccess.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TDbMigrator;
struct TPelvoSession;

// The steps of one schema module that one place of the code registers.
struct TSchemaSteps {
    QString Module;
    std::function<void(TDbMigrator& migrator)> Register;
};

// A program function (or a group of them) in the rights catalogue. It is
// registered, under the program's group caption, only while the catalogue
// does not know `Code`.
struct TProgramFunction {
    QString Code;
    std::function<void(const QString& group)> Register;
};

// Creates the subsystem's repositories and services in the session, each only
// while its field is empty; raises on failure. It may rely on the session's
// connection alone: what it needs of another subsystem it reads from the
// session when it is used, not when it is created.
using TSessionServicesProc = std::function<void(TPelvoSession& session)>;

// The main window's commands that open module windows, named as its ribbon
// runs them. A command with no registered window is shown as the rights
// allow but disabled: its module is not in this version of the program.
namespace PelvoCommand {
inline const QString Persons = QStringLiteral("ShowPersons");
inline const QString Employment = QStringLiteral("ShowEmployment");
inline const QString Absences = QStringLiteral("ShowAbsences");
inline const QString WorkTime = QStringLiteral("ShowWorkTime");
inline const QString Payrolls = QStringLiteral("ShowPayrolls");
inline const QString Ppk = QStringLiteral("ShowPpk");
inline const QString Deductions = QStringLiteral("ShowDeductions");
inline const QString Bonuses = QStringLiteral("ShowBonuses");
inline const QString Jubilee = QStringLiteral("ShowJubilee");
inline const QString Declarations = QStringLiteral("ShowDeclarations");
inline const QString Transfers = QStringLiteral("ShowTransfers");
inline const QString PayerSettings = QStringLiteral("ShowPayerSettings");
inline const QString Contracts = QStringLiteral("ShowContracts");
inline const QString Bills = QStringLiteral("ShowBills");
inline const QString Indicators = QStringLiteral("ShowIndicators");
inline const QString Users = QStringLiteral("ShowUsers");
inline const QString Connections = QStringLiteral("ShowConnections");
inline const QString Backup = QStringLiteral("ShowBackup");
inline const QString Settings = QStringLiteral("ShowSettings");
}  // namespace PelvoCommand

// What a module window (or a modal step) is given when its command runs. The
// session is the main window's copy: the window uses its repositories and
// services and owns none of them.
struct TModuleWindowContext {
    const TPelvoSession* Session = nullptr;
    QWidget* MainWindow = nullptr;
    // The tax-office names for the windows' lists (empty: typed freely).
    QStringList TaxOffices;
    // The signed-in user's rights in the selected company, made when the
    // command ran; the command fills the record its window takes.
    TCivilContractAccess ContractAccess;
    TPayrollAccess PayrollAccess;
    // The edit flag of the windows that take one (indicators, transfers).
    bool CanEdit = false;
    // Before a database restore: closes the module windows and the
    // connections; false when a window refused to close.
    std::function<bool()> ReleaseDatabase;
    // After a restore: the program starts again.
    std::function<void()> Restart;
};

// Makes the window of a command that opens as a tab (the main window shows
// it under the command's key); null opens nothing.
using TModuleWindowFactory = std::function<QWidget*(const TModuleWindowContext& context)>;
// Runs a command that shows a modal window; true when the user saved or
// confirmed what the window did.
using TModuleCommandFunc = std::function<bool(const TModuleWindowContext& context)>;

// One row of the table: a command and what it opens.
struct TWindowCommand {
    QString Command;
    TModuleWindowFactory Window = {};
    TModuleCommandFunc Execute = {};
};

// One subsystem's registration; what it does not bring stays empty.
struct TSubsystemModule {
    QString Name;
    QList<TSchemaSteps> SchemaSteps = {};
    QList<TProgramFunction> ProgramFunctions = {};
    TSessionServicesProc Services = {};
    QList<TWindowCommand> WindowCommands = {};
};

class TModuleRegistry {
public:
    // The schema modules of the program in the order of the program-wide
    // schema run.
    static const QStringList& SchemaModuleOrder();

    // Records the subsystem; false, and nothing changes, when one of that name
    // is recorded already. Raises EArgumentException for a subsystem without a
    // name and for a schema module outside SchemaModuleOrder.
    bool Register(const TSubsystemModule& module);
    bool IsRegistered(const QString& name) const;
    const QList<TSubsystemModule>& Modules() const { return FModules; }

    // Puts the recorded schema steps into the migrator, module by module in
    // SchemaModuleOrder and, within a module, in the order of the calls. A
    // module the migrator already has is left alone. Raises when a module's
    // registration left no step of that module in the migrator.
    void RegisterSchemaSteps(TDbMigrator& migrator) const;
    // Registers the program functions the catalogue does not know yet.
    void RegisterProgramFunctions(const QString& group) const;
    // Runs every subsystem's services factory, in the order of the calls.
    void CreateServices(TPelvoSession& session) const;
    // The window commands, first of each command, in the order of the calls.
    QList<TWindowCommand> WindowCommands() const;
    // The first registered row of the command; null when no module brings it.
    const TWindowCommand* FindWindowCommand(const QString& command) const;

private:
    QList<TSubsystemModule> FModules;
};

// The subsystems of the program, one call each. The order of the calls is
// the order of the program functions in the rights windows and of the
// services; schema modules keep their own order.
void RegisterCoreModule(TModuleRegistry& registry);
void RegisterUsersModule(TModuleRegistry& registry);
void RegisterIndicatorsModule(TModuleRegistry& registry);
void RegisterContractsModule(TModuleRegistry& registry);
void RegisterPayrollModule(TModuleRegistry& registry);
void RegisterDeclarationsModule(TModuleRegistry& registry);
void RegisterTransfersModule(TModuleRegistry& registry);
void RegisterMessagesModule(TModuleRegistry& registry);
void RegisterDbAdminModule(TModuleRegistry& registry);
// The database tools' windows in the program: the main window's connection
// and backup commands (for the subsystems registered afterwards), the
// connection window of the start, the backup at close, the reminder and the
// settings window's backup; ReleaseDbAdminTools takes them back.
void BindDbAdminTools();
void ReleaseDbAdminTools();
// All of them, in that order.
void RegisterModules(TModuleRegistry& registry);
