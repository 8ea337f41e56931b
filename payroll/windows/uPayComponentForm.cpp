// The dialog of one pay component: kind, name, amount and flags.
#include "payroll/windows/uPayrollItemForm.h"

#include "domain/uPayrollValidation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

TfrmPayComponent::TfrmPayComponent(QWidget* owner, const TPayComponent& component, bool canEdit)
    : TAppCodeForm(owner,
                   component.Name.isEmpty() ? QStringLiteral("Nowy składnik wynagrodzenia")
                                            : QStringLiteral("Składnik wynagrodzenia"),
                   component.Name)
{
    setObjectName(QStringLiteral("frmPayComponent"));
    FComponent = component;
    FCanEdit = canEdit;
    resize(520, 380);
    TAppLayoutGroup* group = AddGroup(FBody, QStringLiteral("Składnik"), TAppLayoutDirection::ldVertical);
    // The combo index is cast straight to TPayComponentKind and back, so these captions must
    // follow the numeric order of the enum from 0, without gaps.
    QStringList kinds;
    // The calculated kinds come from absences, hours and leave: they are never entered.
    for (TPayComponentKind kind : {pckBasic, pckBonus, pckAllowance, pckAward, pckOther})
        kinds << TPayComponentKindHelper::Caption(kind);
    FKind = AddCombo(group, QStringLiteral("Rodzaj:"), kinds, 220);
    FNameEdit = AddText(group, QStringLiteral("Nazwa:"), 100);
    FAmount = AddNumber(group, QStringLiteral("Kwota:"), 2, 120);
    FAuto = AddCheck(group, QStringLiteral("Kwota z umowy o pracę (wyliczana przy przeliczeniu listy)"));
    TAppLayoutGroup* flags = AddGroup(FBody, QStringLiteral("Cechy"), TAppLayoutDirection::ldVertical);
    FFixed = AddCheck(flags, QStringLiteral("Składnik stały (należny za miesiąc, nie zależy od wyników)"));
    FZus = AddCheck(flags, QStringLiteral("Oskładkowany - podstawa składek ZUS"));
    FPit = AddCheck(flags, QStringLiteral("Opodatkowany - przychód w PIT"));
    FSickness =
        AddCheck(flags, QStringLiteral("Wliczany do podstawy wymiaru wynagrodzenia chorobowego i zasiłków"));
    AddSaveButtons(FCanEdit, [this] { return Save(); });
    // A calculated kind has no row in the combo, so nothing is selected for it.
    FKind->setCurrentIndex(TPayComponentHelper::IsCalculatedKind(component.Kind) ? -1 : int(component.Kind));
    // KindChanged compares the name with the caption of this kind, so it must start as the kind
    // the component was opened with.
    FLastKind = component.Kind;
    FNameEdit->setText(component.Name);
    FAmount->SetValue(component.Amount);
    FAuto->setChecked(component.Auto);
    FFixed->setChecked(component.Fixed);
    FZus->setChecked(component.Zus);
    FPit->setChecked(component.Pit);
    FSickness->setChecked(component.SicknessBase);
    // Connected after the controls are filled, so showing a stored component does not run
    // KindChanged and its defaults.
    connect(FKind, &QComboBox::currentIndexChanged, this, [this] { KindChanged(); });
    connect(FAuto, &QCheckBox::toggled, this, [this] {
        if (!FLoading)
            UpdateControls();
    });
    FLoading = false;
    UpdateControls();
}

bool TfrmPayComponent::Execute(TPayComponent& component, bool canEdit)
{
    auto dialog = std::make_unique<TfrmPayComponent>(nullptr, component, canEdit);
    // The caller's component changes only after mrOk; storing it is left to the caller.
    if (dialog->exec() != mrOk)
        return false;
    component = dialog->Component();
    return true;
}

void TfrmPayComponent::KindChanged()
{
    // An index of -1 is no kind, and casting it would give a value outside the enum.
    if (FLoading || FKind->currentIndex() < 0)
        return;
    const auto kind = TPayComponentKind(FKind->currentIndex());
    // A name the user typed stays; the default name follows the kind.
    const QString name = FNameEdit->text().trimmed();
    // Going from bonus to award, an empty name or one equal to the bonus caption becomes the award
    // caption, while any other text is kept.
    if (name.isEmpty() || name == TPayComponentKindHelper::Caption(FLastKind))
        FNameEdit->setText(TPayComponentKindHelper::Caption(kind));
    // Choosing another kind resets all four flags, including those the user set by hand: two come
    // from the kind, and the ZUS and PIT flags are switched on.
    FFixed->setChecked(TPayComponentKindHelper::DefaultFixed(kind));
    FSickness->setChecked(TPayComponentKindHelper::DefaultSicknessBase(kind));
    FZus->setChecked(true);
    FPit->setChecked(true);
    // Only basic pay can take its amount from the contract; clearing the check also unlocks the
    // amount for the other kinds.
    if (kind != pckBasic)
        FAuto->setChecked(false);
    // Moved on only after the name comparison above, which still needs the former kind.
    FLastKind = kind;
    UpdateControls();
}

void TfrmPayComponent::UpdateControls()
{
    const bool basic = FKind->currentIndex() == int(pckBasic);
    for (QWidget* w : QList<QWidget*>{FKind, FNameEdit, FFixed, FZus, FPit, FSickness})
        w->setEnabled(FCanEdit);
    FAuto->setEnabled(FCanEdit && basic);
    // The amount is locked while it is to be calculated from the contract, that is for basic pay
    // with the check set.
    FAmount->setEnabled(FCanEdit && !(basic && FAuto->isChecked()));
}

TPayComponent TfrmPayComponent::ReadComponent() const
{
    // Starts from the held component, so fields without a control survive the edit.
    TPayComponent c = FComponent;
    // With no row selected the component is read as pckOther; an empty amount below is read as
    // zero.
    c.Kind = FKind->currentIndex() < 0 ? pckOther : TPayComponentKind(FKind->currentIndex());
    c.Name = FNameEdit->text().trimmed();
    c.Amount = FAmount->CurrencyValue().value_or(Currency());
    // Tested against the kind again, so the flag cannot be returned with a kind that has no
    // contract amount.
    c.Auto = FAuto->isChecked() && c.Kind == pckBasic;
    c.Fixed = FFixed->isChecked();
    c.Zus = FZus->isChecked();
    c.Pit = FPit->isChecked();
    c.SicknessBase = FSickness->isChecked();
    return c;
}

bool TfrmPayComponent::Save()
{
    if (!FCanEdit)
        return false;
    const TPayComponent component = ReadComponent();
    // Validation runs on the values as read, after trimming and defaults. On failure the held
    // component stays as it was and the message goes to the status line.
    const TPayrollValidationResult check = ValidatePayComponent(component);
    if (!check.Valid) {
        SetStatus(check.Message, true);
        return false;
    }
    // Nothing is written to storage here: the accepted component only waits for Execute to hand it
    // back.
    FComponent = component;
    return true;
}
