// The year's end of the large employer (LargeEmployerCompany.h) in "ZUS i
// PIT płatnika": a clerk steps through the persons of last year's PIT-11 tab
// and saves, prints or sends each one's form, and saves the KEDU file of the
// month the ZUS tab shows. An iteration is one click until the program is
// idle again; the file, the printout and the sending are caught before any
// dialog, so what is measured is the check that the screen is still what is
// stored and the one form or file made. `stamp:0` runs the check without the
// stamp of the data (the whole year or month read and built again for each
// click), as the window did before it had one.

#include "LargeEmployerSession.h"

#include "declarations/windows/uPayerDeclarationsForm.h"
#include "ui/uAppGridView.h"

#include <QTabWidget>
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace {

// The window on its tab, with what the clicks would hand to a dialog kept
// in memory instead; null, with the benchmark stopped, when it cannot be.
TfrmPayerDeclarations* DeclarationsOn(benchmark::State& state, TLargeEmployerProgram& program,
                                      TfrmPayerDeclarations::TTab tab, bool stamp, qsizetype& made)
{
    if (SkipOnFailure(state, program))
        return nullptr;
    auto* form = program.Open<TfrmPayerDeclarations>(PelvoCommand::Declarations);
    if (SkipOnFailure(state, program) || !form)
        return nullptr;
    form->SaveXml = [&made](const QString& name, const QString& xml) {
        made += xml.size();
        return name;
    };
    form->ShowDocument = [&made](const TPrintDocument& d) { made += d.Sections.size(); };
    form->SetSendDocument([&made](const QString&, int, qint32, const QString&, bool, const QString& xml) {
        made += xml.size();
        return true;
    });
    if (!stamp) {
        form->ReadPit11Stamp = nullptr;
        form->ReadPit11Person = nullptr;
        form->ReadZusStamp = nullptr;
    }
    form->Tabs()->setCurrentIndex(tab);
    if (!RunUntilIdle())
        program.Fail(QStringLiteral("Program nie przestał pracować po pokazaniu zakładki."));
    if (SkipOnFailure(state, program))
        return nullptr;
    return form;
}

enum class TPit11Click { Save, Print, Send };

void Pit11Click(benchmark::State& state, TPit11Click click)
{
    const bool stamp = state.range(0) != 0;
    TLargeEmployerProgram program;
    qsizetype made = 0;
    TfrmPayerDeclarations* form = DeclarationsOn(state, program, TfrmPayerDeclarations::ptPit11, stamp, made);
    if (!form)
        return;
    const qsizetype persons = form->Pit11().size();
    if (persons == 0) {
        state.SkipWithError("Zakładka PIT-11 nie ma osób.");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        // The next person, as a clerk steps down the list.
        state.PauseTiming();
        form->Pit11View()->FocusRecord(int((persons / 3 + n++ * 7) % persons));
        state.ResumeTiming();
        bool done = false;
        switch (click) {
        case TPit11Click::Save: done = form->SavePit11(); break;
        case TPit11Click::Print: done = form->PrintPit11(); break;
        case TPit11Click::Send: done = form->SendPit11(); break;
        }
        if (!RunUntilIdle() || !done)
            program.Fail(QStringLiteral("PIT-11 nie powstał: %1").arg(form->StatusText()));
        if (SkipOnFailure(state, program))
            return;
    }
    state.counters["persons"] = double(persons);
    state.counters["bytes"] = double(made) / double(std::max<int>(n, 1));
    SkipOnFailure(state, program);
}

void BM_LargeEmployerPit11Save(benchmark::State& state) { Pit11Click(state, TPit11Click::Save); }
BENCHMARK(BM_LargeEmployerPit11Save)->ArgName("stamp")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_LargeEmployerPit11Print(benchmark::State& state) { Pit11Click(state, TPit11Click::Print); }
BENCHMARK(BM_LargeEmployerPit11Print)->ArgName("stamp")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_LargeEmployerPit11Send(benchmark::State& state) { Pit11Click(state, TPit11Click::Send); }
BENCHMARK(BM_LargeEmployerPit11Send)->ArgName("stamp")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// "Zapisz plik KEDU (DRA i RCA)..." of the month the ZUS tab opens on (the
// month before today's, every employee insured).
void BM_LargeEmployerKeduSave(benchmark::State& state)
{
    const bool stamp = state.range(0) != 0;
    TLargeEmployerProgram program;
    qsizetype made = 0;
    TfrmPayerDeclarations* form = DeclarationsOn(state, program, TfrmPayerDeclarations::ptZus, stamp, made);
    if (!form)
        return;
    int n = 0;
    for (auto _ : state) {
        const bool done = form->SaveKedu();
        ++n;
        if (!RunUntilIdle() || !done)
            program.Fail(QStringLiteral("Plik KEDU nie powstał: %1").arg(form->StatusText()));
        if (SkipOnFailure(state, program))
            return;
    }
    state.counters["insured"] = double(form->Zus().Reports.size());
    state.counters["bytes"] = double(made) / double(std::max<int>(n, 1));
    SkipOnFailure(state, program);
}
BENCHMARK(BM_LargeEmployerKeduSave)->ArgName("stamp")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

}  // namespace
