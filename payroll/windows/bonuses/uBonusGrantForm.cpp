// The dialog of one bonus grant, or of the same grant for a group of employees.
#include "payroll/windows/bonuses/uBonusesForm.h"

#include "base/uDateTexts.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"
#include "ui/uAppFormFit.h"
#include "ui/uAppGridView.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>

namespace {

// An Id of 0 marks a grant that has not been saved yet.
QString GrantTitle(const TBonusGrant& grant, bool group)
{
    if (group)
        return QStringLiteral("Premia dla grupy pracowników");
    return grant.Id != 0 ? QStringLiteral("Premia") : QStringLiteral("Nowa premia");
}

// Item 0 is January, so readers of these combos add 1 to the index to get the month.
QStringList MonthNames()
{
    QStringList names;
    for (int m = 1; m <= 12; ++m)
        names << MonthNameNominative(m);
    return names;
}

// Grid column numbers, in the order in which the constructor adds the columns; a column added or
// moved there must be moved here too.
enum { kPersonId, kPersonSelected, kPersonName, kPersonPesel };

}  // namespace

// Works in a fixed order: read types and persons, build the controls, fill them from the grant,
// then connect the handlers. Group mode swaps the employee combo for a grid with a tick per
// person.
TfrmBonusGrant::TfrmBonusGrant(QWidget* owner, TPayrollBonusRepository* bonuses, const TCompany& company,
                               const TBonusGrant& grant, const QString& userName, bool canEdit, bool group,
                               const QDate& today)
    : TAppCodeForm(owner, GrantTitle(grant, group),
                   grant.PersonName.isEmpty() ? company.ShortName : grant.PersonName)
{
    if (!bonuses)
        throw Exception(QStringLiteral("Okno premii wymaga repozytorium premii."));
    setObjectName(QStringLiteral("frmBonusGrant"));
    FBonuses = bonuses;
    FCompany = company;
    FGrant = grant;
    FUserName = userName;
    FCanEdit = canEdit;
    FGroup = group;
    FToday = today.isValid() ? today : QDate::currentDate();
    // Stays set until the end of the constructor. While it is set, SetPeriodDates and the handlers
    // do not refresh the preview.
    FLoading = true;
    resize(900, group ? 660 : 380);

    // The active types, and the grant's own type even when it is inactive now.
    for (const TBonusType& t : FBonuses->GetBonusTypes(company.Id, false))
        if (t.Active || t.Id == grant.TypeId)
            FTypes.append(t);
    // The persons who ever had an employment contract in the company.
    QSet<qint32> employed;
    TPayrollRepository* payroll = FBonuses->Payroll();
    for (const TEmploymentContract& c : payroll->GetContracts(company.Id, 0))
        employed.insert(c.PersonId);
    // The grant's own person is kept even without a contract in the company, so that an existing
    // grant can still show whom it is for.
    for (const TContractPerson& p : payroll->GetEmployees(company.Id, true))
        if (employed.contains(p.Id) || p.Id == grant.PersonId)
            FPersons.append(p);
    // Runs parallel to FPersons: the same index means the same person, and the grid is filled in
    // that order too.
    FSelected = QList<bool>(FPersons.size(), false);

    TAppLayoutGroup* main = AddGroup(FBody, QStringLiteral("Premia"), TAppLayoutDirection::ldVertical);
    QStringList typeItems;
    for (const TBonusType& t : FTypes)
        typeItems << t.Name + QStringLiteral(" (") + BonusTypeText(t) + u')';
    FType = AddCombo(main, QStringLiteral("Rodzaj premii:"), typeItems);
    // Group mode creates no employee combo, which is why FPerson is tested for null further down.
    if (!FGroup) {
        QStringList personItems;
        for (const TContractPerson& p : FPersons)
            personItems << TContractPersonHelper::NameLastFirst(p) + QStringLiteral(" (PESEL ") + p.Pesel + u')';
        FPerson = AddCombo(main, QStringLiteral("Pracownik:"), personItems);
    }
    TAppLayoutGroup* periodRow = AddPanel(main, TAppLayoutDirection::ldHorizontal);
    FYear = AddCombo(periodRow, QStringLiteral("Za okres - rok:"), BonusYearItems(FToday), 80);
    // Empty for now: its items are months, quarters or the whole year, depending on the bonus
    // type, and BuildIndexList adds them once a type is selected.
    FIndex = AddCombo(periodRow, QString(), {}, 150);
    FForFrom = AddDate(periodRow, QStringLiteral("od:"));
    FForTo = AddDate(periodRow, QStringLiteral("do:"));
    TAppLayoutGroup* payRow = AddPanel(main, TAppLayoutDirection::ldHorizontal);
    FPayYear = AddCombo(payRow, QStringLiteral("Lista płac za:"), BonusYearItems(FToday), 80);
    FPayMonth = AddCombo(payRow, QString(), MonthNames(), 120);
    FPayroll = AddCombo(payRow, QStringLiteral("Lista:"), {}, 260);
    FAmount = AddNumber(main, QStringLiteral("Kwota albo % (0 - z rodzaju premii):"), 2, 110);
    FNotes = AddMemo(main, QStringLiteral("Uwagi:"), 30);
    FPreview = AddLabel(main, QString(), true);
    FPreview->installEventFilter(this);

    if (FGroup) {
        TAppLayoutGroup* people = AddGroup(FBody, QStringLiteral("Pracownicy"), TAppLayoutDirection::ldVertical);
        TAppLayoutGroup* bar = AddPanel(people, TAppLayoutDirection::ldHorizontal);
        AddButton(bar, QStringLiteral("Zaznacz / odznacz"), TAppIcon::aiOk, [this] { ToggleFocused(); });
        AddButton(bar, QStringLiteral("Zaznacz wszystkich"), TAppIcon::aiOkAll, [this] {
            for (int i = 0; i < FPersons.size(); ++i)
                SetSelected(i, true);
        });
        AddButton(bar, QStringLiteral("Odznacz wszystkich"), TAppIcon::aiNo, [this] {
            for (int i = 0; i < FPersons.size(); ++i)
                SetSelected(i, false);
        });
        AddGrid(people, FView, 240);
        AddGridColumn(FView, QStringLiteral("Id"), TAppValueType::Integer, 0, true);
        AddGridColumn(FView, QStringLiteral("Premia"), TAppValueType::Boolean, 60);
        AddGridColumn(FView, QStringLiteral("Pracownik"), TAppValueType::String, 220);
        AddGridColumn(FView, QStringLiteral("PESEL"), TAppValueType::String, 100);
        FView->BeginUpdate();
        SetGridRowCount(FView, int(FPersons.size()));
        for (int i = 0; i < FPersons.size(); ++i) {
            SetGridValue(FView, i, kPersonId, FPersons[i].Id);
            SetGridValue(FView, i, kPersonSelected, false);
            SetGridValue(FView, i, kPersonName, TContractPersonHelper::NameLastFirst(FPersons[i]));
            SetGridValue(FView, i, kPersonPesel, FPersons[i].Pesel);
        }
        FView->EndUpdate();
        AttachListGestures(FView, {}, [this] { ToggleFocused(); });
    }

    // Initial values.
    int typeIndex = TBonusTypeArrayHelper::IndexOf(FTypes, grant.TypeId);
    // A new grant, or one whose type is not in the list, starts with the first type. Without any
    // type the index stays -1 and SelectedType returns null.
    if (typeIndex < 0 && !FTypes.isEmpty())
        typeIndex = 0;
    FType->setCurrentIndex(typeIndex);
    if (FPerson) {
        int personIndex = -1;
        for (int i = 0; i < FPersons.size(); ++i)
            if (FPersons[i].Id == grant.PersonId)
                personIndex = i;
        FPerson->setCurrentIndex(personIndex);
    }
    // The year and period combos are set from the last day of the grant's period, or from the end
    // of the current month for a grant without one.
    const QDate reference =
        grant.ForTo.isValid() ? grant.ForTo : QDate(FToday.year(), FToday.month(), FToday.daysInMonth());
    SelectComboYear(FYear, reference.year());
    BuildIndexList();
    const TBonusType* type = SelectedType();
    // Integer division turns the month into a quarter index: June gives (6 - 1) / 3 = 1, the
    // second quarter.
    if (type && type->Period == bnpQuarterly)
        FIndex->setCurrentIndex((reference.month() - 1) / 3);
    else if (FIndex->count() > 0)
        FIndex->setCurrentIndex(reference.month() - 1 < FIndex->count() ? reference.month() - 1 : -1);
    // Stored dates are shown as they are, since they may differ from a full month, quarter or
    // year; only a grant without dates gets them from the combos.
    if (grant.ForFrom.isValid()) {
        SetEditDate(FForFrom, grant.ForFrom);
        SetEditDate(FForTo, grant.ForTo);
    } else {
        SetPeriodDates();
    }
    SelectComboYear(FPayYear, grant.PayYear != 0 ? grant.PayYear : FToday.year());
    FPayMonth->setCurrentIndex((grant.PayMonth >= 1 && grant.PayMonth <= 12 ? grant.PayMonth : FToday.month()) - 1);
    // Must follow the two lines above, because it reads the pay year and month from their combos.
    BuildPayrollList();
    FAmount->SetValue(grant.Amount);
    FNotes->setPlainText(grant.Notes);
    // FPerson is null in group mode, hence the test in the loop.
    for (QWidget* control : QList<QWidget*>{FType, FYear, FIndex, FForFrom, FForTo, FPayYear, FPayMonth, FPayroll,
                                            FAmount, FNotes, FPerson})
        if (control)
            SetControlEnabled(control, FCanEdit);

    AddSaveButtons(FCanEdit, [this] { return Save(); });
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Tylko podgląd."));
    }

    // Handlers last: filling the controls above must not recompute anything.
    connect(FType, &QComboBox::currentIndexChanged, this, [this] {
        if (FLoading)
            return;
        // The period items must be rebuilt first, because SetPeriodDates works out the dates from
        // the selected item.
        BuildIndexList();
        SetPeriodDates();
    });
    connect(FYear, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            SetPeriodDates();
    });
    connect(FIndex, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            SetPeriodDates();
    });
    for (TAppDateEdit* edit : {FForFrom, FForTo})
        connect(edit, &TAppDateEdit::DateEdited, this, [this] {
            if (!FLoading)
                UpdatePreview();
        });
    for (QComboBox* combo : {FPayYear, FPayMonth})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            if (FLoading)
                return;
            // The payrolls on offer belong to the chosen month, so they are reloaded before the
            // preview reads the selection.
            BuildPayrollList();
            UpdatePreview();
        });
    connect(FPayroll, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            UpdatePreview();
    });
    connect(FAmount, &QLineEdit::textChanged, this, [this] {
        if (!FLoading)
            UpdatePreview();
    });
    if (FPerson)
        connect(FPerson, &QComboBox::currentIndexChanged, this, [this] {
            if (!FLoading)
                UpdatePreview();
        });
    FLoading = false;
    UpdatePreview();
}

