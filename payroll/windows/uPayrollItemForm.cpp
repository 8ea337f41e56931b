// The dialog of one payroll item: hours, components and notes on the left,
// the calculation of the item as typed on the right.
#include "payroll/windows/uPayrollItemForm.h"

#include "domain/uCivilContract.h"
#include "domain/uMoney.h"
#include "domain/uPayrollAbsence.h"
#include "domain/uPayrollCalc.h"
#include "domain/uPayrollValidation.h"
#include "ui/uAppDialog.h"
#include "ui/uAppGridRecords.h"

#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

namespace {

// One line of the components grid. Component points into FComponents rather than holding a copy,
// so a row is good only until that list is changed; the code that changes it once the grid exists
// calls LoadComponents afterwards to build new rows.
struct TComponentRow {
    int Number;
    const TPayComponent* Component;
};

// Built once by the lambda on the first call and shared from then on. The constructor gives these
// columns to the grid and LoadComponents fills the grid through the same object, so layout and
// data cannot drift apart.
const TAppGridColumns<TComponentRow>& ComponentColumns()
{
    static const TAppGridColumns<TComponentRow> columns = [] {
        TAppGridColumns<TComponentRow> c;
        c.Add(QStringLiteral("Nr"), TAppValueType::Integer, &TComponentRow::Number, {.Hidden = true})
            .Add(QStringLiteral("Rodzaj"), TAppValueType::String,
                 [](const TComponentRow& r) { return TPayComponentKindHelper::Caption(r.Component->Kind); },
                 {.Width = 140})
            .Add(QStringLiteral("Nazwa"), TAppValueType::String, [](const TComponentRow& r) { return r.Component->Name; },
                 {.Width = 160})
            .Add(QStringLiteral("Kwota"), TAppValueType::Currency,
                 [](const TComponentRow& r) { return QVariant::fromValue(r.Component->Amount); },
                 {.Width = 100, .Summary = TAppColumnSummary::None, .Format = QStringLiteral(",0.00")})
            .Add(QStringLiteral("Cechy"), TAppValueType::String,
                 [](const TComponentRow& r) { return TPayComponentHelper::FlagsText(*r.Component); }, {.Width = 170});
        return c;
    }();
    return columns;
}

// Columns of the calculation grid, built once like ComponentColumns and used both to set the grid
// up and to load it. No sum is shown under the amounts, as the lines mix bases, contributions and
// totals.
const TAppGridColumns<TfrmPayrollItem::TLine>& LineColumns()
{
    static const TAppGridColumns<TfrmPayrollItem::TLine> columns = [] {
        TAppGridColumns<TfrmPayrollItem::TLine> c;
        c.Add(QStringLiteral("Pozycja"), TAppValueType::String, &TfrmPayrollItem::TLine::Caption, {.Width = 230})
            .Add(QStringLiteral("Kwota"), TAppValueType::Currency, &TfrmPayrollItem::TLine::Value,
                 {.Width = 100, .Summary = TAppColumnSummary::None, .Format = QStringLiteral(",0.00")})
            .Add(QStringLiteral("Uwagi"), TAppValueType::String, &TfrmPayrollItem::TLine::Note, {.Width = 170});
        return c;
    }();
    return columns;
}

// Hours as "0.##" with the Polish decimal comma.
QString HoursText(Currency hours)
{
    // Two decimals are always written first and then shortened: 168 gives "168,00" and then "168",
    // 7.5 gives "7,50" and then "7,5", while 7.25 stays "7,25". The comma test below keeps the
    // final zero of a whole number such as 160 from being cut.
    QString text = QLocale(QLocale::Polish).toString(hours.toDouble(), 'f', 2);
    if (text.endsWith(QStringLiteral(",00")))
        return text.left(text.size() - 3);
    if (text.endsWith(u'0') && text.contains(u','))
        text.chop(1);
    return text;
}

QVariant Money(Currency value) { return QVariant::fromValue(value); }

}  // namespace

