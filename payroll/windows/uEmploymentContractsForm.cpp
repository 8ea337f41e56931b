// The list of the company's employment contracts.
#include "payroll/windows/uEmploymentContractsForm.h"

#include "ui/uAppDataChanges.h"
#include "ui/uAppDialog.h"
#include "ui/uAppGridRecords.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <algorithm>
#include <memory>

namespace {

// One grid row. Contract is borrowed: it points into FVisible, so a row is good only until
// FVisible is next cleared or refilled. Terms and State are worked out once per load, so the
// column getters need neither the repository nor today's date.
struct TContractRow {
    const TEmploymentContract* Contract;
    TEmploymentTerms Terms;
    QString State;
};

// The column set is built on the first call and shared afterwards. The constructor gives it to the
// grid and LoadContracts fills the records by it, so headers and values follow one definition.
const TAppGridColumns<TContractRow>& ContractColumns()
{
    static const TAppGridColumns<TContractRow> columns = [] {
        const QString money = QStringLiteral(",0.00");
        TAppGridColumns<TContractRow> c;
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, [](const TContractRow& r) { return r.Contract->Id; },
              {.Hidden = true})
            .Add(QStringLiteral("Numer"), TAppValueType::String, [](const TContractRow& r) { return r.Contract->Number; },
                 {.Width = 100})
            .Add(QStringLiteral("Pracownik"), TAppValueType::String,
                 [](const TContractRow& r) { return r.Contract->PersonName; }, {.Width = 180})
            .Add(QStringLiteral("Rodzaj"), TAppValueType::String,
                 [](const TContractRow& r) { return TEmploymentKindHelper::Caption(r.Contract->Kind); }, {.Width = 150})
            .Add(QStringLiteral("Stanowisko"), TAppValueType::String, [](const TContractRow& r) { return r.Terms.Position; },
                 {.Width = 160})
            .Add(QStringLiteral("Etat"), TAppValueType::String,
                 [](const TContractRow& r) { return TEmploymentTermsHelper::WorkTimeText(r.Terms); }, {.Width = 50})
            .Add(QStringLiteral("Wynagrodzenie"), TAppValueType::Currency,
                 [](const TContractRow& r) {
                     // An empty QVariant leaves the cell blank instead of showing 0.00. The next
                     // column makes the opposite choice, so a row fills either the monthly salary
                     // or the hourly rate, not both.
                     return r.Terms.PayKind == epkHourly ? QVariant() : QVariant::fromValue(r.Terms.MonthlySalary);
                 },
                 {.Width = 110, .Summary = TAppColumnSummary::None, .Format = money})
            .Add(QStringLiteral("Stawka/godz."), TAppValueType::Currency,
                 [](const TContractRow& r) {
                     return r.Terms.PayKind == epkHourly ? QVariant::fromValue(r.Terms.HourlyRate) : QVariant();
                 },
                 {.Width = 90, .Summary = TAppColumnSummary::None, .Format = money})
            .Add(QStringLiteral("Od"), TAppValueType::Date, [](const TContractRow& r) { return r.Contract->StartDate; },
                 {.Width = 90})
            .Add(QStringLiteral("Do"), TAppValueType::Date, [](const TContractRow& r) { return r.Contract->EndDate; },
                 {.Width = 90})
            .Add(QStringLiteral("Stan"), TAppValueType::String, &TContractRow::State, {.Width = 110});
        return c;
    }();
    return columns;
}

// The terms a row shows: those of the last day of an ended contract, the
// first terms of a future one, today's otherwise.
QDate ReferenceDate(const TEmploymentContract& c, const QDate& today)
{
    // An invalid EndDate means an open-ended contract. For a contract from 1 January to 30 June, a
    // today of 10 September gives 30 June, while a today of 30 June falls through to the last
    // return, because the end day still belongs to the contract.
    if (c.EndDate.isValid() && c.EndDate < today)
        return c.EndDate;
    if (today < c.StartDate)
        return c.StartDate;
    return today;
}

// The end day is inclusive: a contract ending today counts as ended from tomorrow. One without a
// valid EndDate never ends.
bool Ended(const TEmploymentContract& c, const QDate& today) { return c.EndDate.isValid() && today > c.EndDate; }

}  // namespace

