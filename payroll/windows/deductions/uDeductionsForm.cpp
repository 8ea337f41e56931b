// The list of the company's deduction titles and the history of deductions.
#include "payroll/windows/deductions/uDeductionsForm.h"

#include "domain/uMoney.h"
#include "payroll/windows/deductions/uDeductionLettersForm.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppDateRange.h"
#include "ui/uAppDialog.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <tuple>

namespace {

// A title written recalculates the person's draft lists and bills.
constexpr TAppDataKinds TitleWritten{TAppDataKind::adkDeductions, TAppDataKind::adkPayrolls, TAppDataKind::adkBills};

// Gives a null value for zero and for negative amounts, so the cell carries no amount: 0,00 is
// left out, while 120,50 is passed through.
QVariant MoneyAbove0(Currency value) { return value > Currency() ? QVariant::fromValue(value) : QVariant(); }

QVariant MonthOf(int year, int month)
{
    // The month column works on dates, so the pair becomes the first day of the month: 2025 and 5
    // give 1 May 2025. A year of 0 or a month outside 1 to 12 gives a null value instead of an
    // invalid date.
    return year > 0 && month >= 1 && month <= 12 ? QVariant(QDate(year, month, 1)) : QVariant();
}

const TAppGridColumns<TDeductionTitle>& TitleColumns()
{
    // Built once, on the first call, and shared afterwards. The constructor sets up the grid from
    // this list and ShowTitles loads the records with the same one, so cells and headings cannot
    // drift apart.
    static const TAppGridColumns<TDeductionTitle> columns = [] {
        const QString money = QStringLiteral(",0.00");
        TAppGridColumns<TDeductionTitle> c;
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, &TDeductionTitle::Id, {.Hidden = true})
            .Add(QStringLiteral("Pracownik / wykonawca"), TAppValueType::String, &TDeductionTitle::PersonName,
                 {.Width = 170})
            .Add(QStringLiteral("Rodzaj"), TAppValueType::String,
                 [](const TDeductionTitle& t) { return TDeductionKindHelper::Caption(t.Kind); }, {.Width = 200})
            .Add(QStringLiteral("Zakres zajęcia"), TAppValueType::String,
                 [](const TDeductionTitle& t) { return TDeductionScopeHelper::Caption(t.Scope); }, {.Width = 150})
            .Add(QStringLiteral("Wierzyciel"), TAppValueType::String, &TDeductionTitle::Creditor, {.Width = 200})
            .Add(QStringLiteral("Sygnatura"), TAppValueType::String, &TDeductionTitle::Reference, {.Width = 110})
            .Add(QStringLiteral("Od dnia"), TAppValueType::Date, &TDeductionTitle::DateFrom, {.Width = 90})
            .Add(QStringLiteral("Do dnia"), TAppValueType::Date, &TDeductionTitle::DateTo, {.Width = 90})
            .Add(QStringLiteral("Zadłużenie"), TAppValueType::Currency,
                 [](const TDeductionTitle& t) { return MoneyAbove0(t.Debt); }, {.Width = 100, .Format = money})
            .Add(QStringLiteral("Miesięcznie"), TAppValueType::Currency,
                 [](const TDeductionTitle& t) { return MoneyAbove0(t.MonthlyAmount); },
                 {.Width = 100, .Summary = TAppColumnSummary::None, .Format = money})
            .Add(QStringLiteral("Potrącono"), TAppValueType::Currency, &TDeductionTitle::Deducted,
                 {.Width = 100, .Format = money})
            .Add(QStringLiteral("Pozostało"), TAppValueType::Currency,
                 [](const TDeductionTitle& t) {
                     // A title without a total debt, for example a fixed monthly deduction, has no
                     // remainder to show. Its cell stays empty, as the debt cell does, instead of
                     // suggesting that the debt is paid off.
                     return t.Debt > Currency() ? QVariant::fromValue(DeductionTitleRemainingDebt(t)) : QVariant();
                 },
                 {.Width = 100, .Format = money})
            .Add(QStringLiteral("Kolejność"), TAppValueType::Integer, &TDeductionTitle::Order,
                 {.Width = 70, .Summary = TAppColumnSummary::None});
        return c;
    }();
    return columns;
}

