#include "app/uModuleRegistry.h"

#include "app/uContractsWindows.h"
#include "app/uDeclarationsWindows.h"
#include "app/uPayrollWindows.h"
#include "app/uPelvoSession.h"
#include "app/uPitRegistration.h"
#include "app/uTransfersCommand.h"
#include "contracts/uCivilContractSchema.h"
#include "core/uCompanyRepository.h"
#include "core/uDbMigrator.h"
#include "core/uProgramParameters.h"
#include "declarations/uPayerSends.h"
#include "core/windows/uProgramSettingsForm.h"
#include "domain/indicators/uContractRates.h"
#include "domain/indicators/uIndicatorRepository.h"
#include "domain/indicators/uIndicatorService.h"
#include "domain/indicators/uPayrollRates.h"
#include "payroll/storage/uPayrollRepository.h"
#include "messages/uAppMessageRepository.h"
#include "transfers/uWhiteListRepository.h"
#include "payroll/storage/uPayrollSchema.h"
#include "transfers/uTransferRepository.h"
#include "users/uModuleAccess.h"
#include "users/uUser.h"
#include "users/uUserRepository.h"
#include "users/uUserSessionLock.h"
#include "users/windows/uUserSessionsForm.h"
#include "users/windows/uUsersForm.h"

#include <QSet>
#include <algorithm>

namespace {

QString ModuleKey(const QString& module)
{
    return module.trimmed().toUpper();
}

}  // namespace

const QStringList& TModuleRegistry::SchemaModuleOrder()
{
    static const QStringList order{
        QStringLiteral("Log"),               // the program log (the registry's own module)
        QStringLiteral("Uzytkownicy"),       // users
        QStringLiteral("Firmy"),             // companies
        QStringLiteral("UzytkownicySesje"),  // the user session lock
        QStringLiteral("ParametryProgramu"), // program settings
        QStringLiteral("Wskazniki"),         // indicators
        QStringLiteral("Umowy"),             // civil-law contracts
        QStringLiteral("Place"),             // payroll and bonus storage
        QStringLiteral("Przelewy"),          // bank transfers
        QStringLiteral("BialaLista"),        // VAT white list
        QStringLiteral("Platnik"),           // payer e-declaration sends
        QStringLiteral("Wiadomosci"),        // messages from the maker's server
        QStringLiteral("Schematy"),          // XML schemas of electronic documents
    };
    return order;
}

bool TModuleRegistry::Register(const TSubsystemModule& module)
{
    if (module.Name.trimmed().isEmpty())
        throw EArgumentException(QStringLiteral("Podaj nazwę rejestrowanego podsystemu programu."));
    for (const TSchemaSteps& steps : module.SchemaSteps) {
        const bool known = std::any_of(SchemaModuleOrder().begin(), SchemaModuleOrder().end(),
                                       [&](const QString& m) { return ModuleKey(m) == ModuleKey(steps.Module); });
        if (!known)
            throw EArgumentException(
                QStringLiteral("Podsystem %1: moduł schematu \"%2\" nie ma miejsca w kolejności modułów programu.")
                    .arg(module.Name, steps.Module));
    }
    if (IsRegistered(module.Name))
        return false;
    FModules.append(module);
    return true;
}

bool TModuleRegistry::IsRegistered(const QString& name) const
{
    return std::any_of(FModules.begin(), FModules.end(),
                       [&](const TSubsystemModule& m) { return m.Name.trimmed() == name.trimmed(); });
}

void TModuleRegistry::RegisterSchemaSteps(TDbMigrator& migrator) const
{
    for (const QString& schemaModule : SchemaModuleOrder()) {
        if (migrator.HasModule(schemaModule))
            continue;
        bool registered = false;
        for (const TSubsystemModule& module : FModules)
            for (const TSchemaSteps& steps : module.SchemaSteps)
                if (ModuleKey(steps.Module) == ModuleKey(schemaModule)) {
                    steps.Register(migrator);
                    registered = true;
                }
        // A registration that put its steps under another name would run them
        // out of order.
        if (registered && !migrator.HasModule(schemaModule))
            throw EInvalidOperation(
                QStringLiteral("Moduł schematu %1 nie zarejestrował żadnego kroku.").arg(schemaModule));
    }
}

void TModuleRegistry::RegisterProgramFunctions(const QString& group) const
{
    for (const TSubsystemModule& module : FModules)
        for (const TProgramFunction& function : module.ProgramFunctions)
            if (!AppFunctionExists(function.Code))
                function.Register(group);
}

