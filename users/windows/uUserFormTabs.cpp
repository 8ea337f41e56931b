// The user window's tabs of rights, roles and companies.
#include "users/windows/uUserForm.h"

#include "ui/uAppCheckList.h"
#include "ui/uAppGridGrouping.h"
#include "users/windows/uUserPermissionForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

namespace {

// Column numbers of the companies grid, in the order BuildCompaniesTab adds the columns. A column
// added, moved or removed there needs the same change here, because filling the rows and finding a
// company by ccId both go by these numbers.
enum { ccId, ccAccess, ccName, ccIdentity, ccRoles };

// Shared by the list of the user's roles and the list of roles in a company, so that an inactive
// role reads the same in both.
QString InactiveRoleSuffix() { return QStringLiteral(" (nieaktywna - nie daje uprawnień)"); }

}  // namespace

// ------------------------------------------------------------------ rights

void TfrmUser::BuildRightsTab(TAppLayoutGroup* tabs)
{
    auto* tab = AddGroup(tabs, QStringLiteral("Uprawnienia"), TAppLayoutDirection::ldVertical);
    FRightsTab = tab;
    TAppLayoutGroup* buttons = AddPanel(tab, TAppLayoutDirection::ldHorizontal);
    btnPermissionEdit = AddButton(buttons, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditPermission(); }, 150);
    btnGrantAll = AddButton(buttons, QStringLiteral("Wszystkie"), TAppIcon::aiAdd, [this] { GrantAll(); }, 150);
    btnGrantView = AddButton(buttons, QStringLiteral("Tylko podgląd"), TAppIcon::aiSearch, [this] { GrantViewOnly(); }, 150);
    btnClearPermissions =
        AddButton(buttons, QStringLiteral("Wyczyść"), TAppIcon::aiDelete, [this] { ClearPermissions(); }, 150);
    for (QPushButton* b : {btnPermissionEdit, btnGrantAll, btnGrantView, btnClearPermissions})
        b->setFixedHeight(28);
    AddGrid(tab, FRightsView, 200);
    AddRightsColumns(FRightsView, QStringLiteral("Funkcja programu"), 140, 220, 80);
    AddGridColumn(FRightsView, QStringLiteral("Z ról"), TAppValueType::String, 200);
    KeepUngrouped(FRightsView);
    FRightsView->EmptyText = QStringLiteral("Brak funkcji programu do nadania uprawnień.");
    AttachGridGestures(FRightsView, {.FocusChanged = [this] { UpdateRightsButtons(); },
                                     .DoubleClick = [this] { EditPermission(); },
                                     .Enter = [this] { EditPermission(); }});
    lblRightsHint = AddLabel(tab, QString(), true);
    lblRightsHint->setObjectName(QStringLiteral("lblRightsHint"));
    ReserveLines(lblRightsHint, 2);
}

// What the grid shows as the user's own rights: nothing for an unknown code, the whole offered set
// for an administrator, otherwise the stored rights cut to what the function offers. Stored {view,
// print} on a function offering {view, add} gives {view}. FPermissions is not changed by the
// administrator box, so the user's own rights show again once it is unticked.
TUserPermissions TfrmUser::GridPermissions(const QString& code) const
{
    const int index = IndexOfAppFunction(FFunctions, code);
    if (index < 0)
        return {};
    if (chkAdmin->isChecked())
        return FFunctions[index].Available;
    return GetFunctionPermissions(FPermissions, code) & FFunctions[index].Available;
}

// Rights that come from the roles in FRoleIds, cut to what the function offers. Roles given in a
// single company are not counted here. The result only feeds the "Z ról" column and is never mixed
// into FPermissions, so taking a role away cannot remove a right granted directly.
TUserPermissions TfrmUser::RolePermissions(const QString& code) const
{
    return GetFunctionPermissions(MergeRolePermissions(FRoles, FRoleIds), code) & AvailablePermissions(code);
}

QString TfrmUser::FocusedFunctionCode() const
{
    const int index = FocusedFunctionIndex(FRightsView, FFunctions);
    return index >= 0 ? FFunctions[index].Code : QString();
}

