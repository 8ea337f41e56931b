/*
 * Upgrades a database's structure in numbered steps, grouped by module, and records each finished
 * step in the table wersja_bazy. Steps enter the registry through Register, which the Add calls
 * share, and have to be there before a run. Run makes sure the table exists, reads what it
 * records, refuses a database with a step newer than this program knows, and hands the missing
 * steps to Apply in the order of SortedMigrations. Apply does one step and its record in one
 * transaction under a lock, so programs that share a database take turns.
 */
#include "core/uDbMigrator.h"
#include "core/uDbApplicationLock.h"

#include "core/uDataModule.h"
#include "base/uLog.h"
#include "core/uSqlDialect.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QThread>
#include <QSet>
#include <QSysInfo>
#include <algorithm>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Spellings that differ in case or outer spaces name one module; the registry's comparisons go
// through this key.
QString ModuleKey(const QString& module) { return module.trimmed().toUpper(); }

// Identifies a step both in the registry and in rows read from wersja_bazy, so the two can be
// compared: module " Log " with version 1 gives "LOG|1".
QString StepKey(const QString& module, qint64 version)
{
    return ModuleKey(module) + u'|' + QString::number(version);
}

// Register relies on this to make a list of blank strings count as no list at all, so that
// StatementsFor falls back to another one.
TSqlStatements WithoutBlank(const TSqlStatements& statements)
{
    TSqlStatements result;
    for (const QString& s : statements)
        if (!s.trimmed().isEmpty())
            result << s;
    return result;
}


// Picks the first filled list, from the most specific to Common. A Compact database takes
// SqlServerCompact, then SqlServer, then Common; a step with only SqlServer and Common filled thus
// runs SqlServer there, but Common on SQLite. The result may be empty, which Apply checks. It is a
// reference into the step, so the step must outlive it.
const TSqlStatements& StatementsFor(const TDbMigration& step, TDbKind kind)
{
    switch (kind) {
    case TDbKind::SqlServerCompact:
        if (!step.SqlServerCompact.isEmpty())
            return step.SqlServerCompact;
        return step.SqlServer.isEmpty() ? step.Common : step.SqlServer;
    case TDbKind::SqlServer:
        return step.SqlServer.isEmpty() ? step.Common : step.SqlServer;
    case TDbKind::SQLite:
        return step.SQLite.isEmpty() ? step.Common : step.SQLite;
    default:
        return step.Common;
    }
}

}  // namespace

QString TDbMigration::Key() const
{
    return StepKey(Module, Version);
}

QString TDbMigration::Text() const
{
    return QStringLiteral("%1 v%2 - %3").arg(Module).arg(Version).arg(Description);
}

// Built at the first call, so code that registers steps during static initialisation finds the
// registry ready.
TDbMigrator& TDbMigrator::Global()
{
    static TDbMigrator registry;
    return registry;
}

// Every way of adding a step ends here. All checks come before the registry is changed, so a
// refused step leaves it as it was.
void TDbMigrator::Register(TDbMigration step)
{
    step.Module = step.Module.trimmed();
    if (step.Module.isEmpty())
        throw EDbMigration(QStringLiteral("Podaj nazwę modułu kroku migracji."));
    // The bar separates module and version in StepKey, so a module name may not hold one.
    if (step.Module.contains(u'|'))
        throw EDbMigration(QStringLiteral("Nazwa modułu \"%1\" nie może zawierać znaku \"%2\".")
                               .arg(step.Module, QStringLiteral("|")));
    if (step.Version < 1)
        throw EDbMigration(QStringLiteral("Moduł %1: numer wersji kroku musi być większy od zera (podano %2).")
                               .arg(step.Module)
                               .arg(step.Version));
    const QString key = step.Key();
    // Keys are compared, not names: "Log" version 1 and "LOG" version 1 are the same step, and the
    // second is refused.
    for (const TDbMigration& m : FMigrations)
        if (m.Key() == key)
            throw EDbMigration(QStringLiteral("Moduł %1: krok w wersji %2 jest już zarejestrowany.")
                                   .arg(step.Module)
                                   .arg(step.Version));
    step.SqlServer = WithoutBlank(step.SqlServer);
    step.SQLite = WithoutBlank(step.SQLite);
    step.SqlServerCompact = WithoutBlank(step.SqlServerCompact);
    step.Common = WithoutBlank(step.Common);
    // Tested after the blank statements are dropped, so a step whose lists hold only spaces is
    // refused too. A step with a Proc needs no statements.
    if (!step.Proc && step.SqlServer.isEmpty() && step.SQLite.isEmpty() && step.SqlServerCompact.isEmpty() &&
        step.Common.isEmpty())
        throw EDbMigration(
            QStringLiteral("Moduł %1 v%2: krok nie zawiera instrukcji.").arg(step.Module).arg(step.Version));
    // A module takes its place in the run order when its first step is registered; later steps of
    // it do not move it.
    const QString moduleKey = ModuleKey(step.Module);
    if (!FModuleOrder.contains(moduleKey))
        FModuleOrder << moduleKey;
    FMigrations.append(std::move(step));
}

