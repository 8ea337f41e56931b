// The writes of a clerk of the large employer (LargeEmployerCompany.h), each
// with only its own window open and with every module window of the main
// window open as tabs (its own in front, the others hidden):
// - one payroll item of the draft saved with 4 h of overtime, in the dialog
//   of the draft list opened from "Listy płac";
// - one sickness of five days saved in "Nieobecności";
// - one award granted in "Premie";
// - the draft of 2,000 approved in "Listy płac", the progress window shown
//   as the program shows it.
// The dialogs are the program's own, made as the windows make them; filling
// them in is outside the measured time, which runs from their "Zapisz" until
// the program answers again: the window's command has returned (the list
// read again, the other windows told) and the event loop is idle. Every
// iteration writes for another employee; the approval is withdrawn again
// outside the measured time before the next one.

#include "LargeEmployerCompany.h"
#include "LargeEmployerSession.h"

#include "app/uPelvoMainForm.h"
#include "payroll/windows/bonuses/uBonusesForm.h"
#include "payroll/windows/uAbsencesForm.h"
#include "payroll/windows/uPayrollItemForm.h"
#include "payroll/windows/uPayrollsForm.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppEditors.h"
#include "ui/uAppMdi.h"

#include <QComboBox>
#include <QPushButton>
#include <QSet>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

enum class TOpen { OwnWindow, EveryWindow, SideBySide };

// The draft of the whole company (the largest draft).
TPayroll DraftList(TPelvoSession& session)
{
    TPayroll draft;
    for (const TPayroll& p : session.Payroll->GetPayrolls(session.Company.Id, QDate(), QDate()))
        if (p.Status == prsDraft && p.ItemCount > draft.ItemCount)
            draft = p;
    return draft;
}

// The program with the command's window in front, alone or among every
// module window, and the draft list; null, with the benchmark stopped, when
// either is missing.
template <typename TForm>
TForm* OpenInFront(benchmark::State& state, TLargeEmployerProgram& program, const QString& command, TOpen open,
                   TPayroll& draft)
{
    if (SkipOnFailure(state, program))
        return nullptr;
    QWidget* front = nullptr;
    if (open == TOpen::EveryWindow)
        program.OpenEveryModuleWindow(command);
    else if (open == TOpen::SideBySide)
        program.OpenSideBySide(command);
    else
        program.Run(command);
    // An undocked window is no tab: the front one is found by its command.
    for (const QString& key : TAppMdi::Keys())
        if (QWidget* form = TAppMdi::Find(key); form && qobject_cast<TForm*>(form))
            front = form;
    auto* form = qobject_cast<TForm*>(open == TOpen::SideBySide ? front : TAppMdi::ActiveForm());
    draft = DraftList(program.Session());
    if (SkipOnFailure(state, program))
        return nullptr;
    if (!form || draft.Id == 0) {
        state.SkipWithError("Brak okna albo listy roboczej.");
        return nullptr;
    }
    return form;
}

void WaitForAnswer(TLargeEmployerProgram& program, const QString& after)
{
    if (!RunUntilIdle())
        program.Fail(QStringLiteral("Program nie przestał pracować po: %1.").arg(after));
}

// One click of the window's button in every iteration.
void ClickEachIteration(benchmark::State& state, TLargeEmployerProgram& program, QPushButton* button,
                        const QString& what)
{
    for (auto _ : state) {
        button->click();
        WaitForAnswer(program, what);
    }
}

// Chooses the person in a dialog's combo of the persons it lists.
void SelectPerson(QComboBox* combo, const TContractPersons& persons, qint32 person)
{
    for (int i = 0; i < persons.size(); ++i)
        if (persons[i].Id == person)
            combo->setCurrentIndex(i);
}

// "Zapisz" of the program's dialog, filled in outside the measured time,
// which runs again from here.
template <typename TDialog>
bool SaveMeasured(benchmark::State& state, TLargeEmployerProgram& program, TDialog& dialog, const QString& what)
{
    state.ResumeTiming();
    const bool saved = dialog.Save();
    if (!saved)
        program.Fail(QStringLiteral("Nie zapisano: %1. %2").arg(what, dialog.StatusText()));
    return saved;
}

QDate MonthEnd(const QDate& day) { return QDate(day.year(), day.month(), 1).addMonths(1).addDays(-1); }

// The persons of the draft's items, by name, without those the filter leaves out.
QList<qint32> DraftPersons(TPelvoSession& session, const TPayroll& draft, const QSet<qint32>& without)
{
    QList<qint32> persons;
    for (const TPayrollItem& item : session.Payroll->GetItems(draft.Id))
        if (!without.contains(item.PersonId))
            persons << item.PersonId;
    return persons;
}

