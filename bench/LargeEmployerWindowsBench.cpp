// The module windows of the large employer (LargeEmployerCompany.h) opened
// through the main window's commands as tabs of its host, each with no other
// module window open, and the month changed on the ZUS tab of "ZUS i PIT
// płatnika". An iteration ends when the program answers again: the command
// has returned and the event loop is idle. The window is closed again
// outside the measured time.

#include "LargeEmployerSession.h"

#include "declarations/windows/uPayerDeclarationsForm.h"
#include "payroll/windows/bonuses/uJubileeForm.h"
#include "payroll/windows/uAbsencesForm.h"
#include "ppk/windows/uPpkForm.h"

#include <QComboBox>
#include <QTabWidget>
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace {

// `count` tells how much the opened window shows, for the counter `what`.
template <typename TForm>
void OpenWindow(benchmark::State& state, const QString& command, const char* what,
                const std::function<qsizetype(TForm*)>& count)
{
    TLargeEmployerProgram program;
    if (SkipOnFailure(state, program))
        return;
    qsizetype shown = 0;
    for (auto _ : state) {
        TForm* form = program.Open<TForm>(command);
        state.PauseTiming();
        if (form)
            shown = count(form);
        program.CloseModuleWindows();
        state.ResumeTiming();
    }
    state.counters[what] = double(shown);
    SkipOnFailure(state, program);
}

void BM_LargeEmployerOpenDeclarations(benchmark::State& state)
{
    OpenWindow<TfrmPayerDeclarations>(state, PelvoCommand::Declarations, "insured",
                                      [](TfrmPayerDeclarations* w) { return w->Zus().Reports.size(); });
}
BENCHMARK(BM_LargeEmployerOpenDeclarations)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LargeEmployerOpenAbsences(benchmark::State& state)
{
    OpenWindow<TfrmAbsences>(state, PelvoCommand::Absences, "absences",
                             [](TfrmAbsences* w) { return w->Items().size(); });
}
BENCHMARK(BM_LargeEmployerOpenAbsences)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LargeEmployerOpenPpk(benchmark::State& state)
{
    OpenWindow<TfrmPpk>(state, PelvoCommand::Ppk, "members", [](TfrmPpk* w) { return w->Members().size(); });
}
BENCHMARK(BM_LargeEmployerOpenPpk)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LargeEmployerOpenJubilee(benchmark::State& state)
{
    OpenWindow<TfrmJubilee>(state, PelvoCommand::Jubilee, "employees",
                            [](TfrmJubilee* w) { return w->Employees().size(); });
}
BENCHMARK(BM_LargeEmployerOpenJubilee)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The ZUS tab opens on the month before today's; the clerk picks the month
// before that and back again, each a month of 2,000 insured on an approved
// list (within one year, so that the month combo alone changes).
void BM_LargeEmployerDeclarationsZusMonth(benchmark::State& state)
{
    TLargeEmployerProgram program;
    if (SkipOnFailure(state, program))
        return;
    auto* form = program.Open<TfrmPayerDeclarations>(PelvoCommand::Declarations);
    if (SkipOnFailure(state, program))
        return;
    QComboBox* months = form->ZusMonthCombo();
    const int opened = months->currentIndex();
    const int other = opened > 0 ? opened - 1 : opened + 1;
    int i = 0;
    for (auto _ : state) {
        months->setCurrentIndex(++i % 2 ? other : opened);
        if (!RunUntilIdle())
            program.Fail(QStringLiteral("Program nie przestał pracować po zmianie miesiąca."));
    }
    state.counters["insured"] = double(form->Zus().Reports.size());
    SkipOnFailure(state, program);
}
BENCHMARK(BM_LargeEmployerDeclarationsZusMonth)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

// The "Przelewy" tab of "ZUS i PIT płatnika" shown for the first time, the
// window opened on its ZUS tab outside the measured time: the tab reads the
// payments of the month before today's, the ZUS month built afresh.
void BM_LargeEmployerDeclarationsPaymentsTab(benchmark::State& state)
{
    TLargeEmployerProgram program;
    if (SkipOnFailure(state, program))
        return;
    qsizetype shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* form = program.Open<TfrmPayerDeclarations>(PelvoCommand::Declarations);
        int payments = -1;
        for (int i = 0; form && i < form->Tabs()->count(); ++i)
            if (form->Tabs()->tabText(i).remove(u'&') == QStringLiteral("Przelewy"))
                payments = i;
        if (payments < 0) {
            program.Fail(QStringLiteral("Okno nie ma zakładki „Przelewy”."));
            break;
        }
        state.ResumeTiming();
        form->Tabs()->setCurrentIndex(payments);
        if (!RunUntilIdle())
            program.Fail(QStringLiteral("Program nie przestał pracować po pokazaniu zakładki."));
        state.PauseTiming();
        shown = form->Payments().size();
        program.CloseModuleWindows();
        state.ResumeTiming();
    }
    state.counters["payments"] = double(shown);
    SkipOnFailure(state, program);
}
BENCHMARK(BM_LargeEmployerDeclarationsPaymentsTab)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Every module window opened alone by its command, named after it, so that
// the growth of each window's opening shows beside the others.
void BM_LargeEmployerOpenWindow(benchmark::State& state, const QString& command)
{
    TLargeEmployerProgram program;
    if (SkipOnFailure(state, program))
        return;
    for (auto _ : state) {
        program.Run(command);
        state.PauseTiming();
        program.CloseModuleWindows();
        state.ResumeTiming();
    }
    SkipOnFailure(state, program);
}

[[maybe_unused]] const bool WindowBenchmarksRegistered = [] {
    for (const QString& command : ModuleWindowCommands()) {
        const std::string name = "BM_LargeEmployerOpenWindow/" + command.toStdString();
        benchmark::RegisterBenchmark(name.c_str(), [command](benchmark::State& state) { BM_LargeEmployerOpenWindow(state, command); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseRealTime();
    }
    return true;
}();

// Every module window open at once, the payroll lists in front, as a clerk
// leaves them over the day.
void BM_LargeEmployerOpenEveryWindow(benchmark::State& state)
{
    TLargeEmployerProgram program;
    if (SkipOnFailure(state, program))
        return;
    for (auto _ : state) {
        program.OpenEveryModuleWindow(PelvoCommand::Payrolls);
        state.PauseTiming();
        program.CloseModuleWindows();
        state.ResumeTiming();
    }
    SkipOnFailure(state, program);
}
BENCHMARK(BM_LargeEmployerOpenEveryWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
