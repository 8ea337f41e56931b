// The dialog of one bonus type.
#include "payroll/windows/bonuses/uBonusesForm.h"

#include "core/uCompany.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Id 0 marks a type that is not stored yet. The base class takes this title in the initializer
// list, so it has to come from the argument and not from FType, which is still unset then.
QString TypeTitle(const TBonusType& type)
{
    return type.Id != 0 ? QStringLiteral("Rodzaj premii") : QStringLiteral("Nowy rodzaj premii");
}

// A name of spaces alone counts as empty and gives the general heading.
QString TypeSubtitle(const TBonusType& type)
{
    return type.Name.trimmed().isEmpty() ? QStringLiteral("Premie") : type.Name;
}

}  // namespace

// Builds the controls first, then fills them from the given type and at last disables them for a
// viewer. FType keeps the type as it came, because ReadType starts from it.
TfrmBonusType::TfrmBonusType(QWidget* owner, TPayrollBonusRepository* bonuses, const TBonusType& type,
                             const QString& userName, bool canEdit)
    : TAppCodeForm(owner, TypeTitle(type), TypeSubtitle(type))
{
    if (!bonuses)
        throw Exception(QStringLiteral("Okno rodzaju premii wymaga repozytorium premii."));
    setObjectName(QStringLiteral("frmBonusType"));
    // The repository is borrowed: the bonuses window owns it, so it has to outlive this dialog.
    FBonuses = bonuses;
    FType = type;
    FUserName = userName;
    FCanEdit = canEdit;
    // Tall enough for the wrapped notes, which the layout under-measures.
    resize(760, 480);

    TAppLayoutGroup* group = AddGroup(FBody, QStringLiteral("Rodzaj premii"), TAppLayoutDirection::ldVertical);
    FName = AddText(group, QStringLiteral("Nazwa (składnik listy płac):"), 100);
    TAppLayoutGroup* row = AddPanel(group, TAppLayoutDirection::ldHorizontal);
    // The order of the captions has to follow the numeric values of TBonusKind: the index is set
    // from int(type.Kind) below and cast back in ReadType. Swapping two captions would store the
    // other kind without an error. The period and method combos depend on the same rule.
    FKind = AddCombo(row, QStringLiteral("Premia:"),
                     {TBonusKindHelper::Caption(bkRegulation), TBonusKindHelper::Caption(bkDiscretionary)}, 160);
    FPeriod = AddCombo(row, QStringLiteral("Okres:"),
                       {TBonusPeriodHelper::Caption(bnpNone), TBonusPeriodHelper::Caption(bnpMonthly),
                        TBonusPeriodHelper::Caption(bnpQuarterly), TBonusPeriodHelper::Caption(bnpAnnual)},
                       140);
    row = AddPanel(group, TAppLayoutDirection::ldHorizontal);
    FMethod = AddCombo(row, QStringLiteral("Wysokość:"),
                       {TBonusMethodHelper::Caption(bmAmount), TBonusMethodHelper::Caption(bmPercent)}, 240);
    FValue = AddNumber(row, QStringLiteral("Kwota albo %:"), 2, 110);

    TAppLayoutGroup* features =
        AddGroup(FBody, QStringLiteral("Składki, podatek i podstawa zasiłku"), TAppLayoutDirection::ldVertical);
    FReduced = AddCheck(features, QStringLiteral("Zmniejszana za okres choroby i zasiłków (proporcjonalnie do dni)"));
    FZus = AddCheck(features, QStringLiteral("Oskładkowana (ZUS)"));
    FPit = AddCheck(features, QStringLiteral("Opodatkowana (PIT)"));
    QLabel* note = AddLabel(features,
             QStringLiteral("Premia zmniejszana za nieobecność chorobową wchodzi do podstawy wynagrodzenia chorobowego "
                            "i zasiłków: miesięczna - w miesiącu, kwartalna i roczna - 1/12 kwot za 4 kwartały albo "
                            "rok przed miesiącem niezdolności (art. 42 ustawy zasiłkowej). Premia, do której pracownik "
                            "zachowuje prawo w czasie choroby, nie wchodzi do podstawy (art. 41). % - od wynagrodzenia "
                            "zasadniczego z umowy za okres premii."),
             true);
    // A top-level window does not grow for a wrapped label: reserve its lines.
    note->setMinimumHeight(note->heightForWidth(700));
    FActive = AddCheck(FBody, QStringLiteral("Aktywny (do wyboru przy przyznawaniu premii)"));
    FNotes = AddMemo(FBody, QStringLiteral("Uwagi:"), 30);

    FName->setText(type.Name);
    FKind->setCurrentIndex(int(type.Kind));
    FPeriod->setCurrentIndex(int(type.Period));
    FMethod->setCurrentIndex(int(type.Method));
    FValue->SetValue(type.Value);
    FReduced->setChecked(type.ReducedForSickness);
    FZus->setChecked(type.Zus);
    FPit->setChecked(type.Pit);
    FActive->setChecked(type.Active);
    FNotes->setPlainText(type.Notes);
    for (QWidget* control : QList<QWidget*>{FName, FKind, FPeriod, FMethod, FValue, FReduced, FZus, FPit, FActive,
                                            FNotes})
        SetControlEnabled(control, FCanEdit);

    AddSaveButtons(FCanEdit, [this] { return Save(); });
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Tylko podgląd."));
    }
}

