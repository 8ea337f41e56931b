#pragma once
// One user in four tabs: his data and password, his own rights on each
// program function, the roles assigned to him, and the companies he may use
// with roles per company. The window validates the record, saves it through
// the users repository and hands the saved record back.
//
// The password is hashed (PBKDF2 with a random salt) once per text typed: the
// record is assembled several times per save (validation, saving, handing
// back), and a one-entry cache makes all of them carry the same hash.

#include "users/uUserRepository.h"
#include "users/windows/uUserFormTools.h"
#include "users/windows/uUserRoleForm.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// Edits the rights of one function in place; true when confirmed.
using TUserPermissionEditor =
    std::function<bool(const TAppFunction& function, TUserPermissions& rights, const QString& name)>;

class TfrmUser;
using TUserFormConfigureProc = std::function<void(TfrmUser* window)>;

class TfrmUser : public TUserCodeForm {
    Q_OBJECT
public:
    explicit TfrmUser(QWidget* owner = nullptr);
    ~TfrmUser() override;

    // Modal; true with `user` replaced by the saved record.
    static bool Execute(TUser& user, TUserRepository* repository, const TUserFormConfigureProc& configure);

    void LoadUser(const TUser& user);
    // The record as edited (see the header comment on the password).
    TUser User() const;
    bool Validate();
    bool Save();

    // Rights ---------------------------------------------------------------
    TUserPermissions GridPermissions(const QString& code) const;
    TUserPermissions RolePermissions(const QString& code) const;
    QString FocusedFunctionCode() const;
    bool EditPermission(const QString& code = QString());
    void SetPermission(const QString& code, TUserPermission right, bool checked);
    void GrantAll();
    void GrantViewOnly();
    void ClearPermissions();

    // Roles ----------------------------------------------------------------
    void SetRoles(const QList<TUserRole>& roles);
    void SetRoleAssigned(qint32 roleId, bool assigned);

    // Companies ------------------------------------------------------------
    void SetCompanies(const QList<TUserCompanyInfo>& companies);
    void SetAllCompanies(bool value);
    void SetCompanyAccess(qint32 companyId, bool access);
    bool HasCompanyAccess(qint32 companyId) const;
    bool ToggleFocusedCompany();
    void SetCompanyRole(qint32 companyId, qint32 roleId, bool assigned);
    qint32 FocusedCompanyId() const;
    void FocusCompany(qint32 companyId);

    // Properties -----------------------------------------------------------
    bool AllCompanies() const { return FAllCompanies; }
    const TUserRoleIds& CompanyIds() const { return FCompanyIds; }
    const TUserCompanyRoles& CompanyRoles() const { return FCompanyRoles; }
    const QList<TUserRole>& Roles() const { return FRoles; }
    const TUserRoleIds& RoleIds() const { return FRoleIds; }
    TUserRepository* Repository() const { return FRepository; }
    void SetRepository(TUserRepository* repository) { FRepository = repository; }
    TUserPermissionEditor PermissionEditor;
    void SetCurrentUserId(qint32 id);
    qint32 CurrentUserId() const { return FCurrentUserId; }
    bool StatusIsError() const { return FTone == TStatusTone::stError; }

    // Controls -------------------------------------------------------------
    QTabWidget* Tabs() const;
    QWidget* DataTab() const { return FDataTab; }
    QWidget* RightsTab() const { return FRightsTab; }
    QWidget* RolesTab() const { return FRolesTab; }
    QWidget* CompaniesTab() const { return FCompaniesTab; }
    bool IsCompaniesTabVisible() const;
    QLineEdit* LoginEdit() const { return edLogin; }
    QLineEdit* PasswordEdit() const { return edPassword; }
    QLineEdit* PasswordConfirmEdit() const { return edPasswordConfirm; }
    QLineEdit* FullNameEdit() const { return edFullName; }
    QLineEdit* EmailEdit() const { return edEmail; }
    QPlainTextEdit* NotesMemo() const { return mmNotes; }
    QCheckBox* ActiveCheck() const { return chkActive; }
    QCheckBox* AdminCheck() const { return chkAdmin; }
    QCheckBox* MustChangePasswordCheck() const { return chkMustChangePassword; }
    QLabel* PasswordHint() const { return lblPasswordHint; }
    QLabel* RightsHint() const { return lblRightsHint; }
    QLabel* CreatedLabel() const { return lblCreated; }
    QLabel* ModifiedLabel() const { return lblModified; }
    QLabel* LastLoginLabel() const { return lblLastLogin; }
    TAppGridView* RightsView() const { return FRightsView; }
    QPushButton* PermissionEditButton() const { return btnPermissionEdit; }
    QPushButton* GrantAllButton() const { return btnGrantAll; }
    QPushButton* GrantViewButton() const { return btnGrantView; }
    QPushButton* ClearPermissionsButton() const { return btnClearPermissions; }
    TAppGridView* RolesView() const { return FRolesView; }
    QLabel* RolesHint() const { return FRolesHint; }
    QCheckBox* AllCompaniesCheck() const { return FAllCompaniesCheck; }
    TAppGridView* CompaniesView() const { return FCompaniesView; }
    QPushButton* CompanyAccessButton() const { return FCompanyAccessButton; }
    QLabel* CompanyRolesLabel() const { return FCompanyRolesLabel; }
    TAppGridView* CompanyRolesView() const { return FCompanyRolesView; }
    QLabel* CompaniesHint() const { return FCompaniesHint; }
    QPushButton* SaveButton() const { return btnSave; }

