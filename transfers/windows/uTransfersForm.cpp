/*
 * Runs the window with a company's transfers: a filter row, a multi-select grid, command buttons
 * and a row for export to a file. Initialize must supply the service, company and rights before
 * there is anything to show. Each reload goes through LoadTransfers, which queries with Filter
 * into FTransfers and refills the grid, so grid record numbers are indexes into FTransfers and
 * hold only until the next reload. Selections are therefore carried across reloads as transfer
 * ids. The commands reach their dialogs through function members, to which the constructor gives
 * default implementations.
 */
#include "transfers/windows/uTransfersForm.h"

#include "transfers/windows/uCompanyAccountsForm.h"
#include "transfers/windows/uTransferForm.h"
#include "transfers/windows/uTransferFormatsForm.h"
#include "transfers/windows/uTransferRecipientSelectForm.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <memory>

namespace {

const TAppGridColumns<TTransfer>& TransferColumns()
{
    // Built on the first call and then shared, so the grid's columns and the values loaded into
    // them come from one definition.
    static const TAppGridColumns<TTransfer> columns = [] {
        TAppGridColumns<TTransfer> c;
        c.Add(QStringLiteral("Data realizacji"), TAppValueType::Date, &TTransfer::ExecutionDate, {.Width = 95})
            .Add(QStringLiteral("Rodzaj"), TAppValueType::String,
                 [](const TTransfer& t) { return TTransferKindHelper::Caption(t.Kind); }, {.Width = 120})
            .Add(QStringLiteral("Odbiorca"), TAppValueType::String, &TTransfer::RecipientName, {.Width = 200})
            .Add(QStringLiteral("Rachunek odbiorcy"), TAppValueType::String,
                 [](const TTransfer& t) { return FormatAccountNumber(t.RecipientAccount); }, {.Width = 220})
            .Add(QStringLiteral("Kwota"), TAppValueType::Currency, &TTransfer::Amount,
                 {.Width = 95, .Format = QStringLiteral(",0.00")})
            .Add(QStringLiteral("Tytuł"), TAppValueType::String, [](const TTransfer& t) { return t.FullTitle(); },
                 {.Width = 240, .Summary = TAppColumnSummary::None})
            .Add(QStringLiteral("Stan"), TAppValueType::String,
                 [](const TTransfer& t) { return TTransferStatusHelper::Caption(t.Status); }, {.Width = 95})
            .Add(QStringLiteral("Biała lista"), TAppValueType::String,
                 [](const TTransfer& t) { return TTransferWhiteListStatusHelper::Caption(t.WhiteListStatus); },
                 {.Width = 130});
        return c;
    }();
    return columns;
}

}  // namespace

