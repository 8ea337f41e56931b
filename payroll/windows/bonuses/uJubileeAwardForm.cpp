// The dialog of one jubilee award.
#include "payroll/windows/bonuses/uJubileeForm.h"

#include "base/uDateTexts.h"
#include "domain/uMoney.h"
#include "domain/uPayrollAbsence.h"
#include "payroll/windows/bonuses/uBonusesForm.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

// Fills the dialog from one award, either stored or just built from the forecast, and wires the
// edits that work the amount out again. The fields take the award's own values; picking another
// threshold goes through ThresholdChanged, which reads the right date and salary from the
// repository, and typing a percent or salary goes through RecomputeAmount. FLoading marks changes
// made by code, and the handlers that check it then do nothing. FStoredBase and FStoredBaseDate
// remember the salary as read and its day, which Save compares with a fresh read before it writes.
TfrmJubileeAward::TfrmJubileeAward(QWidget* owner, TPayrollBonusRepository* bonuses, const TCompany& company,
                                   const TJubileeAward& award, const QString& userName, bool canEdit,
                                   const QDate& today)
    : TAppCodeForm(owner, QStringLiteral("Nagroda jubileuszowa"), award.PersonName)
{
    if (!bonuses)
        throw Exception(QStringLiteral("Okno nagrody wymaga repozytorium nagród jubileuszowych."));
    setObjectName(QStringLiteral("frmJubileeAward"));
    FBonuses = bonuses;
    FCompany = company;
    FAward = award;
    FUserName = userName;
    FCanEdit = canEdit;
    FToday = today.isValid() ? today : QDate::currentDate();
    FLoading = true;
    // Tall enough for the wrapped note, which the layout under-measures.
    resize(760, 340);

    // The combo's items are made from this sorted list in the same order, so a combo index is also
    // an index into FThresholds. Neither may be reordered alone.
    FThresholds = TJubileeThresholdArrayHelper::Sorted(FBonuses->GetJubileeThresholds(company.Id));
    QStringList thresholdItems;
    for (const TJubileeThreshold& t : FThresholds)
        thresholdItems << QStringLiteral("%1 lat (%2%)").arg(t.Years).arg(PercentText(t.Percent));
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << MonthNameNominative(m);

    TAppLayoutGroup* group = AddGroup(FBody, QStringLiteral("Nagroda"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* row = AddPanel(group, TAppLayoutDirection::ldHorizontal);
    FYears = AddCombo(row, QStringLiteral("Próg stażu:"), thresholdItems, 160);
    FRightDate = AddDate(row, QStringLiteral("Dzień nabycia prawa:"));
    FRightDate->SetRequired(true);
    row = AddPanel(group, TAppLayoutDirection::ldHorizontal);
    FPercent = AddNumber(row, QStringLiteral("% wynagrodzenia:"), 2, 90);
    FBase = AddNumber(row, QStringLiteral("Wynagrodzenie miesięczne:"), 2, 110);
    FAmount = AddNumber(row, QStringLiteral("Kwota nagrody:"), 2, 110);
    row = AddPanel(group, TAppLayoutDirection::ldHorizontal);
    FPayYear = AddCombo(row, QStringLiteral("Lista płac za:"), BonusYearItems(FToday), 80);
    FPayMonth = AddCombo(row, QString(), months, 120);
    FPayroll = AddCombo(row, QStringLiteral("Lista:"), {}, 260);
    QLabel* note = AddLabel(group,
             QStringLiteral("Nagroda jest składnikiem listy płac (ZUS i PIT, poza podstawą wynagrodzenia chorobowego). "
                            "Wynagrodzenie - zasadnicze z umowy w dniu nabycia prawa, a gdy regulamin wlicza dodatki "
                            "(zakładka Progi) - także stałe dodatki z ostatniej zatwierdzonej listy płac."),
             true);
    // A top-level window does not grow for a wrapped label: reserve its lines.
    note->setMinimumHeight(note->heightForWidth(700));
    FNotes = AddMemo(FBody, QStringLiteral("Uwagi:"), 30);

    // The stored (or forecast) values, nothing recomputed.
    int thresholdIndex = -1;
    // An award whose years match no current threshold leaves the index at -1: the combo then shows
    // no choice, and ReadAward keeps the award's own years.
    for (int i = 0; i < FThresholds.size(); ++i)
        if (FThresholds[i].Years == award.Years)
            thresholdIndex = i;
    FYears->setCurrentIndex(thresholdIndex);
    SetEditDate(FRightDate, award.RightDate);
    FPercent->SetValue(award.Percent);
    FBase->SetValue(award.BaseSalary);
    FAmount->SetValue(award.Amount);
    SelectComboYear(FPayYear, award.PayYear != 0 ? award.PayYear : FToday.year());
    // The combo counts from 0: pay month 3 selects index 2. A month outside 1 to 12, such as 0 on
    // an award without one, gives way to the current month.
    FPayMonth->setCurrentIndex((award.PayMonth >= 1 && award.PayMonth <= 12 ? award.PayMonth : FToday.month()) - 1);
    BuildPayrollList();
    FNotes->setPlainText(award.Notes);
    // This salary is only remembered, not shown: the field keeps the award's own base. Save
    // compares a later read with it, so only a change made after opening counts.
    if (award.RightDate.isValid()) {
        FStoredBase = StoredBaseOn(award.RightDate);
        FStoredBaseDate = award.RightDate;
    }
    for (QWidget* control : QList<QWidget*>{FYears, FRightDate, FPercent, FBase, FAmount, FPayYear, FPayMonth, FPayroll,
                                            FNotes})
        SetControlEnabled(control, FCanEdit);

    AddSaveButtons(FCanEdit, [this] { return Save(); });
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Tylko podgląd."));
    }

    // Connected after the fields are filled, so showing an award does not trigger a new right date
    // or amount.
    connect(FYears, &QComboBox::currentIndexChanged, this, [this] { ThresholdChanged(); });
    for (TAppNumberEdit* edit : {FPercent, FBase})
        connect(edit, &QLineEdit::textEdited, this, [this] { RecomputeAmount(); });
    // Once the salary is typed by hand, Save no longer compares it with the stored one. Choosing a
    // threshold that has a right date clears the flag again.
    connect(FBase, &QLineEdit::textEdited, this, [this] { FBaseTyped = true; });
    // A right date typed by hand recomputes nothing: the salary and the
    // amount stay as the clerk sees them.
    for (QComboBox* combo : {FPayYear, FPayMonth})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            if (!FLoading)
                BuildPayrollList();
        });
    FLoading = false;
}

