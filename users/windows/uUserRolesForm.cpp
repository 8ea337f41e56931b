/*
 * Lists the roles in a grid and lets an active administrator add, edit and delete them. LoadRoles
 * reads them into FRoles, pairs each with the names of its holders and fills the grid, whose
 * hidden first column holds the role id. SelectedIndex leads from the focused id back to FRoles,
 * and the actions start from there. Each action works on a copy, goes through the Editor or
 * Confirm hook, and on success reloads the list before reporting. CanManage guards reading as well
 * as changing.
 */
#include "users/windows/uUserRolesForm.h"

#include "ui/uAppGridRecords.h"
#include "ui/uAppTheme.h"
#include "users/windows/uUserRoleForm.h"

#include <QLabel>
#include <QPushButton>
#include <memory>

namespace {

// One row of the list: the role and the names of its holders.
struct TRoleRow {
    TUserRole Role;
    QString Users;
};

const TAppGridColumns<TRoleRow>& RoleColumns()
{
    // Built once, on the first call. The constructor and LoadRoles use this same object, so the
    // grid's columns and the records loaded into it stay in step.
    static const TAppGridColumns<TRoleRow> columns = [] {
        TAppGridColumns<TRoleRow> c;
        // The id must remain the first column, because focus and selection look it up as column 0.
        // It is hidden and left out of the summary, as a total of ids means nothing.
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, [](const TRoleRow& r) { return r.Role.Id; },
              {.FieldName = QStringLiteral("id"), .Hidden = true, .Summary = TAppColumnSummary::None})
            .Add(QStringLiteral("Nazwa"), TAppValueType::String, [](const TRoleRow& r) { return r.Role.Name; },
                 {.Width = 180})
            .Add(QStringLiteral("Opis"), TAppValueType::String, [](const TRoleRow& r) { return r.Role.Description; },
                 {.Width = 240})
            .Add(QStringLiteral("Aktywna"), TAppValueType::Boolean, [](const TRoleRow& r) { return r.Role.IsActive; },
                 {.Width = 70, .Kind = TAppColumnKind::Check})
            .Add(QStringLiteral("Funkcje"), TAppValueType::Integer,
                 [](const TRoleRow& r) { return int(r.Role.Permissions.size()); },
                 {.Width = 70, .Summary = TAppColumnSummary::None})
            .Add(QStringLiteral("Użytkownicy"), TAppValueType::String, &TRoleRow::Users, {.Width = 260});
        return c;
    }();
    return columns;
}

}  // namespace

TfrmUserRoles::TfrmUserRoles(QWidget* owner, TUserRepository* repository, const TUser& currentUser)
    : TUserCodeForm(owner, QStringLiteral("Role użytkowników")), FRepository(repository), FCurrentUser(currentUser)
{
    setObjectName(QStringLiteral("frmUserRoles"));
    SubtitleLabel()->clear();
    TAppLayoutGroup* buttons = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    FAddButton = AddButton(buttons, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddRole(); });
    FEditButton = AddButton(buttons, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditRole(); });
    FDeleteButton = AddButton(buttons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteRole(); });
    AddGrid(FBody, FView, 320);
    SetGridColumns(FView, RoleColumns());
    FView->EmptyText = QStringLiteral("Brak ról.");
    // These gestures bypass the state of the edit button, so EditRole repeats the checks.
    AttachGridGestures(FView, {.FocusChanged = [this] { UpdateButtons(); },
                               .DoubleClick = [this] { EditRole(); },
                               .Enter = [this] { EditRole(); }});
    BindListKeys(FView, {.Add = FAddButton, .Open = FEditButton, .Remove = FDeleteButton});
    FSummary = AddLabel(FBody, QString(), true);
    FSummary->setObjectName(QStringLiteral("lblSummary"));
    ReserveLines(FSummary, 2);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // CanManage is asked when the editor opens, not when the hook is set.
    Editor = [this](TUserRole& role) { return TfrmUserRole::Execute(FRepository, role, CanManage()); };
    Confirm = [](const QString& question) {
        // The leading :: reaches the global question dialog; a plain Confirm would name the member
        // being assigned here.
        return ::Confirm(question, QStringLiteral("Role użytkowników"), false, QStringLiteral("Usuń"));
    };
    resize(900, height());
    // Runs last, since it writes to the grid, the summary label and the buttons.
    LoadRoles(0);
}

TfrmUserRoles::~TfrmUserRoles() = default;

void TfrmUserRoles::Execute(TUserRepository* repository, const TUser& currentUser)
{
    InitializeAppUi();
    auto form = std::make_unique<TfrmUserRoles>(nullptr, repository, currentUser);
    form->exec();
}

// The null test comes first and also protects the callers: LoadRoles and DeleteRole touch the
// repository after this has returned true.
bool TfrmUserRoles::CanManage() const { return FRepository && FCurrentUser.IsAdmin && FCurrentUser.IsActive; }