const TAppGridColumns<TDeductionHistoryLine>& HistoryColumns()
{
    // The same arrangement as for the titles: one shared list, used for the headings in the
    // constructor and for the records in ShowHistory.
    static const TAppGridColumns<TDeductionHistoryLine> columns = [] {
        TAppGridColumns<TDeductionHistoryLine> c;
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, &TDeductionHistoryLine::ItemId, {.Hidden = true})
            .Add(QStringLiteral("Pracownik / wykonawca"), TAppValueType::String, &TDeductionHistoryLine::PersonName,
                 {.Width = 170})
            .Add(QStringLiteral("Rodzaj"), TAppValueType::String,
                 [](const TDeductionHistoryLine& l) { return TDeductionKindHelper::Caption(l.Kind); }, {.Width = 200})
            .Add(QStringLiteral("Wierzyciel"), TAppValueType::String, &TDeductionHistoryLine::Creditor, {.Width = 200})
            .Add(QStringLiteral("Sygnatura"), TAppValueType::String, &TDeductionHistoryLine::Reference, {.Width = 110})
            .Add(QStringLiteral("Lista płac / rachunek"), TAppValueType::String, &TDeductionHistoryLine::PayrollNumber,
                 {.Width = 130})
            .Add(QStringLiteral("Miesiąc"), TAppValueType::Date,
                 [](const TDeductionHistoryLine& l) { return MonthOf(l.Year, l.Month); },
                 {.Width = 100, .Kind = TAppColumnKind::Month})
            .Add(QStringLiteral("Dzień wypłaty"), TAppValueType::Date, &TDeductionHistoryLine::PaymentDate,
                 {.Width = 100})
            .Add(QStringLiteral("Kwota"), TAppValueType::Currency, &TDeductionHistoryLine::Amount,
                 {.Width = 100, .Format = QStringLiteral(",0.00")})
            .Add(QStringLiteral("Stan"), TAppValueType::String, &DeductionLineStatusText, {.Width = 130});
        return c;
    }();
    return columns;
}

}  // namespace

QString DeductionLineStatusText(const TDeductionHistoryLine& line)
{
    // A non-zero bill id marks a deduction made on a contractor's bill; otherwise the line comes
    // from a payroll list. The two need separate texts because the Polish adjective agrees with
    // the noun.
    if (line.BillId != 0)
        return line.Approved ? QStringLiteral("rachunek zatwierdzony") : QStringLiteral("rachunek roboczy");
    return line.Approved ? QStringLiteral("zatwierdzona") : QStringLiteral("robocza");
}

