#pragma once
// The administrator's list of all program users: users are added, edited and
// deleted from here, the roles list opens from here and, where the session
// runs under a user session lock, the list of logged-in users. Only an active
// administrator works with it; for anybody else the list stays empty and
// every button is disabled.

#include "users/uUserRepository.h"
#include "users/windows/uUserFormTools.h"

#include <functional>

class QPushButton;
class TAppGridSearch;

// Edits one user in place; true when he was saved (the record then holds the
// saved user with his id).
using TUserEditorFunc = std::function<bool(TUser& user)>;
using TConfirmFunc = std::function<bool(const QString& question)>;

class TfrmUsers : public TUserCodeForm {
    Q_OBJECT
public:
    explicit TfrmUsers(QWidget* owner = nullptr);
    ~TfrmUsers() override;
    static void Execute(TUserRepository* repository, const TUser& currentUser);

    // The repository is not owned; the user is copied.
    void Initialize(TUserRepository* repository, const TUser& currentUser);
    bool CanManage() const;
    void LoadUsers(qint32 focusId);
    bool SelectUser(qint32 id);
    qint32 SelectedUserId() const;
    bool AddUser();
    bool EditUser();
    bool DeleteUser();
    bool EditRoles();
    bool DefaultEditor(TUser& user);

    const QList<TUser>& Users() const { return FUsers; }
    void SetCompanies(const QList<TUserCompanyInfo>& companies);
    void SetSessionsEditor(std::function<void()> editor);
    TAppGridView* View() const { return FView; }
    QPushButton* AddUserButton() const { return btnAdd; }
    QPushButton* EditButton() const { return btnEdit; }
    QPushButton* DeleteButton() const { return btnDelete; }
    QPushButton* RolesButton() const { return FRolesButton; }
    QPushButton* SessionsButton() const { return FSessionsButton; }
    TAppGridSearch* GridSearch() const { return FGridSearch; }
    bool StatusIsError() const { return FTone == TStatusTone::stError; }

    TUserEditorFunc Editor;
    TConfirmFunc Confirm;
    std::function<void()> RolesEditor;

private:
    void FillGrid();
    void UpdateButtons();
    int SelectedIndex() const;

    TUserRepository* FRepository = nullptr;
    TUser FCurrentUser;
    QList<TUser> FUsers;
    QList<TUserRole> FRoles;
    QList<TUserCompanyInfo> FCompanies;
    std::function<void()> FSessionsEditor;
    TAppGridView* FView = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* FRolesButton = nullptr;
    QPushButton* FSessionsButton = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
};