bool TfrmJubileeAward::Execute(TPayrollBonusRepository* bonuses, const TCompany& company, TJubileeAward& award,
                               const QString& userName, bool canEdit)
{
    // The caller's award is overwritten only when the dialog ends with OK; after a cancel it is as
    // it was passed in.
    auto dialog = std::make_unique<TfrmJubileeAward>(nullptr, bonuses, company, award, userName, canEdit);
    const bool ok = dialog->exec() == mrOk;
    if (ok)
        award = dialog->Award();
    return ok;
}

// Takes the right date, percent and salary of the chosen threshold for this employee, then the
// amount. An index outside the list, such as -1 for no choice, changes nothing.
void TfrmJubileeAward::ThresholdChanged()
{
    const int i = FYears->currentIndex();
    if (FLoading || i < 0 || i >= FThresholds.size())
        return;
    FLoading = true;
    const QDate right = FBonuses->JubileeRightDate(FAward.PersonId, FThresholds[i].Years, FToday);
    SetEditDate(FRightDate, right);
    FPercent->SetValue(FThresholds[i].Percent);
    // Without employment at the payer there is no right date and the salary
    // stays as it was.
    if (right.isValid()) {
        // The value and its day are set together, since Save reads the salary again for exactly
        // this day.
        FStoredBase = StoredBaseOn(right);
        FStoredBaseDate = right;
        FBase->SetValue(*FStoredBase);
        FBaseTyped = false;
    }
    FLoading = false;
    // Must follow the reset of FLoading, because RecomputeAmount returns at once while the flag is
    // set.
    RecomputeAmount();
}

Currency TfrmJubileeAward::StoredBaseOn(const QDate& rightDate)
{
    return FBonuses->JubileeBaseOn(FAward.PersonId, rightDate);
}

// Works the amount out from the salary and percent as they stand in the fields; an empty field
// counts as zero. An amount typed earlier is replaced.
void TfrmJubileeAward::RecomputeAmount()
{
    if (FLoading)
        return;
    FLoading = true;
    FAmount->SetValue(JubileeAmount(FBase->CurrencyValue().value_or(Currency()),
                                    FPercent->CurrencyValue().value_or(Currency())));
    FLoading = false;
}