QString TfrmUserRoles::SummaryText() const { return FSummary->text(); }

void TfrmUserRoles::LoadRoles(qint32 focusId)
{
    // An id of 0 asks to keep the current role focused. It has to be read before the grid is
    // refilled.
    if (focusId == 0)
        focusId = FocusedGridInteger(FView, 0);
    // Without access the list is empty, so the loop below does not run and a null repository is
    // not used.
    FRoles = CanManage() ? FRepository->GetRoles(false) : QList<TUserRole>();
    QList<TRoleRow> rows;
    for (const TUserRole& role : FRoles)
        rows.append({role, FRepository->RoleUserNames(role.Id)});
    LoadGridRecords(FView, RoleColumns(), rows);
    // Focuses the first row when there was nothing to keep or the wanted role is gone. An empty
    // list gets no focus.
    if ((focusId == 0 || !LocateGridValue(FView, focusId, 0)) && !FRoles.isEmpty())
        FView->FocusRecord(0);
    if (!CanManage())
        FSummary->setText(QStringLiteral("Role są dostępne tylko dla administratora."));
    else if (!FRoles.isEmpty())
        FSummary->setText(QStringLiteral("Ról: %1. Uprawnienia z ról sumują się z uprawnieniami nadanymi "
                                         "użytkownikowi; nieaktywna rola nie daje uprawnień.")
                              .arg(FRoles.size()));
    else
        FSummary->setText(QStringLiteral("Brak ról - dodaj rolę (np. Księgowa, Kierownik projektu) i przypisz ją "
                                         "użytkownikom w oknie użytkownika (zakładka „Role”)."));
    UpdateButtons();
}

int TfrmUserRoles::SelectedIndex() const
{
    // Searches by id instead of using the row number, so the result does not depend on the order
    // of rows in the grid. An id of 0 means no focused row.
    const qint32 id = FocusedGridInteger(FView, 0);
    return id == 0 ? -1 : IndexOfRole(FRoles, id);
}

bool TfrmUserRoles::SelectRole(qint32 id)
{
    // The id is checked against FRoles first, so an unknown one leaves the focus where it was.
    const bool found = IndexOfRole(FRoles, id) >= 0 && LocateGridValue(FView, id, 0);
    UpdateButtons();
    return found;
}

void TfrmUserRoles::UpdateButtons()
{
    // The buttons do not exist until the constructor has made them.
    if (!FAddButton)
        return;
    const bool focused = SelectedIndex() >= 0;
    FAddButton->setEnabled(CanManage());
    FEditButton->setEnabled(CanManage() && focused);
    FDeleteButton->setEnabled(CanManage() && focused);
}

bool TfrmUserRoles::AddRole()
{
    if (!CanManage() || !Editor)
        return false;
    TUserRole role;
    NewUserRole(role);
    if (!Editor(role))
        return false;
    // The editor has replaced the record with the saved role, so its id brings the focus to the
    // new row.
    LoadRoles(role.Id);
    ShowStatus(QStringLiteral("Dodano rolę %1.").arg(role.Name), TStatusTone::stSuccess);
    return true;
}

bool TfrmUserRoles::EditRole()
{
    const int index = SelectedIndex();
    if (!CanManage() || index < 0 || !Editor)
        return false;
    // The editor gets a copy, so a cancelled edit leaves FRoles as it was; a saved one arrives
    // through the reload.
    TUserRole role = FRoles[index];
    if (!Editor(role))
        return false;
    LoadRoles(role.Id);
    ShowStatus(QStringLiteral("Zapisano rolę %1.").arg(role.Name), TStatusTone::stSuccess);
    return true;
}

bool TfrmUserRoles::DeleteRole()
{
    const int index = SelectedIndex();
    if (!CanManage() || index < 0)
        return false;
    // A copy, because LoadRoles replaces FRoles before the name is used in the last message.
    const TUserRole role = FRoles[index];
    // An empty Confirm hook counts as a refusal, so nothing is deleted without a question.
    if (!Confirm || !Confirm(QStringLiteral("Usunąć rolę %1 wraz z jej uprawnieniami?").arg(role.Name)))
        return false;
    try {
        FRepository->DeleteRole(role.Id);
    } catch (const EUserError& e) {
        // The list is not reloaded after a failure, so the role stays focused under the message.
        ShowStatus(e.message(), TStatusTone::stError);
        return false;
    }
    // The 0 picks up the id still focused in the old grid. If role 7 was deleted, 7 is looked up,
    // not found, and the first row gets the focus.
    LoadRoles(0);
    ShowStatus(QStringLiteral("Usunięto rolę %1.").arg(role.Name), TStatusTone::stSuccess);
    return true;
}
