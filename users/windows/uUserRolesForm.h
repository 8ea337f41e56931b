#pragma once
// The list of all roles (active and inactive) with their function counts and
// the users who hold them; roles are added, edited and deleted from here. An
// active administrator only: anybody else sees an empty list.

#include "users/uUserRepository.h"
#include "users/windows/uUserFormTools.h"

#include <functional>

class QLabel;
class QPushButton;

// Edits one role in place; true when it was saved (the record then holds the
// saved role with its id).
using TUserRoleEditorFunc = std::function<bool(TUserRole& role)>;
using TUserRoleConfirmFunc = std::function<bool(const QString& question)>;

class TfrmUserRoles : public TUserCodeForm {
    Q_OBJECT
public:
    TfrmUserRoles(QWidget* owner, TUserRepository* repository, const TUser& currentUser);
    ~TfrmUserRoles() override;
    static void Execute(TUserRepository* repository, const TUser& currentUser);

    bool CanManage() const;
    void LoadRoles(qint32 focusId);
    int SelectedIndex() const;
    bool SelectRole(qint32 id);
    bool AddRole();
    bool EditRole();
    bool DeleteRole();

    const QList<TUserRole>& Roles() const { return FRoles; }
    TAppGridView* View() const { return FView; }
    QString SummaryText() const;
    QPushButton* AddRoleButton() const { return FAddButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    TUserRoleEditorFunc Editor;
    TUserRoleConfirmFunc Confirm;

private:
    void UpdateButtons();

    TUserRepository* FRepository;
    TUser FCurrentUser;
    QList<TUserRole> FRoles;
    QStringList FRoleUsers;
    TAppGridView* FView = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QLabel* FSummary = nullptr;
};
