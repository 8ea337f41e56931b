// From the program's start to its sign-in window on an existing database:
// the program functions, the user-interface set-up, the connections file
// read with its key derivation (600,000 PBKDF2 rounds), the connection, the
// schema check of an up-to-date database, the repositories and services, the
// user session lock, and the sign-in window made, set up as the program sets
// it up and shown. One iteration is one such start (the session is ended
// again outside the timing). The goal is under one second.
//
// A process keeps the connections file it read or wrote last and does not
// decipher the same bytes twice; before each start another connections file
// is written, so that every start derives the key once, as the first start of
// a new process does.

#include "app/uModuleRegistry.h"
#include "app/uPelvoSession.h"
#include "app/uStartupWindows.h"
#include "core/uDbMigrator.h"
#include "core/uLogTable.h"
#include "users/uPasswordHash.h"
#include "users/windows/uLoginForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_StartToSignInWindow(benchmark::State& state)
{
    QTemporaryDir dir;
    SetLogFileName(dir.filePath(QStringLiteral("bench.log")));
    TModuleRegistry modules;
    RegisterModules(modules);
    modules.RegisterSchemaSteps(TDbMigrator::Global());
    const QString config = dir.filePath(QStringLiteral("Pelvo_Polaczenia.dat"));
    QString error;
    if (!TPelvoApp::SaveConnection(config, TPelvoApp::LocalDatabaseParams(dir.filePath(QStringLiteral("Pelvo.db"))),
                                   error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    const TStartupWindows saved = StartupWindows();
    QElapsedTimer clock;
    qint64 shownAfter = -1;
    StartupWindows().Login = [&](TUserRepository* users, TUser&, const QString& title,
                                 const TLoginConfigureProc& configure) {
        TfrmLogin window;
        window.UseRepository(users);
        window.SetProgramTitle(title);
        if (configure)
            configure(&window);
        window.show();
        QCoreApplication::processEvents();
        shownAfter = clock.nsecsElapsed();
        return loCancelled;
    };
    const QString decoy = dir.filePath(QStringLiteral("Inny_Polaczenia.dat"));
    TPelvoSession session;
    auto start = [&] {
        QString decoyError;
        QFile::remove(decoy);
        TPelvoApp::SaveConnection(decoy, TPelvoApp::LocalDatabaseParams(dir.filePath(QStringLiteral("inna.db"))),
                                  decoyError);
        TPelvoApp::ClearSession(session);
        session.ConfigFileName = config;
        shownAfter = -1;
        clock.start();
        TPelvoApp::StartSession(session, modules);
        TPelvoApp::EndSession(session);
    };
    start();  // the first start makes the database and the administrator
    for (auto _ : state) {
        start();
        if (shownAfter < 0) {
            state.SkipWithError("the sign-in window was not reached");
            break;
        }
        state.SetIterationTime(double(shownAfter) / 1e9);
    }
    StartupWindows() = saved;
    SetLogFileName(QString());
}
BENCHMARK(BM_StartToSignInWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