// Offers the company's draft lists of the chosen year and month. FPayrolls holds them in combo
// order, after one fixed entry at index 0 that names no list.
void TfrmJubileeAward::BuildPayrollList()
{
    const int year = ComboYear(FPayYear, FToday.year());
    const int month = FPayMonth->currentIndex() + 1;
    FPayrolls.clear();
    for (const TPayroll& p : FBonuses->Payroll()->GetPayrolls(FCompany.Id, QDate(), QDate()))
        if (p.Year == year && p.Month == month && p.Status == prsDraft)
            FPayrolls.append(p);
    FPayroll->clear();
    FPayroll->addItem(QStringLiteral("pierwsza lista płac za miesiąc z pracownikiem"));
    int selected = 0;
    for (int i = 0; i < FPayrolls.size(); ++i) {
        FPayroll->addItem(
            QStringLiteral("%1 (wypłata %2)").arg(FPayrolls[i].Number, FormatAppDate(FPayrolls[i].PaymentDate)));
        // Entry 0 is the fixed one, so the list at position 0 sits at combo index 1. An award
        // whose list is not among these drafts falls back to entry 0.
        if (FAward.PayrollId != 0 && FPayrolls[i].Id == FAward.PayrollId)
            selected = i + 1;
    }
    FPayroll->setCurrentIndex(selected);
}

// Starts from FAward, so whatever the dialog does not edit, such as the person, is carried over
// unchanged.
TJubileeAward TfrmJubileeAward::ReadAward() const
{
    TJubileeAward a = FAward;
    const int i = FYears->currentIndex();
    if (i >= 0 && i < FThresholds.size())
        a.Years = FThresholds[i].Years;
    a.RightDate = GetEditDate(FRightDate);
    a.Percent = FPercent->CurrencyValue().value_or(Currency());
    a.BaseSalary = FBase->CurrencyValue().value_or(Currency());
    a.Amount = FAmount->CurrencyValue().value_or(Currency());
    a.PayYear = ComboYear(FPayYear, 0);
    a.PayMonth = FPayMonth->currentIndex() + 1;
    const int list = FPayroll->currentIndex();
    // Entry 0 gives 0, no particular list; entry 2 gives FPayrolls[1]. The upper check keeps the
    // index inside the list.
    a.PayrollId = list >= 1 && list - 1 < FPayrolls.size() ? FPayrolls[list - 1].Id : 0;
    a.Notes = FNotes->toPlainText().trimmed();
    return a;
}

bool TfrmJubileeAward::Save()
{
    if (!FCanEdit)
        return false;
    TJubileeAward award = ReadAward();
    // The check runs on a normalized copy, while the award as read from the fields is what goes to
    // the repository.
    const TPayrollValidationResult valid = ValidateJubileeAward(TJubileeAwardHelper::Normalized(award));
    if (!valid.Valid) {
        SetStatus(valid.Message, true);
        return false;
    }
    // The money paid comes from the salary stored at the click: when it
    // changed while the dialog was open (another workstation), the dialog
    // shows the new salary and amount and the clerk looks at them first.
    // The salary is read again for the day it was worked out for, so that a
    // right date typed by hand changes nothing here either.
    if (!FBaseTyped && FStoredBase && FStoredBaseDate.isValid()) {
        const Currency stored = StoredBaseOn(FStoredBaseDate);
        // Say the salary was 6000 when the dialog opened and is 6500 now: the dialog takes over
        // 6500 and stops. At the next click both values are 6500 and the save goes on. A stored
        // salary of zero is not taken over.
        if (stored != *FStoredBase && stored > Currency()) {
            const Currency before = *FStoredBase;
            // Remembered before the return, otherwise every further click would report the same
            // change and the award could not be saved.
            FStoredBase = stored;
            FLoading = true;
            FBase->SetValue(stored);
            FLoading = false;
            RecomputeAmount();
            SetStatus(QStringLiteral("Wynagrodzenie pracownika na dzień %1 zmieniło się od otwarcia okna (było %2, jest %3) "
                                     "- kwota nagrody przeliczona; sprawdź ją i zapisz ponownie.")
                          .arg(FormatAppDate(FStoredBaseDate), FormatMoney(before), FormatMoney(stored)),
                      true);
            return false;
        }
    }
    if (!StoredOrRefused<EPayrollError, ECompanyError>([&] { FBonuses->SaveJubileeAward(award, FUserName); }))
        return false;
    // Replaced only after the save went through; a refused save leaves FAward, and the dialog open
    // with what was typed.
    FAward = award;
    return true;
}
