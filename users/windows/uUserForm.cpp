// The user window: its frame, the data tab, assembling, validating and saving
// the record. The rights, roles and companies tabs are in uUserFormTabs.cpp.
#include "users/windows/uUserForm.h"

#include "ui/uAppTheme.h"
#include "users/uPasswordHash.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

// Moves one user record between FUser and the controls. LoadUser normalizes the record, copies its
// rights, roles and companies into working members and fills the tabs; User() puts the controls
// and those members together into a new record. Save validates, assembles the record, gives it to
// the repository and then makes it the new FUser. While code fills the edits, FUpdating keeps
// EditorChange from reacting. A stored password is never shown: the edits start empty, and leaving
// them empty keeps the hash.
QString NewUserPasswordMissingMessage() { return QStringLiteral("Podaj hasło nowego użytkownika."); }

TfrmUser::TfrmUser(QWidget* owner) : TUserCodeForm(owner, QStringLiteral("Użytkownik programu"))
{
    setObjectName(QStringLiteral("frmUser"));
    // Gives the window a blank record to show until a caller loads another one.
    NewUser(FUser);
    FTabs = AddGroup(FBody, QString(), TAppLayoutDirection::ldTabbed);
    FTabs->SetAlignVert(TAppAlignVert::avClient);
    BuildDataTab(FTabs);
    BuildRightsTab(FTabs);
    BuildRolesTab(FTabs);
    BuildCompaniesTab(FTabs);

    btnSave = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        // A refused save leaves the window open with its message and the typed data.
        if (Save())
            done(mrOk);
    });
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    // Must follow the building of the tabs, because it writes into their controls.
    LoadUser(FUser);
    resize(860, 600);
    setMinimumSize(780, 560);
}

TfrmUser::~TfrmUser() = default;

// The repository and the configuration come before LoadUser, which reads the roles from the
// repository. When the window is cancelled, the caller's record is not changed.
bool TfrmUser::Execute(TUser& user, TUserRepository* repository, const TUserFormConfigureProc& configure)
{
    InitializeAppUi();
    auto form = std::make_unique<TfrmUser>();
    form->SetRepository(repository);
    if (configure)
        configure(form.get());
    form->LoadUser(user);
    if (form->exec() != mrOk)
        return false;
    // Save has emptied the password edits by now, so this record carries the saved hash and
    // nothing is hashed again.
    user = form->User();
    return true;
}

QTabWidget* TfrmUser::Tabs() const { return FTabs->Tabs(); }

void TfrmUser::SwitchToTab(QWidget* tab)
{
    const int index = Tabs()->indexOf(tab);
    // indexOf gives -1 for a widget that is not one of the tabs; the current tab then stays.
    if (index >= 0)
        Tabs()->setCurrentIndex(index);
}

bool TfrmUser::IsCompaniesTabVisible() const { return Tabs()->isTabVisible(Tabs()->indexOf(FCompaniesTab)); }

// ------------------------------------------------------------------ data tab