// The caller's grant is replaced only after OK; on cancel it keeps its values. For a group it
// receives the template, which carries the first ticked employee.
bool TfrmBonusGrant::Execute(TPayrollBonusRepository* bonuses, const TCompany& company, TBonusGrant& grant,
                             const QString& userName, bool canEdit, bool group)
{
    auto dialog = std::make_unique<TfrmBonusGrant>(nullptr, bonuses, company, grant, userName, canEdit, group);
    const bool ok = dialog->exec() == mrOk;
    if (ok)
        grant = dialog->Grant();
    return ok;
}

void TfrmBonusGrant::showEvent(QShowEvent* e)
{
    TAppCodeForm::showEvent(e);
    if (FView)
        KeepUngrouped(FView);
    // The constructor refreshed the preview before the dialog was shown, so its height is worked
    // out again with the width it has now.
    FitPreview();
}

// The pointer refers to an element of FTypes, which is filled only in the constructor, so it stays
// valid as long as the dialog. It is null when nothing is selected.
const TBonusType* TfrmBonusGrant::SelectedType() const
{
    const int i = FType ? FType->currentIndex() : -1;
    return i >= 0 && i < FTypes.size() ? &FTypes[i] : nullptr;
}

void TfrmBonusGrant::BuildIndexList()
{
    const TBonusType* type = SelectedType();
    const TBonusPeriod period = type ? type->Period : bnpMonthly;
    QStringList items;
    if (period == bnpQuarterly)
        items = {QStringLiteral("I kwartał"), QStringLiteral("II kwartał"), QStringLiteral("III kwartał"),
                 QStringLiteral("IV kwartał")};
    else if (period == bnpAnnual)
        items = {QStringLiteral("cały rok")};
    else
        items = MonthNames();
    // The position is kept if it still exists, otherwise the first item is taken. Going from
    // months to quarters, March (2) becomes the third quarter, while July (6) falls back to the
    // first.
    const int previous = FIndex->currentIndex();
    // The former value is put back instead of false, because the constructor calls this while it
    // is still loading.
    const bool loading = FLoading;
    FLoading = true;
    FIndex->clear();
    FIndex->addItems(items);
    FIndex->setCurrentIndex(previous >= 0 && previous < items.size() ? previous : 0);
    FLoading = loading;
}

