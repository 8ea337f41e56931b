// The dialog of one deduction title with what was deducted under it.
#include "payroll/windows/deductions/uDeductionsForm.h"

#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"
#include "ui/uAppGridRecords.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Built once, on the first call, and then shared by later dialogs. BuildLayout and ShowHistory
// both pass this object, so the grid's columns and the values loaded into it come from one
// definition.
const TAppGridColumns<TDeductionHistoryLine>& TitleHistoryColumns()
{
    static const TAppGridColumns<TDeductionHistoryLine> columns = [] {
        TAppGridColumns<TDeductionHistoryLine> c;
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, &TDeductionHistoryLine::ItemId, {.Hidden = true})
            .Add(QStringLiteral("Lista płac / rachunek"), TAppValueType::String, &TDeductionHistoryLine::PayrollNumber,
                 {.Width = 130})
            .Add(QStringLiteral("Miesiąc"), TAppValueType::Date,
                 [](const TDeductionHistoryLine& l) {
                     // A line without a usable year and month leaves the cell empty instead of
                     // holding a wrong date. Otherwise the first day stands for the month: year
                     // 2024, month 3 gives 1 March 2024.
                     return l.Year > 0 && l.Month >= 1 && l.Month <= 12 ? QVariant(QDate(l.Year, l.Month, 1))
                                                                         : QVariant();
                 },
                 {.Width = 100, .Kind = TAppColumnKind::Month})
            .Add(QStringLiteral("Dzień wypłaty"), TAppValueType::Date, &TDeductionHistoryLine::PaymentDate,
                 {.Width = 100})
            .Add(QStringLiteral("Kwota"), TAppValueType::Currency, &TDeductionHistoryLine::Amount,
                 {.Width = 100, .Format = QStringLiteral(",0.00")})
            .Add(QStringLiteral("Stan"), TAppValueType::String, &DeductionLineStatusText, {.Width = 100});
        return c;
    }();
    return columns;
}

// The captions follow the numeric order of TDeductionKind, so a row of the combo is the value of
// the enum. FillControls, UpdateLimitText and ReadTitle cast between the two, and sorting the
// captions would make them store the wrong kind.
QStringList KindCaptions()
{
    QStringList items;
    for (int k = 0; k < DeductionKindCount; ++k)
        items << TDeductionKindHelper::Caption(TDeductionKind(k));
    return items;
}

// A person with several contracts comes up once per contract, and the check keeps a single entry
// for the id.
void AddDistinct(QList<qint32>& ids, qint32 id)
{
    if (!ids.contains(id))
        ids << id;
}

}  // namespace

// The order of the steps matters: the persons are collected before BuildLayout turns them into
// combo items, and the controls are filled before the signals are connected, so that loading a
// stored title does not run the handlers and change its scope.
TfrmDeduction::TfrmDeduction(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                             const TDeductionTitle& title, const QString& userName, bool canEdit)
    : TAppCodeForm(owner,
                   title.Id == 0 ? QStringLiteral("Nowy tytuł potrącenia") : QStringLiteral("Tytuł potrącenia"),
                   title.PersonName.isEmpty() ? company.ShortName : title.PersonName)
{
    // Stops before the first use of the pointer below; the exception leaves the constructor, so no
    // dialog comes into being.
    if (!repository)
        throw Exception(QStringLiteral("Okno potrącenia wymaga repozytorium kadr i płac."));
    setObjectName(QStringLiteral("frmDeduction"));
    FRepository = repository;
    FCompany = company;
    FTitle = title;
    FUserName = userName;
    FCanEdit = canEdit;

    // Employees and contractors are kept in separate lists because PersonChanged proposes the
    // scope of the attachment from them. Someone with both sorts of contract is in both.
    for (const TEmploymentContract& c : FRepository->GetContracts(company.Id, 0))
        AddDistinct(FEmployees, c.PersonId);
    for (const TCivilContract& c : FRepository->Persons().GetContracts(company.Id, 0, 0))
        AddDistinct(FContractors, c.PersonId);
    // Only persons the company employs or contracts can have their pay taken.
    for (const TContractPerson& p : FRepository->GetEmployees(company.Id, true))
        if (FEmployees.contains(p.Id) || FContractors.contains(p.Id) || p.Id == title.PersonId)
            FPersons << p;

    resize(900, 560);
    BuildLayout();
    FillControls();
    // Without the right to edit the fields are disabled one by one rather than the whole form, so
    // the tabs and the history grid are left out of it.
    for (QWidget* w : QList<QWidget*>{FPerson, FKind, FScope, FServed, FCreditor, FAddress1, FAddress2, FReference,
                                      FAccount, FDebt, FMonthly, FDateFrom, FDateTo, FOrder, FNotes})
        w->setEnabled(FCanEdit);
    connect(FKind, &QComboBox::currentIndexChanged, this, [this] { UpdateLimitText(); });
    connect(FScope, &QComboBox::currentIndexChanged, this, [this] { UpdateLimitText(); });
    connect(FPerson, &QComboBox::currentIndexChanged, this, [this] { PersonChanged(); });
    // Has to come before the call below, since UpdateLimitText returns at once while the flag is
    // set. The text and the history are then brought up by hand, as no signal has been handled
    // yet.
    FLoading = false;
    UpdateLimitText();
    ShowHistory();
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd."));
}