void TfrmUser::BuildDataTab(TAppLayoutGroup* tabs)
{
    auto* tab = AddGroup(tabs, QStringLiteral("Dane użytkownika"), TAppLayoutDirection::ldHorizontal);
    FDataTab = tab;
    TAppLayoutGroup* left = AddPanel(tab, TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* right = AddPanel(tab, TAppLayoutDirection::ldVertical);

    // The edits do not cut what is typed or pasted at the limit: an over-long
    // text is refused by the validation with the rule's message instead of
    // being shortened unseen.
    TAppLayoutGroup* login = AddGroup(left, QStringLiteral("Logowanie"), TAppLayoutDirection::ldVertical);
    edLogin = AddText(login, QStringLiteral("Login:"), 0);
    edLogin->setObjectName(QStringLiteral("edLogin"));
    edPassword = AddText(login, QStringLiteral("Hasło:"), 0);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    edPasswordConfirm = AddText(login, QStringLiteral("Powtórz hasło:"), 0);
    edPasswordConfirm->setObjectName(QStringLiteral("edPasswordConfirm"));
    edPasswordConfirm->setEchoMode(QLineEdit::Password);
    lblPasswordHint = AddLabel(login, QString(), true);
    lblPasswordHint->setObjectName(QStringLiteral("lblPasswordHint"));
    ReserveLines(lblPasswordHint, 2);

    TAppLayoutGroup* personal = AddGroup(left, QStringLiteral("Dane osobowe"), TAppLayoutDirection::ldVertical);
    edFullName = AddText(personal, QStringLiteral("Imię i nazwisko:"), 0);
    edFullName->setObjectName(QStringLiteral("edFullName"));
    edEmail = AddText(personal, QStringLiteral("E-mail:"), 0);
    edEmail->setObjectName(QStringLiteral("edEmail"));

    TAppLayoutGroup* status = AddGroup(right, QStringLiteral("Status konta"), TAppLayoutDirection::ldVertical);
    chkActive = AddCheck(status, QStringLiteral("Konto aktywne"));
    chkActive->setObjectName(QStringLiteral("chkActive"));
    chkAdmin = AddCheck(status, QStringLiteral("Administrator (wszystkie uprawnienia, zarządzanie użytkownikami)"));
    chkAdmin->setObjectName(QStringLiteral("chkAdmin"));
    chkMustChangePassword = AddCheck(status, QStringLiteral("Zmiana hasła przy następnym logowaniu"));
    chkMustChangePassword->setObjectName(QStringLiteral("chkMustChangePassword"));

    TAppLayoutGroup* info = AddGroup(right, QStringLiteral("Informacje"), TAppLayoutDirection::ldVertical);
    lblCreated = AddLabel(info, QString(), false);
    lblModified = AddLabel(info, QString(), false);
    lblLastLogin = AddLabel(info, QString(), false);

    TAppLayoutGroup* notes = AddGroup(right, QStringLiteral("Uwagi"), TAppLayoutDirection::ldVertical);
    notes->SetAlignVert(TAppAlignVert::avClient);
    mmNotes = AddMemo(notes, QString(), 0);
    mmNotes->setObjectName(QStringLiteral("mmNotes"));
    if (TAppLayoutItem* item = LayoutItemOf(mmNotes))
        item->SetAlignVert(TAppAlignVert::avClient);

    // These signals also fire when code sets a value, which is why the filling methods raise
    // FUpdating first.
    for (QLineEdit* e : {edLogin, edPassword, edPasswordConfirm, edFullName, edEmail})
        connect(e, &QLineEdit::textChanged, this, [this, e] { EditorChange(e); });
    for (QCheckBox* c : {chkActive, chkAdmin, chkMustChangePassword})
        connect(c, &QCheckBox::toggled, this, [this, c] { EditorChange(c); });
    connect(mmNotes, &QPlainTextEdit::textChanged, this, [this] { EditorChange(mmNotes); });
}

void TfrmUser::LoadUser(const TUser& user)
{
    FUser = NormalizeUser(user);
    FPermissions = FUser.Permissions;
    FRoleIds = FUser.RoleIds;
    // In the record an empty company list means access to all companies, while the window keeps a
    // separate flag. A list of 3 and 5 gives false and those two ids; an empty list gives true.
    // User() turns this back.
    FAllCompanies = FUser.CompanyIds.isEmpty();
    FCompanyIds = FUser.CompanyIds;
    FCompanyRoles = FUser.CompanyRoles;
    // The cached hash belongs to the previous record. Kept, it would give this user the same hash
    // and salt if the same password were typed.
    FHashedPassword.clear();
    FPasswordHash.clear();
    FFunctions = AppFunctions();
    // Without a repository the window still opens, only with no roles to assign.
    FRoles = FRepository ? FRepository->GetRoles(false) : QList<TUserRole>();
    FillRolesTab();
    FillDataTab();
    FillCompaniesTab();
    ShowStatus(QString(), TStatusTone::stNormal);
}

void TfrmUser::FillDataTab()
{
    // Without this flag, setting the administrator box would refill the rights and companies tabs
    // while the other controls still hold the previous user.
    FUpdating = true;
    edLogin->setText(FUser.Login);
    edFullName->setText(FUser.FullName);
    edEmail->setText(FUser.Email);
    edPassword->clear();
    edPasswordConfirm->clear();
    chkActive->setChecked(FUser.IsActive);
    chkAdmin->setChecked(FUser.IsAdmin);
    chkMustChangePassword->setChecked(FUser.MustChangePassword);
    mmNotes->setPlainText(FUser.Notes);
    FUpdating = false;
    // Decided by the stored hash, not by the edits: only a user who already has a password may
    // leave them empty.
    lblPasswordHint->setText(FUser.HasValidPasswordHash()
                                 ? QStringLiteral("Pozostaw puste, aby nie zmieniać hasła.")
                                 : QStringLiteral("Hasło nowego użytkownika; przy pierwszym logowaniu trzeba je zmienić."));
    // EditorChange was silent during the filling, so its follow-up work is done here once.
    FillRightsGrid();
    UpdateHeader();
    UpdateInfoLabels();
    ApplyOwnAccountLock();
}

// Reads the controls and not FUser, so the header follows the typing before anything is saved. An
// inactive administrator with a name gets three parts: the name, "administrator" and "konto
// nieaktywne".
void TfrmUser::UpdateHeader()
{
    const QString login = edLogin->text().trimmed();
    QStringList parts;
    const QString name = CollapseWhiteSpace(edFullName->text());
    if (!name.isEmpty())
        parts << name;
    if (chkAdmin->isChecked())
        parts << QStringLiteral("administrator");
    if (!chkActive->isChecked())
        parts << QStringLiteral("konto nieaktywne");
    TitleLabel()->setText(login.isEmpty() ? QStringLiteral("(nowy użytkownik)") : login);
    SubtitleLabel()->setText(parts.join(QStringLiteral(" · ")));
    // With no parts the subtitle's layout item is hidden.
    if (TAppLayoutItem* item = LayoutItemOf(SubtitleLabel()))
        item->setVisible(!parts.isEmpty());
}

void TfrmUser::UpdateInfoLabels()
{
    lblCreated->setText(QStringLiteral("Utworzono: ") + UserTimeText(FUser.CreatedAt, QStringLiteral("-")));
    lblModified->setText(QStringLiteral("Zmieniono: ") + UserTimeText(FUser.ModifiedAt, QStringLiteral("-")));
    lblLastLogin->setText(QStringLiteral("Ostatnie logowanie: ") + UserTimeText(FUser.LastLoginAt, QStringLiteral("nigdy")));
}

void TfrmUser::SetCurrentUserId(qint32 id)
{
    FCurrentUserId = id;
    // LoadUser applies the lock too, so the id can be set before or after the record is loaded.
    ApplyOwnAccountLock();
}

void TfrmUser::ApplyOwnAccountLock()
{
    // 0 means that the current user is not known. Without the first test, a record with id 0 would
    // match it and have its boxes locked.
    const bool own = FCurrentUserId != 0 && FCurrentUserId == FUser.Id;
    const QString hint =
        own ? QStringLiteral("Nie możesz wyłączyć własnego konta ani odebrać sobie uprawnień administratora.") : QString();
    for (QCheckBox* c : {chkActive, chkAdmin}) {
        c->setEnabled(!own);
        c->setToolTip(hint);
    }
}

void TfrmUser::EditorChange(QObject* sender)
{
    if (FUpdating)
        return;
    // The administrator box also affects what the rights and companies tabs show, so both are
    // refilled; other edits change only the header and the status.
    if (sender == chkAdmin) {
        FillRightsGrid();
        FillCompaniesTab();
    }
    UpdateHeader();
    // An error message goes away with the next edit, since it may no longer be true.
    ClearErrorStatus();
}

// ------------------------------------------------------------------ the record

QString TfrmUser::PasswordHashOf(const QString& password) const
{
    // One entry only: typing a second text replaces the first, and going back to the first hashes
    // it again. The members are mutable because User() is const. FHashedPassword holds the typed
    // text itself, so LoadUser and a successful Save clear both.
    if (FPasswordHash.isEmpty() || FHashedPassword != password) {
        FPasswordHash = HashPassword(password);
        FHashedPassword = password;
    }
    return FPasswordHash;
}

TUser TfrmUser::User() const
{
    // Starting from FUser keeps what has no control here, such as the id, the times and the stored
    // hash.
    TUser u = FUser;
    u.Login = edLogin->text();
    u.FullName = edFullName->text();
    u.Email = edEmail->text();
    u.IsActive = chkActive->isChecked();
    u.IsAdmin = chkAdmin->isChecked();
    u.MustChangePassword = chkMustChangePassword->isChecked();
    u.Notes = mmNotes->toPlainText();
    u.Permissions = FPermissions;
    u.RoleIds = FRoleIds;
    // Worked out again from the loaded roles and the current assignment, so it follows changes
    // made on the roles tab.
    u.RolePermissions = MergeRolePermissions(FRoles, FRoleIds);
    // The reverse of LoadUser: the flag is stored as an empty list, even if FCompanyIds still
    // holds ids.
    u.CompanyIds = FAllCompanies ? TUserRoleIds() : FCompanyIds;
    u.CompanyRoles = FCompanyRoles;
    // An empty password is never hashed here: a user without a stored hash
    // is refused before saving, and one with a hash keeps it.
    const QString password = edPassword->text();
    if (!password.isEmpty())
        u.PasswordHash = PasswordHashOf(password);
    // Validation and saving both get the normalized record, not the raw text of the edits.
    return NormalizeUser(u);
}

void TfrmUser::ShowFieldError(const QString& message, TUserField field)
{
    ShowStatus(message, TStatusTone::stError);
    QWidget* control = nullptr;
    // The first switch opens the tab and the second picks the control. For rights and companies
    // the second falls to its default and keeps the grid chosen here.
    switch (field) {
    case ufPermissions:
        SwitchToTab(FRightsTab);
        control = FRightsView->Tree();
        break;
    case ufCompanies:
        SwitchToTab(FCompaniesTab);
        control = FCompaniesView->Tree();
        break;
    default: SwitchToTab(FDataTab); break;
    }
    switch (field) {
    case ufLogin: control = edLogin; break;
    case ufPassword: control = edPassword; break;
    case ufPasswordConfirm: control = edPasswordConfirm; break;
    case ufFullName: control = edFullName; break;
    case ufEmail: control = edEmail; break;
    case ufNotes: control = mmNotes; break;
    default: break;
    }
    // The focus is moved only in a shown window; the message and the tab are set in any case.
    if (isVisible())
        FocusControl(control);
}

bool TfrmUser::Validate()
{
    const TUser u = User();
    const QString password = edPassword->text();
    const QString repetition = edPasswordConfirm->text();
    // The first error found wins: each later check runs only while there is none, so the order
    // decides which message the user sees first.
    TUserValidationResult error = ValidateLogin(u.Login);
    // The repository is asked only about a login that passed its own rules, and not at all when
    // there is none.
    if (!error.HasError() && FRepository && FRepository->LoginExists(u.Login, u.Id))
        error = {ufLogin, QStringLiteral("Login \"%1\" ma już inny użytkownik.").arg(u.Login)};
    if (!error.HasError() && !FUser.HasValidPasswordHash() && password.isEmpty())
        error = {ufPassword, NewUserPasswordMissingMessage()};
    // The pair is skipped only when a hash is stored and both edits are empty. With a stored hash,
    // an empty password and a filled repetition are still checked, so a half-typed change is not
    // lost unseen.
    if (!error.HasError() && !(FUser.HasValidPasswordHash() && password.isEmpty() && repetition.isEmpty()))
        error = ValidatePasswordPair(password, repetition);
    if (!error.HasError())
        error = ValidateUser(u);
    // With the flag off, an empty list would be saved as access to all companies, the opposite of
    // what the tab shows.
    if (!error.HasError() && !FAllCompanies && FCompanyIds.isEmpty())
        error = {ufCompanies, QStringLiteral("Zaznacz firmy, do których użytkownik ma dostęp, albo „Dostęp do "
                                             "wszystkich firm” (zakładka „Firmy”).")};
    if (error.HasError()) {
        ShowFieldError(error.Message, error.Field);
        return false;
    }
    // Only a notice: such a user may be saved. Save replaces the text with its own message when it
    // succeeds.
    if (u.IsActive && !u.IsAdmin && u.Permissions.isEmpty() && u.RolePermissions.isEmpty())
        ShowStatus(QStringLiteral("Użytkownik nie ma żadnych uprawnień - po zalogowaniu nie zobaczy funkcji programu."),
                   TStatusTone::stSuccess);
    else
        ShowStatus(QString(), TStatusTone::stNormal);
    return true;
}

bool TfrmUser::Save()
{
    if (!Validate())
        return false;
    TUser u = User();
    // Without a repository the record is only kept in the window, and Save still reports success.
    if (FRepository) {
        try {
            // Takes the local record, which becomes FUser only afterwards, so a refusal leaves
            // FUser and the typed password as they were. Exceptions other than EUserError pass on
            // to the caller.
            FRepository->Save(u);
        } catch (const EUserError& e) {
            // The refusals point at a field: the login taken meanwhile, the
            // last active administrator, a role removed meanwhile.
            ShowStatus(e.message(), TStatusTone::stError);
            QWidget* control = nullptr;
            // The refusal is recognized by how its message begins, so a change of that wording
            // must be repeated here. An unknown message is still shown, but the tab does not
            // change.
            if (e.message().startsWith(QStringLiteral("Login "))) {
                SwitchToTab(FDataTab);
                control = edLogin;
            } else if (e.message().startsWith(QStringLiteral("To jedyny aktywny administrator"))) {
                SwitchToTab(FDataTab);
                // If the administrator box is still checked, the account was being switched off,
                // so the active box is the one to correct; otherwise it is the administrator box.
                control = u.IsAdmin ? chkActive : chkAdmin;
            } else if (e.message().startsWith(QStringLiteral("Rola o identyfikatorze"))) {
                SwitchToTab(FRolesTab);
                control = FRolesView->Tree();
            }
            if (isVisible())
                FocusControl(control);
            return false;
        }
    }
    FUser = u;
    FPermissions = u.Permissions;
    // Clearing the edits would otherwise run EditorChange as if the user had typed.
    FUpdating = true;
    edPassword->clear();
    edPasswordConfirm->clear();
    FUpdating = false;
    // FUser now holds the saved hash, so neither the typed text nor its cached hash is needed.
    FHashedPassword.clear();
    FPasswordHash.clear();
    // A new user has a password from now on, so the hint changes without reloading the whole tab.
    lblPasswordHint->setText(QStringLiteral("Pozostaw puste, aby nie zmieniać hasła."));
    UpdateInfoLabels();
    ShowStatus(QStringLiteral("Zapisano użytkownika."), TStatusTone::stSuccess);
    return true;
}
