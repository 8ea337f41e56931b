/*
 * Builds the grid of program users and carries out adding, editing and deleting, with side doors
 * to roles and sessions. Data flows one way: LoadUsers replaces FUsers and FRoles from the
 * repository, FillGrid turns them into display rows, and a grid record number then leads back to
 * the same index in FUsers. Initialize must come before any managing, because CanManage needs both
 * the repository and an active administrator. A successful action reloads the list instead of
 * patching it, and UpdateButtons follows changes of focus and data.
 */
#include "users/windows/uUsersForm.h"

#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"
#include "users/windows/uUserForm.h"
#include "users/windows/uUserRolesForm.h"

#include <QLabel>
#include <QPushButton>
#include <memory>

namespace {

// The order must match the Add calls in UserColumns, since these values serve as column indexes in
// the grid.
enum { colLogin, colFullName, colEmail, colAdmin, colActive, colLastLogin, colRoles, colCompanies };

// One row of the list: the user with the texts of his roles and companies.
struct TUserRow {
    TUser User;
    QString Roles;
    QString Companies;
};

// The column set is built on the first call and shared afterwards. The grid setup and each refill
// use this same set, so cells and headers stay in step.
const TAppGridColumns<TUserRow>& UserColumns()
{
    static const TAppGridColumns<TUserRow> columns = [] {
        TAppGridColumns<TUserRow> c;
        c.Add(QStringLiteral("Login"), TAppValueType::String, [](const TUserRow& r) { return r.User.Login; },
              {.Width = 140})
            .Add(QStringLiteral("Imię i nazwisko"), TAppValueType::String,
                 [](const TUserRow& r) { return r.User.FullName; }, {.Width = 200})
            .Add(QStringLiteral("E-mail"), TAppValueType::String, [](const TUserRow& r) { return r.User.Email; },
                 {.Width = 180})
            .Add(QStringLiteral("Administrator"), TAppValueType::Boolean, [](const TUserRow& r) { return r.User.IsAdmin; },
                 {.Width = 90, .Kind = TAppColumnKind::Check})
            .Add(QStringLiteral("Aktywny"), TAppValueType::Boolean, [](const TUserRow& r) { return r.User.IsActive; },
                 {.Width = 70, .Kind = TAppColumnKind::Check})
            // Shown as text: the year-first form sorts in time order, and a
            // user who never signed in reads "nigdy".
            .Add(QStringLiteral("Ostatnie logowanie"), TAppValueType::String,
                 [](const TUserRow& r) { return UserTimeText(r.User.LastLoginAt, QStringLiteral("nigdy")); },
                 {.Width = 130})
            .Add(QStringLiteral("Role"), TAppValueType::String, &TUserRow::Roles, {.Width = 180})
            .Add(QStringLiteral("Firmy"), TAppValueType::String, &TUserRow::Companies, {.Width = 180});
        return c;
    }();
    return columns;
}

}  // namespace

