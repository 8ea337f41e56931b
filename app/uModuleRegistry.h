#pragma once
// What each subsystem brings to the program, recorded by one registration
// call per subsystem (RegisterModules, in a fixed order):
//   - its schema steps, under the schema modules they belong to;
//   - the program functions rights are granted on;
//   - its services: a factory that fills the subsystem's fields of the session;
//   - its window commands, for the main window.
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

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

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

// A command the main window offers (ribbon button).
struct TWindowCommand {
    QString Key;
    QString Caption;
    std::function<void()> Run;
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
    // The window commands, first of each key, in the order of the calls.
    QList<TWindowCommand> WindowCommands() const;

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
void RegisterTransfersModule(TModuleRegistry& registry);
void RegisterMessagesModule(TModuleRegistry& registry);
// All of them, in that order.
void RegisterModules(TModuleRegistry& registry);