TfrmEmploymentContracts::TfrmEmploymentContracts(QWidget* owner, TPayrollRepository* repository,
                                                 const TCompany& company, const TPayrollAccess& access,
                                                 const QDate& today, const QStringList& taxOffices)
    : TAppCodeForm(owner, QStringLiteral("Umowy o pracę"),
                   QStringLiteral("%1 (NIP %2)").arg(company.ShortName, company.FormattedNip()))
{
    // Checked before anything else, as the permission test and the first load below both call the
    // repository.
    if (!repository)
        throw Exception(QStringLiteral("Okno umów o pracę wymaga repozytorium kadr i płac."));
    setObjectName(QStringLiteral("frmEmploymentContracts"));
    FRepository = repository;
    FCompany = company;
    FAccess = access;
    // An invalid date falls back to the system date. Filter, state texts, reference dates and the
    // summary all judge by this one value, so they agree with each other.
    FToday = today.isValid() ? today : QDate::currentDate();
    FTaxOffices = taxOffices;
    // Two conditions are joined here: the user's own right and whether payroll can be used for
    // this company. The result is kept, not asked for again at each action.
    FCanEdit = TPayrollAccessHelper::CanEditEmployment(access) && repository->CanUsePayroll(company.Id);
    // The default editor opens the contract dialog. AddContract and EditContract reach it only
    // through this member, so assigning another function replaces the dialog for both.
    Editor = [this](TEmploymentContract& contract) {
        return TfrmEmploymentContract::Execute(FRepository, FCompany, contract, FAccess);
    };
    // The leading :: is required: inside the class the plain name Confirm means this member, not
    // the global function that asks the question.
    Confirm = [](const QString& question) {
        return ::Confirm(question, QStringLiteral("Umowy o pracę"), false, QStringLiteral("Usuń"));
    };
    resize(1200, 600);

    TAppLayoutGroup* buttons = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    FAddButton = TAppCodeForm::AddButton(buttons, QStringLiteral("Nowa umowa"), TAppIcon::aiAdd, [this] { AddContract(); });
    FEditButton = TAppCodeForm::AddButton(buttons, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditContract(); });
    FDeleteButton =
        TAppCodeForm::AddButton(buttons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteContract(); });
    TAppCodeForm::AddButton(buttons, QStringLiteral("Pracownicy..."), TAppIcon::aiUsers, [this] { ShowPersons(); });
    FOpeningButton = TAppCodeForm::AddButton(buttons, QStringLiteral("Z poprzedniego programu..."), TAppIcon::aiFolder,
                                             [this] { EditOpening(); });
    FOpeningButton->setToolTip(QStringLiteral(
        "Dane pracownika zaznaczonej umowy z dotychczasowego programu (przejście w trakcie roku): sumy podatku i "
        "składek, nadgodziny, dni chorobowego"));
    FDocumentsButton = TAppCodeForm::AddButton(buttons, QStringLiteral("Dokumenty kadrowe..."), TAppIcon::aiPrint,
                                               [this] { ShowDocuments(); });
    TAppCodeForm::AddButton(buttons, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadContracts(0); });

    TAppLayoutGroup* filter = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    // The order of these entries is a contract with Passes, which switches on the index. Moving or
    // inserting an entry means changing its cases too.
    FState = AddCombo(filter, QStringLiteral("Stan:"),
                      {QStringLiteral("Obowiązujące i przyszłe"), QStringLiteral("Obowiązujące"),
                       QStringLiteral("Zakończone"), QStringLiteral("Wszystkie")},
                      190);
    FState->setCurrentIndex(0);
    FSearch = AddText(filter, QStringLiteral("Szukaj:"), 100, 200);
    FSearch->setToolTip(QStringLiteral("Fragment numeru, nazwiska pracownika albo stanowiska"));
    FSearch->setClearButtonEnabled(true);
    AddGrid(FBody, FView, 360);
    SetGridColumns(FView, ContractColumns());
    FView->EmptyText = QStringLiteral("Brak umów - dodaj umowę przyciskiem „Nowa umowa”.");
    AttachListGestures(FView, [this] { UpdateButtons(); }, [this] { EditContract(); });
    BindListKeys(FView, {.Add = FAddButton, .Open = FEditButton, .Remove = FDeleteButton});
    FSummary = AddLabel(FBody, QString(), true);
    // Connected only after the filters, the grid and the summary label exist, because
    // LoadContracts uses them all. Setting the initial index above therefore starts no load.
    connect(FState, &QComboBox::currentIndexChanged, this, [this] { LoadContracts(0); });
    connect(FSearch, &QLineEdit::textChanged, this, [this] { LoadContracts(0); });

    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian umów o pracę."));
    LoadContracts(0);
    // Contracts ended or changed in another window, and the names of the
    // persons, are read again.
    AddDataChangeListener(this, {TAppDataKind::adkEmployment, TAppDataKind::adkPersons},
                          [this](const TAppDataChange&) { LoadContracts(0); });
}