// Sets up state first, then controls, then values, and shows a calculation last. The order
// matters: the column and button callbacks work on FComponents and FCanEdit, and ShowInfo and
// Recalculate need the repository, the contract and all the fields to be in place.
TfrmPayrollItem::TfrmPayrollItem(QWidget* owner, TPayrollRepository* repository, const TPayroll& payroll,
                                 const TPayrollItem& item, const TPayrollAccess& access,
                                 const THasScheduleFunc& hasSchedule)
    : TAppCodeForm(owner, QStringLiteral("Lista płac %1 - %2").arg(payroll.Number, item.PersonName),
                   TPayrollHelper::MonthText(payroll))
{
    // Checked before anything else, because the repository is used without further tests from here
    // on.
    if (!repository)
        throw Exception(QStringLiteral("Okno pozycji listy płac wymaga repozytorium kadr i płac."));
    setObjectName(QStringLiteral("frmPayrollItem"));
    FRepository = repository;
    FPayroll = payroll;
    FItem = item;
    // FItem is the item as the dialog holds it, while FAsRead is kept for SaveItem to compare with
    // the stored one. They are equal now and are replaced together after a successful save.
    FAsRead = item;
    FAccess = access;
    // Both conditions are needed: a user with the right to edit still gets a read-only dialog when
    // the list is no longer a draft.
    FCanEdit = TPayrollAccessHelper::CanEditPayrolls(access) && payroll.Status == prsDraft;
    // A contract that is not found does not stop the dialog. The tests of FContract.Id further on
    // then decide whether the hours can be typed and whether terms are looked up.
    if (!FRepository->FindContract(item.ContractId, FContract))
        FContract = TEmploymentContract();
    FComponents = item.Components;
    // The editor and the question below are replaceable members, so the component methods can run
    // without opening real windows. FCanEdit is read at each call and tells the editor whether
    // changes are allowed.
    ComponentEditor = [this](TPayComponent& component) { return TfrmPayComponent::Execute(component, FCanEdit); };
    Confirm = [](const QString& question) {
        // The leading :: is required: inside this class the plain name finds the member being
        // assigned here, not the global function.
        return ::Confirm(question, QStringLiteral("Pozycja listy płac"), false, QStringLiteral("Usuń"));
    };
    resize(1000, 640);

    TAppLayoutGroup* person = AddGroup(FBody, QStringLiteral("Pracownik"), TAppLayoutDirection::ldHorizontal);
    TAppLayoutGroup* left = AddPanel(person, TAppLayoutDirection::ldVertical);
    FInfo = AddLabel(left, QString(), true);
    FHours = AddNumber(left, QStringLiteral("Godziny pracy:"), 2, 100);
    FHours->setToolTip(QStringLiteral("Wymiar okresu zatrudnienia × etat; przy stawce godzinowej - godziny do zapłaty"));
    TAppLayoutGroup* row = AddPanel(left, TAppLayoutDirection::ldHorizontal);
    FOvertime50 = AddNumber(row, QStringLiteral("Nadgodziny 50%:"), 2, 70);
    FOvertime100 = AddNumber(row, QStringLiteral("100%:"), 2, 70);
    FNightHours = AddNumber(row, QStringLiteral("Godziny nocne:"), 2, 70);
    FOvertime50->setToolTip(QStringLiteral("Godziny nadliczbowe z dodatkiem 50% (art. 151¹ § 1 pkt 2 KP)"));
    FOvertime100->setToolTip(QStringLiteral(
        "Godziny nadliczbowe z dodatkiem 100% - w nocy, w niedziele i święta niebędące dniami pracy, w dniu wolnym za "
        "pracę w niedzielę lub święto, ponad normę średniotygodniową (art. 151¹ § 1 pkt 1, § 2 KP)"));
    FNightHours->setToolTip(QStringLiteral(
        "Praca w porze nocnej - dodatek 20% stawki godzinowej z minimalnego wynagrodzenia (art. 151⁸ KP)"));
    row = AddPanel(left, TAppLayoutDirection::ldHorizontal);
    FAddComponentButton =
        AddButton(row, QStringLiteral("Dodaj składnik"), TAppIcon::aiAdd, [this] { AddComponent(pckBonus); });
    FEditComponentButton = AddButton(row, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditComponent(); });
    FDeleteComponentButton = AddButton(row, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteComponent(); });
    AddGrid(left, FComponentView, 200);
    SetGridColumns(FComponentView, ComponentColumns());
    FComponentView->SetShowGroupPanel(false);
    FComponentView->GroupingAllowed = false;
    // A change of the focused row has to refresh the buttons, since editing and deleting depend on
    // the selection.
    AttachListGestures(FComponentView, [this] { UpdateControls(); }, [this] { EditComponent(); });
    FNotes = AddMemo(left, QStringLiteral("Uwagi:"), 40);
    AddGrid(person, FCalcView, 380);
    SetGridColumns(FCalcView, LineColumns());
    FCalcView->SetShowGroupPanel(false);
    FCalcView->GroupingAllowed = false;
    FWarnings = AddLabel(FBody, QString(), true);

    if (FCanEdit) {
        FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
            // The dialog closes only after a successful save. On a refusal it stays open with the
            // message in the status and the typed values untouched.
            if (Save())
                done(mrOk);
        });
        FSaveButton->setDefault(true);
    }
    FPrintButton = AddFooterButton(QStringLiteral("Pasek wypłaty"), TAppIcon::aiPrint, [this] { PrintPayslip(); });
    // Stays hidden until SetPrintProc supplies a print procedure and the other conditions for
    // printing hold.
    SetControlVisible(FPrintButton, false);
    if (FCanEdit)
        AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    else
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    FHours->SetValue(item.WorkHours);
    FOvertime50->SetValue(item.Overtime50);
    FOvertime100->SetValue(item.Overtime100);
    FNightHours->SetValue(item.NightHours);
    FNotes->setPlainText(item.Notes);
    // Monthly pay takes its hours from the calculation.
    FHours->setEnabled(FCanEdit && FContract.Id != 0 && FContract.PayKind == epkHourly);
    FNotes->setEnabled(FCanEdit);
    // Asked once, at opening. The tests run from left to right, so an empty hasSchedule is never
    // called, and an item without a person or a year counts as having no schedule.
    const bool scheduled =
        item.PersonId != 0 && item.Year != 0 && hasSchedule && hasSchedule(item.PersonId, item.Year, item.Month);
    for (TAppNumberEdit* edit : {FOvertime50, FOvertime100, FNightHours}) {
        // With a schedule these three values come from the time records, so typing is blocked even
        // for a user who may edit, and the tooltip is replaced to say where to change them.
        edit->setEnabled(FCanEdit && !scheduled);
        if (scheduled)
            edit->setToolTip(QStringLiteral("Z karty ewidencji czasu pracy (okno „Czas pracy”) - pracownik ma "
                                            "harmonogram w tym miesiącu"));
    }
    // textEdited is emitted for typing by the user and not for text set by code, so each keystroke
    // recalculates the item but filling the fields above did not.
    for (TAppNumberEdit* edit : {FHours, FOvertime50, FOvertime100, FNightHours})
        connect(edit, &QLineEdit::textEdited, this, [this] {
            if (!FLoading)
                Recalculate();
        });
    // From here on typing in the hours fields recalculates; until now the handler would have
    // ignored it.
    FLoading = false;
    LoadComponents();
    ShowInfo(item);
    // A stored item is shown with its stored amounts, so opening it does not change the figures
    // even if a new calculation would differ. An item not saved yet has no stored result and is
    // calculated at once.
    if (item.Id != 0)
        ShowCalculation(item);
    else
        Recalculate();
    // An approved list gets the more precise message first; the general one covers the remaining
    // reasons for a read-only dialog, such as a missing right.
    if (payroll.Status == prsApproved)
        SetStatus(QStringLiteral("Lista płac zatwierdzona - podgląd (zmiana po cofnięciu zatwierdzenia)."));
    else if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd."));
}