// Rebuilds the whole grid from FFunctions, the stored rights and the assigned roles. Row i stands
// for FFunctions[i], and RefreshRightsRow relies on the same numbering. Call it after a change
// that touches many rows, the roles or the administrator box; a change to one function needs only
// RefreshRightsRow.
void TfrmUser::FillRightsGrid()
{
    FUpdating = true;
    ShowOfferedRightsColumns(FRightsView, FFunctions);
    FRightsView->BeginUpdate();
    SetGridRowCount(FRightsView, int(FFunctions.size()));
    for (int i = 0; i < FFunctions.size(); ++i) {
        SetRightsRow(FRightsView, i, FFunctions[i], GridPermissions(FFunctions[i].Code));
        const TUserPermissions fromRoles = RolePermissions(FFunctions[i].Code);
        SetGridValue(FRightsView, i, RightsFromRolesColumn, fromRoles.isEmpty() ? QString() : PermissionsText(fromRoles));
    }
    FRightsView->EndUpdate();
    // The first row takes the focus only when no function has it, so a refill after a role is
    // ticked leaves the user on the row they were on.
    if (!FFunctions.isEmpty() && FocusedFunctionIndex(FRightsView, FFunctions) < 0)
        FRightsView->FocusRecord(0);
    FUpdating = false;
    UpdateRightsButtons();
    if (FFunctions.isEmpty())
        lblRightsHint->setText(QStringLiteral("Program nie zarejestrował funkcji, do których można nadawać uprawnienia."));
    else if (chkAdmin->isChecked())
        lblRightsHint->setText(QStringLiteral("Administrator ma wszystkie uprawnienia do wszystkich funkcji programu i "
                                              "zarządza użytkownikami."));
    else
        lblRightsHint->setText(QStringLiteral("Podgląd udostępnia funkcję w menu. Uprawnienia funkcji zmienisz "
                                              "przyciskiem „Edytuj”, dwuklikiem lub klawiszem Enter na wierszu."));
}

// Rewrites the right cells of one row without a refill. The "Z ról" column is left alone, since a
// change of the user's own rights does not affect it. The index must be a valid position in
// FFunctions, as it is not checked here.
void TfrmUser::RefreshRightsRow(int index)
{
    const TAppFunction& f = FFunctions[index];
    const TUserPermissions shown = GridPermissions(f.Code);
    for (int i = 0; i < UserPermissionCount; ++i) {
        const auto right = static_cast<TUserPermission>(i);
        // A right the function does not offer gets no value at all. Writing false would turn the
        // empty cell into an unticked box and suggest that the right could be granted.
        if (f.Available.contains(right))
            SetGridValue(FRightsView, index, FirstRightColumn + i, shown.contains(right));
    }
}

void TfrmUser::UpdateRightsButtons()
{
    // Focus changes of the grid also lead here, so the call does nothing until both the edit
    // button and the administrator box exist. The other three buttons are created right after the
    // edit button, before the grid, and are used without a check.
    if (!btnPermissionEdit || !chkAdmin)
        return;
    const bool editable = !chkAdmin->isChecked();
    btnPermissionEdit->setEnabled(editable && FocusedFunctionIndex(FRightsView, FFunctions) >= 0);
    for (QPushButton* b : {btnGrantAll, btnGrantView, btnClearPermissions})
        b->setEnabled(editable && !FFunctions.isEmpty());
}

// Edits the rights of the given function, or of the focused row when the code is empty, which is
// how the button, the double click and Enter call it. Returns true only when the editor was
// confirmed and the result stored; an unknown code, no focused row, an administrator or a
// cancelled editor changes nothing.
bool TfrmUser::EditPermission(const QString& code)
{
    const int index = code.isEmpty() ? FocusedFunctionIndex(FRightsView, FFunctions) : IndexOfAppFunction(FFunctions, code);
    if (index < 0 || chkAdmin->isChecked())
        return false;
    const TAppFunction function = FFunctions[index];
    TUserPermissions rights = GridPermissions(function.Code);
    const QString login = edLogin->text().trimmed();
    // PermissionEditor, when set, takes the place of the modal window, so the rest of the method
    // runs the same way without it. The local set starts with the rights shown now and reaches
    // FPermissions only after confirmation.
    const bool confirmed = PermissionEditor ? PermissionEditor(function, rights, login)
                                            : TfrmUserPermission::Execute(function, rights, login, false);
    if (!confirmed)
        return false;
    // The result is normalised and cut to the offered rights again, because an editor plugged in
    // through PermissionEditor need not keep to them.
    SetFunctionPermissions(FPermissions, function.Code, NormalizePermissionSet(rights) & function.Available);
    RefreshRightsRow(index);
    FRightsView->FocusRecord(index);
    ClearErrorStatus();
    return true;
}