TfrmTransfers::TfrmTransfers(QWidget* owner) : TTransferCodeForm(owner, QStringLiteral("Przelewy"))
{
    InitializeAppUi();
    setObjectName(QStringLiteral("frmTransfers"));
    TAppLayoutGroup* filter = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    deFrom = AddDate(filter, QStringLiteral("Data realizacji od:"));
    deFrom->setFixedWidth(120);
    deTo = AddDate(filter, QStringLiteral("do:"));
    deTo->setFixedWidth(120);
    // Filter decodes this combo by position: index 0 is everything but cancelled, the single
    // statuses start at index 1, and the last entry sets no status. A change of order here needs
    // the same change there.
    QStringList statuses{QStringLiteral("Bez anulowanych")};
    for (int s = tsDraft; s <= tsCancelled; ++s)
        statuses << TTransferStatusHelper::Caption(TTransferStatus(s));
    statuses << QStringLiteral("Wszystkie");
    FLoading = true;
    cbStatus = AddCombo(filter, QStringLiteral("Stan:"), statuses, 160);
    cbStatus->setCurrentIndex(0);
    FLoading = false;
    // Refresh passes the current ids along and so keeps the selection, while a filter change
    // starts again from the first row.
    btnRefresh = AddButton(filter, QStringLiteral("Odśwież"), TAppIcon::aiSearch, [this] { LoadTransfers(SelectedIds()); });
    connect(deFrom, &TAppDateEdit::DateEdited, this, [this] { FilterChange(); });
    connect(deTo, &TAppDateEdit::DateEdited, this, [this] { FilterChange(); });
    connect(cbStatus, &QComboBox::currentIndexChanged, this, [this] { FilterChange(); });

    TAppGrid* grid = AddGrid(FBody, FView, 300);
    grid->setToolTip(QStringLiteral("Przelewy (Ctrl / Shift - zaznaczanie wielu)"));
    SetGridColumns(FView, TransferColumns());
    FView->EmptyText = QStringLiteral("Brak przelewów - \"Nowy\" dodaje przelew.");
    KeepUngrouped(FView);

    TAppLayoutGroup* actions = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    btnNew = AddButton(actions, QStringLiteral("Nowy"), TAppIcon::aiAdd, [this] { NewTransfer(); });
    btnEdit = AddButton(actions, QStringLiteral("Zmień"), TAppIcon::aiEdit, [this] { EditFocused(); });
    btnDelete = AddButton(actions, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteSelected(); });
    btnApprove = AddButton(actions, QStringLiteral("Zatwierdź"), TAppIcon::aiOk, [this] { ApproveSelected(); });
    btnCancelTransfer = AddButton(actions, QStringLiteral("Anuluj przelew"), TAppIcon::aiNo, [this] { CancelSelected(); });
    btnCheckWhiteList = AddButton(actions, QStringLiteral("Sprawdź białą listę"), TAppIcon::aiVerify,
                                  [this] { CheckWhiteListSelected(); });
    lblSummary = AddLabel(actions, QString(), false);
    lblSummary->setTextFormat(Qt::PlainText);

    TAppLayoutGroup* exportRow = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    cbFormat = AddCombo(exportRow, QStringLiteral("Format pliku:"), {}, 220);
    btnExport = AddButton(exportRow, QStringLiteral("Eksport do pliku"), TAppIcon::aiSave, [this] { ExportSelected(); });
    btnAccounts = AddButton(exportRow, QStringLiteral("Rachunki firmy"), TAppIcon::aiContractor, [this] { ShowAccounts(); });
    btnFormats = AddButton(exportRow, QStringLiteral("Formaty plików"), TAppIcon::aiSettings, [this] { ShowFormats(); });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiCancel, nullptr, mrCancel);

    // Attached after the columns are set and the buttons exist, since the handlers update the
    // buttons and the summary.
    AttachTransferListGestures(FView, {.FocusChanged = [this] { UpdateButtons(); },
                                       .SelectionChanged = [this] { UpdateSummary(); },
                                       .DoubleClick = [this] { EditFocused(); },
                                       .Key = [this](int key) {
                                           // Keys do not pass through the buttons' enabled state,
                                           // so the commands check the rights themselves.
                                           // Returning true consumes the key.
                                           if (key == Qt::Key_Insert)
                                               NewTransfer();
                                           else if (key == Qt::Key_Return)
                                               EditFocused();
                                           else if (key == Qt::Key_Delete)
                                               DeleteSelected();
                                           else
                                               return false;
                                           return true;
                                       }});

    BindListKeys(FView, {.Add = btnNew, .Open = btnEdit, .Remove = btnDelete});

    // A search narrows the rows and drops the selection: the counts follow.
    connect(FView, &TAppGridView::DataRefreshed, this, [this] { UpdateSummary(); });
    // Transfers another window wrote (the payer's drafts, a second list) are
    // read again, keeping the clerk's selection, filter and search.
    AddDataChangeListener(this, TAppDataKind::adkTransfers, [this](const TAppDataChange&) { LoadTransfers(SelectedIds()); });

    // The commands call these members instead of the dialogs directly, so a dialog can be replaced
    // without touching a command. They capture this, so the form must outlive them.
    EditTransfer = [this](TTransfer& t, bool readOnly) { return DefaultEditor(t, readOnly); };
    ConfirmFunc = [](const QString& text) { return ::Confirm(text, QStringLiteral("Przelewy"), true); };
    SelectFile = [this](const QString& name, const QString& ext, QString& file) {
        return DefaultSelectFile(name, ext, file);
    };
    // The service, company and rights are read when the window is opened, not now, so whatever
    // Initialize or SetRights sets later applies.
    ShowAccountsProc = [this] {
        TfrmCompanyAccounts::Execute(FService ? FService->Repository() : nullptr, FCompanyId, SubtitleLabel()->text(),
                                     FCanEdit, FRights.contains(upDelete));
    };
    ShowFormatsProc = [this] {
        TfrmTransferFormats::Execute(FService, FCompanyId, SelectedIds(), FCanEdit, FRights.contains(upDelete));
    };

    FGridSearch = new TAppGridSearch(this, filter, {FView}, 200);
    // Colours set through a palette do not follow the theme by themselves, so the summary label is
    // painted again along with the status line.
    AddThemeListener(this, [this] {
        RepaintStatus();
        PaintLabel(lblSummary, NormalTextColor());
    });
    ClearStatus();
    UpdateSummary();
    UpdateButtons();
    resize(1200, 680);
    setMinimumSize(1000, 520);
    ScaleForm(this);
}

