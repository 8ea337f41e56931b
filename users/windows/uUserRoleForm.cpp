/*
 * Builds the check-column grid of rights that the role and user windows share, and the window that
 * edits one role. The window works on a copy: the constructor takes the role's rights into
 * FPermissions, the grid is painted from there, and the buttons and the per-function editor write
 * back to it and repaint. Save collects the fields through EditedRole, validates and stores them,
 * and replaces FRole once that has succeeded. Execute then hands FRole to the caller. Grid rows
 * carry the catalogue index plus one as their key, which links a focused row to its entry in
 * FFunctions.
 */
#include "users/windows/uUserRoleForm.h"

#include "ui/uAppGridGrouping.h"
#include "ui/uAppTheme.h"
#include "users/windows/uUserPermissionForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

// ------------------------------------------------------------------ rights grids

void AddRightsColumns(TAppGridView* view, const QString& functionCaption, int groupWidth, int functionWidth,
                      int rightWidth)
{
    view->BeginUpdate();
    // The order of these calls fixes the column numbers: key 0, group 1, function 2, then the
    // rights from FirstRightColumn (3) on. SetRightsRow and ShowOfferedRightsColumns count on it,
    // so a column added in between means changing that constant too.
    ExcludeFromSummary(AddGridColumn(view, QStringLiteral("Klucz"), TAppValueType::Integer, 0, true));
    AddGridColumn(view, QStringLiteral("Grupa"), TAppValueType::String, groupWidth);
    AddGridColumn(view, functionCaption, TAppValueType::String, functionWidth);
    for (int i = 0; i < UserPermissionCount; ++i) {
        TAppGridColumn* c =
            AddGridColumn(view, PermissionCaption(static_cast<TUserPermission>(i)), TAppValueType::Boolean, rightWidth);
        c->Kind = TAppColumnKind::Check;
        ExcludeFromSummary(c);
        // Kind is written straight into the column, so the view is told about the change
        // afterwards.
        view->ColumnChanged(c->Id);
    }
    view->GroupingAllowed = false;
    view->SetShowGroupPanel(false);
    view->EndUpdate();
    // The right columns get no check box where the cell has no value, so a right the function does
    // not offer looks different from one that is merely unticked.
    QList<int> rights;
    for (int i = 0; i < UserPermissionCount; ++i)
        rights << FirstRightColumn + i;
    HideEmptyChecks(view, rights);
}

void ShowOfferedRightsColumns(TAppGridView* view, const QList<TAppFunction>& functions)
{
    // One function offering the right is enough to show its column. With one function offering
    // upSend and none offering upReceive, the first column stays and the second is hidden.
    for (TUserPermission right : {upSend, upReceive}) {
        bool offered = false;
        for (const TAppFunction& f : functions)
            offered = offered || f.Available.contains(right);
        // Works because the right columns were added in the order of the enum values.
        TAppGridColumn* c = view->Column(FirstRightColumn + right);
        c->Offered = offered;
        view->SetColumnVisibleRaw(c->Id, offered);
    }
}

void SetRightsRow(TAppGridView* view, int row, const TAppFunction& function, TUserPermissions shown)
{
    // Keys start at 1, which leaves 0 free to mean that no row is focused.
    SetGridValue(view, row, 0, row + 1);
    SetGridValue(view, row, 1, function.Group);
    SetGridValue(view, row, 2, function.Caption);
    for (int i = 0; i < UserPermissionCount; ++i) {
        const auto right = static_cast<TUserPermission>(i);
        // The cell has three states: no value when the function does not offer the right,
        // otherwise true or false for ticked or unticked.
        SetGridValue(view, row, FirstRightColumn + i,
                     function.Available.contains(right) ? QVariant(shown.contains(right)) : QVariant());
    }
}

int FocusedFunctionIndex(TAppGridView* view, const QList<TAppFunction>& functions)
{
    // Key 1 gives index 0, and key 0 gives -1. The upper bound covers a key beyond the list passed
    // in: with 5 functions, key 6 gives 5 and is turned into -1.
    const int index = FocusedGridInteger(view, 0) - 1;
    return index >= 0 && index < functions.size() ? index : -1;
}