void TModuleRegistry::CreateServices(TPelvoSession& session) const
{
    for (const TSubsystemModule& module : FModules)
        if (module.Services)
            module.Services(session);
}

QList<TWindowCommand> TModuleRegistry::WindowCommands() const
{
    QList<TWindowCommand> commands;
    QSet<QString> names;
    for (const TSubsystemModule& module : FModules)
        for (const TWindowCommand& command : module.WindowCommands)
            if (!names.contains(command.Command)) {
                names.insert(command.Command);
                commands.append(command);
            }
    return commands;
}

const TWindowCommand* TModuleRegistry::FindWindowCommand(const QString& command) const
{
    for (const TSubsystemModule& module : FModules)
        for (const TWindowCommand& row : module.WindowCommands)
            if (row.Command == command)
                return &row;
    return nullptr;
}

// ------------------------------------------------------------- the subsystems

namespace {

// A program function offering the rights view, add, edit, delete and print.
TProgramFunction AppFunction(const QString& code, const QString& caption)
{
    return {code, [code, caption](const QString& group) {
                RegisterAppFunction(code, caption, group, DefaultAppFunctionPermissions);
            }};
}

// "Ustawienia": the program settings window; an administrator may change
// the automatic backup there.
TWindowCommand ProgramSettingsCommand()
{
    return {.Command = PelvoCommand::Settings, .Execute = [](const TModuleWindowContext& c) {
                TProgramSettingsOptions options;
                options.Parameters = c.Session->Parameters.get();
                options.ConnectionParams = c.Session->ConnectionParams;
                options.CanEditBackup = c.Session->User.IsAdmin;
                return TfrmProgramSettings::Execute(options, c.MainWindow);
            }};
}

// "Użytkownicy": the users list of the administrator, with the companies to
// grant and, under a session lock, the logged-in users.
TWindowCommand UsersCommand()
{
    return {.Command = PelvoCommand::Users, .Window = [](const TModuleWindowContext& c) -> QWidget* {
                auto form = std::make_unique<TfrmUsers>();
                form->Initialize(c.Session->Users.get(), c.Session->User);
                form->SetCompanies(TPelvoApp::UserCompanies(*c.Session));
                if (TUserSessionLock* lock = c.Session->UserLock.get()) {
                    const TUser user = c.Session->User;
                    form->SetSessionsEditor([lock, user] { TfrmUserSessions::Execute(lock, user); });
                }
                return form.release();
            }};
}

}  // namespace

// Data core: the program log, companies and program settings.
void RegisterCoreModule(TModuleRegistry& registry)
{
    registry.Register({
        .Name = QStringLiteral("core"),
        .SchemaSteps = {{QStringLiteral("Log"), RegisterLogSchemaSteps},
                        {QStringLiteral("Firmy"), RegisterCompanySchemaSteps},
                        {QStringLiteral("ParametryProgramu"), RegisterProgramParametersSchemaSteps}},
        .ProgramFunctions = {{QString::fromUtf16(CompanyDataFunctionCode), RegisterCompanyDataFunction}},
        .Services =
            [](TPelvoSession& s) {
                if (!s.Companies)
                    s.Companies = std::make_shared<TCompanyRepository>(s.Database.get());
            },
        .WindowCommands = {ProgramSettingsCommand()},
    });
}

// Users, roles and the session lock. The users repository itself is made by
// the session start, before any service: the sign-in needs it, and a failure
// there is reported as one of the user accounts.
void RegisterUsersModule(TModuleRegistry& registry)
{
    registry.Register({
        .Name = QStringLiteral("users"),
        .SchemaSteps = {{QStringLiteral("Uzytkownicy"), RegisterUserSchemaSteps},
                        {QStringLiteral("UzytkownicySesje"), RegisterUserSessionSchemaSteps}},
        .ProgramFunctions = {},
        .Services = {},
        .WindowCommands = {UsersCommand()},
    });
}

// Domain model, indicators and calculations. The rights on contracts and
// payroll are this subsystem's: it builds the access records from them.
void RegisterIndicatorsModule(TModuleRegistry& registry)
{
    registry.Register({
        .Name = QStringLiteral("indicators"),
        .SchemaSteps = {{QStringLiteral("Wskazniki"), RegisterIndicatorSchemaSteps}},
        .ProgramFunctions = {{QStringLiteral("CIVIL_CONTRACTS"), RegisterCivilContractFunctions},
                             {QStringLiteral("EMPLOYMENT_CONTRACTS"), RegisterPayrollFunctions},
                             AppFunction(QStringLiteral("INDICATORS"), QStringLiteral("Wskaźniki"))},
        .Services =
            [](TPelvoSession& s) {
                if (!s.IndicatorRepository)
                    s.IndicatorRepository = std::make_shared<TIndicatorRepository>(s.Database.get());
                if (!s.Indicators)
                    s.Indicators = std::make_shared<TIndicatorService>(s.IndicatorRepository.get());
            },
        .WindowCommands = IndicatorsWindowCommands(),
    });
}