// Sets one right without opening the editor. The call is ignored for an unknown code, for an
// administrator and for a right the function does not offer. It starts from the stored rights, not
// from those of the roles.
void TfrmUser::SetPermission(const QString& code, TUserPermission right, bool checked)
{
    const int index = IndexOfAppFunction(FFunctions, code);
    if (index < 0 || chkAdmin->isChecked() || !FFunctions[index].Available.contains(right))
        return;
    const TAppFunction& f = FFunctions[index];
    TUserPermissions set = GetFunctionPermissions(FPermissions, f.Code) & f.Available;
    if (checked)
        set.insert(right);
    else if (right == upView)
        set = {};
    else
        set.remove(right);
    SetFunctionPermissions(FPermissions, f.Code, NormalizePermissionSet(set) & f.Available);
    RefreshRightsRow(index);
}

// Applies one rule to every listed function and refills the grid once at the end. The rule is a
// plain function pointer, so only lambdas without captures fit. Its answer is cut to what the
// function offers, and stored rights of codes outside FFunctions are not touched.
void TfrmUser::SetAll(TUserPermissions (*rights)(TUserPermissions offered))
{
    if (chkAdmin->isChecked())
        return;
    for (const TAppFunction& f : FFunctions)
        SetFunctionPermissions(FPermissions, f.Code, rights(f.Available) & f.Available);
    FillRightsGrid();
}

void TfrmUser::GrantAll()
{
    SetAll([](TUserPermissions offered) { return offered; });
}

void TfrmUser::GrantViewOnly()
{
    // The rule can ignore what is offered, because SetAll cuts its answer: a function that does
    // not offer the view right ends up with no rights.
    SetAll([](TUserPermissions) { return TUserPermissions{upView}; });
}

void TfrmUser::ClearPermissions()
{
    // Empties only the rights granted directly; what the assigned roles give stays in the "Z ról"
    // column.
    SetAll([](TUserPermissions) { return TUserPermissions{}; });
}

// ------------------------------------------------------------------ roles

void TfrmUser::BuildRolesTab(TAppLayoutGroup* tabs)
{
    auto* tab = AddGroup(tabs, QStringLiteral("Role"), TAppLayoutDirection::ldVertical);
    FRolesTab = tab;
    AddGrid(tab, FRolesView, 220);
    TAppCheckList::Configure(FRolesView, QStringLiteral("Rola"));
    KeepUngrouped(FRolesView);
    // Rows of the check list follow FRoles one to one, so the row number leads to the role id.
    // FUpdating keeps ticks set by code from being taken for the user's choice.
    TAppCheckList::SetOnChange(FRolesView, [this](int row, bool checked) {
        if (!FUpdating && row >= 0 && row < FRoles.size())
            SetRoleAssigned(FRoles[row].Id, checked);
    });
    FRolesHint = AddLabel(tab, QString(), true);
    FRolesHint->setObjectName(QStringLiteral("lblRolesHint"));
    ReserveLines(FRolesHint, 2);
}

