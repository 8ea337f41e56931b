/*
 * Lets the user edit the rights to one function in a modal window and hands them back only on
 * confirmation. Execute creates the window, loads the function with its current rights, and reads
 * the result after OK. Changes from the check boxes and the two buttons go into FPermissions
 * first, and ShowPermissions then redraws the boxes, buttons and status from it. FUpdating keeps
 * that redraw from being taken for clicks.
 */
#include "users/windows/uUserPermissionForm.h"

#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <memory>

TfrmUserPermission::TfrmUserPermission(QWidget* owner)
    : TUserCodeForm(owner, QStringLiteral("Uprawnienia"))
{
    setObjectName(QStringLiteral("frmUserPermission"));
    TAppLayoutGroup* group = AddGroup(FBody, QStringLiteral("Uprawnienia do funkcji"), TAppLayoutDirection::ldVertical);
    // Object names indexed by the value of TUserPermission, so their order must follow that enum.
    const char16_t* names[] = {u"chkView", u"chkAdd", u"chkEdit", u"chkDelete", u"chkPrint", u"chkSend", u"chkReceive"};
    // Captures by reference are fine here because the helper is used only inside the constructor.
    // The slot inside it outlives the constructor, so it takes the right by value.
    auto addCheck = [&](int i) {
        const auto right = static_cast<TUserPermission>(i);
        QCheckBox* box = AddCheck(group, PermissionCaption(right));
        box->setObjectName(QString::fromUtf16(names[i]));
        connect(box, &QCheckBox::toggled, this, [this, right](bool checked) { PermissionChange(right, checked); });
        FChecks[size_t(i)] = box;
    };
    for (int i = upView; i <= upPrint; ++i)
        addCheck(i);
    TAppLayoutGroup* buttons = AddPanel(group, TAppLayoutDirection::ldHorizontal);
    btnAll = AddButton(buttons, QStringLiteral("Wszystkie"), TAppIcon::aiAdd, [this] { btnAllClick(); }, 120);
    btnNone = AddButton(buttons, QStringLiteral("Brak"), TAppIcon::aiDelete, [this] { btnNoneClick(); }, 120);
    btnAll->setFixedHeight(28);
    btnNone->setFixedHeight(28);
    lblHint = AddLabel(group, QString(), true);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    ReserveLines(lblHint, 4);
    // Added after the hint and so placed below it. All the boxes must exist before LoadPermissions
    // runs, as it goes through the whole of FChecks.
    addCheck(upSend);
    addCheck(upReceive);

    // The footer buttons have no handler of their own; they close the window with a result, and
    // Execute accepts only mrOk.
    btnOk = AddFooterButton(QStringLiteral("Zatwierdź"), TAppIcon::aiOk, nullptr, mrOk);
    btnOk->setFixedWidth(110);
    btnOk->setDefault(true);
    QPushButton* cancel = AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    cancel->setFixedWidth(110);

    // A placeholder until Execute loads the real function.
    LoadPermissions(TAppFunction{QString(), QString(), QString(), DefaultAppFunctionPermissions}, {}, QString(), false);
    resize(480, 400);
    ScaleForm(this);
}

TfrmUserPermission::~TfrmUserPermission() = default;

// The caller's rights serve as input and output: they are overwritten after OK and left as they
// were after Cancel. Each call builds a new window, which is freed on both paths.
bool TfrmUserPermission::Execute(const TAppFunction& function, TUserPermissions& rights, const QString& name,
                                 bool forRole)
{
    InitializeAppUi();
    auto dlg = std::make_unique<TfrmUserPermission>();
    dlg->LoadPermissions(function, rights, name, forRole);
    if (dlg->exec() != mrOk)
        return false;
    rights = dlg->Permissions();
    return true;
}

// Returns nullptr for a value outside the range of rights, so a caller that casts a number has to
// check the result.
QCheckBox* TfrmUserPermission::CheckBox(TUserPermission right) const
{
    const int i = static_cast<int>(right);
    return i >= 0 && i < UserPermissionCount ? FChecks[size_t(i)] : nullptr;
}