// ------------------------------------------------------------------ the role window

TfrmUserRole::TfrmUserRole(QWidget* owner, TUserRepository* repository, const TUserRole& role, bool canEdit)
    : TUserCodeForm(owner, role.Id != 0 ? QStringLiteral("Rola ") + role.Name : QStringLiteral("Nowa rola")),
      FRepository(repository), FRole(NormalizeUserRole(role)), FCanEdit(canEdit)
{
    setObjectName(QStringLiteral("frmUserRole"));
    SubtitleLabel()->clear();
    // The working copy of the rights. FRole keeps its own set until Save, so closing without
    // saving leaves the role as it was.
    FPermissions = FRole.Permissions;
    FFunctions = AppFunctions();
    // A public hook holding the default dialog in role mode; a caller can put another editor in
    // its place.
    PermissionEditor = [](const TAppFunction& function, TUserPermissions& rights, const QString& name) {
        return TfrmUserPermission::Execute(function, rights, name, true);
    };

    TAppLayoutGroup* data = AddGroup(FBody, QStringLiteral("Rola"), TAppLayoutDirection::ldVertical);
    // No length cut in the edits: a pasted over-long text is refused with the
    // message of the rule instead of being shortened unseen.
    FName = AddText(data, QStringLiteral("Nazwa:"), 0);
    FName->setObjectName(QStringLiteral("edName"));
    FDescription = AddMemo(data, QStringLiteral("Opis:"), 48);
    FDescription->setObjectName(QStringLiteral("mmDescription"));
    FActive = AddCheck(data, QStringLiteral("Rola aktywna (nieaktywna nie daje uprawnień użytkownikom)"));
    FActive->setObjectName(QStringLiteral("chkActive"));

    TAppLayoutGroup* rights = AddGroup(FBody, QStringLiteral("Uprawnienia roli"), TAppLayoutDirection::ldVertical);
    rights->SetAlignVert(TAppAlignVert::avClient);
    TAppLayoutGroup* buttons = AddPanel(rights, TAppLayoutDirection::ldHorizontal);
    FEditButton = AddButton(buttons, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditPermission(); });
    FAllButton = AddButton(buttons, QStringLiteral("Wszystkie"), TAppIcon::aiAdd, [this] { GrantAll(); });
    FViewOnlyButton = AddButton(buttons, QStringLiteral("Tylko podgląd"), TAppIcon::aiSearch, [this] { GrantViewOnly(); });
    FClearButton = AddButton(buttons, QStringLiteral("Wyczyść"), TAppIcon::aiDelete, [this] { ClearPermissions(); });
    AddGrid(rights, FView, 260);
    AddRightsColumns(FView, QStringLiteral("Funkcja"), 120, 220, 75);
    KeepUngrouped(FView);
    ShowOfferedRightsColumns(FView, FFunctions);
    FView->EmptyText = QStringLiteral("Brak funkcji programu do nadania uprawnień.");
    // Double click and Enter reach EditPermission even when the button is disabled, so that method
    // checks the can-edit flag itself.
    AttachGridGestures(FView, {.FocusChanged = [this] { UpdateButtons(); },
                               .DoubleClick = [this] { EditPermission(); },
                               .Enter = [this] { EditPermission(); }});
    ReserveLines(AddLabel(rights,
                          QStringLiteral("Podgląd udostępnia funkcję w menu. Uprawnienia roli sumują się z "
                                         "uprawnieniami nadanymi użytkownikowi i z innymi jego rolami."),
                          true),
                 2);
    FUsers = AddLabel(FBody, QString(), true);
    ReserveLines(FUsers, 2);
    FUsers->setObjectName(QStringLiteral("lblUsers"));

    // The window closes after a successful save; otherwise it stays open with the message and the
    // entered data.
    FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        if (Save())
            done(mrOk);
    });
    FSaveButton->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    FName->setText(FRole.Name);
    FDescription->setPlainText(FRole.Description);
    FActive->setChecked(FRole.IsActive);
    // A role without an id has not been stored yet, so there are no holders to look up.
    if (FRole.Id == 0) {
        FUsers->setText(QStringLiteral("Rolę przypiszesz użytkownikom w oknie użytkownika (zakładka „Role”)."));
    } else if (FRepository) {
        const QString names = FRepository->RoleUserNames(FRole.Id);
        FUsers->setText(names.isEmpty() ? QStringLiteral("Rola nie jest przypisana żadnemu użytkownikowi.")
                                        : QStringLiteral("Rolę mają: ") + names + u'.');
    }
    // The rights buttons are missing here because UpdateButtons sets them from the same flag.
    for (QWidget* w : std::initializer_list<QWidget*>{FName, FDescription, FActive, FSaveButton})
        w->setEnabled(FCanEdit);
    if (!FCanEdit)
        ShowStatus(QStringLiteral("Tylko podgląd - role zmienia administrator."), TStatusTone::stNormal);
    resize(780, height());
    // Comes last because it needs the columns, the rights and the buttons to be in place.
    FillGrid();
}