TfrmTransfers::~TfrmTransfers() = default;

QWidget* TfrmTransfers::InitialFocusControl()
{
    // Starting in the list makes Insert, Enter and Delete work without a click first.
    return FView->Tree();
}

void TfrmTransfers::Execute(TTransferService* service, qint32 companyId, const QString& companyText, bool canEdit,
                            TTransferRecipientsFunc recipients)
{
    InitializeAppUi();
    auto form = std::make_unique<TfrmTransfers>();
    form->Initialize(service, companyId, companyText, canEdit, std::move(recipients));
    form->exec();
}

void TfrmTransfers::Initialize(TTransferService* service, qint32 companyId, const QString& companyText, bool canEdit,
                               TTransferRecipientsFunc recipients)
{
    FService = service;
    FCompanyId = companyId;
    // Without a service nothing can be edited, whatever the caller allows.
    FCanEdit = canEdit && service;
    // The flag is turned into a full set of rights or the right to view alone. SetRights can
    // replace the set later, so it has to be called after this method.
    FRights = canEdit ? TUserPermissions{upView, upAdd, upEdit, upDelete, upPrint} : TUserPermissions{upView};
    FRecipients = std::move(recipients);
    SubtitleLabel()->setText(companyText);
    // While FLoading is set, FilterChange ignores signals from the date fields, so the list is
    // loaded once, below, and not with a half-set filter.
    FLoading = true;
    // The list starts 60 days back, so 30 June gives 1 May, and the end stays open. The service's
    // own date is preferred to the computer's clock.
    deFrom->SetDate((service ? service->Today() : QDate::currentDate()).addDays(-60));
    deTo->Clear();
    FLoading = false;
    LoadFormats(0);
    LoadTransfers();
    if (!canEdit)
        SetStatus(QStringLiteral("Firma tylko do podglądu - przelewów nie można zmieniać ani eksportować."), false);
}

TTransferFilter TfrmTransfers::Filter() const
{
    TTransferFilter f;
    f.CompanyId = FCompanyId;
    f.DateFrom = deFrom->Date();
    f.DateTo = deTo->Date();
    // Undoes the combo's order: index 2 gives TTransferStatus(1). The last entry, and -1 for no
    // choice, match neither branch and leave Statuses untouched.
    const int index = cbStatus->currentIndex();
    if (index == 0)
        f.Statuses = {tsDraft, tsApproved, tsExported};
    else if (index >= 1 && index <= 4)
        f.Statuses = {TTransferStatus(index - 1)};
    return f;
}

void TfrmTransfers::FilterChange()
{
    if (!FLoading)
        LoadTransfers();
}

