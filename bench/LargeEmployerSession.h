#pragma once
// The program as a clerk of the large employer has it, for the benchmarks of
// its windows: a copy of the company's file in a folder of its own, the
// program's session over it (schema check, repositories and services, the
// administrator signed in, the company selected), and the program's main
// window shown, whose module commands open the windows as tabs of its host.
// Only the front tab is visible; the others are hidden, as on the clerk's
// screen.
//
// The program answers again when its command has returned and the event loop
// has nothing left to do (RunUntilIdle): windows may read their data again
// after the command that changed it.

#include "app/uModuleRegistry.h"
#include "app/uPelvoSession.h"

#include <QStringList>
#include <QWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

class TfrmPelvoMain;
class QWidget;

// Runs the event loop until nothing is pending: posted events (queued calls,
// zero-time single shots, deferred deletions) and timers that are due. False
// when the program never came to rest within a minute (a timer that fires
// without end): the benchmark then stops with that reason.
bool RunUntilIdle();

// The module registry, the session record and what the program writes beside
// its database (log, user settings) in a folder of its own, for one use; the
// session is ended and the program-wide settings restored on destruction.
struct TLargeEmployerSessionScope {
    TLargeEmployerSessionScope();
    ~TLargeEmployerSessionScope();
    TLargeEmployerSessionScope(const TLargeEmployerSessionScope&) = delete;
    TLargeEmployerSessionScope& operator=(const TLargeEmployerSessionScope&) = delete;

    QTemporaryDir Dir;
    TModuleRegistry Modules;
    TPelvoSession Session;
};

// Connects the session to the SQLite file (made when missing) and prepares
// it as the program's start does; false with the reason.
bool OpenProgramSession(TPelvoSession& session, const TModuleRegistry& modules, const QString& file, QString& error);

// The memory map of the last database OpenProgramSession opened, in bytes
// (PRAGMA mmap_size; 0: read through the page cache alone, -1: none opened).
qint64 DatabaseMappedBytes();

// The main window's commands that open the module windows as tabs.
const QStringList& ModuleWindowCommands();
// The eight module windows a clerk with two screens keeps side by side:
// persons, payroll lists, absences, PPK, "ZUS i PIT płatnika", deductions,
// bonuses and jubilee awards.
const QStringList& SideBySideCommands();

class TLargeEmployerProgram {
public:
    // Check Failure() after construction: empty when the program is ready.
    TLargeEmployerProgram();
    ~TLargeEmployerProgram();
    TLargeEmployerProgram(const TLargeEmployerProgram&) = delete;
    TLargeEmployerProgram& operator=(const TLargeEmployerProgram&) = delete;

    // Why the program could not be made ready, or what went wrong since:
    // a dialog nobody expected (answered with its default button), a
    // command that opened nothing, a loop that never came to rest.
    QString Failure() const;

    TPelvoSession& Session() { return FScope->Session; }
    TfrmPelvoMain* Main() const { return FMain.get(); }
    // The copy of the company's file this program works on.
    QString DatabaseFile() const;

    // The command as the ribbon runs it, then the loop until idle; the
    // window of the front tab afterwards (null, with the failure recorded,
    // when none).
    QWidget* Run(const QString& command);
    template <typename TForm>
    TForm* Open(const QString& command)
    {
        auto* form = qobject_cast<TForm*>(Run(command));
        if (!form)
            Fail(QStringLiteral("Polecenie %1 nie otworzyło oczekiwanego okna.").arg(command));
        return form;
    }
    // Every module window as a tab, `front` opened last so that it is the
    // one shown.
    void OpenEveryModuleWindow(const QString& front);
    // The windows of SideBySideCommands() undocked, each a window of its own
    // at desktop size and all of them visible, `front` opened last.
    void OpenSideBySide(const QString& front);
    // Closes every module window and lets the deletions happen.
    void CloseModuleWindows();
    void Fail(const QString& reason);

private:
    std::unique_ptr<TLargeEmployerSessionScope> FScope;
    std::unique_ptr<TfrmPelvoMain> FMain;
    QStringList FFailures;
};

// Stops the benchmark with what went wrong in the program, if anything did.
// Each run tells whether its database was memory-mapped (`mmap_MB`).
inline bool SkipOnFailure(benchmark::State& state, const TLargeEmployerProgram& program)
{
    state.counters["mmap_MB"] = double(DatabaseMappedBytes()) / (1024 * 1024);
    if (program.Failure().isEmpty())
        return false;
    state.SkipWithError(program.Failure().toStdString().c_str());
    return true;
}