void TDbMigrator::Add(const QString& module, qint32 version, const QString& description,
                      const TSqlStatements& sqlServer, const TSqlStatements& sqlite)
{
    Add(module, version, description, sqlServer, sqlite, TSqlStatements());
}

void TDbMigrator::Add(const QString& module, qint32 version, const QString& description,
                      const TSqlStatements& sqlServer, const TSqlStatements& sqlite,
                      const TSqlStatements& sqlServerCompact)
{
    TDbMigration step;
    step.Module = module;
    step.Version = version;
    step.Description = description;
    step.SqlServer = sqlServer;
    step.SQLite = sqlite;
    step.SqlServerCompact = sqlServerCompact;
    Register(std::move(step));
}

void TDbMigrator::AddCommon(const QString& module, qint32 version, const QString& description,
                            const TSqlStatements& statements)
{
    TDbMigration step;
    step.Module = module;
    step.Version = version;
    step.Description = description;
    step.Common = statements;
    Register(std::move(step));
}

void TDbMigrator::AddProc(const QString& module, qint32 version, const QString& description, TDbMigrationProc proc)
{
    TDbMigration step;
    step.Module = module;
    step.Version = version;
    step.Description = description;
    step.Proc = std::move(proc);
    Register(std::move(step));
}

// True once a step of the module is registered; deferring a module does not make it known here.
bool TDbMigrator::HasModule(const QString& module) const
{
    return FModuleOrder.contains(ModuleKey(module));
}

// A deferred module is passed over by Migrate and GetPending and runs only when MigrateModule
// names it. The module may be deferred before its steps are registered; a blank or repeated name
// changes nothing.
void TDbMigrator::DeferModule(const QString& module)
{
    const QString key = ModuleKey(module);
    if (!key.isEmpty() && !FDeferred.contains(key))
        FDeferred << key;
}

bool TDbMigrator::IsDeferred(const QString& module) const
{
    return FDeferred.contains(ModuleKey(module));
}

// Modules follow the order of their first registration, and inside a module versions ascend. Steps
// registered as A 2, B 1, A 1 come out as A 1, A 2, B 1, so a module may rely on the tables of one
// registered earlier.
QList<TDbMigration> TDbMigrator::SortedMigrations() const
{
    QList<TDbMigration> list = FMigrations;
    std::stable_sort(list.begin(), list.end(), [this](const TDbMigration& a, const TDbMigration& b) {
        const qsizetype ia = FModuleOrder.indexOf(ModuleKey(a.Module));
        const qsizetype ib = FModuleOrder.indexOf(ModuleKey(b.Module));
        if (ia != ib)
            return ia < ib;
        return a.Version < b.Version;
    });
    return list;
}