// Runs the dialog modally. The caller's item is overwritten only when the dialog ends with mrOk,
// which means after a successful Save; on cancel it keeps its old content. The print procedure and
// the check before saving must be set before exec.
bool TfrmPayrollItem::Execute(TPayrollRepository* repository, const TPayroll& payroll, TPayrollItem& item,
                              const TPayrollAccess& access, const TPayslipPrintProc& print,
                              const THasScheduleFunc& hasSchedule, const TPaidListWriteCheck& beforeSave)
{
    auto dialog = std::make_unique<TfrmPayrollItem>(nullptr, repository, payroll, item, access, hasSchedule);
    dialog->SetPrintProc(print);
    dialog->BeforeSave = beforeSave;
    if (dialog->exec() != mrOk)
        return false;
    item = dialog->Item();
    return true;
}

// Prints FItem, the item as opened or last saved, so values typed but not saved do not reach the
// payslip. The right is checked again here, because the method can be called without the button.
bool TfrmPayrollItem::PrintPayslip()
{
    if (!FPrint || FItem.Id == 0)
        return false;
    if (!TPayrollAccessHelper::CanPrintPayrolls(FAccess)) {
        SetStatus(TPayrollAccessHelper::PayrollPrintRefusal(QStringLiteral("Pasek wypłaty")), true);
        return false;
    }
    FPrint(FItem);
    return true;
}