// One item of the draft saved with 4 h of overtime at 50 %.
void SaveItem(benchmark::State& state, TOpen open)
{
    TLargeEmployerProgram program;
    TPayroll draft;
    auto* lists = OpenInFront<TfrmPayrolls>(state, program, PelvoCommand::Payrolls, open, draft);
    if (!lists)
        return;
    TPelvoSession& s = program.Session();
    // The draft's dialog as "Otwórz" makes it, left open beside the main window.
    const TPayrollAccess access = TPelvoApp::PayrollAccess(s);
    TfrmPayroll list(nullptr, s.Payroll.get(), s.Company, draft, access);
    list.HasSchedule = lists->HasSchedule;
    list.SetPrintProc(lists->PrintProc());
    list.SetPayslipProc(lists->PayslipProc);
    list.show();
    WaitForAnswer(program, QStringLiteral("otwarcie listy"));
    int next = 0;
    list.ItemEditor = [&](TPayrollItem& item) {
        state.PauseTiming();
        TfrmPayrollItem dialog(nullptr, s.Payroll.get(), list.Payroll(), item, access, list.HasSchedule);
        dialog.SetPrintProc(list.PayslipProc());
        dialog.Overtime50Edit()->SetValue(Currency::fromInt(4));
        dialog.Recalculate();
        if (dialog.ReadItem().Overtime50 != Currency::fromInt(4))
            program.Fail(QStringLiteral("Okno pozycji nie przyjęło nadgodzin."));
        const bool saved = SaveMeasured(state, program, dialog, QStringLiteral("pozycja listy"));
        item = dialog.Item();
        return saved;
    };
    for (auto _ : state) {
        state.PauseTiming();
        while (next < list.Items().size() && !list.Items()[next].Overtime50.isZero())
            ++next;
        const bool selected = next < list.Items().size() && list.SelectItem(list.Items()[next].Id);
        ++next;
        state.ResumeTiming();
        if (!selected) {
            program.Fail(QStringLiteral("Brak pozycji do zapisania."));
            break;
        }
        list.EditItemButton()->click();
        WaitForAnswer(program, QStringLiteral("zapis pozycji"));
    }
    state.counters["items"] = double(list.Items().size());
    SkipOnFailure(state, program);
}