void TfrmBonusGrant::SetPeriodDates()
{
    const TBonusType* type = SelectedType();
    const TBonusPeriod period = type ? type->Period : bnpMonthly;
    QDate from, to;
    // The combo index counts from 0 and the period number from 1: the second quarter is passed as
    // 2.
    BonusPeriodDates(period, ComboYear(FYear, FToday.year()), FIndex->currentIndex() + 1, from, to);
    const bool loading = FLoading;
    FLoading = true;
    SetEditDate(FForFrom, from);
    SetEditDate(FForTo, to);
    FLoading = loading;
    // The handlers were muted while both dates changed, so a single refresh here covers the two.
    if (!FLoading)
        UpdatePreview();
}

// Offers only draft payrolls of the chosen month. Entry 0 means no particular payroll, so
// FPayrolls[i] sits at combo index i + 1, and ReadGrant takes that 1 off again.
void TfrmBonusGrant::BuildPayrollList()
{
    const int year = ComboYear(FPayYear, FToday.year());
    const int month = FPayMonth->currentIndex() + 1;
    FPayrolls.clear();
    for (const TPayroll& p : FBonuses->Payroll()->GetPayrolls(FCompany.Id, QDate(), QDate()))
        if (p.Year == year && p.Month == month && p.Status == prsDraft)
            FPayrolls.append(p);
    const bool loading = FLoading;
    FLoading = true;
    FPayroll->clear();
    FPayroll->addItem(QStringLiteral("pierwsza lista płac za miesiąc z pracownikiem"));
    int selected = 0;
    for (int i = 0; i < FPayrolls.size(); ++i) {
        FPayroll->addItem(
            QStringLiteral("%1 (wypłata %2)").arg(FPayrolls[i].Number, FormatAppDate(FPayrolls[i].PaymentDate)));
        if (FGrant.PayrollId != 0 && FPayrolls[i].Id == FGrant.PayrollId)
            selected = i + 1;
    }
    FPayroll->setCurrentIndex(selected);
    FLoading = loading;
}