// Sets up the two tabs and then fills them. The rights and the callbacks come first because the
// buttons and loaders rely on them; the data is read only when both grids and both summary labels
// exist, since the loaders write to them. The change listener is added last, after the first full
// read, so a reload always has lists to work on. Without a repository the constructor throws
// before anything is read.
TfrmDeductions::TfrmDeductions(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                               const TPayrollAccess& access, const QDate& today)
    : TAppCodeForm(owner, QStringLiteral("Potrącenia z wynagrodzenia"),
                   QStringLiteral("%1 (NIP %2)").arg(company.ShortName, company.FormattedNip()))
{
    if (!repository)
        throw Exception(QStringLiteral("Okno potrąceń wymaga repozytorium kadr i płac."));
    setObjectName(QStringLiteral("frmDeductions"));
    FRepository = repository;
    FCompany = company;
    FAccess = access;
    FToday = today.isValid() ? today : QDate::currentDate();
    // Editing needs both the user's right and the repository's consent for this company; either
    // one missing leaves the window as a viewer.
    FCanEdit = TPayrollAccessHelper::CanEditPayrolls(access) && repository->CanUsePayroll(company.Id);
    // The title is passed by reference, so the editor's result, including the id of a newly stored
    // title, comes back to AddTitle. The edit flag goes along, which lets the same dialog serve
    // for viewing.
    Editor = [this](TDeductionTitle& title) {
        return TfrmDeduction::Execute(FRepository, FCompany, title, FAccess.UserName, FCanEdit);
    };
    // The leading :: is needed: inside the class the plain name would find this member and not the
    // free function that asks the question.
    Confirm = [](const QString& question) {
        return ::Confirm(question, QStringLiteral("Potrącenia"), false, QStringLiteral("Usuń"));
    };
    Letter = [this](const TDeductionTitle& title) { TfrmDeductionLetter::Execute(FRepository, FCompany, title, FToday); };
    resize(1200, 600);

    FTabs = AddGroup(FBody, QString(), TAppLayoutDirection::ldTabbed);
    TAppLayoutGroup* titles = AddGroup(FTabs, QStringLiteral("Tytuły potrąceń"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* buttons = AddPanel(titles, TAppLayoutDirection::ldHorizontal);
    FAddButton = AddButton(buttons, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddTitle(); });
    FEditButton = AddButton(buttons, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditTitle(); });
    FDeleteButton = AddButton(buttons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteTitle(); });
    FLetterButton =
        AddButton(buttons, QStringLiteral("Pismo do komornika"), TAppIcon::aiPrint, [this] { OpenLetter(); });
    FLetterButton->setToolTip(QStringLiteral(
        "Odpowiedź na zajęcie (art. 882 / 896 KPC), zawiadomienie o ustaniu zatrudnienia albo zakończeniu umowy (art. "
        "884 KPC), zawiadomienie o zbiegu egzekucji i zmianie okoliczności (art. 882 § 2 KPC)"));
    // Passing 0 keeps the current selection, so refreshing does not lose the user's place.
    AddButton(buttons, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] {
        LoadTitles(0);
        LoadHistory();
    });
    TAppGrid* grid = AddGrid(titles, FView, 320);
    SetGridColumns(FView, TitleColumns());
    FView->EmptyText = QStringLiteral("Brak tytułów potrąceń - dodaj tytuł przyciskiem „Dodaj”.");
    grid->setToolTip(QStringLiteral(
        "Kolejność potrąceń: alimenty, egzekucja innych należności, zaliczki, kary (art. 87 § 2 KP), potem potrącenia "
        "dobrowolne za zgodą pracownika na piśmie (art. 91). Granice: alimenty 3/5, inne egzekucje i zaliczki 1/2 "
        "(razem z alimentami 3/5), kary 1/10 wynagrodzenia netto; kwoty wolne od minimalnego wynagrodzenia netto "
        "pracownika × etat (art. 87¹). Potrącenia nie zmieniają składek ZUS ani zaliczki PIT."));
    AttachListGestures(FView, [this] { UpdateButtons(); }, [this] { EditTitle(); });
    BindListKeys(FView, {.Add = FAddButton, .Open = FEditButton, .Remove = FDeleteButton});
    FGridSearch = new TAppGridSearch(this, buttons, {FView}, 200);
    FSummary = AddLabel(titles, QString(), true);

    TAppLayoutGroup* history = AddGroup(FTabs, QStringLiteral("Historia potrąceń"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* filter = TAppDateRangeFilter::AddPanel(history);
    FDates = new TAppDateRangeFilter(this, filter, QStringLiteral("Dzień wypłaty:"), TAppDateRangePreset::drpThisYear,
                                     QStringList(), FToday);
    // Created without a view because the search box belongs in the filter panel above the grid,
    // and the grid does not exist yet. The view is attached once it has been added.
    FHistorySearch = new TAppGridSearch(this, filter, {}, 200);
    AddGrid(history, FHistoryView, 320);
    SetGridColumns(FHistoryView, HistoryColumns());
    FHistoryView->EmptyText = QStringLiteral("Brak potrąceń w wybranym okresie.");
    FHistorySearch->AddView(FHistoryView);
    FHistorySummary = AddLabel(history, QString(), true);
    // Connected only after the history grid and its summary label exist, because LoadHistory
    // writes to both.
    FDates->OnChange = [this] { LoadHistory(); };

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac."));
    LoadTitles(0);
    LoadHistory();
    // What was deducted follows the lists and bills as they are calculated
    // and approved elsewhere; titles and names too.
    AddDataChangeListener(this,
                          {TAppDataKind::adkDeductions, TAppDataKind::adkPayrolls, TAppDataKind::adkBills,
                           TAppDataKind::adkPersons},
                          [this](const TAppDataChange& change) { ReloadChanged(change); });
}

// Reads all titles of the company again and selects the given one. An id of 0 means keep whatever
// is selected now.
void TfrmDeductions::LoadTitles(qint32 selectId)
{
    if (selectId == 0) {
        // The selected id has to be taken before FItems is replaced, because a row index means
        // nothing in the new list.
        const int index = SelectedIndex();
        selectId = index >= 0 ? FItems[index].Id : 0;
    }
    FItems = FRepository->GetDeductions(FCompany.Id, 0);
    // Counts full reads only; the per-person path in ReloadChanged does not pass through here.
    ++FWholeReads;
    ShowTitles(selectId);
}

// Displays FItems without reading the repository, so both a full read and a per-person replacement
// can end here. An id that is no longer in the list moves no focus. The buttons are refreshed
// last, since they depend on the focused row.
void TfrmDeductions::ShowTitles(qint32 selectId)
{
    LoadGridRecords(FView, TitleColumns(), FItems);
    if (selectId != 0) {
        const int index = TDeductionTitleArrayHelper::IndexOf(FItems, selectId);
        if (index >= 0)
            FView->FocusRecord(index);
    }
    FSummary->setText(SummaryText());
    UpdateButtons();
}

// Reads the history of all titles (title id 0) and keeps the lines whose payment day falls in the
// chosen range. FHistory therefore holds only what the grid shows, and ShowHistory can total it
// without filtering again.
void TfrmDeductions::LoadHistory()
{
    const TAppDateRange range = FDates->Range();
    FHistory.clear();
    for (const TDeductionHistoryLine& line : FRepository->GetDeductionHistory(FCompany.Id, 0))
        if (range.Contains(line.PaymentDate))
            FHistory << line;
    ShowHistory();
}

void TfrmDeductions::ShowHistory()
{
    // Needed here only for the wording of the summary; the lines were filtered when they were
    // loaded.
    const TAppDateRange range = FDates->Range();
    Currency sum;
    for (const TDeductionHistoryLine& line : FHistory)
        sum += line.Amount;
    LoadGridRecords(FHistoryView, HistoryColumns(), FHistory);
    FHistorySummary->setText(
        QStringLiteral("Potrąceń: %1, razem %2 (%3).").arg(QString::number(FHistory.size()), FormatMoney(sum), range.Text()));
}

// Chooses between a cheap and a full refresh. When the change names its persons and touches
// neither titles nor personal data, only those persons' rows are read and replaced in place. In
// every other case, and whenever a replacement does not fit, both lists are read again.
void TfrmDeductions::ReloadChanged(const TAppDataChange& change)
{
    // Titles written elsewhere, or names that order them.
    const TAppDataKinds whole{TAppDataKind::adkDeductions, TAppDataKind::adkPersons};
    if (!change.Persons.IsAny() && !change.Kinds().Meets(whole)) {
        const int selected = SelectedIndex();
        // Remembered by id, to restore the focus after the grid has been loaded again.
        const qint32 selectId = selected >= 0 ? FItems[selected].Id : 0;
        // The replacement works on copies. If the second of two persons fails, the rows already
        // changed for the first are dropped with the copies and the visible lists stay consistent
        // until the full read.
        TDeductionTitles titles = FItems;
        QList<TDeductionHistoryLine> history = FHistory;
        bool placed = true;
        // Once one person fails, the short-circuit skips the repository reads for the rest, as a
        // full read follows anyway.
        for (const qint32 person : change.Persons.Keys())
            placed = placed && ReplacePerson(person, titles, history);
        if (placed) {
            FItems = std::move(titles);
            FHistory = std::move(history);
            ShowTitles(selectId);
            ShowHistory();
            return;
        }
    }
    LoadTitles(0);
    LoadHistory();
}

// Overwrites one person's titles and history lines where they stand, and returns false as soon as
// the set of rows differs from the one shown. The lists may then be partly changed, so the caller
// must discard them, as ReloadChanged does.
bool TfrmDeductions::ReplacePerson(qint32 person, TDeductionTitles& titles, QList<TDeductionHistoryLine>& history)
{
    const TDeductionTitles fresh = FRepository->GetDeductions(FCompany.Id, person);
    // Equal counts together with every id being found mean that no title came or went. With titles
    // 4 and 7 shown and 4 and 9 read, the counts agree at two, but 9 is not found below and the
    // result is false.
    if (std::count_if(titles.cbegin(), titles.cend(), [&](const TDeductionTitle& t) { return t.PersonId == person; }) !=
        fresh.size())
        return false;
    for (const TDeductionTitle& t : fresh) {
        const int index = TDeductionTitleArrayHelper::IndexOf(titles, t.Id);
        if (index < 0)
            return false;
        titles[index] = t;
    }
    // A line is one deduction of one title on one item or bill.
    const auto key = [](const TDeductionHistoryLine& l) { return std::make_tuple(l.TitleId, l.ItemId, l.BillId); };
    const TAppDateRange range = FDates->Range();
    QList<TDeductionHistoryLine> lines;
    // The history is read title by title for this person, then cut to the same date range as
    // LoadHistory uses; otherwise lines outside the range would upset the count that follows.
    for (const TDeductionTitle& t : fresh)
        for (const TDeductionHistoryLine& line : FRepository->GetDeductionHistory(FCompany.Id, t.Id))
            if (range.Contains(line.PaymentDate))
                lines << line;
    // A new or removed deduction, or one that has moved into or out of the range, changes the
    // count and calls for a full read.
    if (std::count_if(history.cbegin(), history.cend(),
                      [&](const TDeductionHistoryLine& l) { return l.PersonId == person; }) != lines.size())
        return false;
    for (const TDeductionHistoryLine& line : lines) {
        const auto at = std::find_if(history.begin(), history.end(),
                                     [&](const TDeductionHistoryLine& l) { return key(l) == key(line); });
        // A line with a new payment day is not replaced in place even if it is still within the
        // range, for example when 10 May becomes 28 May. The full read then settles where it
        // belongs.
        if (at == history.end() || at->PaymentDate != line.PaymentDate)
            return false;
        *at = line;
    }
    return true;
}

// Turns the focused grid record into an index in FItems, or -1. The range check covers a grid
// without focus and a record number beyond the end of a list that has become shorter. Callers must
// test for -1 before indexing.
int TfrmDeductions::SelectedIndex() const
{
    const int record = FView->FocusedRecord();
    if (record < 0 || record >= FItems.size())
        return -1;
    return TDeductionTitleArrayHelper::IndexOf(FItems, FItems[record].Id);
}

// Focuses the title with the given id. An unknown id leaves the focus alone and returns false, but
// the buttons are refreshed either way.
bool TfrmDeductions::SelectTitle(qint32 id)
{
    const int index = TDeductionTitleArrayHelper::IndexOf(FItems, id);
    if (index >= 0)
        FView->FocusRecord(index);
    UpdateButtons();
    return index >= 0;
}

QString TfrmDeductions::SummaryText() const
{
    int active = 0;
    Currency deducted, remaining;
    for (const TDeductionTitle& t : FItems) {
        // Counted against FToday, which is fixed when the window is opened, so the number does not
        // change at midnight.
        active += DeductionTitleActiveOn(t, FToday) ? 1 : 0;
        deducted += t.Deducted;
        remaining += DeductionTitleRemainingDebt(t);
    }
    return QStringLiteral("Tytułów: %1 (obowiązujących dziś: %2); potrącono razem %3, pozostało do potrącenia %4.")
        .arg(QString::number(FItems.size()), QString::number(active), FormatMoney(deducted), FormatMoney(remaining));
}

// Editing needs only a selected row, because a user without the edit right may still open a title
// to view it. Deleting needs the edit right and the delete right together. A letter needs an
// enforcement title and the print right; the index test stands first so that FItems is not read at
// -1.
void TfrmDeductions::UpdateButtons()
{
    const int index = SelectedIndex();
    FAddButton->setEnabled(FCanEdit);
    FEditButton->setEnabled(index >= 0);
    FDeleteButton->setEnabled(FCanEdit && TPayrollAccessHelper::CanDeletePayrolls(FAccess) && index >= 0);
    FLetterButton->setEnabled(index >= 0 && TDeductionKindHelper::IsEnforcement(FItems[index].Kind) &&
                              TPayrollAccessHelper::CanPrintPayrolls(FAccess));
}

QString TfrmDeductions::SavedText(const TDeductionTitle& title) const
{
    return QStringLiteral("Zapisano tytuł potrącenia: %1 - %2.").arg(title.PersonName, DeductionTitleText(title));
}

// Opens the editor on a new title that has no person yet (id 0) and reloads both lists if it was
// stored.
bool TfrmDeductions::AddTitle()
{
    if (!FCanEdit || !Editor)
        return false;
    TDeductionTitle title = NewDeductionTitle(FCompany.Id, 0, FToday);
    // An id still at 0 means nothing was stored, even if the editor reported success, so there is
    // nothing to select or announce.
    if (!Editor(title) || title.Id == 0)
        return false;
    LoadTitles(title.Id);
    LoadHistory();
    // Sent after this window has reloaded its own lists. The window is passed along as the origin
    // of the change.
    NotifyDataChanged(TitleWritten, this);
    SetStatus(SavedText(title));
    return true;
}

bool TfrmDeductions::EditTitle()
{
    const int index = SelectedIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz tytuł potrącenia na liście."), true);
        return false;
    }
    if (!Editor)
        return false;
    // The editor works on a copy, so a cancelled edit leaves the row in FItems as it was.
    TDeductionTitle title = FItems[index];
    // The order matters: the editor opens even without the edit right, for viewing, and the right
    // is tested afterwards, so a viewer's session never reloads the lists or announces a change.
    if (!Editor(title) || !FCanEdit)
        return false;
    LoadTitles(title.Id);
    LoadHistory();
    NotifyDataChanged(TitleWritten, this);
    SetStatus(SavedText(title));
    return true;
}