// Gives the state as of the passed date. With a start of 1 May, 10 April gives "od " and the start
// date; from 1 May up to and including the end day it is "obowiązuje", and later "zakończona".
QString TfrmEmploymentContracts::StateText(const TEmploymentContract& c, const QDate& date)
{
    if (date < c.StartDate)
        return QStringLiteral("od ") + DateText(c.StartDate);
    if (c.EndDate.isValid() && c.EndDate < date)
        return QStringLiteral("zakończona");
    return QStringLiteral("obowiązuje");
}

// Tells whether a contract meets both the state filter and the search text. With today 10 May, a
// contract starting 1 June passes index 0 and 3, but not 1 (not yet started) nor 2 (not ended).
bool TfrmEmploymentContracts::Passes(const TEmploymentContract& c) const
{
    const bool ended = Ended(c, FToday);
    switch (FState->currentIndex()) {
    case 0: if (ended) return false; break;
    case 1: if (ended || c.StartDate > FToday) return false; break;
    case 2: if (!ended) return false; break;
    default: break;
    }
    // Case and outer spaces are ignored. The three fields are joined by spaces, so a search may
    // run across them: "a12 kow" finds number A12 of Kowalska. An empty search passes every
    // contract.
    const QString search = FSearch->text().trimmed().toLower();
    return search.isEmpty() || (c.Number + u' ' + c.PersonName + u' ' + c.Position).toLower().contains(search);
}

// Rereads the contracts, rebuilds the visible list and the grid, then restores the selection. An
// id of 0 means "keep the current one"; any other id asks for that contract.
void TfrmEmploymentContracts::LoadContracts(qint32 selectId)
{
    if (selectId == 0) {
        // The selected id has to be read before FVisible is cleared below, since the focused
        // record only has a meaning against the old list.
        const int index = SelectedIndex();
        selectId = index >= 0 ? FVisible[index].Id : 0;
    }
    // FAll keeps the company's contracts unfiltered, because SummaryText counts over them as well
    // as over the visible ones.
    FAll = FRepository->GetContracts(FCompany.Id, 0);
    FVisible.clear();
    for (const TEmploymentContract& c : FAll)
        if (Passes(c))
            FVisible << c;
    // Built only once FVisible is complete: appending to it later could move its elements and
    // leave the row pointers dangling. Rows keep the order of FVisible, which lets SelectedIndex
    // use a record number as an index.
    QList<TContractRow> rows;
    rows.reserve(FVisible.size());
    for (const TEmploymentContract& c : FVisible)
        rows.append({&c, FRepository->TermsOn(c, ReferenceDate(c, FToday)), StateText(c, FToday)});
    LoadGridRecords(FView, ContractColumns(), rows);
    // A contract that no longer passes the filter is not found, and SelectContract then leaves the
    // grid's focus as it is.
    if (selectId != 0)
        SelectContract(selectId);
    FSummary->setText(SummaryText());
    UpdateButtons();
}

// Sets the state filter from code and loads exactly once, even when the index is already the
// current one and the combo would send no signal.
void TfrmEmploymentContracts::SetFilter(int stateIndex)
{
    {
        // Without the blocker the connected handler would load the list too. The inner braces end
        // the blocking before the explicit load.
        const QSignalBlocker block(FState);
        FState->setCurrentIndex(stateIndex);
    }
    LoadContracts(0);
}

void TfrmEmploymentContracts::SetSearchText(const QString& text)
{
    {
        // Same pattern as in SetFilter: the textChanged handler is held back so that the list is
        // read once.
        const QSignalBlocker block(FSearch);
        FSearch->setText(text);
    }
    LoadContracts(0);
}

// Index of the focused contract in FVisible, or -1 when no row is focused or the record lies
// outside the list. Callers must test for a negative result before indexing.
int TfrmEmploymentContracts::SelectedIndex() const
{
    const int record = FView->FocusedRecord();
    if (record < 0 || record >= FVisible.size())
        return -1;
    return TEmploymentContractArrayHelper::IndexOfId(FVisible, FVisible[record].Id);
}