// Rebuilds the list from FRoles and ticks the roles found in FRoleIds. An inactive role "Kasa"
// described as "Sprzedaż" reads "Kasa (nieaktywna - nie daje uprawnień) - Sprzedaż". An id in
// FRoleIds without a matching role has no row, but it stays in the list of ids.
void TfrmUser::FillRolesTab()
{
    FUpdating = true;
    QStringList items;
    for (const TUserRole& role : FRoles) {
        QString text = role.Name;
        if (!role.IsActive)
            text += InactiveRoleSuffix();
        if (!role.Description.isEmpty())
            text += QStringLiteral(" - ") + role.Description;
        items << text;
    }
    TAppCheckList::SetItems(FRolesView, items);
    for (int i = 0; i < FRoles.size(); ++i)
        TAppCheckList::SetChecked(FRolesView, i, FRoleIds.contains(FRoles[i].Id));
    FUpdating = false;
    FRolesHint->setText(
        FRoles.isEmpty()
            ? QStringLiteral("Brak ról. Role (nazwane zestawy uprawnień) utworzy administrator przyciskiem „Role...” "
                             "na liście użytkowników.")
            : QStringLiteral("Uprawnienia z zaznaczonych ról sumują się z uprawnieniami z zakładki „Uprawnienia” "
                             "(kolumna „Z ról”). Role tworzy i zmienia administrator przyciskiem „Role...” na liście "
                             "użytkowników."));
}

// All three tabs are refilled because each depends on the definitions of the roles: the names in
// the check lists, the merged rights in the "Z ról" column and the role names beside each company.
void TfrmUser::SetRoles(const QList<TUserRole>& roles)
{
    FRoles = roles;
    FillRolesTab();
    FillRightsGrid();
    FillCompaniesTab();
}

// Serves both a tick made by the user and a call from code. An id that is not among FRoles is
// ignored, and assigning a role twice keeps a single entry in FRoleIds.
void TfrmUser::SetRoleAssigned(qint32 roleId, bool assigned)
{
    const int row = IndexOfRole(FRoles, roleId);
    if (row < 0)
        return;
    if (assigned) {
        if (!FRoleIds.contains(roleId))
            FRoleIds.append(roleId);
    } else {
        FRoleIds.removeAll(roleId);
    }
    // After a click the list already shows the new state and nothing is set. After a call from
    // code the tick is brought into line, with FUpdating raised so that the list's change handler
    // does not call this method again.
    if (TAppCheckList::IsChecked(FRolesView, row) != assigned) {
        FUpdating = true;
        TAppCheckList::SetChecked(FRolesView, row, assigned);
        FUpdating = false;
    }
    FillRightsGrid();
    ClearErrorStatus();
}

// ------------------------------------------------------------------ companies

void TfrmUser::BuildCompaniesTab(TAppLayoutGroup* tabs)
{
    auto* tab = AddGroup(tabs, QStringLiteral("Firmy"), TAppLayoutDirection::ldVertical);
    FCompaniesTab = tab;
    FAllCompaniesCheck = AddCheck(tab, QStringLiteral("Dostęp do wszystkich firm (także dodanych później)"));
    FAllCompaniesCheck->setObjectName(QStringLiteral("chkAllCompanies"));
    // The toggled signal also fires when FillCompaniesTab sets the box from FAllCompanies. Without
    // the FUpdating test that would call SetAllCompanies, which fills the tab again.
    connect(FAllCompaniesCheck, &QCheckBox::toggled, this, [this](bool checked) {
        if (!FUpdating)
            SetAllCompanies(checked);
    });
    AddGrid(tab, FCompaniesView, 150);
    ExcludeFromSummary(AddGridColumn(FCompaniesView, QStringLiteral("Id"), TAppValueType::Integer, 0, true));
    TAppGridColumn* access = AddGridColumn(FCompaniesView, QStringLiteral("Dostęp"), TAppValueType::Boolean, 60);
    access->Kind = TAppColumnKind::Check;
    // The kind is changed after the column has already joined the view, so the view has to be told
    // about it.
    FCompaniesView->ColumnChanged(access->Id);
    AddGridColumn(FCompaniesView, QStringLiteral("Firma"), TAppValueType::String, 180);
    AddGridColumn(FCompaniesView, QStringLiteral("NIP / e-mail"), TAppValueType::String, 140);
    AddGridColumn(FCompaniesView, QStringLiteral("Role w firmie"), TAppValueType::String, 220);
    KeepUngrouped(FCompaniesView);
    // While FillCompaniesTab rewrites rows and moves the focus, this handler stays silent; that
    // method fills the company's roles itself at the end.
    AttachGridGestures(FCompaniesView, {.FocusChanged =
                                            [this] {
                                                if (!FUpdating)
                                                    FillCompanyRoles();
                                            },
                                        .DoubleClick = [this] { ToggleFocusedCompany(); },
                                        .Enter = [this] { ToggleFocusedCompany(); },
                                        .Space = [this] { ToggleFocusedCompany(); }});
    FCompanyAccessButton =
        AddButton(tab, QStringLiteral("Dostęp tak / nie"), TAppIcon::aiEdit, [this] { ToggleFocusedCompany(); }, 150);
    FCompanyRolesLabel = AddLabel(tab, QString(), false);
    AddGrid(tab, FCompanyRolesView, 130);
    TAppCheckList::Configure(FCompanyRolesView, QStringLiteral("Rola w firmie"));
    KeepUngrouped(FCompanyRolesView);
    // The ticked role goes to the company focused in the list above. SetCompanyRole ignores the
    // call when no company has the focus, since id 0 is looked up in FCompanies first.
    TAppCheckList::SetOnChange(FCompanyRolesView, [this](int row, bool checked) {
        if (!FUpdating && row >= 0 && row < FRoles.size())
            SetCompanyRole(FocusedCompanyId(), FRoles[row].Id, checked);
    });
    FCompaniesHint = AddLabel(tab, QString(), true);
    FCompaniesHint->setObjectName(QStringLiteral("lblCompaniesHint"));
    ReserveLines(FCompaniesHint, 2);
}