// The unique pair of modul and wersja lets a step be recorded once at most, whatever the programs
// do.
QString TDbMigrator::VersionTableSql(const TSqlDialect& db)
{
    return QStringLiteral("CREATE TABLE wersja_bazy (id ") + SqlIdentityColumn(db, false) +
           QStringLiteral(", modul ") + SqlStringType(db, 50) + QStringLiteral(" NOT NULL, wersja ") +
           SqlIntType(db) + QStringLiteral(" NOT NULL, opis ") + SqlStringType(db, 200) +
           QStringLiteral(", data_wykonania ") + SqlDateTimeType(db) + QStringLiteral(" NOT NULL, wykonal ") +
           SqlStringType(db, 100) + QStringLiteral(", CONSTRAINT uq_wersja_bazy_modul_wersja UNIQUE (modul, wersja))");
}

namespace {

// Programs that open one database at the same moment (two workstations on a
// shared SQL Server, two programs on one fresh SQLite file) must not change
// its structure at once. On SQLite the write transaction is enough (BEGIN
// IMMEDIATE takes the file's write lock); on SQL Server an application lock
// of the transaction keeps the second one waiting until the first commits.
void LockSchemaChanges(TdmDatabase& db)
{
    // Needs an open transaction, because on SQL Server the lock belongs to it and is released when
    // it ends.
    if (!IsSqlServer(db))
        return;
    // The wait is limited to 60000 ms, the minute the message speaks of. A negative code means the
    // lock was not obtained, and the exception keeps the caller from touching the structure.
    const int code = TakeApplicationLock(db, QStringLiteral("Qir_wersja_bazy"), TAppLockOwner::Transaction, 60000);
    if (code < 0)
        throw EDbMigration(QStringLiteral("Strukturę bazy danych aktualizuje teraz inny program i nie skończył w ciągu "
                                          "minuty. Uruchom program ponownie za chwilę."));
}

}  // namespace

void TDbMigrator::EnsureVersionTable(TdmDatabase& db)
{
    // The usual case, a table already there, ends here without a transaction or a lock.
    if (TableExists(db, QStringLiteral("wersja_bazy")))
        return;
    // Another program may be making it right now: look again under the lock.
    db.RunInTransaction([&db] {
        LockSchemaChanges(db);
        if (!TableExists(db, QStringLiteral("wersja_bazy")))
            db.ExecSQL(VersionTableSql(db.Dialect()));
    });
}

QString TDbMigrator::ExecutingUser()
{
    QString domain = qEnvironmentVariable("USERDOMAIN");
    if (domain.isEmpty())
        domain = QSysInfo::machineHostName();
    QString user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty())
        user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    // The effective user is looked up, the one whose rights the process has. An account without an
    // entry gives null, and the name then stays empty.
    if (user.isEmpty()) {
        // No variable names the user (a service, a container): ask the system.
        if (const passwd* pw = getpwuid(geteuid()))
            user = QString::fromLocal8Bit(pw->pw_name);
    }
    if (domain.isEmpty())
        return user;
    return domain + u'\\' + user;
}

int TDbMigrator::CurrentVersion(TdmDatabase& db, const QString& module) const
{
    EnsureVersionTable(db);
    return ReadInt(db.GetValue(QStringLiteral("SELECT MAX(wersja) FROM wersja_bazy WHERE modul = :modul"),
                               {{QStringLiteral("modul"), module.trimmed()}}));
}

namespace {

// Rows pass through StepKey like registered steps, so a module recorded in another letter case
// still counts as applied.
QSet<QString> AppliedKeys(TdmDatabase& db)
{
    QSet<QString> keys;
    TDbRow row = db.Select(QStringLiteral("SELECT modul, wersja FROM wersja_bazy"));
    while (row.Next())
        keys.insert(StepKey(row.Text(u"modul"), row.Int64(u"wersja")));
    row.Finish();
    return keys;
}

}  // namespace