void TfrmPayrollItem::SetPrintProc(const TPayslipPrintProc& value)
{
    FPrint = value;
    // An unsaved item has Id 0 and nothing stored to print, so the button needs an Id as well as a
    // procedure and the right. The state is worked out here and not again after a later save.
    SetControlVisible(FPrintButton, bool(FPrint) && TPayrollAccessHelper::CanPrintPayrolls(FAccess) && FItem.Id != 0);
}

// Starts from a copy of FItem so that whatever the dialog has no field for, such as the Id, the
// person and the contract, is carried over. Amounts are those of FItem too: Recalculate puts only
// the components and the work hours back into the dialog.
TPayrollItem TfrmPayrollItem::ReadItem() const
{
    TPayrollItem item = FItem;
    item.Components = FComponents;
    // A field without a number is read as zero instead of being reported as an error.
    item.WorkHours = FHours->CurrencyValue().value_or(Currency());
    item.Overtime50 = FOvertime50->CurrencyValue().value_or(Currency());
    item.Overtime100 = FOvertime100->CurrencyValue().value_or(Currency());
    item.NightHours = FNightHours->CurrencyValue().value_or(Currency());
    item.Notes = FNotes->toPlainText().trimmed();
    return item;
}

// Takes the item as a parameter because Recalculate passes a freshly calculated copy, whose period
// and hours may differ from those in FItem.
void TfrmPayrollItem::ShowInfo(const TPayrollItem& item)
{
    // The terms are those in force on the last day of employment in the month: for a period ending
    // on the 20th, the terms of the 20th. Without a period the last day of the list's month is
    // used.
    const QDate day = item.PeriodTo.isValid() ? item.PeriodTo : TPayrollHelper::MonthEnd(FPayroll);
    const TEmploymentTerms terms =
        FContract.Id != 0 ? FRepository->TermsOn(FContract, day) : TEmploymentTerms();
    const QString head = QStringLiteral("Umowa %1, %2, etat %3, %4.")
                             .arg(FContract.Number, terms.Position, TEmploymentTermsHelper::WorkTimeText(terms),
                                  TEmploymentTermsHelper::SalaryText(terms));
    // An item without a period is either of a contract that does not reach
    // the list's month, or a second item whose salary another list carries.
    if (!item.PeriodFrom.isValid()) {
        // An empty result means that no other list carries the salary, so the code goes on to the
        // text saying that the contract does not cover the month.
        const QStringList lists = FRepository->MonthSalaryLists(item);
        if (!lists.isEmpty()) {
            FInfo->setText(head + QStringLiteral(" Wynagrodzenie za %1 jest na liście płac %2 - ta pozycja zawiera "
                                                 "tylko wpisane składniki.")
                                      .arg(MonthYearText(item.Year, item.Month), lists.join(QStringLiteral(", "))));
            return;
        }
    }
    const QString period = item.PeriodFrom.isValid()
                               ? DateText(item.PeriodFrom) + QStringLiteral(" - ") + DateText(item.PeriodTo)
                               : QStringLiteral("umowa nie obejmuje miesiąca listy");
    FInfo->setText(head + QStringLiteral(" Okres zatrudnienia w miesiącu: %1; wymiar czasu pracy %2 z %3 godzin.")
                              .arg(period, HoursText(item.PeriodHours), HoursText(item.MonthHours)));
}

