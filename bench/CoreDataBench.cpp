// The program's start up to a prepared database.
//
// - A fresh SQLite database brought up to date by every schema step the
//   program registers (in process, own registry).
// - The start in process: connect, schema steps, program settings, users
//   with the default administrator, companies; on a fresh and on an up-to-date
//   database. The administrator's password hash is made with the smallest
//   accepted PBKDF2 count, so this is the start apart from key derivation.
// - The real program run as a process (./Pelvo), first and second start; this
//   includes the PBKDF2 derivations of the connections file (600,000 rounds
//   per read or write) and of the administrator's password.

#include "app/uModuleRegistry.h"
#include "app/uPelvoSession.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uLogTable.h"
#include "core/uProgramParameters.h"
#include "users/uPasswordHash.h"
#include "users/uUserRepository.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

void EnsureApplication()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "pelvo_bench";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
}

TDbMigrator& ProgramSteps()
{
    static TDbMigrator* m = [] {
        auto* r = new TDbMigrator;
        TModuleRegistry modules;
        RegisterModules(modules);
        modules.RegisterSchemaSteps(*r);
        return r;
    }();
    return *m;
}

// Connect and run every schema step, then what PrepareDatabase creates.
bool StartInProcess(const QString& file, std::string& error)
{
    TdmDatabase db;
    if (!db.Connect(TPelvoApp::LocalDatabaseParams(file))) {
        error = db.LastError().toStdString();
        return false;
    }
    QString e;
    if (!ProgramSteps().Migrate(&db, e)) {
        error = e.toStdString();
        return false;
    }
    SetLogConnection(db.Connection());
    TUserRepository users(&db);
    users.EnsureDefaultAdmin();
    TProgramParameters parameters(&db);
    TCompanyRepository companies(&db);
    benchmark::DoNotOptimize(parameters.Exists(QStringLiteral("kopia_automatyczna")));
    ReleaseLogConnection(db.ConnectionName());
    return true;
}

void BM_FreshDatabaseAllSchemaSteps(benchmark::State& state)
{
    EnsureApplication();
    QTemporaryDir dir;
    SetLogFileName(dir.filePath(QStringLiteral("bench.log")));
    const QString file = dir.filePath(QStringLiteral("Pelvo.db"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(file);
        state.ResumeTiming();
        TdmDatabase db;
        db.Connect(TPelvoApp::LocalDatabaseParams(file));
        QString error;
        if (!ProgramSteps().Migrate(&db, error))
            state.SkipWithError(error.toStdString().c_str());
    }
    state.counters["steps"] = ProgramSteps().Count();
    SetLogFileName(QString());
}
BENCHMARK(BM_FreshDatabaseAllSchemaSteps)->Unit(benchmark::kMillisecond);

void BM_StartApartFromKeyDerivation(benchmark::State& state)
{
    EnsureApplication();
    const bool fresh = state.range(0) != 0;
    QTemporaryDir dir;
    SetLogFileName(dir.filePath(QStringLiteral("bench.log")));
    SetPasswordHashIterations(MinPasswordHashIterations);
    const QString file = dir.filePath(QStringLiteral("Pelvo.db"));
    std::string error;
    if (!fresh && !StartInProcess(file, error))
        state.SkipWithError(error.c_str());
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            QFile::remove(file);
            state.ResumeTiming();
        }
        if (!StartInProcess(file, error))
            state.SkipWithError(error.c_str());
    }
    SetPasswordHashIterations(DefaultPasswordHashIterations);
    SetLogFileName(QString());
}
BENCHMARK(BM_StartApartFromKeyDerivation)->Arg(1)->Arg(0)->ArgNames({"fresh"})->Unit(benchmark::kMillisecond);

// The program itself, run headless with its own home folder. Its connections
// file and log lie beside the executable and are removed around each run.
void BM_ProgramProcessStart(benchmark::State& state)
{
    EnsureApplication();
    const bool fresh = state.range(0) != 0;
    const QString exe = QStringLiteral(PELVO_EXECUTABLE);
    if (!QFileInfo::exists(exe)) {
        state.SkipWithError("build the pelvo target first");
        return;
    }
    const QString folder = QFileInfo(exe).absolutePath();
    const QString config = QDir(folder).filePath(QStringLiteral("Pelvo_Polaczenia.dat"));
    const QString log = QDir(folder).filePath(QStringLiteral("Pelvo.log"));
    if (QFile::exists(config)) {
        state.SkipWithError("the executable's folder already holds a connections file; it is left alone");
        return;
    }
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    auto run = [&] {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(exe, QStringList());
        p.waitForFinished(60000);
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    if (!fresh && !run())
        state.SkipWithError("the program did not start");
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            QFile::remove(config);
            QDir(home.path()).removeRecursively();
            QDir().mkpath(home.path());
            state.ResumeTiming();
        }
        if (!run())
            state.SkipWithError("the program did not start");
    }
    QFile::remove(config);
    QFile::remove(log);
}
BENCHMARK(BM_ProgramProcessStart)->Arg(1)->Arg(0)->ArgNames({"fresh"})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