// Replaces only the list on offer. The granted ids and the roles in companies are kept as they
// are, even for a company that is no longer listed.
void TfrmUser::SetCompanies(const QList<TUserCompanyInfo>& companies)
{
    FCompanies = companies;
    FillCompaniesTab();
}

// Access to all companies overrides the single grants without erasing them, so they count again
// when the box is unticked.
bool TfrmUser::HasCompanyAccess(qint32 companyId) const { return FAllCompanies || FCompanyIds.contains(companyId); }

// Callers treat 0 as "no company in focus".
qint32 TfrmUser::FocusedCompanyId() const { return FocusedGridInteger(FCompaniesView, ccId); }

// Rebuilds the grid, the hint and, through FillCompanyRoles, the role list below. The focused
// company is remembered by id before the rows are rewritten, since its row number may change with
// a new list. With company 7 in focus the row of 7 is focused again; if 7 is gone, or nothing had
// the focus, the first row is taken.
void TfrmUser::FillCompaniesTab()
{
    // With no companies the whole tab is hidden, although its controls are still filled.
    Tabs()->setTabVisible(Tabs()->indexOf(FCompaniesTab), !FCompanies.isEmpty());
    const qint32 focused = FocusedCompanyId();
    FUpdating = true;
    FAllCompaniesCheck->setChecked(FAllCompanies);
    FCompaniesView->BeginUpdate();
    SetGridRowCount(FCompaniesView, int(FCompanies.size()));
    for (int i = 0; i < FCompanies.size(); ++i) {
        const TUserCompanyInfo& c = FCompanies[i];
        SetGridValue(FCompaniesView, i, ccId, c.Id);
        SetGridValue(FCompaniesView, i, ccAccess, HasCompanyAccess(c.Id));
        SetGridValue(FCompaniesView, i, ccName, c.Name);
        SetGridValue(FCompaniesView, i, ccIdentity, c.Identity);
        SetGridValue(FCompaniesView, i, ccRoles, RoleNamesText(FRoles, RolesInCompany(FCompanyRoles, c.Id)));
    }
    FCompaniesView->EndUpdate();
    if ((focused == 0 || !LocateGridValue(FCompaniesView, focused, ccId)) && !FCompanies.isEmpty())
        FCompaniesView->FocusRecord(0);
    FUpdating = false;
    // Needed here because the focus handler did nothing while FUpdating was raised. It runs after
    // the flag is lowered, as FillCompanyRoles raises and lowers the same flag itself.
    FillCompanyRoles();
    if (chkAdmin->isChecked())
        FCompaniesHint->setText(QStringLiteral("Administrator ma dostęp do wszystkich firm i wszystkie uprawnienia - "
                                               "firmy i role w firmach mają znaczenie po odebraniu mu uprawnień "
                                               "administratora."));
    else if (FAllCompanies)
        FCompaniesHint->setText(QStringLiteral("Użytkownik wybiera dowolną firmę. Role w firmie z fokusem sumują się "
                                               "w niej z rolami z zakładki „Role”."));
    else
        FCompaniesHint->setText(QStringLiteral("Użytkownik wybiera tylko firmy z dostępem (przycisk „Dostęp tak / "
                                               "nie”, dwuklik, Enter). Role w firmie z fokusem sumują się w niej z "
                                               "rolami z zakładki „Role”."));
}