void BM_LargeEmployerItemSaveOwnWindow(benchmark::State& state) { SaveItem(state, TOpen::OwnWindow); }
BENCHMARK(BM_LargeEmployerItemSaveOwnWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LargeEmployerItemSaveAllWindows(benchmark::State& state) { SaveItem(state, TOpen::EveryWindow); }
BENCHMARK(BM_LargeEmployerItemSaveAllWindows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LargeEmployerItemSaveSideBySide(benchmark::State& state) { SaveItem(state, TOpen::SideBySide); }
BENCHMARK(BM_LargeEmployerItemSaveSideBySide)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A sickness of five days in the draft month, of an employee with no absence
// in it, saved in the absences window.
void SaveAbsence(benchmark::State& state, TOpen open)
{
    TLargeEmployerProgram program;
    TPayroll draft;
    auto* window = OpenInFront<TfrmAbsences>(state, program, PelvoCommand::Absences, open, draft);
    if (!window)
        return;
    TPelvoSession& s = program.Session();
    const QDate month(draft.Year, draft.Month, 1);
    QSet<qint32> absent;
    for (const TAbsence& a : s.Payroll->GetAbsences(s.Company.Id, 0, month, MonthEnd(month)))
        absent.insert(a.PersonId);
    const QList<qint32> persons = DraftPersons(s, draft, absent);
    const TPayrollAccess access = TPelvoApp::PayrollAccess(s);
    int next = 0;
    window->Editor = [&](TAbsence& absence) {
        state.PauseTiming();
        TfrmAbsence dialog(nullptr, s.Payroll.get(), s.Company, absence, access);
        const qint32 person = persons.value(next++);
        SelectPerson(dialog.PersonCombo(), dialog.Persons(), person);
        dialog.KindCombo()->setCurrentIndex(int(akSickness));
        dialog.FromEdit()->setDate(month.addDays(6));
        dialog.ToEdit()->setDate(month.addDays(10));
        dialog.UpdatePreview();
        const TAbsence read = dialog.ReadAbsence();
        if (read.PersonId != person || read.Kind != akSickness || read.DateFrom != month.addDays(6))
            program.Fail(QStringLiteral("Okno nieobecności nie przyjęło danych."));
        const bool saved = SaveMeasured(state, program, dialog, QStringLiteral("nieobecność"));
        absence = dialog.Absence();
        return saved;
    };
    ClickEachIteration(state, program, window->NewButton(), QStringLiteral("zapis nieobecności"));
    state.counters["absences"] = double(window->Items().size());
    SkipOnFailure(state, program);
}

void BM_LargeEmployerAbsenceSaveOwnWindow(benchmark::State& state) { SaveAbsence(state, TOpen::OwnWindow); }
BENCHMARK(BM_LargeEmployerAbsenceSaveOwnWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LargeEmployerAbsenceSaveAllWindows(benchmark::State& state) { SaveAbsence(state, TOpen::EveryWindow); }
BENCHMARK(BM_LargeEmployerAbsenceSaveAllWindows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// An award of 800 zł on the draft, for an employee who has none in its
// month, granted in the bonuses window.
void GrantBonus(benchmark::State& state, TOpen open)
{
    TLargeEmployerProgram program;
    TPayroll draft;
    auto* window = OpenInFront<TfrmBonuses>(state, program, PelvoCommand::Bonuses, open, draft);
    if (!window)
        return;
    TPelvoSession& s = program.Session();
    const QDate month(draft.Year, draft.Month, 1);
    QSet<qint32> granted;
    for (const TBonusGrant& g : window->Bonuses()->GetBonusGrants(s.Company.Id, draft.Year, 0))
        if (g.PayMonth == draft.Month)
            granted.insert(g.PersonId);
    const QList<qint32> persons = DraftPersons(s, draft, granted);
    const QString user = TPelvoApp::PayrollAccess(s).UserName;
    const Currency amount = Currency::fromInt(800);
    int next = 0;
    window->GrantEditor = [&](TBonusGrant& grant, bool group) {
        state.PauseTiming();
        TfrmBonusGrant dialog(nullptr, window->Bonuses(), s.Company, grant, user, window->CanEdit(), group);
        for (int i = 0; i < dialog.Types().size(); ++i)
            if (dialog.Types()[i].Name == LargeEmployer::AwardTypeName())
                dialog.TypeCombo()->setCurrentIndex(i);
        const qint32 person = persons.value(next++);
        SelectPerson(dialog.PersonCombo(), dialog.Persons(), person);
        dialog.ForFromEdit()->setDate(month);
        dialog.ForToEdit()->setDate(MonthEnd(month));
        dialog.PayYearCombo()->setCurrentText(QString::number(draft.Year));
        dialog.PayMonthCombo()->setCurrentIndex(draft.Month - 1);
        dialog.AmountEdit()->SetValue(amount);
        const TBonusGrant read = dialog.ReadGrant();
        if (read.PersonId != person || read.PayYear != draft.Year || read.PayMonth != draft.Month ||
            read.Amount != amount || !dialog.SelectedType() ||
            dialog.SelectedType()->Name != LargeEmployer::AwardTypeName())
            program.Fail(QStringLiteral("Okno premii nie przyjęło danych."));
        const bool saved = SaveMeasured(state, program, dialog, QStringLiteral("premia"));
        grant = dialog.Grant();
        return saved;
    };
    ClickEachIteration(state, program, window->GrantButton(), QStringLiteral("przyznanie premii"));
    state.counters["grants"] = double(window->Grants().size());
    SkipOnFailure(state, program);
}

void BM_LargeEmployerBonusGrantOwnWindow(benchmark::State& state) { GrantBonus(state, TOpen::OwnWindow); }
BENCHMARK(BM_LargeEmployerBonusGrantOwnWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LargeEmployerBonusGrantAllWindows(benchmark::State& state) { GrantBonus(state, TOpen::EveryWindow); }
BENCHMARK(BM_LargeEmployerBonusGrantAllWindows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The draft of 2,000 approved with "Zatwierdź" of the lists window.
void ApproveDraft(benchmark::State& state, TOpen open)
{
    TLargeEmployerProgram program;
    TPayroll draft;
    auto* lists = OpenInFront<TfrmPayrolls>(state, program, PelvoCommand::Payrolls, open, draft);
    if (!lists)
        return;
    TPelvoSession& s = program.Session();
    const QString approved = QStringLiteral("Zatwierdzono listę płac %1.").arg(draft.Number);
    for (auto _ : state) {
        state.PauseTiming();
        // The approval before is withdrawn, and the windows show the draft again.
        TPayroll now;
        if (s.Payroll->FindPayrollHeading(draft.Id, now) && now.Status != prsDraft) {
            s.Payroll->UnapprovePayroll(draft.Id, TPelvoApp::PayrollAccess(s).UserName);
            NotifyDataChanged(TAppDataKind::adkPayrolls);
            WaitForAnswer(program, QStringLiteral("cofnięcie zatwierdzenia"));
        }
        const bool selected = lists->SelectPayroll(draft.Id);
        state.ResumeTiming();
        if (!selected) {
            program.Fail(QStringLiteral("Okno list płac nie pokazuje listy %1.").arg(draft.Number));
            break;
        }
        lists->ApproveButton()->click();
        WaitForAnswer(program, QStringLiteral("zatwierdzenie listy"));
        if (lists->StatusText() != approved)
            program.Fail(QStringLiteral("Po zatwierdzeniu okno mówi: %1").arg(lists->StatusText()));
    }
    state.counters["employees"] = double(s.Payroll->GetItems(draft.Id).size());
    SkipOnFailure(state, program);
}

void BM_LargeEmployerApproveOwnWindow(benchmark::State& state) { ApproveDraft(state, TOpen::OwnWindow); }
BENCHMARK(BM_LargeEmployerApproveOwnWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_LargeEmployerApproveAllWindows(benchmark::State& state) { ApproveDraft(state, TOpen::EveryWindow); }
BENCHMARK(BM_LargeEmployerApproveAllWindows)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_LargeEmployerApproveSideBySide(benchmark::State& state) { ApproveDraft(state, TOpen::SideBySide); }
BENCHMARK(BM_LargeEmployerApproveSideBySide)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
