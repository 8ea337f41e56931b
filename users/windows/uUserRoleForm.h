#pragma once
// One role: its name, description, activity and its rights on each program
// function. Changes stay in the window until "Zapisz"; "Anuluj" discards
// them. Without the can-edit flag the window only shows the role.

#include "users/uUserRepository.h"
#include "users/windows/uUserFormTools.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Edits the rights of one function in place; true when confirmed.
using TRolePermissionEditor =
    std::function<bool(const TAppFunction& function, TUserPermissions& rights, const QString& roleName)>;

class TfrmUserRole : public TUserCodeForm {
    Q_OBJECT
public:
    // The repository is not owned and may be null (nothing is read or saved).
    TfrmUserRole(QWidget* owner, TUserRepository* repository, const TUserRole& role, bool canEdit);
    ~TfrmUserRole() override;
    // Modal; true with `role` replaced by the saved role.
    static bool Execute(TUserRepository* repository, TUserRole& role, bool canEdit);

    TUserPermissions GridPermissions(const QString& code) const;
    QString FocusedFunctionCode() const;
    bool EditPermission(const QString& code = QString());
    void GrantAll();
    void GrantViewOnly();
    void ClearPermissions();
    TUserRole EditedRole() const;
    bool Save();

    const TUserRole& Role() const { return FRole; }
    bool WasSaved() const { return FWasSaved; }
    QLineEdit* NameEdit() const { return FName; }
    QPlainTextEdit* DescriptionEdit() const { return FDescription; }
    QCheckBox* ActiveCheck() const { return FActive; }
    TAppGridView* View() const { return FView; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* AllButton() const { return FAllButton; }
    QString UsersText() const;
    TRolePermissionEditor PermissionEditor;

protected:
    QWidget* InitialFocusControl() override;

private:
    void FillGrid();
    void RefreshRow(int index);
    void UpdateButtons();
    void SetAll(TUserPermissions (*rights)(TUserPermissions offered));

    TUserRepository* FRepository;
    TUserRole FRole;
    bool FCanEdit;
    bool FWasSaved = false;
    QList<TAppFunction> FFunctions;
    TFunctionPermissions FPermissions;
    QLineEdit* FName = nullptr;
    QPlainTextEdit* FDescription = nullptr;
    QCheckBox* FActive = nullptr;
    TAppGridView* FView = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FAllButton = nullptr;
    QPushButton* FViewOnlyButton = nullptr;
    QPushButton* FClearButton = nullptr;
    QPushButton* FSaveButton = nullptr;
    QLabel* FUsers = nullptr;
};

// The columns of a rights grid of the role and user windows: a hidden key
// (row + 1), the group, the function, then one check column per right
// (numbers FirstRightColumn on), the cell empty where the function does not
// offer the right.
inline constexpr int FirstRightColumn = 3;
void AddRightsColumns(TAppGridView* view, const QString& functionCaption, int groupWidth, int functionWidth,
                      int rightWidth);
// The two optional rights show only when some function of the list offers them.
void ShowOfferedRightsColumns(TAppGridView* view, const QList<TAppFunction>& functions);
// One row of a rights grid: key, group, caption and the rights shown.
void SetRightsRow(TAppGridView* view, int row, const TAppFunction& function, TUserPermissions shown);
// The catalogue index of the focused row of a rights grid, -1 when none.
int FocusedFunctionIndex(TAppGridView* view, const QList<TAppFunction>& functions);
