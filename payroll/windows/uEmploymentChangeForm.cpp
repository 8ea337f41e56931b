// The dialog of one change of terms (annex) of an employment contract.
#include "payroll/windows/uEmploymentContractsForm.h"

#include "ui/uAppDataChanges.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>
#include <memory>

// Fills the controls from a copy of the change; ReadChange collects them again, and Save validates
// and stores the result. The caller's own change is written only by Execute, after an accepted
// dialog. Id 0 marks a change that is not stored yet and selects the title for a new one. The
// repository is not taken over and must outlive the dialog.
TfrmEmploymentChange::TfrmEmploymentChange(QWidget* owner, TPayrollRepository* repository,
                                           const TEmploymentContract& contract, const TEmploymentChange& change,
                                           const QString& userName, bool canEdit)
    : TAppCodeForm(owner,
                   change.Id == 0 ? QStringLiteral("Nowa zmiana warunków") : QStringLiteral("Zmiana warunków"),
                   TEmploymentContractHelper::DisplayText(contract))
{
    if (!repository)
        throw Exception(QStringLiteral("Okno zmiany warunków wymaga repozytorium kadr i płac."));
    setObjectName(QStringLiteral("frmEmploymentChange"));
    FRepository = repository;
    FContract = contract;
    FChange = change;
    FUserName = userName;
    FCanEdit = canEdit;
    resize(560, 400);

    TAppLayoutGroup* group = AddGroup(FBody, QStringLiteral("Zmiana (aneks)"), TAppLayoutDirection::ldVertical);
    FValidFrom = AddDate(group, QStringLiteral("Obowiązuje od:"));
    FValidFrom->SetRequired(true);
    FPosition = AddText(group, QStringLiteral("Stanowisko:"), 200);
    TAppLayoutGroup* row = AddPanel(group, TAppLayoutDirection::ldHorizontal);
    FNumerator = AddNumber(row, QStringLiteral("Etat:"), 0, 50);
    FDenominator = AddNumber(row, QStringLiteral("/"), 0, 50);
    FSalary = AddNumber(group, QStringLiteral("Wynagrodzenie miesięczne:"), 2, 120);
    FRate = AddNumber(group, QStringLiteral("Stawka za godzinę:"), 2, 100);
    FNotes = AddMemo(group, QStringLiteral("Uwagi:"), 50);
    AddLabel(FBody,
             QStringLiteral("Od dnia zmiany listy płac liczą wynagrodzenie według nowych warunków (miesiąc zmiany - "
                            "proporcjonalnie do godzin pracy przed i po zmianie)."),
             true);
    AddSaveButtons(FCanEdit, [this] { return Save(); });

    SetEditDate(FValidFrom, change.ValidFrom);
    FPosition->setText(change.Position);
    FNumerator->SetValue(Currency::fromInt(change.WorkTimeNumerator));
    FDenominator->SetValue(Currency::fromInt(change.WorkTimeDenominator));
    FSalary->SetValue(change.MonthlySalary);
    FRate->SetValue(change.HourlyRate);
    FNotes->setPlainText(change.Notes);
    for (QWidget* w : QList<QWidget*>{FValidFrom, FPosition, FNumerator, FDenominator, FSalary, FRate, FNotes})
        w->setEnabled(FCanEdit);
    // A change never switches the pay kind: only the amount the contract uses is shown.
    const bool hourly = contract.PayKind == epkHourly;
    // Both amounts were filled above, so the hidden edit can still hold a value. ReadChange clears
    // that one, using the same test of the pay kind.
    SetControlVisible(FSalary, !hourly);
    SetControlVisible(FRate, hourly);
}

TEmploymentChange TfrmEmploymentChange::ReadChange() const
{
    // Starting from the change the dialog was opened with keeps its Id and any value that has no
    // control here; a blank record would turn an edit into a new change.
    TEmploymentChange c = FChange;
    c.ContractId = FContract.Id;
    c.ValidFrom = GetEditDate(FValidFrom);
    c.Position = WholeCharacters(FPosition->text()).trimmed();
    c.Notes = FNotes->toPlainText().trimmed();
    // The edit returns a number that may carry a fraction; rounding keeps a value such as
    // 2.9999999 from being cut to 2, as a plain cast would do.
    c.WorkTimeNumerator = qint32(std::llround(FNumerator->Value()));
    c.WorkTimeDenominator = qint32(std::llround(FDenominator->Value()));
    // An emptied amount reads as zero, so the validation in Save always gets a definite number.
    c.MonthlySalary = FSalary->CurrencyValue().value_or(Currency());
    c.HourlyRate = FRate->CurrencyValue().value_or(Currency());
    // The amount the contract does not use is never kept.
    if (FContract.PayKind == epkHourly)
        c.MonthlySalary = Currency();
    else
        c.HourlyRate = Currency();
    return c;
}

bool TfrmEmploymentChange::Save()
{
    if (!FCanEdit)
        return false;
    TEmploymentChange change = ReadChange();
    const TPayrollValidationResult check = ValidateEmploymentChange(change, FContract);
    if (!check.Valid) {
        SetStatus(check.Message, true);
        return false;
    }
    // The notes column holds 1000 characters.
    if (change.Notes.size() > 1000) {
        // ReadChange has already trimmed the text, so outer blanks do not count. The size is in
        // UTF-16 units: 1000 pass, 1001 are refused before the repository is called.
        SetStatus(QStringLiteral("Uwagi mogą mieć najwyżej 1000 znaków - skróć je."), true);
        return false;
    }
    // A refusal by the repository becomes a status message and a false result, with FChange left
    // as it was. Other exception types pass through to the caller.
    try {
        FRepository->SaveChange(change, FUserName);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    // Replaced only after the store succeeded, so Change() gives Execute the record as SaveChange
    // left it.
    FChange = change;
    // Payroll windows are told as well, because draft payrolls are calculated from these terms.
    NotifyDataChanged({TAppDataKind::adkEmployment, TAppDataKind::adkPayrolls}, this);
    return true;
}

bool TfrmEmploymentChange::Execute(TPayrollRepository* repository, const TEmploymentContract& contract,
                                   TEmploymentChange& change, const QString& userName, bool canEdit)
{
    auto dialog = std::make_unique<TfrmEmploymentChange>(nullptr, repository, contract, change, userName, canEdit);
    if (dialog->exec() != mrOk)
        return false;
    // A cancelled dialog returns earlier, which leaves the caller's change as it was passed in.
    change = dialog->Change();
    return true;
}
