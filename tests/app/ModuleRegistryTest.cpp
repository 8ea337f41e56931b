// The registry through which every subsystem joins the program: what it
// records once, and the order in which the schema modules run.
#include "app/uModuleRegistry.h"
#include "app/uPelvoSession.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uLogTable.h"
#include "tests/common/ExpectError.h"
#include "users/uUser.h"
#include "tests/common/TestLog.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString S(const char16_t* s) { return QString::fromUtf16(s); }

// Stand-in steps of a schema module that has not joined the program yet.
TSchemaSteps StandInSteps(const QString& module, const QList<int>& versions)
{
    return {module, [module, versions](TDbMigrator& m) {
                for (int version : versions)
                    m.AddProc(module, version, QStringLiteral("Krok zastępczy"), [](TdmDatabase&) {});
            }};
}

// A subsystem that brings schema steps only.
TSubsystemModule StandInModule(const QString& name, const QList<TSchemaSteps>& steps)
{
    return {.Name = name, .SchemaSteps = steps};
}

QList<int> Range(int first, int last)
{
    QList<int> list;
    for (int v = first; v <= last; ++v)
        list << v;
    return list;
}

// A fresh SQLite database in a temporary folder, with the log in it.
class RegistryDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SetLogFileName(Dir.filePath(QStringLiteral("Pelvo.log")));
        ASSERT_TRUE(Db.Connect(TPelvoApp::LocalDatabaseParams(Dir.filePath(QStringLiteral("Pelvo.db")))));
    }
    void TearDown() override { SetLogFileName(TestMainLogFile()); }
    // "Module|version" of every recorded step, in the order the steps ran.
    QStringList RecordedSteps()
    {
        QStringList steps;
        QSqlQuery q = Db.OpenQuery(QStringLiteral("SELECT modul, wersja FROM wersja_bazy ORDER BY id"));
        while (q.next())
            steps << q.value(QStringLiteral("modul")).toString() + u'|' + q.value(QStringLiteral("wersja")).toString();
        return steps;
    }
    // The modules of the recorded steps, each once, in run order; fails when
    // a module's versions do not rise.
    QStringList RecordedModules()
    {
        QStringList modules;
        int lastVersion = 0;
        for (const QString& step : RecordedSteps()) {
            const QString module = step.section(u'|', 0, 0);
            const int version = step.section(u'|', 1).toInt();
            if (modules.isEmpty() || modules.last() != module) {
                EXPECT_FALSE(modules.contains(module)) << "module run twice: " << module.toStdString();
                modules << module;
            } else {
                EXPECT_GT(version, lastVersion) << step.toStdString();
            }
            lastVersion = version;
        }
        return modules;
    }

    QTemporaryDir Dir;
    TdmDatabase Db;
};

TEST_F(RegistryDatabaseTest, ProgramSchemaModulesRunInTheFixedModuleOrder)
{
    TModuleRegistry registry;
    RegisterModules(registry);
    TDbMigrator migrator;
    registry.RegisterSchemaSteps(migrator);
    // Every module that brings steps, in the fixed order of the program; the
    // subsystems that are built so far are all among them.
    QStringList expected;
    for (const QString& module : TModuleRegistry::SchemaModuleOrder())
        for (const TSubsystemModule& subsystem : registry.Modules())
            if (std::any_of(subsystem.SchemaSteps.begin(), subsystem.SchemaSteps.end(),
                            [&](const TSchemaSteps& steps) { return steps.Module == module; }) &&
                !expected.contains(module))
                expected << module;
    for (const char* module : {"Log", "Uzytkownicy", "Firmy", "UzytkownicySesje", "ParametryProgramu", "Wskazniki",
                               "Umowy", "Place", "Przelewy", "Platnik", "BialaLista", "Wiadomosci", "Schematy"})
        EXPECT_TRUE(expected.contains(QString::fromLatin1(module))) << module;
    QStringList upperCased;
    for (const QString& module : expected)
        upperCased << module.toUpper();
    EXPECT_EQ(migrator.ModuleOrder(), upperCased);
    QString error;
    ASSERT_TRUE(migrator.Migrate(&Db, error)) << error.toStdString();
    EXPECT_EQ(RecordedModules(), expected);
    EXPECT_EQ(RecordedSteps().size(), migrator.Count());
}