TfrmUserRole::~TfrmUserRole() = default;

bool TfrmUserRole::Execute(TUserRepository* repository, TUserRole& role, bool canEdit)
{
    InitializeAppUi();
    auto form = std::make_unique<TfrmUserRole>(nullptr, repository, role, canEdit);
    form->exec();
    // The saved flag decides, not the result of exec, so `role` changes exactly when Save went
    // through.
    if (form->WasSaved())
        role = form->Role();
    return form->WasSaved();
}

QWidget* TfrmUserRole::InitialFocusControl() { return FName; }

QString TfrmUserRole::UsersText() const { return FUsers->text(); }

TUserPermissions TfrmUserRole::GridPermissions(const QString& code) const
{
    // A code outside the catalogue has no row and gives an empty set.
    const int index = IndexOfAppFunction(FFunctions, code);
    if (index < 0)
        return {};
    // Stored rights the function does not offer are masked out of the view but stay in
    // FPermissions. With upView and upSend stored and only upView offered, the result is upView.
    return GetFunctionPermissions(FPermissions, code) & FFunctions[index].Available;
}

QString TfrmUserRole::FocusedFunctionCode() const
{
    const int index = FocusedFunctionIndex(FView, FFunctions);
    return index >= 0 ? FFunctions[index].Code : QString();
}

void TfrmUserRole::FillGrid()
{
    // The focus is remembered by function code before the rows are rewritten.
    const QString focused = FocusedFunctionCode();
    FView->BeginUpdate();
    SetGridRowCount(FView, int(FFunctions.size()));
    for (int i = 0; i < FFunctions.size(); ++i)
        SetRightsRow(FView, i, FFunctions[i], GridPermissions(FFunctions[i].Code));
    FView->EndUpdate();
    // Falls back to key 1, the first row, when the earlier function is not found. Index 4 is
    // looked up as key 5.
    const int index = IndexOfAppFunction(FFunctions, focused);
    if (!FFunctions.isEmpty())
        LocateGridValue(FView, index >= 0 ? index + 1 : 1, 0);
    UpdateButtons();
}

void TfrmUserRole::RefreshRow(int index)
{
    // Repaints one row after an edit. Cells of rights not offered are skipped and so keep the
    // empty value from SetRightsRow. The index must be valid; EditPermission checks it beforehand.
    const TUserPermissions shown = GridPermissions(FFunctions[index].Code);
    for (int i = 0; i < UserPermissionCount; ++i) {
        const auto right = static_cast<TUserPermission>(i);
        if (FFunctions[index].Available.contains(right))
            SetGridValue(FView, index, FirstRightColumn + i, shown.contains(right));
    }
}

void TfrmUserRole::UpdateButtons()
{
    // The button is null until the constructor has created it, so an earlier call does nothing.
    if (!FEditButton)
        return;
    FEditButton->setEnabled(FCanEdit && FocusedFunctionIndex(FView, FFunctions) >= 0);
    for (QPushButton* b : {FAllButton, FViewOnlyButton, FClearButton})
        b->setEnabled(FCanEdit && !FFunctions.isEmpty());
}