// Civil-law contracts: their tables, and the payroll repository, which owns
// the contract repository (the session's Contracts). Both rate providers ask
// the session for its indicator service when they are used.
void RegisterContractsModule(TModuleRegistry& registry)
{
    registry.Register({
        .Name = QStringLiteral("contracts"),
        .SchemaSteps = {{QStringLiteral("Umowy"), [](TDbMigrator& m) { RegisterCivilContractSchemaSteps(m); }}},
        .ProgramFunctions = {},
        .Services =
            [](TPelvoSession& s) {
                if (!s.Payroll) {
                    const TIndicatorServiceFunc indicators = [&s] { return s.Indicators.get(); };
                    s.Payroll = std::make_shared<TPayrollRepository>(
                        s.Database.get(), std::make_shared<TIndicatorPayrollRates>(indicators),
                        std::make_shared<TIndicatorContractRates>(indicators));
                }
                s.Contracts = &s.Payroll->Persons();
                if (s.Indicators)
                    s.Indicators->SetReach([&s] { return s.Payroll ? s.Payroll->LatestPaymentDate() : QDate(); });
            },
        .WindowCommands = ContractsWindowCommands(),
    });
}

// Payroll storage: its tables (the bonus and jubilee steps register first;
// the migrator orders the module's steps by number). The repository itself is
// made by the contracts module, which it owns.
void RegisterPayrollModule(TModuleRegistry& registry)
{
    registry.Register({
        .Name = QStringLiteral("payroll"),
        .SchemaSteps = {{QStringLiteral("Place"), RegisterPayrollBonusSchemaSteps},
                        {QStringLiteral("Place"), RegisterPayrollSchemaSteps}},
        .ProgramFunctions = {},
        .Services = {},
        .WindowCommands = PayrollWindowCommands(),
    });
}

// Payer declarations: the history of the sends to the e-Declarations gateway.
void RegisterDeclarationsModule(TModuleRegistry& registry)
{
    registry.Register({
        .Name = QStringLiteral("declarations"),
        .SchemaSteps = {{PayerSendsModule, RegisterPayerSendSchemaSteps}},
        .ProgramFunctions = {},
        .Services =
            [](TPelvoSession& s) {
                if (!s.PayerSends)
                    s.PayerSends = std::make_shared<TPayerSendRepository>(s.Database.get());
            },
        .WindowCommands = DeclarationsWindowCommands(),
    });
}

// Bank transfers: their tables and those of the white-list checker (which
// nothing constructs yet), the right on them, the repository and service of
// the session (without a white-list checker) and the window.
void RegisterTransfersModule(TModuleRegistry& registry)
{
    registry.Register({
        .Name = QStringLiteral("transfers"),
        .SchemaSteps = {{QStringLiteral("Przelewy"), RegisterTransferSchemaSteps},
                        {QStringLiteral("BialaLista"), RegisterWhiteListSchemaSteps}},
        .ProgramFunctions = {AppFunction(QStringLiteral("TRANSFERS"), QStringLiteral("Przelewy (pliki dla banku)"))},
        .Services = CreateTransferServices,
        .WindowCommands = {TransfersWindowCommand()},
    });
}

// Messages from the maker's server: their tables. The window and the
// notifier take their repository over the session's connection themselves.
void RegisterMessagesModule(TModuleRegistry& registry)
{
    registry.Register({
        .Name = QStringLiteral("messages"),
        .SchemaSteps = {{QStringLiteral("Wiadomosci"), RegisterMessageSchemaSteps}},
        .ProgramFunctions = {},
        .Services = {},
        .WindowCommands = {},
    });
}

void RegisterModules(TModuleRegistry& registry)
{
    RegisterCoreModule(registry);
    RegisterUsersModule(registry);
    RegisterIndicatorsModule(registry);
    RegisterContractsModule(registry);
    RegisterPayrollModule(registry);
    RegisterDeclarationsModule(registry);
    RegisterTransfersModule(registry);
    RegisterMessagesModule(registry);
    RegisterDbAdminModule(registry);
    RegisterPitModule(registry);
}