TEST_F(RegistryDatabaseTest, LaterModulesRunInTheTableOrderAndPayrollStepsInterleaveByNumber)
{
    TModuleRegistry registry;
    // Registered out of the table's order on purpose; the payroll's steps
    // come from two places, the bonus storage's first.
    registry.Register(StandInModule(
        QStringLiteral("payroll"), {StandInSteps(QStringLiteral("Place"), {13, 14, 19}),
                                    StandInSteps(QStringLiteral("Place"), Range(1, 11) + Range(15, 18) + QList{20})}));
    registry.Register(StandInModule(QStringLiteral("messages"), {StandInSteps(QStringLiteral("Wiadomosci"), {1})}));
    registry.Register(StandInModule(QStringLiteral("contracts"), {StandInSteps(QStringLiteral("Umowy"), Range(1, 7))}));
    RegisterModules(registry);
    registry.Register(StandInModule(QStringLiteral("declarations"), {StandInSteps(QStringLiteral("Platnik"), {1})}));
    TDbMigrator migrator;
    registry.RegisterSchemaSteps(migrator);
    QString error;
    ASSERT_TRUE(migrator.Migrate(&Db, error)) << error.toStdString();

    EXPECT_EQ(RecordedModules(), TModuleRegistry::SchemaModuleOrder());
    QStringList payroll = RecordedSteps().filter(QRegularExpression(QStringLiteral("^Place\\|")));
    QStringList expected;
    for (int v : Range(1, 11) + Range(13, 20))
        expected << QStringLiteral("Place|%1").arg(v);
    EXPECT_EQ(payroll, expected);
}

