// The dialog of one employee's seniority data: the start of service at this
// payer and the earlier employment periods, with the seniority and the next
// awards.
#include "payroll/windows/bonuses/uJubileeForm.h"

#include "base/uDateTexts.h"
#include "ui/uAppGridRecords.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The grid's columns, built once on the first call and shared afterwards. The constructor sets up
// the grid with them and LoadPeriods fills it with them, so headings and values cannot drift
// apart. The seniority column is worked out from the two dates of the row and is not a field of
// the record.
const TAppGridColumns<TSeniorityPeriod>& PeriodColumns()
{
    static const TAppGridColumns<TSeniorityPeriod> columns = [] {
        TAppGridColumns<TSeniorityPeriod> c;
        // The hidden Id has to stay the first column, because DeletePeriod reads the record's key
        // from column 0 of the focused row.
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, &TSeniorityPeriod::Id, {.Hidden = true})
            .Add(QStringLiteral("Od"), TAppValueType::Date, &TSeniorityPeriod::DateFrom, {.Width = 90})
            .Add(QStringLiteral("Do"), TAppValueType::Date, &TSeniorityPeriod::DateTo, {.Width = 90})
            .Add(QStringLiteral("Pracodawca"), TAppValueType::String, &TSeniorityPeriod::Employer, {.Width = 280})
            .Add(QStringLiteral("Długość (staż)"), TAppValueType::String,
                 [](const TSeniorityPeriod& p) { return SeniorityText(SeniorityBetween(p.DateFrom, p.DateTo)); },
                 {.Width = 160});
        return c;
    }();
    return columns;
}

}  // namespace

// Builds the controls, fills in the stored start date and then loads the periods. The start date
// is read only here, so adding or removing a period does not overwrite a start date typed but not
// yet saved.
TfrmSeniority::TfrmSeniority(QWidget* owner, TPayrollBonusRepository* bonuses, qint32 companyId, qint32 personId,
                             const QString& personName, const QString& userName, bool canEdit, const QDate& today)
    : TAppCodeForm(owner, QStringLiteral("Staż pracownika do nagrody jubileuszowej"), personName)
{
    if (!bonuses)
        throw Exception(QStringLiteral("Okno stażu wymaga repozytorium nagród jubileuszowych."));
    setObjectName(QStringLiteral("frmSeniority"));
    FBonuses = bonuses;
    FCompanyId = companyId;
    FPersonId = personId;
    FUserName = userName;
    FCanEdit = canEdit;
    // The day is fixed once, so every summary of this dialog counts to the same date even if it
    // stays open past midnight.
    FToday = today.isValid() ? today : QDate::currentDate();
    resize(860, 520);

    TAppLayoutGroup* payer = AddGroup(FBody, QStringLiteral("Zatrudnienie u płatnika"), TAppLayoutDirection::ldVertical);
    FStart = AddDate(payer, QStringLiteral("Staż u tego płatnika od (puste - z umów o pracę w programie):"));
    TAppLayoutGroup* earlier =
        AddGroup(FBody, QStringLiteral("Wcześniejsze okresy zatrudnienia wliczane do stażu (świadectwa pracy)"),
                 TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* row = AddPanel(earlier, TAppLayoutDirection::ldHorizontal);
    FFrom = AddDate(row, QStringLiteral("Od:"));
    FTo = AddDate(row, QStringLiteral("Do:"));
    FEmployer = AddText(row, QStringLiteral("Pracodawca:"), 200, 240);
    row = AddPanel(earlier, TAppLayoutDirection::ldHorizontal);
    AddButton(row, QStringLiteral("Dodaj okres"), TAppIcon::aiAdd, [this] { AddPeriod(); });
    FDeletePeriodButton = AddButton(row, QStringLiteral("Usuń okres"), TAppIcon::aiDelete, [this] { DeletePeriod(); });
    // Stays disabled even with the edit right until SetCanDelete grants the delete right as well.
    FDeletePeriodButton->setEnabled(false);
    AddGrid(earlier, FView, 180);
    SetGridColumns(FView, PeriodColumns());
    FSummary = AddLabel(FBody, QString(), true);

    SetEditDate(FStart, FBonuses->GetSeniorityStart(personId));
    for (QWidget* control : QList<QWidget*>{FStart, FFrom, FTo, FEmployer})
        SetControlEnabled(control, FCanEdit);

    AddSaveButtons(FCanEdit, [this] { return Save(); });
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Tylko podgląd."));
    }
    // Comes last because it needs the grid, the summary label and FToday to be set.
    LoadPeriods();
}