// Rebuilds the grid from FComponents. Indexing the non-const list detaches it from any shared copy
// before the first address is taken, so the pointers refer to the dialog's own data. Must be
// called after every change of the list.
void TfrmPayrollItem::LoadComponents()
{
    QList<TComponentRow> rows;
    for (int i = 0; i < FComponents.size(); ++i)
        rows.append({i + 1, &FComponents[i]});
    LoadGridRecords(FComponentView, ComponentColumns(), rows);
    // Reloading can change the focused row, and with it which buttons apply.
    UpdateControls();
}

int TfrmPayrollItem::SelectedComponentIndex() const
{
    const int record = FComponentView->FocusedRecord();
    // The record number serves directly as an index into FComponents, which holds as long as the
    // rows follow the order of the list and are not grouped. With 3 components, records 0 to 2 are
    // accepted and anything else gives -1.
    return record >= 0 && record < FComponents.size() ? record : -1;
}

void TfrmPayrollItem::UpdateControls()
{
    const bool selected = SelectedComponentIndex() >= 0;
    FAddComponentButton->setEnabled(FCanEdit);
    // Not tied to FCanEdit: in a read-only dialog the component can still be opened for viewing.
    FEditComponentButton->setEnabled(selected);
    FDeleteComponentButton->setEnabled(FCanEdit && selected && TPayrollAccessHelper::CanDeletePayrolls(FAccess));
}