TEST_F(RegistryDatabaseTest, RegisteringTwiceIsHarmless)
{
    TModuleRegistry registry;
    RegisterModules(registry);
    const qsizetype subsystems = registry.Modules().size();
    RegisterModules(registry);
    RegisterIndicatorsModule(registry);
    EXPECT_EQ(registry.Modules().size(), subsystems);

    // Schema steps: the same steps put in twice, or by a second registry,
    // add nothing (a duplicate step would raise).
    TDbMigrator migrator;
    registry.RegisterSchemaSteps(migrator);
    const int steps = migrator.Count();
    registry.RegisterSchemaSteps(migrator);
    TModuleRegistry other;
    RegisterModules(other);
    other.RegisterSchemaSteps(migrator);
    EXPECT_EQ(migrator.Count(), steps);

    // Program functions: registered once, in the order of the rights windows;
    // a function the catalogue knows already is left as it is.
    ClearAppFunctions();
    RegisterAppFunction(QStringLiteral("TRANSFERS"), QStringLiteral("Przelewy"), QStringLiteral("Inna"), {upView});
    const QString group = QString::fromUtf16(TPelvoApp::FunctionGroup);
    registry.RegisterProgramFunctions(group);
    registry.RegisterProgramFunctions(group);
    struct Row {
        const char16_t* Code;
        const char16_t* Caption;
        const char16_t* Group;
        TUserPermissions Available;
    };
    const TUserPermissions withSend = DefaultAppFunctionPermissions | TUserPermissions{upSend};
    const Row rows[] = {
        {u"TRANSFERS", u"Przelewy", u"Inna", {upView}},
        {u"COMPANIES", u"Firmy - dodawanie firm i zmiana ich danych", u"Pelvo i płace", {upView, upAdd, upEdit}},
        {u"CIVIL_CONTRACTS", u"Umowy zlecenia i o dzieło (wykonawcy, umowy, rachunki)", u"Pelvo i płace",
         DefaultAppFunctionPermissions},
        {u"CIVIL_CONTRACT_DECLARATIONS", u"Umowy - ZUS i PIT płatnika (zgłoszenia, RCA, PIT-4R, PIT-8AR, PIT-11)",
         u"Pelvo i płace", withSend},
        {u"EMPLOYMENT_CONTRACTS", u"Pelvo - pracownicy i umowy o pracę", u"Pelvo i płace",
         DefaultAppFunctionPermissions},
        {u"PAYROLLS", u"Płace - listy płac", u"Pelvo i płace", DefaultAppFunctionPermissions},
        {u"INDICATORS", u"Wskaźniki", u"Pelvo i płace", DefaultAppFunctionPermissions},
    };
    const QList<TAppFunction> catalogue = AppFunctions();
    ASSERT_EQ(catalogue.size(), qsizetype(std::size(rows)));
    for (qsizetype i = 0; i < catalogue.size(); ++i) {
        SCOPED_TRACE(catalogue[i].Code.toStdString());
        EXPECT_EQ(catalogue[i].Code, S(rows[i].Code));
        EXPECT_EQ(catalogue[i].Caption, S(rows[i].Caption));
        EXPECT_EQ(catalogue[i].Group, S(rows[i].Group));
        EXPECT_EQ(catalogue[i].Available, rows[i].Available);
    }
    ClearAppFunctions();
    registry.RegisterProgramFunctions(group);
    EXPECT_EQ(AppFunctions().last().Code, QStringLiteral("TRANSFERS"));
    ClearAppFunctions();

    // Services: a second run keeps the objects of the first.
    TPelvoSession session;
    session.Database = std::shared_ptr<TdmDatabase>(&Db, [](TdmDatabase*) {});
    registry.CreateServices(session);
    ASSERT_TRUE(session.Companies && session.IndicatorRepository && session.Indicators);
    const TPelvoSession first = session;
    registry.CreateServices(session);
    EXPECT_EQ(session.Companies, first.Companies);
    EXPECT_EQ(session.IndicatorRepository, first.IndicatorRepository);
    EXPECT_EQ(session.Indicators, first.Indicators);
    ASSERT_TRUE(session.Payroll);
    EXPECT_EQ(session.Payroll, first.Payroll);
    EXPECT_EQ(session.Contracts, &session.Payroll->Persons());

    // Window commands: the first row of each command answers it.
    const qsizetype before = registry.WindowCommands().size();
    EXPECT_FALSE(registry.FindWindowCommand(QStringLiteral("OKNO")));
    int run = 0;
    const QString command = QStringLiteral("OKNO");
    auto row = [&](int value) {
        return TWindowCommand{.Command = command, .Execute = [&run, value](const TModuleWindowContext&) {
                                  run = value;
                                  return true;
                              }};
    };
    registry.Register({.Name = QStringLiteral("a"), .WindowCommands = {row(1)}});
    registry.Register({.Name = QStringLiteral("b"), .WindowCommands = {row(2)}});
    ASSERT_EQ(registry.WindowCommands().size(), before + 1);
    const TWindowCommand* found = registry.FindWindowCommand(command);
    ASSERT_TRUE(found && found->Execute);
    EXPECT_FALSE(found->Window);
    EXPECT_TRUE(found->Execute(TModuleWindowContext{}));
    EXPECT_EQ(run, 1);
}

TEST(ModuleRegistry, RefusesWhatWouldBreakTheModuleOrder)
{
    TModuleRegistry registry;
    ExpectErrorMessage<EArgumentException>([&] { registry.Register({.Name = QStringLiteral("  ")}); },
                                           S(u"Podaj nazwę rejestrowanego podsystemu programu."));
    ExpectErrorMessage<EArgumentException>(
        [&] { registry.Register(StandInModule(QStringLiteral("kadry"), {StandInSteps(QStringLiteral("Kadry"), {})})); },
        S(u"Podsystem kadry: moduł schematu \"Kadry\" nie ma miejsca w kolejności modułów programu."));
    EXPECT_TRUE(registry.Modules().isEmpty());

    // Steps put under another name than the one given would run out of order.
    const TSchemaSteps misnamed{QStringLiteral("Przelewy"), StandInSteps(QStringLiteral("Przelew"), {1}).Register};
    registry.Register(StandInModule(QStringLiteral("transfers"), {misnamed}));
    TDbMigrator migrator;
    ExpectErrorMessage<EInvalidOperation>([&] { registry.RegisterSchemaSteps(migrator); },
                                          S(u"Moduł schematu Przelewy nie zarejestrował żadnego kroku."));
}

}  // namespace