// Needs FPersons to be ready and must run before FillControls, which writes to the controls made
// here.
void TfrmDeduction::BuildLayout()
{
    FTabs = AddGroup(FBody, QString(), TAppLayoutDirection::ldTabbed);
    TAppLayoutGroup* main = AddGroup(FTabs, QStringLiteral("Dane tytułu"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* group = AddGroup(main, QStringLiteral("Tytuł potrącenia"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* row = AddPanel(group, TAppLayoutDirection::ldHorizontal);
    QStringList personItems;
    // Items are added in the order of FPersons, so a combo row is also an index into that list.
    // The PESEL tells apart persons of the same name.
    for (const TContractPerson& p : FPersons)
        personItems << TContractPersonHelper::NameLastFirst(p) + QStringLiteral(" (PESEL ") + p.Pesel + u')';
    FPerson = AddSearchCombo(row, QStringLiteral("Pracownik / wykonawca:"), personItems, 300);
    // The captions must stand in the order of the enum values, because the index of the combo is
    // cast to TDeductionScope and back.
    FScope = AddCombo(row, QStringLiteral("Zajęcie obejmuje:"),
                      {TDeductionScopeHelper::Caption(dsWages), TDeductionScopeHelper::Caption(dsContracts),
                       TDeductionScopeHelper::Caption(dsBoth)},
                      230);
    FScope->setToolTip(QStringLiteral(
        "Zajęcie wynagrodzenia za pracę (listy płac) albo wierzytelności z umów zlecenia i o dzieło (rachunki) - według "
        "zawiadomienia komornika; zajęcie wynagrodzenia trwa także przy nowym zleceniu u tego samego płatnika (art. 884 "
        "§ 1 KPC)"));
    FKind = AddCombo(group, QStringLiteral("Rodzaj:"), KindCaptions());
    FLimit = AddLabel(group, QString(), true);

    TAppLayoutGroup* amounts = AddGroup(main, QStringLiteral("Kwoty i okres"), TAppLayoutDirection::ldHorizontal);
    // Zero is a meaningful entry in both amounts: no fixed debt in the first, and as much as the
    // limits allow in the second.
    FDebt = AddNumber(amounts, QStringLiteral("Kwota zadłużenia (0 - świadczenia bieżące):"), 2, 110);
    FMonthly = AddNumber(amounts, QStringLiteral("Kwota miesięczna (0 - ile się da):"), 2, 110);
    FDateFrom = AddDate(amounts, QStringLiteral("Od dnia wypłaty:"));
    FDateFrom->SetRequired(true);
    // May stay empty: the letters treat a title without an end date as still in force.
    FDateTo = AddDate(amounts, QStringLiteral("Do dnia wypłaty:"));
    FOrder = AddNumber(amounts, QStringLiteral("Kolejność:"), 0, 60);
    FOrder->setToolTip(
        QStringLiteral("Kolejność tytułów tego samego rodzaju (zbieg egzekucji) - mniejsza potrącana wcześniej"));
    FNotes = AddMemo(main, QStringLiteral("Uwagi:"), 30);

    TAppLayoutGroup* creditorTab =
        AddGroup(FTabs, QStringLiteral("Wierzyciel i zajęcie"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* creditor =
        AddGroup(creditorTab, QStringLiteral("Wierzyciel (odbiorca przelewu)"), TAppLayoutDirection::ldVertical);
    FCreditor = AddText(creditor, QStringLiteral("Wierzyciel albo komornik:"), 140);
    row = AddPanel(creditor, TAppLayoutDirection::ldHorizontal);
    FAddress1 = AddText(row, QStringLiteral("Adres:"), 35, 260);
    FAddress2 = AddText(row, QString(), 35, 260);
    row = AddPanel(creditor, TAppLayoutDirection::ldHorizontal);
    FReference = AddText(row, QStringLiteral("Sygnatura:"), 100, 200);
    FAccount = AddText(row, QStringLiteral("Rachunek:"), 34, 260);
    FServed = AddDate(row, QStringLiteral("Zajęcie doręczono:"));

    TAppLayoutGroup* history = AddGroup(FTabs, QStringLiteral("Historia potrąceń"), TAppLayoutDirection::ldVertical);
    // Grouping is shut off in the panel and in the grid itself, and showEvent ungroups the view
    // once more when the dialog appears.
    AddGrid(history, FHistoryView, 120);
    SetGridColumns(FHistoryView, TitleHistoryColumns());
    FHistoryView->SetShowGroupPanel(false);
    FHistoryView->GroupingAllowed = false;
    FHistoryView->EmptyText = QStringLiteral("Z tytułu nic jeszcze nie potrącono.");
    FSummary = AddLabel(history, QString(), true);

    // The button gets Save's result, which is true only when the title was stored.
    AddSaveButtons(FCanEdit, [this] { return Save(); });
}

// The counterpart of ReadTitle: a field added to one of them has to be added to the other, or an
// edit of it is lost.
void TfrmDeduction::FillControls()
{
    const TDeductionTitle& t = FTitle;
    FPerson->setCurrentIndex(int(TContractPersonArrayHelper::IndexOfId(FPersons, t.PersonId)));
    FKind->setCurrentIndex(int(t.Kind));
    FScope->setCurrentIndex(int(t.Scope));
    SetEditDate(FServed, t.ServedDate);
    FCreditor->setText(t.Creditor);
    FAddress1->setText(t.Address1);
    FAddress2->setText(t.Address2);
    FReference->setText(t.Reference);
    FAccount->setText(t.Account);
    FDebt->SetValue(t.Debt);
    FMonthly->SetValue(t.MonthlyAmount);
    SetEditDate(FDateFrom, t.DateFrom);
    SetEditDate(FDateTo, t.DateTo);
    // The number editor holds Currency, so the whole number is converted here and rounded back in
    // ReadTitle.
    FOrder->SetValue(Currency::fromInt(t.Order));
    FNotes->setPlainText(t.Notes);
}

// Returns a position in FPersons, not a person id, and -1 when no listed person is chosen. Typing
// over a chosen item can leave the index where it was while the text differs; that also gives -1,
// so the earlier person is not saved by accident.
int TfrmDeduction::ChosenPerson() const
{
    const int person = FPerson->currentIndex();
    // The list filters while the user types: an item only counts when its text is the one shown.
    if (person >= 0 && person < FPersons.size() && FPerson->currentText() == FPerson->itemText(person))
        return person;
    return -1;
}

void TfrmDeduction::UpdateLimitText()
{
    if (FLoading || FKind->currentIndex() < 0)
        return;
    const TDeductionKind kind = TDeductionKind(FKind->currentIndex());
    // No choice counts as wages, the same default as in ReadTitle, so the text describes what
    // would be saved.
    const TDeductionScope scope = FScope->currentIndex() < 0 ? dsWages : TDeductionScope(FScope->currentIndex());
    QString text = QStringLiteral("Granica: ") + TDeductionKindHelper::LimitText(kind) + u'.';
    text += TDeductionKindHelper::NeedsCreditor(kind) ? QStringLiteral(" Kwoty potrącone - przelew do wierzyciela.")
                                                      : QStringLiteral(" Kwota zostaje u pracodawcy (bez przelewu).");
    // The remark on contracts is added for the scopes that take in bills, as the limits there
    // depend on the protection of the contract.
    if (ScopeIncludesContracts(scope))
        text += QStringLiteral(" Rachunki umów: przy umowie chronionej (art. 833 § 2¹ KPC - okno umowy) granice i kwota "
                               "wolna jak z wynagrodzenia za pracę, bez ochrony - cała kwota do wypłaty.");
    FLimit->setText(text);
}

// Proposes a scope for a new title only. A stored title keeps the scope it was saved with, even if
// its person is changed.
void TfrmDeduction::PersonChanged()
{
    if (FLoading || FTitle.Id != 0)
        return;
    const int person = ChosenPerson();
    if (person < 0)
        return;
    const qint32 id = FPersons[person].Id;
    const bool employee = FEmployees.contains(id);
    const bool contractor = FContractors.contains(id);
    // A person found in both lists gets dsBoth and one found only among the contractors gets
    // dsContracts. The rest get dsWages.
    FScope->setCurrentIndex(employee && contractor ? int(dsBoth) : contractor ? int(dsContracts) : int(dsWages));
    // The combo signals only a change of its index, so the text is refreshed here for the case
    // when the proposed scope was already set.
    UpdateLimitText();
}

void TfrmDeduction::ShowHistory()
{
    // A title not saved yet has Id 0 and nothing to look up, so its history is an empty list and
    // the sum stays at zero.
    FHistory = FTitle.Id != 0 ? FRepository->GetDeductionHistory(FCompany.Id, FTitle.Id)
                              : QList<TDeductionHistoryLine>();
    LoadGridRecords(FHistoryView, TitleHistoryColumns(), FHistory);
    Currency sum;
    for (const TDeductionHistoryLine& l : FHistory)
        sum += l.Amount;
    // Works from the stored debt, not from the value being typed. Without a debt there is nothing
    // left to count down. With a debt of 1000.00 and 1200.00 deducted the difference is -200.00,
    // and the maximum with zero shows 0.00 as remaining.
    if (FTitle.Debt <= Currency())
        FSummary->setText(
            QStringLiteral("Potrącono: %1 (świadczenia bieżące - bez kwoty zadłużenia).").arg(FormatMoney(sum)));
    else
        FSummary->setText(QStringLiteral("Potrącono: %1; pozostało: %2 z %3.")
                              .arg(FormatMoney(sum), FormatMoney(std::max(Currency(), FTitle.Debt - sum)),
                                   FormatMoney(FTitle.Debt)));
}

TDeductionTitle TfrmDeduction::ReadTitle() const
{
    // Starting from a copy of FTitle keeps the values that have no control in the dialog, among
    // them the Id that tells a stored title from a new one.
    TDeductionTitle t = FTitle;
    t.CompanyId = FCompany.Id;
    const int person = ChosenPerson();
    // With no person chosen the id becomes 0, and Save passes that to the validation along with
    // the other fields.
    t.PersonId = person >= 0 ? FPersons[person].Id : 0;
    t.Kind = FKind->currentIndex() < 0 ? dkEnforcement : TDeductionKind(FKind->currentIndex());
    t.Scope = FScope->currentIndex() < 0 ? dsWages : TDeductionScope(FScope->currentIndex());
    t.ServedDate = GetEditDate(FServed);
    t.DateFrom = GetEditDate(FDateFrom);
    t.DateTo = GetEditDate(FDateTo);
    // Trimming turns a text made of blanks into an empty one, so it is not stored as if something
    // had been entered.
    t.Creditor = WholeCharacters(FCreditor->text()).trimmed();
    t.Address1 = WholeCharacters(FAddress1->text()).trimmed();
    t.Address2 = WholeCharacters(FAddress2->text()).trimmed();
    t.Reference = WholeCharacters(FReference->text()).trimmed();
    t.Account = WholeCharacters(FAccount->text()).trimmed();
    t.Notes = FNotes->toPlainText().trimmed();
    // An emptied amount field reads as zero and so takes on the meaning zero has there.
    t.Debt = FDebt->CurrencyValue().value_or(Currency());
    t.MonthlyAmount = FMonthly->CurrencyValue().value_or(Currency());
    t.Order = qint32(std::llround(FOrder->Value()));
    return t;
}

// Reads, validates, stores and only then adopts the title. Each failure returns false before
// FTitle is touched, so a refused save leaves the earlier title in place.
bool TfrmDeduction::Save()
{
    // Repeats the rule of the disabled controls, so that view mode cannot store whatever way Save
    // is reached.
    if (!FCanEdit)
        return false;
    TDeductionTitle title = ReadTitle();
    const TPayrollValidationResult check = ValidateDeductionTitle(title);
    if (!check.Valid) {
        SetStatus(check.Message, true);
        // The account is the one field whose error also moves the focus; other errors are told by
        // the status message alone.
        if (check.Field == pfAccount)
            FocusControl(FAccount);
        return false;
    }
    if (!StoredOrRefused<EPayrollError, ECompanyError>([&] { FRepository->SaveDeduction(title, FUserName); }))
        return false;
    FTitle = title;
    return true;
}

// The title goes in and comes out: it is overwritten after a dialog closed with mrOk and stays as
// it was otherwise.
bool TfrmDeduction::Execute(TPayrollRepository* repository, const TCompany& company, TDeductionTitle& title,
                            const QString& userName, bool canEdit)
{
    // The pointer owns the dialog, which has no owner window, and frees it on both returns and
    // when exec throws.
    auto dialog = std::make_unique<TfrmDeduction>(nullptr, repository, company, title, userName, canEdit);
    if (dialog->exec() != mrOk)
        return false;
    title = dialog->Title();
    return true;
}

void TfrmDeduction::showEvent(QShowEvent* e)
{
    TAppCodeForm::showEvent(e);
    // Done after the base class has handled the event, and again on each showing.
    KeepUngrouped(FHistoryView);
}
