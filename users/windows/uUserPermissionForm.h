#pragma once
// The rights of one program function, ticked for a user or for a role. Every
// right needs "Podgląd": ticking any right ticks it, unticking it clears the
// rest; only the rights the function offers can be ticked. The dialog saves
// nothing: the caller stores the confirmed set with the user or the role.

#include "users/uUser.h"
#include "users/windows/uUserFormTools.h"

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;

class TfrmUserPermission : public TUserCodeForm {
    Q_OBJECT
public:
    explicit TfrmUserPermission(QWidget* owner = nullptr);
    ~TfrmUserPermission() override;

    // Modal; true with `rights` replaced by the confirmed set, false with
    // `rights` untouched.
    static bool Execute(const TAppFunction& function, TUserPermissions& rights, const QString& name, bool forRole);

    void LoadPermissions(const TAppFunction& function, TUserPermissions rights, const QString& name, bool forRole);
    void SetPermission(TUserPermission right, bool checked);
    QCheckBox* CheckBox(TUserPermission right) const;

    TUserPermissions Permissions() const { return FPermissions; }
    const TAppFunction& AppFunction() const { return FFunction; }
    QPushButton* AllButton() const { return btnAll; }
    QPushButton* NoneButton() const { return btnNone; }
    QPushButton* OkButton() const { return btnOk; }
    QLabel* HintLabel() const { return lblHint; }

    void btnAllClick();
    void btnNoneClick();

private:
    void ShowPermissions();
    void PermissionChange(TUserPermission right, bool checked);

    TAppFunction FFunction;
    TUserPermissions FPermissions;
    bool FUpdating = false;
    std::array<QCheckBox*, UserPermissionCount> FChecks{};
    QPushButton* btnAll = nullptr;
    QPushButton* btnNone = nullptr;
    QPushButton* btnOk = nullptr;
    QLabel* lblHint = nullptr;
};