// Returns an empty text when the database may be used, otherwise the message for the user. If this
// program knows Log up to version 1 and the database records Log 2 and Log 3, the message names
// Log v3 and the known version 1.
QString TDbMigrator::NewerDatabaseRefusal(const QList<TDbRecordedStep>& recorded) const
{
    // The highest version of every module this program knows. A module it
    // does not know at all is left alone: its tables are not this program's
    // to write (the tools and tests give a database modules of their own).
    QHash<QString, qint32> known;
    for (const TDbMigration& step : FMigrations) {
        // A module met for the first time starts at 0, below every version Register accepts, so
        // the first step always raises it.
        qint32& highest = known[ModuleKey(step.Module)];
        highest = std::max(highest, step.Version);
    }
    // The first such module in the program's order is named, at its newest step.
    const TDbRecordedStep* newest = nullptr;
    qsizetype newestOrder = 0;
    qint32 newestKnown = 0;
    for (const TDbRecordedStep& r : recorded) {
        const QString key = ModuleKey(r.Module);
        const auto it = known.constFind(key);
        // A recorded version equal to or below the highest known one is no obstacle, even if that
        // very step is not registered here.
        if (it == known.constEnd() || r.Version <= *it)
            continue;
        const qsizetype order = FModuleOrder.indexOf(key);
        // An earlier module wins over a later one; within one module the higher version wins. The
        // order of the rows read therefore does not affect the message.
        if (!newest || order < newestOrder || (order == newestOrder && r.Version > newest->Version)) {
            newest = &r;
            newestOrder = order;
            newestKnown = *it;
        }
    }
    if (!newest)
        return {};
    return QStringLiteral("Tę bazę danych zaktualizowała nowsza wersja programu Pelvo i Płace: zapisano w niej krok %1 "
                          "v%2, a ten program zna kroki tego modułu najwyżej do wersji %3. Ta wersja programu "
                          "zapisywałaby dane po staremu i mogłaby zniszczyć zmiany innych stanowisk, dlatego nie otwiera "
                          "tej bazy. Zaktualizuj program na tym stanowisku do wersji, której używają pozostałe "
                          "stanowiska, i uruchom go ponownie.")
        .arg(newest->Module.trimmed())
        .arg(newest->Version)
        .arg(newestKnown);
}

QList<TDbRecordedStep> TDbMigrator::RecordedSteps(TdmDatabase& db)
{
    QList<TDbRecordedStep> steps;
    TDbRow row = db.Select(QStringLiteral("SELECT modul, wersja FROM wersja_bazy"));
    while (row.Next())
        steps.append({row.Text(u"modul"), qint32(row.Int64(u"wersja"))});
    row.Finish();
    return steps;
}

// Lists what Migrate would run, in the same order and without deferred modules. It creates the
// version table if that is missing, and reports a newer database by an exception, where Run
// returns false with a text.
void TDbMigrator::GetPending(TdmDatabase& db, QStringList& list) const
{
    list.clear();
    EnsureVersionTable(db);
    const QList<TDbRecordedStep> recorded = RecordedSteps(db);
    if (const QString refusal = NewerDatabaseRefusal(recorded); !refusal.isEmpty())
        throw EDbMigration(refusal);
    QSet<QString> applied;
    for (const TDbRecordedStep& r : recorded)
        applied.insert(StepKey(r.Module, r.Version));
    for (const TDbMigration& step : SortedMigrations()) {
        if (IsDeferred(step.Module) || applied.contains(step.Key()))
            continue;
        list << step.Text();
    }
}

bool TDbMigrator::Migrate(TdmDatabase* db, QString& error) const
{
    return Run(db, QString(), error);
}

bool TDbMigrator::MigrateModule(TdmDatabase* db, const QString& module, QString& error) const
{
    // A blank name is refused here because Run takes an empty module to mean all modules that are
    // not deferred.
    const QString name = module.trimmed();
    if (name.isEmpty()) {
        error = QStringLiteral("Aktualizacja struktury bazy danych: podaj nazwę modułu.");
        return false;
    }
    return Run(db, name, error);
}

