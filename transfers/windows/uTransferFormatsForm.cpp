/*
 * Shows the list of transfer file formats and starts adding, changing, copying and deleting them.
 * LoadFormats fills FFormats from the repository and the grid from FFormats, and the focused
 * record number then serves as an index into that list. Each action takes a copy of the selected
 * format, passes it to the EditFormat callback or the repository, and reloads the list after
 * success. Buttons, double click and keys lead to the same methods, which therefore check rights
 * themselves. Initialize has to come before SetCanDelete, because it resets the delete right.
 */
#include "transfers/windows/uTransferFormatsForm.h"

#include "transfers/windows/uTransferFormatForm.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QPushButton>
#include <memory>

namespace {

// Created on the first call and shared afterwards by the constructor, which sets up the grid, and
// LoadFormats, which fills it.
const TAppGridColumns<TTransferFileFormat>& FormatColumns()
{
    static const TAppGridColumns<TTransferFileFormat> columns = [] {
        TAppGridColumns<TTransferFileFormat> c;
        c.Add(QStringLiteral("Nazwa"), TAppValueType::String, &TTransferFileFormat::Name, {.Width = 200})
            .Add(QStringLiteral("Rozszerzenie"), TAppValueType::String, &TTransferFileFormat::FileExtension,
                 {.Width = 80})
            .Add(QStringLiteral("Kodowanie"), TAppValueType::String,
                 [](const TTransferFileFormat& f) { return TTransferEncodingHelper::Caption(f.Encoding); },
                 {.Width = 120})
            .Add(QStringLiteral("Rodzaj"), TAppValueType::String,
                 [](const TTransferFileFormat& f) {
                     return f.BuiltIn ? QStringLiteral("wbudowany") : QStringLiteral("użytkownika");
                 },
                 {.Width = 90})
            .Add(QStringLiteral("Aktywny"), TAppValueType::String,
                 [](const TTransferFileFormat& f) { return f.Active ? QStringLiteral("tak") : QStringLiteral("nie"); },
                 {.Width = 60})
            .Add(QStringLiteral("Opis"), TAppValueType::String, &TTransferFileFormat::Description, {.Width = 250});
        return c;
    }();
    return columns;
}

}  // namespace

TfrmTransferFormats::TfrmTransferFormats(QWidget* owner)
    : TTransferCodeForm(owner, QStringLiteral("Formaty plików przelewów"))
{
    InitializeAppUi();
    setObjectName(QStringLiteral("frmTransferFormats"));
    setWindowTitle(QStringLiteral("Formaty plików przelewów"));
    TAppLayoutGroup* group = AddGroup(FBody, QStringLiteral("Formaty plików"), TAppLayoutDirection::ldVertical);
    group->SetAlignVert(TAppAlignVert::avClient);
    AddGrid(group, FView, 220);
    SetGridColumns(FView, FormatColumns());
    FView->EmptyText = QStringLiteral("Brak formatów plików.");
    KeepUngrouped(FView);
    // The actions work on one focused record, so selecting several rows would have no meaning
    // here.
    FView->Tree()->setSelectionMode(QAbstractItemView::SingleSelection);
    TAppLayoutGroup* buttons = AddPanel(group, TAppLayoutDirection::ldHorizontal);
    btnNew = AddButton(buttons, QStringLiteral("Nowy"), TAppIcon::aiAdd, [this] { AddFormat(); }, 110);
    btnEdit = AddButton(buttons, QStringLiteral("Zmień"), TAppIcon::aiEdit, [this] { EditSelected(); }, 110);
    btnCopy = AddButton(buttons, QStringLiteral("Kopiuj"), TAppIcon::aiDefault, [this] { CopySelected(); }, 110);
    btnDelete = AddButton(buttons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteSelected(); }, 110);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiCancel, nullptr, mrCancel);
    AttachTransferListGestures(FView, {.FocusChanged = [this] { UpdateButtons(); },
                                       .DoubleClick = [this] { EditSelected(); },
                                       .Key = [this](int key) {
                                           // Returning true marks the key as handled; for other
                                           // keys the false result leaves them to the grid.
                                           if (key == Qt::Key_Return)
                                               EditSelected();
                                           else if (key == Qt::Key_Insert)
                                               AddFormat();
                                           else if (key == Qt::Key_Delete)
                                               DeleteSelected();
                                           else
                                               return false;
                                           return true;
                                       }});
    BindListKeys(FView, {.Add = btnNew, .Open = btnEdit, .Remove = btnDelete});
    // The members are read when the callback runs, not when it is created, so values set later by
    // Initialize are used. Both callbacks are public and can be replaced, which lets the actions
    // run without opening dialogs.
    EditFormat = [this](TTransferFileFormat& f, bool readOnly) {
        return TfrmTransferFormat::Execute(FService, f, readOnly, FCompanyId, FIds);
    };
    ConfirmFunc = [](const QString& q) { return ::Confirm(q, QStringLiteral("Formaty plików przelewów"), false); };
    ClearStatus();
    UpdateButtons();
    resize(900, 460);
    setMinimumSize(700, 360);
    ScaleForm(this);
}