// Returns false when the id is not among the visible contracts. FocusSaved relies on this to
// notice that a saved contract dropped out of the filter.
bool TfrmEmploymentContracts::SelectContract(qint32 id)
{
    const int index = TEmploymentContractArrayHelper::IndexOfId(FVisible, id);
    if (index >= 0)
        FView->FocusRecord(index);
    UpdateButtons();
    return index >= 0;
}

// With 3 rows shown out of 10 contracts, 7 of them active today, the numbers read 3, 10 and 7.
// Only the first depends on the filter.
QString TfrmEmploymentContracts::SummaryText() const
{
    int active = 0;
    for (const TEmploymentContract& c : FAll)
        active += TEmploymentContractHelper::ActiveOn(c, FToday) ? 1 : 0;
    return QStringLiteral("Umów: %1 (wszystkich w firmie: %2, obowiązujących dziś: %3).")
        .arg(FVisible.size())
        .arg(FAll.size())
        .arg(active);
}

// Editing needs just a focused row, even without the edit right; the default editor receives
// FAccess with the contract. Deleting needs the edit right, the delete right and a row.
void TfrmEmploymentContracts::UpdateButtons()
{
    const bool focused = SelectedIndex() >= 0;
    FAddButton->setEnabled(FCanEdit);
    FEditButton->setEnabled(focused);
    FDeleteButton->setEnabled(FCanEdit && TPayrollAccessHelper::CanDeleteEmployment(FAccess) && focused);
    // An empty callback keeps its button disabled. After OpeningEditor or DocumentsProc is
    // assigned, the button follows at the next run of this method.
    FOpeningButton->setEnabled(focused && bool(OpeningEditor));
    FDocumentsButton->setEnabled(focused && TPayrollAccessHelper::CanPrintPayrolls(FAccess) && bool(DocumentsProc));
}

bool TfrmEmploymentContracts::AddContract()
{
    if (!FCanEdit || !Editor)
        return false;
    TEmploymentContract contract = NewEmploymentContract(FCompany.Id, 0, FToday);
    contract.Number = FRepository->NextContractNumber(FCompany.Id, FToday.year());
    // Remembered before the dialog, because the reload below rebuilds the list. FocusSaved needs
    // the former place if the new contract is not visible.
    const int focused = SelectedIndex();
    // Success takes both an accepted dialog and an assigned id. After a cancel the id is normally
    // still 0, so the reload simply keeps the previous selection.
    const bool added = Editor(contract) && contract.Id != 0;
    LoadContracts(contract.Id);
    if (added) {
        // Set before FocusSaved, whose own message must replace this one when the filter hides the
        // new contract.
        SetStatus(QStringLiteral("Zapisano umowę o pracę ") + contract.Number + u'.');
        FocusSaved(contract, std::max(focused, 0));
    }
    return added;
}

bool TfrmEmploymentContracts::EditContract()
{
    const int index = SelectedIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz umowę na liście."), true);
        return false;
    }
    if (!Editor)
        return false;
    // A copy, since the editor may change it and LoadContracts refills FVisible. The list is
    // reloaded after a cancel as well.
    TEmploymentContract contract = FVisible[index];
    const bool result = Editor(contract);
    LoadContracts(contract.Id);
    if (result)
        FocusSaved(contract, index);
    return result;
}

// Focuses a contract just saved. When the filter hides it, the focus goes to the row at its former
// place and the status line names the filter responsible.
void TfrmEmploymentContracts::FocusSaved(const TEmploymentContract& contract, int formerIndex)
{
    if (SelectContract(contract.Id) || contract.Id == 0)
        return;
    // Saved as ended, say, it left the filter: the row that took its place
    // keeps the focus, and the clerk reads where the contract is now.
    if (!FVisible.isEmpty())
        FView->FocusRecord(std::clamp(formerIndex, 0, int(FVisible.size()) - 1));
    UpdateButtons();
    SetStatus(QStringLiteral("Zapisano umowę o pracę %1 (%2) - nie spełnia filtru „%3”, więc nie ma jej na liście. "
                             "Pokaże ją stan „Wszystkie”.")
                  .arg(contract.Number, contract.PersonName, FState->currentText()));
}