TfrmUsers::TfrmUsers(QWidget* owner) : TUserCodeForm(owner, QStringLiteral("Użytkownicy programu"))
{
    setObjectName(QStringLiteral("frmUsers"));
    SubtitleLabel()->setText(QStringLiteral("Zalogowany: "));
    TAppLayoutGroup* list = AddGroup(FBody, QStringLiteral("Lista użytkowników"), TAppLayoutDirection::ldVertical);
    list->SetAlignVert(TAppAlignVert::avClient);
    TAppLayoutGroup* buttons = AddPanel(list, TAppLayoutDirection::ldHorizontal);
    btnAdd = AddButton(buttons, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddUser(); }, 110);
    btnEdit = AddButton(buttons, QStringLiteral("Edytuj"), TAppIcon::aiSearch, [this] { EditUser(); }, 110);
    btnDelete = AddButton(buttons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteUser(); }, 110);
    FRolesButton = AddButton(buttons, QStringLiteral("Role..."), TAppIcon::aiSettings, [this] { EditRoles(); }, 110);
    FRolesButton->setToolTip(QStringLiteral("Role - nazwane zestawy uprawnień przypisywane użytkownikom"));
    FSessionsButton = AddButton(buttons, QStringLiteral("Zalogowani..."), TAppIcon::aiUsers, [this] {
        if (CanManage() && FSessionsEditor)
            FSessionsEditor();
    }, 130);
    FSessionsButton->setToolTip(QStringLiteral("Kto pracuje w programie, na którym komputerze - z możliwością wylogowania"));
    for (QPushButton* b : {btnAdd, btnEdit, btnDelete, FRolesButton, FSessionsButton})
        b->setFixedHeight(28);
    // Stays hidden until SetSessionsEditor supplies something for the button to open.
    SetControlVisible(FSessionsButton, false);

    AddGrid(list, FView, 200);
    SetGridColumns(FView, UserColumns());
    FView->EmptyText = QStringLiteral("Brak użytkowników.");
    KeepUngrouped(FView);
    // Without a company list there are no names to show, so the column is neither offered nor
    // visible until SetCompanies gets a non-empty list.
    FView->Column(colCompanies)->Offered = false;
    FView->SetColumnVisibleRaw(colCompanies, false);
    AttachGridGestures(FView, {.FocusChanged = [this] { UpdateButtons(); }, .DoubleClick = [this] { EditUser(); }});
    BindListKeys(FView, {.Add = btnAdd, .Open = btnEdit, .Remove = btnDelete});
    FGridSearch = new TAppGridSearch(this, buttons, {FView}, 200);

    QPushButton* close = AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiCancel, nullptr, mrCancel);
    close->setFixedWidth(110);

    Editor = [this](TUser& user) { return DefaultEditor(user); };
    // The leading :: is needed: inside the class a plain Confirm means the member of the same
    // name.
    Confirm = [](const QString& question) { return ::Confirm(question, QString(), false); };
    // The repository and current user are read when the lambda runs, so it may be set here
    // although Initialize has not filled them yet.
    RolesEditor = [this] { TfrmUserRoles::Execute(FRepository, FCurrentUser); };
    // No repository is set at this point, so this disables the buttons until Initialize loads the
    // list.
    UpdateButtons();
    resize(860, 520);
    setMinimumSize(700, 400);
}

TfrmUsers::~TfrmUsers() = default;

void TfrmUsers::Execute(TUserRepository* repository, const TUser& currentUser)
{
    InitializeAppUi();
    auto form = std::make_unique<TfrmUsers>();
    form->Initialize(repository, currentUser);
    form->exec();
}

void TfrmUsers::Initialize(TUserRepository* repository, const TUser& currentUser)
{
    FRepository = repository;
    FCurrentUser = currentUser;
    SubtitleLabel()->setText(QStringLiteral("Zalogowany: ") + FCurrentUser.DisplayName());
    LoadUsers(0);
}

bool TfrmUsers::CanManage() const { return FRepository && FCurrentUser.IsAdmin && FCurrentUser.IsActive; }

// Works before or after Initialize. The grid is refilled because company names are resolved into
// text when the rows are built; an empty list hides the column again.
void TfrmUsers::SetCompanies(const QList<TUserCompanyInfo>& companies)
{
    FCompanies = companies;
    FView->Column(colCompanies)->Offered = !FCompanies.isEmpty();
    FView->SetColumnVisibleRaw(colCompanies, !FCompanies.isEmpty());
    FillGrid();
}

// An empty function hides the button again.
void TfrmUsers::SetSessionsEditor(std::function<void()> editor)
{
    FSessionsEditor = std::move(editor);
    SetControlVisible(FSessionsButton, bool(FSessionsEditor));
}

// Reloads users and roles, then focuses the user with focusId; 0 asks for no particular user.
void TfrmUsers::LoadUsers(qint32 focusId)
{
    // Both lists are emptied before the grid is refilled, so rows loaded earlier do not stay
    // visible to somebody without the right to manage.
    if (!CanManage()) {
        FUsers.clear();
        FRoles.clear();
        FillGrid();
        ShowStatus(QStringLiteral("Zarządzanie użytkownikami jest dostępne tylko dla administratora."),
                   TStatusTone::stError);
        return;
    }
    FUsers = FRepository->GetUsers(false);
    FRoles = FRepository->GetRoles(false);
    FillGrid();
    // Must follow FillGrid, because the index found in FUsers is valid only for the freshly loaded
    // rows.
    if (focusId != 0)
        SelectUser(focusId);
    UpdateButtons();
}

// Appends rows in the order of FUsers, which SelectedIndex and SelectUser rely on. An
// administrator gets a fixed text for companies, whatever his CompanyIds hold.
void TfrmUsers::FillGrid()
{
    QList<TUserRow> rows;
    for (const TUser& u : FUsers)
        rows.append({u, RoleNamesText(FRoles, u.RoleIds),
                     u.IsAdmin ? QStringLiteral("wszystkie (administrator)") : CompanyNamesText(FCompanies, u.CompanyIds)});
    LoadGridRecords(FView, UserColumns(), rows);
    UpdateButtons();
}