// Prepares the window for one function of a user or a role. Rights the function does not offer are
// dropped at once, so they are also missing from the result when the user confirms without a
// change.
void TfrmUserPermission::LoadPermissions(const TAppFunction& function, TUserPermissions rights, const QString& name,
                                         bool forRole)
{
    FFunction = function;
    FPermissions = NormalizePermissionSet(rights) & FFunction.Available;
    // A function with a blank caption is shown under its code.
    const QString title = FFunction.Caption.trimmed().isEmpty() ? FFunction.Code : FFunction.Caption;
    // Blank parts are left out together with their separator: group "Sprzedaż" and login "kasa1"
    // give "Grupa: Sprzedaż · Użytkownik: kasa1", and without a group only the second part
    // remains.
    QStringList parts;
    if (!FFunction.Group.trimmed().isEmpty())
        parts << QStringLiteral("Grupa: ") + FFunction.Group;
    if (!name.trimmed().isEmpty())
        parts << (forRole ? QStringLiteral("Rola: ") : QStringLiteral("Użytkownik: ")) + name;
    SetTitle(title);
    SubtitleLabel()->setText(parts.join(QStringLiteral(" · ")));
    setWindowTitle(QStringLiteral("Uprawnienia - ") + title);
    lblHint->setText(QStringLiteral("Podgląd udostępnia funkcję w menu. Pozostałe uprawnienia wymagają podglądu - "
                                    "zaznaczenie dowolnego z nich zaznacza podgląd, odznaczenie podglądu czyści "
                                    "pozostałe. ")
                     + (forRole ? QStringLiteral("Zmiany zostaną zapisane razem z rolą.")
                                : QStringLiteral("Zmiany zostaną zapisane razem z użytkownikiem.")));
    for (int i = 0; i < UserPermissionCount; ++i) {
        const auto right = static_cast<TUserPermission>(i);
        const bool offered = FFunction.Available.contains(right);
        QCheckBox* box = FChecks[size_t(i)];
        box->setEnabled(offered);
        box->setToolTip(offered ? QString() : QStringLiteral("Uprawnienie niedostępne dla tej funkcji."));
        // Sending and receiving disappear when the function does not offer them; the other rights
        // stay visible but disabled, with a hint saying why.
        if (right == upSend || right == upReceive)
            SetControlVisible(box, offered);
    }
    ShowPermissions();
}

// Setting a box emits toggled, and without FUpdating each changed box would call SetPermission in
// the middle of the loop. Each button is enabled only while pressing it would change something,
// and an empty set turns the status into a warning.
void TfrmUserPermission::ShowPermissions()
{
    FUpdating = true;
    for (int i = 0; i < UserPermissionCount; ++i)
        FChecks[size_t(i)]->setChecked(FPermissions.contains(static_cast<TUserPermission>(i)));
    FUpdating = false;
    btnAll->setEnabled(FPermissions != FFunction.Available);
    btnNone->setEnabled(!FPermissions.isEmpty());
    ShowStatus(QStringLiteral("Uprawnienia: ") + PermissionsText(FPermissions),
               FPermissions.isEmpty() ? TStatusTone::stWarning : TStatusTone::stNormal);
}

// Stands between the boxes and SetPermission, so the FUpdating test applies only to signals; a
// direct call to SetPermission is not held back by it.
void TfrmUserPermission::PermissionChange(TUserPermission right, bool checked)
{
    if (FUpdating)
        return;
    SetPermission(right, checked);
}

// Every change ends in a full redraw, because one click can alter several boxes: unticking view in
// {view, add, print} clears all three, while unticking print leaves {view, add}.
void TfrmUserPermission::SetPermission(TUserPermission right, bool checked)
{
    if (!FFunction.Available.contains(right))
        return;
    TUserPermissions set = FPermissions;
    if (checked)
        set.insert(right);
    else if (right == upView)
        set = {};
    else
        set.remove(right);
    // The set is cut to the offered rights after normalising, so no step before it can leave in a
    // right that the function lacks.
    FPermissions = NormalizePermissionSet(set) & FFunction.Available;
    ShowPermissions();
}

void TfrmUserPermission::btnAllClick()
{
    FPermissions = FFunction.Available;
    ShowPermissions();
}

void TfrmUserPermission::btnNoneClick()
{
    FPermissions = {};
    ShowPermissions();
}