bool TfrmDeductions::DeleteTitle()
{
    const int index = SelectedIndex();
    // Repeats the conditions of the delete button, so a direct call to this method is held to the
    // same rights.
    if (!FCanEdit || !TPayrollAccessHelper::CanDeletePayrolls(FAccess) || index < 0 || !Confirm)
        return false;
    // A copy, so the id deleted is the one named in the question even if the list is reloaded
    // while the question is open.
    const TDeductionTitle title = FItems[index];
    if (!Confirm(QStringLiteral("Usunąć tytuł potrącenia: %1 - %2?").arg(title.PersonName, DeductionTitleText(title))))
        return false;
    // When the repository refuses the deletion, its message goes to the status line, and the lists
    // are neither reloaded nor announced as changed.
    try {
        FRepository->DeleteDeduction(title.Id);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    // FItems still holds the deleted row at this point, so the id carried over is the deleted one.
    // The new list does not contain it, and ShowTitles leaves the focus to the grid.
    LoadTitles(0);
    LoadHistory();
    NotifyDataChanged(TitleWritten, this);
    SetStatus(QStringLiteral("Usunięto tytuł potrącenia."));
    return true;
}

// Repeats the tests behind the letter button, but answers each refusal with its own message: first
// a missing or unsuitable selection, then the missing print right. Nothing is reloaded afterwards,
// as the letter dialog stores nothing.
bool TfrmDeductions::OpenLetter()
{
    const int index = SelectedIndex();
    if (index < 0 || !TDeductionKindHelper::IsEnforcement(FItems[index].Kind)) {
        SetStatus(QStringLiteral("Zaznacz tytuł egzekucji (alimenty albo inne należności) - pisma do komornika "
                                 "dotyczą zajęć."),
                  true);
        return false;
    }
    // The letter carries the debtor's PESEL and address.
    if (!TPayrollAccessHelper::CanPrintPayrolls(FAccess)) {
        SetStatus(TPayrollAccessHelper::PayrollPrintRefusal(QStringLiteral("Pismo do komornika")), true);
        return false;
    }
    if (Letter)
        Letter(FItems[index]);
    return true;
}