// Shows the roles of the focused company, one row per entry of FRoles. It ends with FUpdating
// lowered whatever it was before, so do not call it in the middle of another fill that still needs
// the flag.
void TfrmUser::FillCompanyRoles()
{
    const qint32 company = FocusedCompanyId();
    FUpdating = true;
    QStringList items;
    for (const TUserRole& role : FRoles)
        items << (role.IsActive ? role.Name : role.Name + InactiveRoleSuffix());
    TAppCheckList::SetItems(FCompanyRolesView, items);
    for (int i = 0; i < FRoles.size(); ++i)
        TAppCheckList::SetChecked(FCompanyRolesView, i,
                                  company != 0 && ContainsCompanyRole(FCompanyRoles, company, FRoles[i].Id));
    FUpdating = false;
    // Without access to the company the roles stay visible but cannot be changed.
    TAppCheckList::SetEnabled(FCompanyRolesView, company != 0 && HasCompanyAccess(company));
    const int index = IndexOfCompanyInfo(FCompanies, company);
    FCompanyRolesLabel->setText(company == 0 || index < 0
                                    ? QStringLiteral("Role w firmie:")
                                    : QStringLiteral("Role w firmie %1 (oprócz ról z zakładki „Role”):")
                                          .arg(FCompanies[index].Name));
    // When all companies are open there is no single grant to switch, so the button is off.
    FCompanyAccessButton->setEnabled(company != 0 && !FAllCompanies);
}

void TfrmUser::SetAllCompanies(bool value)
{
    FAllCompanies = value;
    FillCompaniesTab();
    ClearErrorStatus();
}

// Grants or removes one company. It does nothing while all companies are open or when the company
// is not listed. Removing access leaves the roles given in that company in FCompanyRoles, so they
// apply again if access returns.
void TfrmUser::SetCompanyAccess(qint32 companyId, bool access)
{
    if (FAllCompanies || IndexOfCompanyInfo(FCompanies, companyId) < 0)
        return;
    if (access) {
        if (!FCompanyIds.contains(companyId))
            FCompanyIds.append(companyId);
    } else {
        FCompanyIds.removeAll(companyId);
    }
    FillCompaniesTab();
    ClearErrorStatus();
}

// Behind the button, the double click, Enter and Space. Returns false when nothing could be
// switched; when that is due to access to all companies, the status line tells the user which box
// to untick first.
bool TfrmUser::ToggleFocusedCompany()
{
    if (FAllCompanies) {
        ShowStatus(QStringLiteral("Odznacz „Dostęp do wszystkich firm”, aby wybrać firmy użytkownika."),
                   TStatusTone::stSuccess);
        return false;
    }
    const qint32 company = FocusedCompanyId();
    if (company == 0)
        return false;
    SetCompanyAccess(company, !HasCompanyAccess(company));
    return true;
}

// Both ids must be known, otherwise nothing happens. The leading :: in the call picks the free
// function that edits the list, because this method hides it by having the same name. The refill
// renews the role names in the company's row, and the focus then goes to that company, even if
// another one had it before.
void TfrmUser::SetCompanyRole(qint32 companyId, qint32 roleId, bool assigned)
{
    if (IndexOfCompanyInfo(FCompanies, companyId) < 0 || IndexOfRole(FRoles, roleId) < 0)
        return;
    ::SetCompanyRole(FCompanyRoles, companyId, roleId, assigned);
    FillCompaniesTab();
    FocusCompany(companyId);
}

// Fills the role list itself instead of relying on the focus handler, so the list is refreshed
// even when the company already had the focus.
void TfrmUser::FocusCompany(qint32 companyId)
{
    LocateGridValue(FCompaniesView, companyId, ccId);
    FillCompanyRoles();
}