bool TfrmSeniority::Execute(TPayrollBonusRepository* bonuses, qint32 companyId, qint32 personId,
                            const QString& personName, const QString& userName, bool canEdit, bool canDelete)
{
    auto dialog = std::make_unique<TfrmSeniority>(nullptr, bonuses, companyId, personId, personName, userName, canEdit);
    // The constructor takes no delete right, so it has to be passed on before the dialog is shown.
    dialog->SetCanDelete(canDelete);
    const bool ok = dialog->exec() == mrOk;
    // Periods are stored the moment they are added or removed, so the caller
    // must reload even when the dialog was cancelled afterwards.
    return ok || dialog->PeriodsChanged();
}

void TfrmSeniority::SetCanDelete(bool canDelete)
{
    FCanDelete = canDelete;
    FDeletePeriodButton->setEnabled(FCanEdit && FCanDelete);
}

void TfrmSeniority::showEvent(QShowEvent* e)
{
    TAppCodeForm::showEvent(e);
    KeepUngrouped(FView);
}

// Runs at opening and after each stored change to the periods. Both the list and the summary come
// from the repository, so an unsaved start date does not count in the summary yet.
void TfrmSeniority::LoadPeriods()
{
    FPeriods = FBonuses->GetSeniorityPeriods(FCompanyId, FPersonId);
    LoadGridRecords(FView, PeriodColumns(), FPeriods);
    const QString summary = SummaryText();
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
}

// Asks the repository for the seniority as of FToday and for the right date of each company
// threshold.
QString TfrmSeniority::SummaryText()
{
    QString text = QStringLiteral("Staż na dziś: ") + SeniorityText(FBonuses->Seniority(FPersonId, FToday)) + u'.';
    QStringList next;
    for (const TJubileeThreshold& t :
         TJubileeThresholdArrayHelper::Sorted(FBonuses->GetJubileeThresholds(FCompanyId))) {
        // A threshold without a valid right date is skipped, and so is one already passed. With
        // FToday at 10 May, a right date of 10 May is listed and one of 9 May is not.
        const QDate d = FBonuses->JubileeRightDate(FPersonId, t.Years, FToday);
        if (d.isValid() && d >= FToday)
            next << QStringLiteral("za %1 lat - %2").arg(t.Years).arg(FormatAppDate(d));
    }
    if (!next.isEmpty())
        text += QStringLiteral(" Kolejne nagrody: ") + next.join(QStringLiteral("; ")) + u'.';
    return text + QStringLiteral(" Okresy nakładające się liczone raz; dni ponad 30 - miesiąc, miesiące ponad 12 - rok.");
}

bool TfrmSeniority::AddPeriod()
{
    if (!FCanEdit)
        return false;
    TSeniorityPeriod period;
    period.CompanyId = FCompanyId;
    period.PersonId = FPersonId;
    period.DateFrom = GetEditDate(FFrom);
    period.DateTo = GetEditDate(FTo);
    period.Employer = FEmployer->text().trimmed();
    try {
        // A refused period leaves the typed values in place for correction, as the fields are
        // cleared only after a successful save.
        FBonuses->SaveSeniorityPeriod(period, FUserName);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    // Set as soon as the period is stored, so Execute reports the change even if the dialog is
    // then cancelled.
    FPeriodsChanged = true;
    SetEditDate(FFrom, QDate());
    SetEditDate(FTo, QDate());
    FEmployer->clear();
    LoadPeriods();
    SetStatus(QStringLiteral("Dodano okres zatrudnienia."));
    return true;
}

bool TfrmSeniority::DeletePeriod()
{
    // An id of 0 counts as no period to delete. The rights are checked here too, since the method
    // is public and can be called without the button.
    const qint32 id = FocusedGridInteger(FView, 0);
    if (!FCanEdit || !FCanDelete || id == 0)
        return false;
    FBonuses->DeleteSeniorityPeriod(id);
    FPeriodsChanged = true;
    LoadPeriods();
    SetStatus(QStringLiteral("Usunięto okres zatrudnienia."));
    return true;
}

// Stores only the start date, since the periods are written by AddPeriod and DeletePeriod at once.
// A refusal shows the repository's message and returns false.
bool TfrmSeniority::Save()
{
    if (!FCanEdit)
        return false;
    try {
        FBonuses->SaveSeniorityStart(FCompanyId, FPersonId, GetEditDate(FStart), FUserName);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    return true;
}