TfrmTransferFormats::~TfrmTransferFormats() = default;

// SetCanDelete follows Initialize because Initialize sets the delete right equal to canEdit and
// would undo an earlier call.
void TfrmTransferFormats::Execute(TTransferService* service, qint32 companyId, const TTransferIds& ids, bool canEdit,
                                  bool canDelete)
{
    InitializeAppUi();
    auto form = std::make_unique<TfrmTransferFormats>();
    form->Initialize(service, companyId, ids, canEdit);
    form->SetCanDelete(canDelete);
    form->exec();
}

void TfrmTransferFormats::Initialize(TTransferService* service, qint32 companyId, const TTransferIds& ids,
                                     bool canEdit)
{
    FService = service;
    FCompanyId = companyId;
    FIds = ids;
    FCanEdit = canEdit;
    FCanDelete = canEdit;
    SubtitleLabel()->setText(QStringLiteral(
        "Układ pliku dla banku definiowany mnemonikami - formaty wbudowane można skopiować i zmienić"));
    LoadFormats(0);
    if (!canEdit)
        SetStatus(QStringLiteral("Brak uprawnień do zmian - tylko podgląd formatów."), false);
}

// Reloads the list and focuses the record with selectId; 0 means no particular record. Without a
// service, or when reading throws, the list is left empty.
void TfrmTransferFormats::LoadFormats(qint32 selectId)
{
    FFormats.clear();
    if (FService) {
        try {
            FFormats = FService->Repository()->GetFormats(false);
        } catch (const std::exception& e) {
            FFormats.clear();
            SetStatus(QStringLiteral("Nie można wczytać formatów: ") + ExceptionMessage(e), true);
        }
    }
    LoadGridRecords(FView, FormatColumns(), FFormats);
    // The first record is focused before the search, so it stays selected when selectId is no
    // longer in the list.
    if (!FFormats.isEmpty())
        FView->FocusRecord(0);
    if (selectId != 0)
        SelectFormat(selectId);
    // Called explicitly so that the buttons are also right for an empty list, where no record
    // receives the focus.
    UpdateButtons();
}

// Searches only the loaded list; an unknown id returns false and does not move the focus.
bool TfrmTransferFormats::SelectFormat(qint32 id)
{
    const int index = TTransferFileFormatHelper::IndexOfId(FFormats, id);
    if (index >= 0)
        FView->FocusRecord(index);
    return index >= 0;
}

// Hands out a copy, so editing it does not alter FFormats; the list changes only through
// LoadFormats. With no valid record focused, the argument is left as it was.
bool TfrmTransferFormats::SelectedFormat(TTransferFileFormat& format) const
{
    const int record = FView->FocusedRecord();
    if (record < 0 || record >= FFormats.size())
        return false;
    format = FFormats[record];
    return true;
}