int TfrmUsers::SelectedIndex() const
{
    const int record = FocusedGridRecord(FView);
    // FUsers is replaced before the grid is refilled, so a record number may briefly not fit the
    // list. With 3 users, record 3 gives -1 and record 2 stays 2.
    return record >= 0 && record < FUsers.size() ? record : -1;
}

// Returns 0 when nothing is selected, the same value LoadUsers takes as no focus request.
qint32 TfrmUsers::SelectedUserId() const
{
    const int index = SelectedIndex();
    return index >= 0 ? FUsers[index].Id : 0;
}

bool TfrmUsers::SelectUser(qint32 id)
{
    const int index = IndexOfUser(FUsers, id);
    if (index >= 0)
        FView->FocusRecord(index);
    UpdateButtons();
    return index >= 0;
}

void TfrmUsers::UpdateButtons()
{
    if (!btnAdd)
        return;
    const bool manage = CanManage();
    const qint32 selected = SelectedUserId();
    btnAdd->setEnabled(manage);
    FRolesButton->setEnabled(manage);
    FSessionsButton->setEnabled(manage);
    btnEdit->setEnabled(manage && selected != 0);
    // Own account cannot be deleted: if the current user has id 7 and row 7 is focused, Edit is
    // enabled but Delete is not.
    btnDelete->setEnabled(manage && selected != 0 && selected != FCurrentUser.Id);
}

bool TfrmUsers::AddUser()
{
    if (!CanManage() || !Editor)
        return false;
    TUser user;
    NewUser(user);
    // Set after NewUser, so the value holds whatever NewUser fills in.
    user.MustChangePassword = true;
    const bool saved = Editor(user);
    if (saved) {
        // Relies on the editor having written the new id into the record; that id puts the focus
        // on the added user.
        LoadUsers(user.Id);
        ShowStatus(QStringLiteral("Dodano użytkownika %1.").arg(user.Login), TStatusTone::stSuccess);
    }
    return saved;
}

bool TfrmUsers::EditUser()
{
    const int index = SelectedIndex();
    if (!CanManage() || index < 0 || !Editor)
        return false;
    // A copy, so a cancelled edit leaves the list untouched, and the record survives the reload
    // that replaces FUsers.
    TUser user = FUsers[index];
    if (!Editor(user))
        return false;
    LoadUsers(user.Id);
    ShowStatus(QStringLiteral("Zapisano użytkownika %1.").arg(user.Login), TStatusTone::stSuccess);
    return true;
}

bool TfrmUsers::DeleteUser()
{
    const int index = SelectedIndex();
    if (!CanManage() || index < 0)
        return false;
    // Copied because the login is still needed for the message after LoadUsers has replaced the
    // list.
    const TUser user = FUsers[index];
    // Repeats the button's rule, since this public method can be called without the button.
    if (user.Id == FCurrentUser.Id) {
        ShowStatus(QStringLiteral("Nie możesz usunąć własnego konta."), TStatusTone::stError);
        return false;
    }
    // A missing Confirm counts as a refusal, so nothing is deleted unasked.
    if (!Confirm || !Confirm(QStringLiteral("Usunąć użytkownika %1 wraz z jego uprawnieniami?").arg(user.DisplayName())))
        return false;
    // An EUserError becomes a status message and the list is left as it was; other exceptions pass
    // on to the caller.
    try {
        FRepository->Delete(user.Id);
    } catch (const EUserError& e) {
        ShowStatus(e.message(), TStatusTone::stError);
        return false;
    }
    LoadUsers(0);
    ShowStatus(QStringLiteral("Usunięto użytkownika %1.").arg(user.Login), TStatusTone::stSuccess);
    return true;
}

// Remembers the selected id before the roles window opens and restores it after the reload, which
// is needed because the grid shows role names. True means the user was allowed in, not that a role
// changed.
bool TfrmUsers::EditRoles()
{
    if (!CanManage())
        return false;
    const qint32 selected = SelectedUserId();
    if (RolesEditor)
        RolesEditor();
    LoadUsers(selected);
    return true;
}

bool TfrmUsers::DefaultEditor(TUser& user)
{
    const qint32 currentId = FCurrentUser.Id;
    const QList<TUserCompanyInfo> companies = FCompanies;
    // The lambda holds its own copies of the id and companies and passes them to the window it is
    // given.
    return TfrmUser::Execute(user, FRepository, [currentId, companies](TfrmUser* window) {
        window->SetCurrentUserId(currentId);
        window->SetCompanies(companies);
    });
}