    // The "Z ról" column of the rights grid, after the rights.
    static constexpr int RightsFromRolesColumn = FirstRightColumn + UserPermissionCount;

private:
    void BuildDataTab(TAppLayoutGroup* tabs);
    void BuildRightsTab(TAppLayoutGroup* tabs);
    void BuildRolesTab(TAppLayoutGroup* tabs);
    void BuildCompaniesTab(TAppLayoutGroup* tabs);
    void FillDataTab();
    void FillRightsGrid();
    void RefreshRightsRow(int index);
    void UpdateRightsButtons();
    void FillRolesTab();
    void FillCompaniesTab();
    void FillCompanyRoles();
    void UpdateHeader();
    void UpdateInfoLabels();
    void ApplyOwnAccountLock();
    void EditorChange(QObject* sender);
    void SetAll(TUserPermissions (*rights)(TUserPermissions offered));
    QString PasswordHashOf(const QString& password) const;
    void ShowFieldError(const QString& message, TUserField field);
    void SwitchToTab(QWidget* tab);

    TUser FUser;
    TFunctionPermissions FPermissions;
    QList<TAppFunction> FFunctions;
    TUserRepository* FRepository = nullptr;
    qint32 FCurrentUserId = 0;
    bool FUpdating = false;
    mutable QString FHashedPassword;
    mutable QString FPasswordHash;
    QList<TUserRole> FRoles;
    TUserRoleIds FRoleIds;
    QList<TUserCompanyInfo> FCompanies;
    bool FAllCompanies = true;
    TUserRoleIds FCompanyIds;
    TUserCompanyRoles FCompanyRoles;

    TAppLayoutGroup* FTabs = nullptr;
    QWidget* FDataTab = nullptr;
    QWidget* FRightsTab = nullptr;
    QWidget* FRolesTab = nullptr;
    QWidget* FCompaniesTab = nullptr;
    QLineEdit* edLogin = nullptr;
    QLineEdit* edPassword = nullptr;
    QLineEdit* edPasswordConfirm = nullptr;
    QLabel* lblPasswordHint = nullptr;
    QLineEdit* edFullName = nullptr;
    QLineEdit* edEmail = nullptr;
    QCheckBox* chkActive = nullptr;
    QCheckBox* chkAdmin = nullptr;
    QCheckBox* chkMustChangePassword = nullptr;
    QLabel* lblCreated = nullptr;
    QLabel* lblModified = nullptr;
    QLabel* lblLastLogin = nullptr;
    QPlainTextEdit* mmNotes = nullptr;
    QPushButton* btnPermissionEdit = nullptr;
    QPushButton* btnGrantAll = nullptr;
    QPushButton* btnGrantView = nullptr;
    QPushButton* btnClearPermissions = nullptr;
    TAppGridView* FRightsView = nullptr;
    QLabel* lblRightsHint = nullptr;
    TAppGridView* FRolesView = nullptr;
    QLabel* FRolesHint = nullptr;
    QCheckBox* FAllCompaniesCheck = nullptr;
    TAppGridView* FCompaniesView = nullptr;
    QPushButton* FCompanyAccessButton = nullptr;
    QLabel* FCompanyRolesLabel = nullptr;
    TAppGridView* FCompanyRolesView = nullptr;
    QLabel* FCompaniesHint = nullptr;
    QPushButton* btnSave = nullptr;
};

// The message with which a new user without a password is refused: an empty
// first password would let anybody sign in first as that user.
QString NewUserPasswordMissingMessage();