// Reads the transfers anew, refills the grid and then restores the selection by id. The order
// matters: SelectTransfers looks ids up in the new FTransfers, and the summary and buttons depend
// on the selection it leaves.
void TfrmTransfers::LoadTransfers(const TTransferIds& idsToSelect)
{
    // Emptied before the query, so a missing service or a failed read shows an empty list and not
    // outdated rows.
    FTransfers.clear();
    if (FService) {
        try {
            FTransfers = FService->Repository()->GetTransfers(Filter());
        } catch (const std::exception& e) {
            FTransfers.clear();
            SetStatus(QStringLiteral("Nie można wczytać przelewów: ") + ExceptionMessage(e), true);
        }
    }
    FillGrid();
    if (!idsToSelect.isEmpty())
        SelectTransfers(idsToSelect);
    UpdateSummary();
    UpdateButtons();
}

void TfrmTransfers::FillGrid()
{
    // The old selection belongs to the previous records, and the same rows may now hold other
    // transfers.
    FView->Tree()->selectionModel()->clearSelection();
    LoadGridRecords(FView, TransferColumns(), FTransfers);
    // Sorting and searching can put any record on top, for example record 7, so the first row is
    // translated to its record number instead of focusing record 0. When the search hides
    // everything, there is no row to focus.
    if (!FView->FilteredRecords().empty()) {
        // The first row shown, in the order the list shows its rows.
        const QModelIndex first = FView->Tree()->model()->index(0, 0);
        const int record = FView->RecordOfIndex(first);
        if (record >= 0)
            FView->FocusRecord(record);
    }
}