// Starts from a copy of FGrant, so the Id and other fields without a control survive an edit. A
// missing choice becomes 0, which leaves it to the validation to judge.
TBonusGrant TfrmBonusGrant::ReadGrant() const
{
    TBonusGrant g = FGrant;
    const TBonusType* type = SelectedType();
    g.TypeId = type ? type->Id : 0;
    if (!FGroup) {
        const int p = FPerson->currentIndex();
        g.PersonId = p >= 0 && p < FPersons.size() ? FPersons[p].Id : 0;
    }
    g.ForFrom = GetEditDate(FForFrom);
    g.ForTo = GetEditDate(FForTo);
    // The fallback is 0 here, not the current year as in BuildPayrollList, so a missing year is
    // not silently replaced in the grant.
    g.PayYear = ComboYear(FPayYear, 0);
    g.PayMonth = FPayMonth->currentIndex() + 1;
    const int list = FPayroll->currentIndex();
    // Combo index 3 is FPayrolls[2]; index 0 or no selection gives 0, no particular payroll.
    g.PayrollId = list >= 1 && list - 1 < FPayrolls.size() ? FPayrolls[list - 1].Id : 0;
    // An empty field counts as zero, which by the label means the value of the bonus type.
    g.Amount = FAmount->CurrencyValue().value_or(Currency());
    g.Notes = FNotes->toPlainText().trimmed();
    return g;
}