bool TfrmUserRole::EditPermission(const QString& code)
{
    if (!FCanEdit)
        return false;
    // Without a code the focused row is edited.
    const int index = code.isEmpty() ? FocusedFunctionIndex(FView, FFunctions) : IndexOfAppFunction(FFunctions, code);
    if (index < 0)
        return false;
    const TAppFunction function = FFunctions[index];
    // The editor changes a local set, so a cancelled edit leaves FPermissions alone.
    TUserPermissions rights = GridPermissions(function.Code);
    const QString name = FName->text().trimmed();
    const bool confirmed = PermissionEditor ? PermissionEditor(function, rights, name)
                                            : TfrmUserPermission::Execute(function, rights, name, true);
    if (!confirmed)
        return false;
    // The editor is replaceable, so its answer is normalized and cut to the offered rights here.
    // The cut comes second so that it also limits what normalizing may have added.
    SetFunctionPermissions(FPermissions, function.Code, NormalizePermissionSet(rights) & function.Available);
    RefreshRow(index);
    // Moves the focus to the edited function, which matters when the call named a code instead of
    // using the focused row.
    LocateGridValue(FView, index + 1, 0);
    return true;
}

// Replaces the rights of each catalogue function with what the callback makes of its offered set,
// then repaints the grid. The callback is a plain function pointer, so the lambdas passed in
// cannot capture anything. Entries for codes outside FFunctions are not touched.
void TfrmUserRole::SetAll(TUserPermissions (*rights)(TUserPermissions offered))
{
    if (!FCanEdit)
        return;
    for (const TAppFunction& f : FFunctions)
        SetFunctionPermissions(FPermissions, f.Code, rights(f.Available) & f.Available);
    FillGrid();
}

void TfrmUserRole::GrantAll()
{
    SetAll([](TUserPermissions offered) { return offered; });
}

void TfrmUserRole::GrantViewOnly()
{
    // May name upView without looking at the offer: SetAll cuts the result, so a function that
    // does not offer upView ends up with an empty set.
    SetAll([](TUserPermissions) { return TUserPermissions{upView}; });
}

void TfrmUserRole::ClearPermissions()
{
    SetAll([](TUserPermissions) { return TUserPermissions{}; });
}

TUserRole TfrmUserRole::EditedRole() const
{
    // Starts from FRole so that the id and whatever the window does not edit are carried over.
    TUserRole r = FRole;
    r.Name = FName->text();
    r.Description = FDescription->toPlainText();
    r.IsActive = FActive->isChecked();
    r.Permissions = FPermissions;
    return NormalizeUserRole(r);
}

bool TfrmUserRole::Save()
{
    if (!FCanEdit) {
        ShowStatus(QStringLiteral("Tylko podgląd - role zmienia administrator."), TStatusTone::stError);
        return false;
    }
    // The checks and the store work on this local role. A failure leaves FRole and the saved flag
    // unchanged, and the user can correct the entry and try again.
    TUserRole role = EditedRole();
    const QString message = ValidateUserRole(role);
    if (!message.isEmpty()) {
        ShowStatus(message, TStatusTone::stError);
        FocusControl(FName);
        return false;
    }
    // Without a repository the store step is skipped and the window still takes over the edited
    // role.
    if (FRepository) {
        try {
            FRepository->SaveRole(role);
        } catch (const EUserError& e) {
            // A name another role took meanwhile, or the role deleted meanwhile.
            ShowStatus(e.message(), TStatusTone::stError);
            FocusControl(FName);
            return false;
        }
    }
    // The same object that was passed to SaveRole becomes the role returned by Role().
    FRole = role;
    FWasSaved = true;
    SetTitle(QStringLiteral("Rola ") + FRole.Name);
    ShowStatus(QStringLiteral("Zapisano rolę."), TStatusTone::stSuccess);
    return true;
}