// Calculates a copy of the item as typed and shows the result without saving it. If the
// calculation is refused, the copy is dropped, the previous figures stay on screen and the reason
// goes to the status.
bool TfrmPayrollItem::Recalculate()
{
    TPayrollItem item = ReadItem();
    try {
        FRepository->Calculate(item);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    // The calculation may change the components of the copy, as some kinds are worked out from
    // absences and hours, so the list is taken back before the grid is loaded.
    FComponents = item.Components;
    // While the flag is set the handler of the hours fields does nothing, so writing the
    // calculated hours cannot start another calculation.
    FLoading = true;
    FHours->SetValue(item.WorkHours);
    FLoading = false;
    // Read before the reload, which can lose the focus. It is restored only if the position still
    // exists: with position 2 focused and 2 components left, nothing is focused here.
    const int focused = FComponentView->FocusedRecord();
    LoadComponents();
    if (focused >= 0 && focused < FComponents.size())
        FComponentView->FocusRecord(focused);
    ShowInfo(item);
    ShowCalculation(item);
    // Clears only an error, which this successful calculation has made out of date. Plain
    // messages, such as the one about an approved list, stay.
    if (StatusIsError())
        SetStatus(QString());
    return true;
}

// Turns an item into lines of caption, amount and note, in payslip order from gross to employer
// cost. Groups that do not apply are left out instead of being shown as zeros, so code reading the
// lines must expect a caption to be missing.
void TfrmPayrollItem::ShowCalculation(const TPayrollItem& i)
{
    const Currency zero;
    QList<TLine> lines;
    const auto add = [&lines](const QString& caption, const QVariant& value, const QString& note = QString()) {
        lines.append({caption, value, note});
    };
    add(QStringLiteral("Wynagrodzenie brutto"), Money(i.Gross));
    // Sick pay and benefit days are tested separately from the day count, so the line appears for
    // them even when the worked days equal the required ones. The amount joins both kinds of
    // deduction.
    if (i.WorkedDays < i.RequiredDays || i.SickPayDays > 0 || i.BenefitDays > 0)
        add(QStringLiteral("Pomniejszenie za nieobecności"), Money(i.JustifiedDeduction + i.OtherDeduction),
            QStringLiteral("przepracowane dni: %1 z %2; wynagrodzenie chorobowe: %3; zasiłek (ZUS): %4")
                .arg(i.WorkedDays)
                .arg(i.RequiredDays)
                .arg(DaysText(i.SickPayDays), DaysText(i.BenefitDays)));
    // Kept in a variable because it also decides about the employer's contributions further down,
    // so the two parts appear or disappear together.
    const bool social = i.SocialBase > zero;
    if (social) {
        // This line has no amount: the code stands in the note and the value is an invalid
        // QVariant.
        add(QStringLiteral("Kod tytułu ubezpieczenia"), QVariant(), i.InsuranceCode);
        add(QStringLiteral("Podstawa składek ZUS"), Money(i.SocialBase),
            i.PensionBase < i.SocialBase
                ? QStringLiteral("emerytalna i rentowe od %1 (limit 30-krotności)").arg(FormatMoney(i.PensionBase))
                : QString());
        add(QStringLiteral("Emerytalna (pracownik)"), Money(i.PensionInsured));
        add(QStringLiteral("Rentowa (pracownik)"), Money(i.DisabilityInsured));
        add(QStringLiteral("Chorobowa (pracownik)"), Money(i.Sickness));
        add(QStringLiteral("Społeczne pracownika razem"), Money(TPayrollItemHelper::SocialInsured(i)));
    }
    if (i.HealthBase > zero)
        add(QStringLiteral("Zdrowotna"), Money(i.Health),
            i.Health < i.HealthFull
                ? QStringLiteral("ograniczona do zaliczki wg zasad z 2021 r. (9%: %1)").arg(FormatMoney(i.HealthFull))
                : QStringLiteral("9% od %1").arg(FormatMoney(i.HealthBase)));
    if (i.PpkIncome > zero)
        add(QStringLiteral("Przychód z wpłat PPK pracodawcy"), Money(i.PpkIncome),
            QStringLiteral("opodatkowany, bez składek ZUS (miesiąc wpłaty do instytucji)"));
    if (i.ExemptRevenue > zero)
        add(QStringLiteral("Przychód zwolniony z PIT"), Money(i.ExemptRevenue), TBillReliefHelper::Caption(i.Relief));
    // Tax lines need revenue that is left after the exemption: 5000 of revenue with 5000 exempt
    // leaves 0, and neither costs nor an advance are listed.
    if (i.TaxRevenue - i.ExemptRevenue > zero) {
        add(QStringLiteral("Koszty uzyskania przychodu"), Money(i.Costs),
            i.CopyrightCosts > zero ? QStringLiteral("w tym 50%: %1").arg(FormatMoney(i.CopyrightCosts)) : QString());
        add(QStringLiteral("Podstawa zaliczki"), Money(i.TaxBase),
            i.TaxBaseHigh > zero ? QStringLiteral("w tym 32%: %1").arg(FormatMoney(i.TaxBaseHigh)) : QString());
        if (i.Pit2Reduction > zero)
            add(QStringLiteral("Pomniejszenie (PIT-2)"), Money(i.Pit2Reduction));
        add(QStringLiteral("Zaliczka na podatek"), Money(i.Tax));
    }
    // The note is put together from up to three parts: the basic contribution, the additional one
    // if there is any, and the settlement for earlier payouts of the month if it is above zero.
    if (TPayrollItemHelper::PpkEmployeeTotal(i) > zero)
        add(QStringLiteral("Wpłata PPK pracownika"), Money(TPayrollItemHelper::PpkEmployeeTotal(i)),
            QStringLiteral("podstawowa %1%2 od %3")
                .arg(FormatMoney(i.PpkEmployee),
                     i.PpkEmployeeExtra > zero ? QStringLiteral(", dodatkowa ") + FormatMoney(i.PpkEmployeeExtra)
                                               : QString(),
                     FormatMoney(i.PpkBase)) +
                (PpkBasicMonthSettlement(i) > zero
                     ? QStringLiteral("; w podstawowej wyrównanie do 2% za wcześniejsze wypłaty miesiąca %1")
                           .arg(FormatMoney(PpkBasicMonthSettlement(i)))
                     : QString()));
    for (const TItemDeduction& d : i.Deductions)
        add(QStringLiteral("Potrącenie: ") + TDeductionKindHelper::Caption(d.Kind), Money(d.Amount), d.Description);
    // The total follows the single deductions and adds the net before them and the amount free
    // from deduction, so the final payout can be followed from the grid.
    if (!i.Deductions.isEmpty())
        add(QStringLiteral("Potrącenia razem"), Money(i.DeductionTotal),
            QStringLiteral("netto przed potrąceniami %1, kwota wolna %2")
                .arg(FormatMoney(TPayrollItemHelper::NetBeforeDeductions(i)), FormatMoney(i.FreeAmount)));
    // Shown in every case, even when the payout is zero.
    add(QStringLiteral("Do wypłaty"), Money(i.Net));
    if (social) {
        add(QStringLiteral("Emerytalna (pracodawca)"), Money(i.PensionPayer));
        add(QStringLiteral("Rentowa (pracodawca)"), Money(i.DisabilityPayer));
        add(QStringLiteral("Wypadkowa (pracodawca)"), Money(i.Accident));
        add(QStringLiteral("Fundusz Pracy i Solidarnościowy"), Money(i.LaborFund),
            i.LaborFund == zero ? QStringLiteral("nie dotyczy (poniżej minimalnego albo wiek)") : QString());
        add(QStringLiteral("FGŚP"), Money(i.Fgsp));
    }
    // Used twice: for the line below and for the note of the employer cost, which mentions PPK
    // only if the employer pays it.
    const Currency ppkEmployer = TPayrollItemHelper::PpkEmployerTotal(i);
    if (ppkEmployer > zero)
        add(QStringLiteral("Wpłata PPK pracodawcy"), Money(ppkEmployer),
            QStringLiteral("podstawowa %1%2 - przychód pracownika w miesiącu wpłaty")
                .arg(FormatMoney(i.PpkEmployer),
                     i.PpkEmployerExtra > zero ? QStringLiteral(", dodatkowa ") + FormatMoney(i.PpkEmployerExtra)
                                               : QString()));
    add(QStringLiteral("Składki ZUS razem"), Money(TPayrollItemHelper::ZusTotal(i)));
    add(QStringLiteral("Koszt pracodawcy"), Money(TPayrollItemHelper::EmployerCost(i)),
        ppkEmployer > zero ? QStringLiteral("brutto + składki pracodawcy + PPK pracodawcy")
                           : QStringLiteral("brutto + składki pracodawcy"));
    // Kept as a member because CalcValue, CalcNote and CalcCaptions read the last shown
    // calculation from it and not from the grid.
    FLines = lines;
    LoadGridRecords(FCalcView, LineColumns(), FLines);
    // Set on every call, so warnings of an earlier calculation disappear when the new one has
    // none.
    FWarnings->setText(FRepository->ItemWarnings(i).join(u' '));
}

// Finds a line by the beginning of its caption, and the first match wins: "Emerytalna" gives the
// employee's contribution, as the employer's line comes later. An invalid QVariant means either
// that there is no such line or that the line has no amount.
QVariant TfrmPayrollItem::CalcValue(const QString& caption) const
{
    for (const TLine& line : FLines)
        if (line.Caption.startsWith(caption))
            return line.Value;
    return QVariant();
}

// Matches like CalcValue. An empty result does not tell a missing line from a line without a note.
QString TfrmPayrollItem::CalcNote(const QString& caption) const
{
    for (const TLine& line : FLines)
        if (line.Caption.startsWith(caption))
            return line.Note;
    return QString();
}

QStringList TfrmPayrollItem::CalcCaptions() const
{
    QStringList captions;
    for (const TLine& line : FLines)
        captions << line.Caption;
    return captions;
}

// The new component starts with a zero amount and joins the list only if the editor accepts it.
// The result is true even when the calculation that follows is refused: the component then stays
// in the list and the status shows why.
bool TfrmPayrollItem::AddComponent(TPayComponentKind kind)
{
    if (!FCanEdit || !ComponentEditor)
        return false;
    TPayComponent component = NewPayComponent(kind, Currency());
    if (!ComponentEditor(component))
        return false;
    FComponents.append(component);
    // Loaded here although Recalculate loads the grid too, because Recalculate returns early on an
    // error and the new row would not be shown. Focusing the row first also lets Recalculate keep
    // it focused.
    LoadComponents();
    FComponentView->FocusRecord(int(FComponents.size()) - 1);
    Recalculate();
    return true;
}

bool TfrmPayrollItem::EditComponent()
{
    const int index = SelectedComponentIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz składnik na liście."), true);
        return false;
    }
    const TPayComponent& selected = FComponents[index];
    // A calculated component is refused before the editor opens; its amount has to be changed at
    // its source, which the message names.
    if (TPayComponentHelper::IsCalculated(selected)) {
        SetStatus(QStringLiteral("Składnik „%1” jest wyliczany - z nieobecności pracownika (okno „Nieobecności”), "
                                 "godzin nadliczbowych i nocnych pozycji albo z niewykorzystanego urlopu.")
                      .arg(TPayComponentKindHelper::Caption(selected.Kind)),
                  true);
        return false;
    }
    if (!ComponentEditor)
        return false;
    // The editor works on a copy, so a cancelled edit leaves the list as it was. In a read-only
    // dialog the editor still opens, but its result is dropped by the second test.
    TPayComponent component = selected;
    if (!ComponentEditor(component) || !FCanEdit)
        return false;
    FComponents[index] = component;
    LoadComponents();
    FComponentView->FocusRecord(index);
    Recalculate();
    return true;
}