void TfrmTransferFormats::UpdateButtons()
{
    // The button pointers are null until the constructor creates them.
    if (!btnNew)
        return;
    TTransferFileFormat f;
    const bool selected = SelectedFormat(f);
    btnNew->setEnabled(FService && FCanEdit);
    btnEdit->setEnabled(selected);
    // The caption follows what EditSelected will do: a built-in format, or a user without the edit
    // right, gets a view only. The selected test comes first because f holds no record when
    // nothing is focused.
    btnEdit->setText(!FCanEdit || (selected && f.BuiltIn) ? QStringLiteral("Podgląd") : QStringLiteral("Zmień"));
    btnCopy->setEnabled(selected && FCanEdit);
    btnDelete->setEnabled(selected && FCanDelete && !f.BuiltIn);
}

// Tries names until one is not in the loaded list. For "Bank" the first try is "Bank (kopia)"; if
// that is taken, "Bank (kopia 2)" follows, then "Bank (kopia 3)".
QString TfrmTransferFormats::CopyName(const QString& name) const
{
    QString candidate = name + QStringLiteral(" (kopia)");
    for (int n = 2; TTransferFileFormatHelper::IndexOfName(FFormats, candidate) >= 0; ++n)
        candidate = QStringLiteral("%1 (kopia %2)").arg(name).arg(n);
    return candidate;
}

bool TfrmTransferFormats::AddFormat()
{
    if (!FService || !FCanEdit || !EditFormat)
        return false;
    TTransferFileFormat f = NewTransferFileFormat();
    if (!EditFormat(f, false))
        return false;
    // The edited format comes back through the reference, and its Id is used to focus the new
    // record after the reload.
    LoadFormats(f.Id);
    SetStatus(QStringLiteral("Dodano format: ") + f.Name + u'.', false);
    return true;
}

bool TfrmTransferFormats::EditSelected()
{
    TTransferFileFormat f;
    if (!SelectedFormat(f) || !EditFormat)
        return false;
    const bool readOnly = !FCanEdit || f.BuiltIn;
    // A read-only view returns false even if the callback reports acceptance, so nothing is
    // reloaded and no save is announced.
    if (!EditFormat(f, readOnly) || readOnly)
        return false;
    LoadFormats(f.Id);
    SetStatus(QStringLiteral("Zapisano format: ") + f.Name + u'.', false);
    return true;
}

bool TfrmTransferFormats::CopySelected()
{
    TTransferFileFormat source;
    if (!FCanEdit || !SelectedFormat(source) || !EditFormat)
        return false;
    // The copy is edited with readOnly false even when the source is built in, which is how a user
    // gets a changeable variant of such a format. The source itself is not modified.
    TTransferFileFormat copy = TTransferFileFormatHelper::CopyAs(source, CopyName(source.Name));
    if (!EditFormat(copy, false))
        return false;
    LoadFormats(copy.Id);
    SetStatus(QStringLiteral("Utworzono format %1 (kopia formatu %2).").arg(copy.Name, source.Name), false);
    return true;
}

void TfrmTransferFormats::SetCanDelete(bool canDelete)
{
    // Can only narrow the right: with canEdit false, passing true still gives false.
    FCanDelete = FCanEdit && canDelete;
    UpdateButtons();
}

// FService is not tested here because FFormats has records only after a service has delivered
// them, so without one SelectedFormat already returns false.
bool TfrmTransferFormats::DeleteSelected()
{
    TTransferFileFormat f;
    if (!FCanDelete || !SelectedFormat(f))
        return false;
    // The button is disabled for built-in formats, but the Delete key and outside callers can
    // still reach this method.
    if (f.BuiltIn) {
        SetStatus(QStringLiteral("Formatu wbudowanego nie można usunąć."), true);
        return false;
    }
    // With an empty ConfirmFunc the deletion goes ahead without a question.
    if (ConfirmFunc && !ConfirmFunc(QStringLiteral("Usunąć format pliku \"%1\"?").arg(f.Name)))
        return false;
    try {
        FService->Repository()->DeleteFormat(f.Id);
    } catch (const std::exception& e) {
        SetStatus(ExceptionMessage(e), true);
        return false;
    }
    // The deleted Id no longer exists, so the reload asks for no particular record and the first
    // one gets the focus.
    LoadFormats(0);
    SetStatus(QStringLiteral("Usunięto format: ") + f.Name + u'.', false);
    return true;
}