void TfrmBonusGrant::UpdatePreview()
{
    const TBonusType* type = SelectedType();
    if (!type) {
        FPreview->setText(QStringLiteral("Dodaj rodzaj premii w zakładce „Rodzaje premii”."));
        return;
    }
    QString text = BonusTypeText(*type) + u'.';
    const TBonusGrant g = ReadGrant();
    // The amount depends on one person, so a group sees only the description of the type. An
    // invalid end date fails the comparison too, as Qt orders it before every valid date.
    if (!FGroup && g.PersonId != 0 && g.ForFrom.isValid() && g.ForFrom <= g.ForTo) {
        // The user may be halfway through typing, so an error from the calculation becomes part of
        // the preview text instead of leaving the handler.
        try {
            text += QStringLiteral(" Kwota premii: %1 (składnik „%2”).")
                        .arg(FormatMoney(FBonuses->GrantAmount(g)), BonusComponentName(*type, g));
        } catch (const EPayrollError& e) {
            text += u' ' + e.message();
        }
    }
    FPreview->setText(text);
    FitPreview();
}

void TfrmBonusGrant::FitPreview()
{
    // A wrapped line takes the height it needs, and the dialog grows for it,
    // rather than the line running over the notes.
    if (FPreview->width() <= 0)
        return;
    // heightForWidth gives -1 for a label whose height does not depend on its width. An unchanged
    // height ends the work as well: raising the minimum height resizes the label, the event filter
    // calls this method again, and the equal value stops the cycle.
    const int needed = FPreview->heightForWidth(FPreview->width());
    if (needed <= 0 || needed == FPreview->minimumHeight())
        return;
    FPreview->setMinimumHeight(needed);
    TAppFormFit::RefitIfGrown(this);
}

bool TfrmBonusGrant::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == FPreview && e->type() == QEvent::Resize)
        FitPreview();
    // The event is passed on even after the refit, so the label still handles its own resize.
    return TAppCodeForm::eventFilter(watched, e);
}

// Changes the tick in FSelected and in the grid together, so the two cannot drift apart. In a
// read-only dialog it does nothing, which also covers the buttons that tick or clear everyone.
void TfrmBonusGrant::SetSelected(int index, bool selected)
{
    if (!FGroup || !FCanEdit || index < 0 || index >= FPersons.size())
        return;
    FSelected[index] = selected;
    SetGridValue(FView, index, kPersonSelected, selected);
}

// The ids come in the order of FPersons, so the first one, which Save puts into the template, does
// not depend on the order of ticking.
QList<qint32> TfrmBonusGrant::SelectedPersonIds() const
{
    QList<qint32> ids;
    for (int i = 0; i < FPersons.size(); ++i)
        if (FSelected[i])
            ids.append(FPersons[i].Id);
    return ids;
}

void TfrmBonusGrant::ToggleFocused()
{
    // The person is found by the id in the focused row, not by the row number, so the right one is
    // toggled even if the view shows the rows in another order. An id that matches nobody changes
    // nothing.
    const qint32 id = FocusedGridInteger(FView, kPersonId);
    for (int i = 0; i < FPersons.size(); ++i)
        if (FPersons[i].Id == id)
            SetSelected(i, !FSelected[i]);
}

// Returns true only after the repository has accepted the grant. Every refusal returns false, so
// that the user can correct the input, and leaves FGrant as it was.
bool TfrmBonusGrant::Save()
{
    if (!FCanEdit)
        return false;
    TBonusGrant grant = ReadGrant();
    QList<qint32> ids;
    if (FGroup) {
        ids = SelectedPersonIds();
        if (ids.isEmpty()) {
            SetStatus(QStringLiteral("Zaznacz pracowników, którym przyznajesz premię."), true);
            return false;
        }
        // The template carries the first employee, so that it passes the check.
        grant.PersonId = ids.first();
    }
    // Validation sees a normalised copy; its message goes to the status line and nothing is
    // stored.
    const TPayrollValidationResult valid = ValidateBonusGrant(TBonusGrantHelper::Normalized(grant));
    if (!valid.Valid) {
        SetStatus(valid.Message, true);
        return false;
    }
    try {
        if (FGroup) {
            // The repository returns how many grants it made; a single grant always counts as 1.
            FSavedCount = FBonuses->GrantToGroup(grant, ids, FUserName);
        } else {
            FBonuses->SaveBonusGrant(grant, FUserName);
            FSavedCount = 1;
        }
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    } catch (const ECompanyError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    FGrant = grant;
    return true;
}