bool TfrmPayrollItem::DeleteComponent()
{
    const int index = SelectedComponentIndex();
    if (!FCanEdit || index < 0)
        return false;
    // UpdateControls disables the button for the same reason, but the method can also be called
    // directly and must then explain the refusal.
    if (!TPayrollAccessHelper::CanDeletePayrolls(FAccess)) {
        SetStatus(QString::fromUtf16(MissingDeleteRightText), true);
        return false;
    }
    const TPayComponent component = FComponents[index];
    if (TPayComponentHelper::IsCalculated(component)) {
        SetStatus(QStringLiteral("Składnik „%1” jest wyliczany - zmień nieobecność albo godziny pozycji.")
                      .arg(TPayComponentKindHelper::Caption(component.Kind)),
                  true);
        return false;
    }
    // Without a Confirm function nothing is deleted: a missing question counts as a refusal.
    if (!Confirm || !Confirm(QStringLiteral("Usunąć składnik „%1”?").arg(component.Name)))
        return false;
    TPayComponentArrayHelper::Delete(FComponents, index);
    // As in AddComponent, the grid is loaded before the calculation so that it matches the list
    // even if the calculation fails.
    LoadComponents();
    Recalculate();
    return true;
}

// Checks the typed item, lets BeforeSave try the save, then saves for real. Each refusal leaves
// FItem and FAsRead unchanged and puts its reason in the status, so the user can correct the item
// and save again.
bool TfrmPayrollItem::Save()
{
    if (!FCanEdit)
        return false;
    TPayrollItem item = ReadItem();
    const TPayrollValidationResult check = ValidatePayrollItem(item);
    if (!check.Valid) {
        SetStatus(check.Message, true);
        return false;
    }
    try {
        // Saved over what the dialog read: a change made meanwhile by another user is refused.
        const auto save = [this](TPayrollItem& saved) {
            if (saved.Id != 0)
                FRepository->SaveItem(saved, FAsRead);
            else
                FRepository->SaveItem(saved);
        };
        // BeforeSave receives a function that performs the save, and false from it stops the real
        // one. The trial works on its own copy, so whatever SaveItem writes into its argument does
        // not reach item, and the real save again sees the Id and values as typed. An exception
        // from the trial is handled by the same catch blocks.
        if (BeforeSave && !BeforeSave([&] {
                TPayrollItem tried = item;
                save(tried);
            })) {
            SetStatus(PaidListKeptText(FPayroll), true);
            return false;
        }
        save(item);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    } catch (const ECompanyError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    // Reached only after the save went through. FAsRead must move together with FItem, or a second
    // save from the same dialog would be compared with the state before the first one.
    FItem = item;
    FAsRead = item;
    return true;
}

void TfrmPayrollItem::showEvent(QShowEvent* e)
{
    TAppCodeForm::showEvent(e);
    // Done after the base class has handled the event, for both grids whose grouping the
    // constructor switched off. SelectedComponentIndex relies on ungrouped rows.
    KeepUngrouped(FComponentView);
    KeepUngrouped(FCalcView);
}