namespace {

bool IsSqliteBusy(const EDatabaseError& e)
{
    bool known = false;
    // SQLite's extended codes keep the basic code in the low byte: 517 (SQLITE_BUSY_SNAPSHOT) &
    // 0xff gives 5, SQLITE_BUSY. A code that is not a number leaves known false, and the error is
    // not taken for a busy file.
    const int code = e.NativeCode().trimmed().toInt(&known) & 0xff;
    return known && (code == SQLITE_BUSY || code == SQLITE_LOCKED);
}

// Another program upgrading the same SQLite file goes from step to step
// faster than the busy timeout's polls can slip in between, so a busy file
// is waited for here, up to a minute like the SQL Server lock.
template <typename F>
auto WaitingForOthers(TdmDatabase& db, const QString& what, F&& work) -> decltype(work())
{
    // The work may be run many times, so a failed try must leave nothing behind, in particular no
    // open transaction.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            return work();
        } catch (const EDatabaseError& e) {
            // Other errors, and other kinds of database, go to the caller at once. The time is
            // checked only after a failed try, so the whole wait can pass a minute by the length
            // of the last one.
            if (db.Kind() != TDbKind::SQLite || !IsSqliteBusy(e) || waited.elapsed() > 60000)
                throw;
            LogInfo(QStringLiteral("Aktualizacja struktury bazy danych czeka na inny program: ") + what);
            // Sleeps 50 to 249 ms; the random part keeps two waiting programs from retrying in
            // step.
            QThread::msleep(50 + QRandomGenerator::global()->bounded(200));
        }
    }
}

}  // namespace

// Stops at the first failure, with the reason in error and in the log. Steps finished before it
// stay committed and recorded, so the next run goes on from the one that failed.
bool TDbMigrator::Run(TdmDatabase* db, const QString& module, QString& error) const
{
    error.clear();
    if (!db || !db->IsConnected()) {
        error = QStringLiteral("Aktualizacja struktury bazy danych: brak połączenia z bazą.");
        return false;
    }
    // Apply starts and ends a transaction for each step, which must not mix with one the caller
    // has open.
    if (db->InTransaction()) {
        error = QStringLiteral("Aktualizacja struktury bazy danych nie może być wykonana w otwartej transakcji.");
        return false;
    }
    // Without this check an unknown module would match no step in the loop and the run would
    // report success.
    if (!module.isEmpty() && !HasModule(module)) {
        error = QStringLiteral("Aktualizacja struktury bazy danych: moduł %1 nie ma zarejestrowanych kroków.")
                    .arg(module);
        return false;
    }
    try {
        WaitingForOthers(*db, QStringLiteral("wersja_bazy"), [&] { EnsureVersionTable(*db); });
    } catch (const std::exception& e) {
        error = QStringLiteral("Nie można utworzyć tabeli wersji bazy danych: ") + ExceptionMessage(e);
        LogError(error);
        return false;
    }
    QList<TDbRecordedStep> recorded;
    try {
        recorded = WaitingForOthers(*db, QStringLiteral("wersja_bazy"), [&] { return RecordedSteps(*db); });
    } catch (const std::exception& e) {
        error = QStringLiteral("Nie można odczytać tabeli wersji bazy danych: ") + ExceptionMessage(e);
        LogError(error);
        return false;
    }
    // A newer program changed this database: a step it made may mean rows
    // are written another way now (a version column, a new table), and this
    // program, writing the old way, would undo other workstations' changes.
    // Nothing is run then, not even the steps this program still misses.
    error = NewerDatabaseRefusal(recorded);
    // The refusal covers all modules this program knows, also when only one was asked for. An
    // empty text leaves error empty, as a successful run returns it.
    if (!error.isEmpty()) {
        LogError(error);
        return false;
    }
    QSet<QString> applied;
    for (const TDbRecordedStep& r : recorded)
        applied.insert(StepKey(r.Module, r.Version));
    const QString moduleKey = ModuleKey(module);
    for (const TDbMigration& step : SortedMigrations()) {
        // A module asked for by name runs even if it is deferred; deferral counts only in a run of
        // all modules.
        if (!module.isEmpty()) {
            if (ModuleKey(step.Module) != moduleKey)
                continue;
        } else if (IsDeferred(step.Module)) {
            continue;
        }
        if (applied.contains(step.Key()))
            continue;
        try {
            // Apply returns false when another program has done the step in the meantime. That is
            // as good as done, so the result is not looked at.
            WaitingForOthers(*db, step.Text(), [&] { return Apply(*db, step); });
        } catch (const std::exception& e) {
            error = QStringLiteral("Aktualizacja struktury bazy danych przerwana na kroku %1: %2")
                        .arg(step.Text(), ExceptionMessage(e));
            LogError(error);
            return false;
        }
    }
    return true;
}