// The caller's type is overwritten only after mrOk, so a cancelled dialog leaves it as it was. The
// dialog has no Qt owner, and the unique_ptr destroys it on return.
bool TfrmBonusType::Execute(TPayrollBonusRepository* bonuses, TBonusType& type, const QString& userName,
                            bool canEdit)
{
    auto dialog = std::make_unique<TfrmBonusType>(nullptr, bonuses, type, userName, canEdit);
    const bool ok = dialog->exec() == mrOk;
    if (ok)
        type = dialog->BonusType();
    return ok;
}

// Starts from a copy of FType so that what has no control here, such as the Id, survives the edit.
TBonusType TfrmBonusType::ReadType() const
{
    TBonusType t = FType;
    t.Name = FName->text().trimmed();
    // currentIndex is -1 when nothing is selected, and a cast of -1 would be no kind at all, so a
    // default stands in.
    t.Kind = FKind->currentIndex() >= 0 ? TBonusKind(FKind->currentIndex()) : bkRegulation;
    t.Period = FPeriod->currentIndex() >= 0 ? TBonusPeriod(FPeriod->currentIndex()) : bnpMonthly;
    t.Method = FMethod->currentIndex() >= 0 ? TBonusMethod(FMethod->currentIndex()) : bmAmount;
    // An empty number field is read as the default Currency, so the validation gets an amount in
    // either case.
    t.Value = FValue->CurrencyValue().value_or(Currency());
    t.ReducedForSickness = FReduced->isChecked();
    t.Zus = FZus->isChecked();
    t.Pit = FPit->isChecked();
    t.Active = FActive->isChecked();
    t.Notes = FNotes->toPlainText().trimmed();
    return t;
}

// Reads, validates and stores in that order, and returns true only when the type was stored.
bool TfrmBonusType::Save()
{
    if (!FCanEdit)
        return false;
    TBonusType type = ReadType();
    const TPayrollValidationResult valid = ValidateBonusType(type);
    if (!valid.Valid) {
        // The validation message goes to the status line, and what was typed stays in the controls
        // for correction.
        SetStatus(valid.Message, true);
        return false;
    }
    if (!StoredOrRefused<EPayrollError, ECompanyError>([&] { FBonuses->SaveBonusType(type, FUserName); }))
        return false;
    // Replaced only after the store went through: after a refusal FType still holds the previous
    // state.
    FType = type;
    return true;
}
