#pragma once
// The schema-step registry. Every module that owns tables registers its
// numbered steps here (module name, version, description, and either SQL
// statements per database type or a procedure); the program registers all
// modules in one fixed order at start (app/uModuleRegistry.cpp), before the
// first connection. When a database is opened, Migrate runs every step that
// the table wersja_bazy does not record yet, module by module and version by
// version, each in a transaction of its own, and records it there.
//
// Several programs may open one fresh or outdated database at the same
// moment (two workstations on a shared SQL Server, two programs on one
// SQLite file). They take turns: the version table is made under the write
// lock, and each step reads the recorded steps again under the lock of its
// own transaction (SQLite's write lock, an application lock on SQL Server),
// so a step that another program ran meanwhile is skipped, not run twice.
//
//   void RegisterCompanySchemaSteps(TDbMigrator& m)
//   {
//       m.AddProc(u"Firmy"_s, 1, u"Tabela firm"_s, [](TdmDatabase& db) {
//           db.ExecSQL(u"CREATE TABLE firma (id "_s + SqlIdentityColumn(db) + ...);
//       });
//   }

#include "base/uException.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TdmDatabase;
struct TSqlDialect;

class EDbMigration : public Exception { using Exception::Exception; };

using TSqlStatements = QStringList;
// A step carried out in code; it receives the connection the run works on
// (a transaction is open on it).
using TDbMigrationProc = std::function<void(TdmDatabase&)>;

struct TDbMigration {
    QString Module;                 // trimmed, letter case kept
    qint32 Version = 0;             // at least 1
    QString Description;
    TSqlStatements SqlServer;
    TSqlStatements SQLite;
    TSqlStatements SqlServerCompact;
    TSqlStatements Common;
    TDbMigrationProc Proc;

    // "MODULE|version"
    QString Key() const;
    // "%s v%d - %s"
    QString Text() const;
};

// One row of wersja_bazy: a step some program ran on the database.
struct TDbRecordedStep {
    QString Module;
    qint32 Version = 0;
};

class TDbMigrator {
public:
    TDbMigrator() = default;
    TDbMigrator(const TDbMigrator&) = delete;
    TDbMigrator& operator=(const TDbMigrator&) = delete;

    // The one registry of the program.
    static TDbMigrator& Global();

    // Registration (raises EDbMigration for an invalid step).
    void Add(const QString& module, qint32 version, const QString& description, const TSqlStatements& sqlServer,
             const TSqlStatements& sqlite);
    void Add(const QString& module, qint32 version, const QString& description, const TSqlStatements& sqlServer,
             const TSqlStatements& sqlite, const TSqlStatements& sqlServerCompact);
    void AddCommon(const QString& module, qint32 version, const QString& description,
                   const TSqlStatements& statements);
    void AddProc(const QString& module, qint32 version, const QString& description, TDbMigrationProc proc);
    // A step as another registry holds it (the steps of an earlier release).
    void AddStep(const TDbMigration& step) { Register(step); }

    int Count() const { return int(FMigrations.size()); }
    bool HasModule(const QString& module) const;
    void DeferModule(const QString& module);
    bool IsDeferred(const QString& module) const;
    // Module names upper-cased, in the order of their first registration.
    const QStringList& ModuleOrder() const { return FModuleOrder; }
    // All steps by module order, then version.
    QList<TDbMigration> SortedMigrations() const;

    // Creates wersja_bazy when missing, then the highest recorded version of
    // the module (0 when none). Raises on database errors.
    int CurrentVersion(TdmDatabase& db, const QString& module) const;
    // Step texts of every registered step that is neither recorded nor in a
    // deferred module, in run order. Raises on database errors, and
    // EDbMigration with the refusal of a newer database.
    void GetPending(TdmDatabase& db, QStringList& list) const;

    // The refusal of a database on which a newer program recorded a step of
    // a module this program registers, above the highest version it registers
    // for that module. Empty when none is recorded.
    QString NewerDatabaseRefusal(const QList<TDbRecordedStep>& recorded) const;
    // The steps wersja_bazy records.
    static QList<TDbRecordedStep> RecordedSteps(TdmDatabase& db);

    // Runs the pending steps of all modules but the deferred ones, after the
    // recorded steps were looked at: a database recording a step newer than
    // this program's is refused and nothing is written to it. True when
    // every pending step ran; false with a Polish message otherwise (steps
    // applied before a failing one stay applied). Never raises for these.
    bool Migrate(TdmDatabase* db, QString& error) const;
    // The same for one module (deferred or not).
    bool MigrateModule(TdmDatabase* db, const QString& module, QString& error) const;

    // The CREATE TABLE statement of wersja_bazy on this connection.
    static QString VersionTableSql(const TSqlDialect& d);
    // Makes sure wersja_bazy exists.
    static void EnsureVersionTable(TdmDatabase& db);
    // "USERDOMAIN\USERNAME" of the process (the system user where those are not set).
    static QString ExecutingUser();

private:
    void Register(TDbMigration step);
    bool Run(TdmDatabase* db, const QString& module, QString& error) const;
    // Runs the step and records it; false when another program on the same
    // database recorded it meanwhile (nothing is run then).
    bool Apply(TdmDatabase& db, const TDbMigration& step) const;

    QList<TDbMigration> FMigrations;
    QStringList FModuleOrder;
    QStringList FDeferred;
};

// The step of the module "Log": the table dziennik of the program log. The
// registry's own module registers it as the first module of the program.
void RegisterLogSchemaSteps(TDbMigrator& migrator);
// The CREATE TABLE statement of dziennik on this connection.
QString LogTableSql(const TSqlDialect& d);