bool TfrmEmploymentContracts::DeleteContract()
{
    const int index = SelectedIndex();
    // Repeats the conditions of the button, so a call that does not come from it obeys the same
    // rights.
    if (!FCanEdit || !TPayrollAccessHelper::CanDeleteEmployment(FAccess) || index < 0 || !Confirm)
        return false;
    // Copied because the number is still needed for the status text after the reload has dropped
    // the row.
    const TEmploymentContract contract = FVisible[index];
    if (!Confirm(QStringLiteral("Usunąć umowę o pracę %1 (%2)?").arg(contract.Number, contract.PersonName)))
        return false;
    // A refusal by the repository is shown as an error and the list stays as it was. Exceptions of
    // other types pass on to the caller.
    try {
        FRepository->DeleteContract(contract.Id);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    LoadContracts(0);
    // Payroll windows are told as well as employment ones, after this window has already refreshed
    // itself.
    NotifyDataChanged({TAppDataKind::adkEmployment, TAppDataKind::adkPayrolls}, this);
    SetStatus(QStringLiteral("Usunięto umowę o pracę ") + contract.Number + u'.');
    return true;
}

// Opens the persons window if one is attached, then recalculates the draft payrolls person by
// person. False means that the recalculation was not permitted or stopped on an error, not that
// the window failed to open.
bool TfrmEmploymentContracts::ShowPersons()
{
    if (PersonsProc)
        PersonsProc();
    // The draft items are the payroll lists': only their edit right rewrites them.
    if (!TPayrollAccessHelper::CanEditPayrolls(FAccess) || !FRepository->CanUsePayroll(FCompany.Id)) {
        LoadContracts(0);
        SetStatus(QStringLiteral("Listy płac robocze nie zostały przeliczone - przeliczenie wymaga prawa zmian list "
                                 "płac."));
        return false;
    }
    // A person's data feed every draft list: each person in a transaction of
    // its own, so that the persons done stay done when a later one fails.
    QString failure;
    const TContractPersons persons = FRepository->GetEmployees(FCompany.Id, true);
    if (!persons.isEmpty()) {
        // The null button text gives a dialog without a cancel button, so only an error ends the
        // loop early. A run expected to take under half a second shows no dialog.
        QProgressDialog progress(QStringLiteral("Przeliczanie list płac roboczych..."), QString(), 0,
                                 int(persons.size()), this);
        progress.setWindowTitle(QStringLiteral("Umowy o pracę"));
        progress.setMinimumDuration(500);
        // setValue processes events when the dialog is modal; window modality keeps the clerk from
        // using this form in the middle of the loop.
        progress.setWindowModality(Qt::WindowModal);
        for (int i = 0; i < persons.size(); ++i) {
            try {
                FRepository->RecalculatePerson(persons[i].Id, QDate());
            } catch (const EPayrollError& e) {
                failure = e.message();
                // The first failure ends the run. If the third of 5 persons fails, the first two
                // stay recalculated and the last two are not attempted.
                break;
            }
            progress.setValue(i + 1);
        }
    }
    LoadContracts(0);
    // Sent even after a failure, because the lists of the persons before it may already have
    // changed.
    NotifyDataChanged(TAppDataKind::adkPayrolls, this);
    if (!failure.isEmpty())
        SetStatus(QStringLiteral("Nie przeliczono list płac: ") + failure, true);
    return failure.isEmpty();
}

bool TfrmEmploymentContracts::EditOpening()
{
    const int index = SelectedIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz umowę pracownika na liście."), true);
        return false;
    }
    if (!OpeningEditor)
        return false;
    // The callback gets a copy, so whatever it does to the contract leaves FVisible untouched.
    TEmploymentContract contract = FVisible[index];
    if (!OpeningEditor(contract))
        return false;
    SetStatus(QStringLiteral("Zapisano dane z poprzedniego programu: %1.").arg(contract.PersonName));
    return true;
}

bool TfrmEmploymentContracts::ShowDocuments()
{
    const int index = SelectedIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz umowę pracownika na liście."), true);
        return false;
    }
    if (!TPayrollAccessHelper::CanPrintPayrolls(FAccess)) {
        SetStatus(QStringLiteral("Dokumenty kadrowe wymagają prawa wydruku w kadrach i płacach."), true);
        return false;
    }
    if (!DocumentsProc)
        return false;
    // The documents are of the contract as stored now.
    TEmploymentContract contract;
    // FVisible may be older than the database: another window or workstation can have deleted the
    // contract since the last load.
    if (!FRepository->FindContract(FVisible[index].Id, contract)) {
        // Taken before the reload, after which the index may point to another contract or past the
        // end.
        const QString number = FVisible[index].Number;
        LoadContracts(0);
        SetStatus(QStringLiteral("Umowy %1 już nie ma - usunięto ją w innym oknie albo na innym stanowisku.").arg(number),
                  true);
        return false;
    }
    DocumentsProc(contract);
    return true;
}