// Selects the rows of the given ids and makes the first one found the current row. Ids that are
// not loaded, or whose row has no valid index, are skipped: for 5, 9 and 12 with 5 gone, 9 becomes
// current and 9 and 12 are selected. If none is found, the focus set by FillGrid stays.
void TfrmTransfers::SelectTransfers(const TTransferIds& ids)
{
    QItemSelectionModel* selection = FView->Tree()->selectionModel();
    selection->clearSelection();
    bool focused = false;
    for (qint32 id : ids) {
        const int record = IndexOfTransfer(FTransfers, id);
        if (record < 0)
            continue;
        const QModelIndex index = FView->RecordIndex(record);
        if (!index.isValid())
            continue;
        if (!focused) {
            // NoUpdate moves the focus without touching the selection, which is built row by row
            // below.
            selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            focused = true;
        }
        selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Returns the ids of the selected rows, or of the focused row when none is selected, so commands
// also work on a row that merely has the focus. The result is empty only when neither yields a
// loaded transfer.
TTransferIds TfrmTransfers::SelectedIds() const
{
    TTransferIds ids;
    for (int record : FView->SelectedRecords())
        if (record >= 0 && record < FTransfers.size())
            ids.append(FTransfers[record].Id);
    if (ids.isEmpty()) {
        TTransfer t;
        if (FocusedTransfer(t))
            ids.append(t.Id);
    }
    return ids;
}

bool TfrmTransfers::FocusedTransfer(TTransfer& transfer) const
{
    const int record = FView->FocusedRecord();
    // The grid's record number is checked against FTransfers before use. On false the caller's
    // transfer is left unchanged.
    if (record < 0 || record >= FTransfers.size())
        return false;
    transfer = FTransfers[record];
    return true;
}

QString TfrmTransfers::SummaryText() const
{
    return lblSummary->text();
}

// Counts and totals what is loaded and what is selected. The first pair covers all of FTransfers,
// including rows hidden by a search. With amounts 100, 200 and 50 and the first two selected, the
// selected sum is 300. With no selection the focused row counts as one selected, as SelectedIds
// returns it.
void TfrmTransfers::UpdateSummary()
{
    const TTransferIds ids = SelectedIds();
    Currency selectedSum;
    for (const TTransfer& t : FTransfers)
        if (ids.contains(t.Id))
            selectedSum += t.Amount;
    const QString text = QStringLiteral("Przelewów: %1, suma %2 zł  |  zaznaczonych: %3, suma %4 zł")
                             .arg(FTransfers.size())
                             .arg(FormatTransferAmount(TransfersTotal(FTransfers)))
                             .arg(ids.size())
                             .arg(FormatTransferAmount(selectedSum));
    lblSummary->setText(text);
    lblSummary->setToolTip(text);
}

void TfrmTransfers::SetRights(TUserPermissions rights)
{
    FRights = rights;
    // The right to add or to edit is enough here, but the right to delete alone is not. Deleting
    // is decided separately by MayDelete.
    FCanEdit = FService && (rights.contains(upAdd) || rights.contains(upEdit));
    UpdateButtons();
}

void TfrmTransfers::UpdateButtons()
{
    // The buttons may not exist yet when a handler runs during construction.
    if (!btnNew)
        return;
    const bool mayEdit = MayEdit();
    TTransfer t;
    const bool focused = FocusedTransfer(t);
    btnNew->setEnabled(MayAdd());
    // Stays enabled without the right to change, because the transfer can still be opened as a
    // preview; the caption on the next line tells which of the two it will be.
    btnEdit->setEnabled(focused);
    btnEdit->setText(MayChange() && focused && t.IsEditable() ? QStringLiteral("Zmień") : QStringLiteral("Podgląd"));
    btnDelete->setEnabled(MayDelete() && focused);
    btnApprove->setEnabled(MayChange() && focused);
    btnCancelTransfer->setEnabled(MayChange() && focused);
    btnCheckWhiteList->setEnabled(mayEdit && focused);
    // Export also needs at least one format, so LoadFormats calls this method after filling the
    // list.
    btnExport->setEnabled(mayEdit && focused && !FFormats.isEmpty());
    btnAccounts->setEnabled(FService != nullptr);
    btnFormats->setEnabled(FService != nullptr);
}

void TfrmTransfers::LoadFormats(qint32 idToSelect)
{
    // An id of 0 means keeping the current choice. It must be read before FFormats is cleared, as
    // the combo's index refers to the old list.
    if (idToSelect == 0 && cbFormat->currentIndex() >= 0 && cbFormat->currentIndex() < FFormats.size())
        idToSelect = FFormats[cbFormat->currentIndex()].Id;
    FFormats.clear();
    if (FService) {
        try {
            FFormats = FService->Repository()->GetFormats(true);
        } catch (const std::exception& e) {
            FFormats.clear();
            SetStatus(QStringLiteral("Nie można wczytać formatów plików: ") + ExceptionMessage(e), true);
        }
    }
    // Filled in the order of FFormats, because ExportSelected uses the combo's index to look up
    // the format.
    cbFormat->clear();
    for (const TTransferFileFormat& f : FFormats)
        cbFormat->addItem(f.Name);
    const int index = TTransferFileFormatHelper::IndexOfId(FFormats, idToSelect);
    // The choice is found again by id, so it survives a shift of position: with ids 3 and 7 and 7
    // chosen, removing 3 moves it from index 1 to 0. If the id is gone, the first format is taken,
    // or -1 when there are none.
    cbFormat->setCurrentIndex(index >= 0 ? index : (FFormats.isEmpty() ? -1 : 0));
    UpdateButtons();
}

bool TfrmTransfers::DefaultEditor(TTransfer& transfer, bool readOnly)
{
    TTransferSelectRecipientFunc select;
    // Without a source of recipients, select stays empty and is passed on like that.
    if (FRecipients) {
        TTransferRecipientsFunc recipients = FRecipients;
        select = [recipients](TTransferRecipient& recipient) {
            // The source is called each time the picker opens, not when the editor does, so the
            // picker gets what it returns at that moment.
            return TfrmTransferRecipientSelect::Execute(recipients(), recipient);
        };
    }
    return TfrmTransfer::Execute(FService, transfer, readOnly, select);
}

bool TfrmTransfers::DefaultSelectFile(const QString& defaultName, const QString& extension, QString& fileName)
{
    QFileDialog dialog(this, QStringLiteral("Eksport przelewów do pliku"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt adds this suffix when the typed name has none: with "txt", "marzec" becomes "marzec.txt".
    dialog.setDefaultSuffix(extension);
    dialog.setNameFilters({QStringLiteral("Plik przelewów (*.%1)").arg(extension),
                           QStringLiteral("Wszystkie pliki (*.*)")});
    dialog.selectFile(defaultName);
    // Closing the dialog without a file clears fileName, so the caller is not left with an earlier
    // path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        fileName.clear();
        return false;
    }
    fileName = dialog.selectedFiles().first();
    return true;
}