// Returns true when the step was run here and false when it was found already recorded; failures
// come out as exceptions.
bool TDbMigrator::Apply(TdmDatabase& db, const TDbMigration& step) const
{
    const TSqlStatements& statements = StatementsFor(step, db.Kind());
    // Checked before the transaction starts, so a step with nothing for this kind of database is
    // not recorded as done.
    if (!step.Proc && statements.isEmpty())
        throw EDbMigration(QStringLiteral("Brak instrukcji dla typu bazy \"%1\".").arg(DatabaseTypeName(db)));
    db.StartTransaction();
    try {
        // The applied steps were read before the run; another program on the
        // same database may have run this step since. Read them again under
        // the write lock, which holds until this step commits.
        LockSchemaChanges(db);
        // Nothing has been written yet; the rollback only ends the transaction and frees the lock.
        if (AppliedKeys(db).contains(step.Key())) {
            db.Rollback();
            return false;
        }
        // A Proc takes precedence over statement lists. It works inside this transaction and must
        // not commit or roll back itself, or its changes would part from the record below.
        if (step.Proc) {
            step.Proc(db);
        } else {
            for (const QString& sql : statements)
                db.ExecSQL(sql);
        }
        // The record shares the transaction with the changes: on SQL Server and SQLite, where
        // structure changes can be rolled back, a failure undoes both and the step stays pending.
        db.ExecSQL(QStringLiteral("INSERT INTO wersja_bazy (modul, wersja, opis, data_wykonania, wykonal) "
                                  "VALUES (:modul, :wersja, :opis, :data_wykonania, :wykonal)"),
                   {{QStringLiteral("modul"), step.Module},
                    {QStringLiteral("wersja"), int(step.Version)},
                    {QStringLiteral("opis"), step.Description},
                    {QStringLiteral("data_wykonania"), QDateTime::currentDateTime()},
                    {QStringLiteral("wykonal"), ExecutingUser()}});
        db.Commit();
    } catch (...) {
        // The rollback has to come before the exception leaves, since WaitingForOthers may call
        // Apply again and that starts a new transaction.
        db.Rollback();
        throw;
    }
    LogInfo(QStringLiteral("Zaktualizowano strukturę bazy danych: ") + step.Text());
    return true;
}

// Only czas and poziom must be given by the writer of a row; program, komputer, uzytkownik_windows
// and tresc may stay null.
QString LogTableSql(const TSqlDialect& db)
{
    return QStringLiteral("CREATE TABLE dziennik (id ") + SqlIdentityColumn(db, true) + QStringLiteral(", czas ") +
           SqlDateTimeType(db) + QStringLiteral(" NOT NULL, poziom ") + SqlStringType(db, 20) +
           QStringLiteral(" NOT NULL, program ") + SqlStringType(db, 100) + QStringLiteral(", komputer ") +
           SqlStringType(db, 100) + QStringLiteral(", uzytkownik_windows ") + SqlStringType(db, 100) +
           QStringLiteral(", tresc ") + SqlTextType(db) + u')';
}

// Only registers the step; the table is made when a run reaches it.
void RegisterLogSchemaSteps(TDbMigrator& migrator)
{
    migrator.AddProc(QStringLiteral("Log"), 1, QStringLiteral("Tabela logu programu"), [](TdmDatabase& db) {
        // If the table is already there, neither it nor an index is touched, but the normal return
        // still lets Apply record version 1, so the step is not tried again.
        if (TableExists(db, QStringLiteral("dziennik")))
            return;
        db.ExecSQL(LogTableSql(db.Dialect()));
        db.ExecSQL(QStringLiteral("CREATE INDEX ix_dziennik_czas ON dziennik (czas)"));
    });
}
