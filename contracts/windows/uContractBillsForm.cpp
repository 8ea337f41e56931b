// The list of the company's bills of a payment year and month.
#include "contracts/windows/uContractBillForm.h"

#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppDialog.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace {

// Bills approved, withdrawn or deleted: their contractors' draft lists are
// recalculated with them.
constexpr TAppDataKinds BillsChanged{TAppDataKind::adkBills, TAppDataKind::adkPayrolls};

// An invalid QVariant makes an empty cell, so bills without deductions do not fill the column with
// zeros.
QVariant AmountOrEmpty(Currency value) { return value == Currency() ? QVariant() : QVariant::fromValue(value); }

// The one definition of the list's columns: the constructor sets up the grid with it and LoadBills
// fills the rows with it, so headings and cells cannot drift apart. It is built on the first call
// and then shared by all windows of this kind.
const TAppGridColumns<TContractBill>& BillColumns()
{
    static const TAppGridColumns<TContractBill> columns = [] {
        const QString money = QStringLiteral(",0.00");
        TAppGridColumns<TContractBill> c;
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, &TContractBill::Id, {.Hidden = true})
            .Add(QStringLiteral("Numer"), TAppValueType::String, &TContractBill::Number, {.Width = 90})
            .Add(QStringLiteral("Wypłata"), TAppValueType::Date, &TContractBill::PaymentDate, {.Width = 90})
            .Add(QStringLiteral("Wykonawca"), TAppValueType::String, &TContractBill::PersonName, {.Width = 180})
            .Add(QStringLiteral("Umowa"), TAppValueType::String, &TContractBill::ContractNumber, {.Width = 100})
            .Add(QStringLiteral("Rodzaj"), TAppValueType::String,
                 [](const TContractBill& b) { return TContractKindHelper::Caption(b.ContractKind); }, {.Width = 110})
            .Add(QStringLiteral("Brutto"), TAppValueType::Currency, &TContractBill::Gross, {.Width = 100, .Format = money})
            .Add(QStringLiteral("Społeczne wykonawcy"), TAppValueType::Currency,
                 [](const TContractBill& b) { return TContractBillHelper::SocialInsured(b); },
                 {.Width = 100, .Format = money})
            .Add(QStringLiteral("Zdrowotna"), TAppValueType::Currency, &TContractBill::Health,
                 {.Width = 100, .Format = money})
            .Add(QStringLiteral("Podatek"), TAppValueType::Currency, &TContractBill::Tax, {.Width = 100, .Format = money})
            .Add(QStringLiteral("Potrącenia"), TAppValueType::Currency,
                 [](const TContractBill& b) { return AmountOrEmpty(b.DeductionTotal); }, {.Width = 100, .Format = money})
            .Add(QStringLiteral("Do wypłaty"), TAppValueType::Currency, &TContractBill::Net,
                 {.Width = 100, .Format = money})
            .Add(QStringLiteral("Składki płatnika"), TAppValueType::Currency,
                 [](const TContractBill& b) { return TContractBillHelper::SocialPayer(b) + b.LaborFund + b.Fgsp; },
                 {.Width = 100, .Format = money})
            .Add(QStringLiteral("ZUS razem"), TAppValueType::Currency,
                 [](const TContractBill& b) { return TContractBillHelper::ZusTotal(b); }, {.Width = 100, .Format = money})
            .Add(QStringLiteral("Opodatkowanie"), TAppValueType::String,
                 [](const TContractBill& b) { return TContractTaxModeHelper::ShortCaption(b.TaxMode); }, {.Width = 120})
            .Add(QStringLiteral("Stan"), TAppValueType::String,
                 [](const TContractBill& b) { return TContractBillStatusHelper::Caption(b.Status); }, {.Width = 90});
        return c;
    }();
    return columns;
}

}  // namespace

// Adds up just the bills passed in, so the totals follow the year and month of the list. An empty
// list gives a text with zeros.
QString BillsSummaryText(const TContractBills& bills)
{
    Currency gross, net, zus, advance, lumpSum, deductions;
    for (const TContractBill& b : bills) {
        gross += b.Gross;
        net += b.Net;
        zus += TContractBillHelper::ZusTotal(b);
        // The two kinds of tax are totalled apart: an advance of 120 and a lump sum of 30 show as
        // 120 and 30, not as 150. The tax of an exempt bill enters neither sum.
        if (b.TaxMode == TContractTaxMode::ctmAdvance)
            advance += b.Tax;
        else if (b.TaxMode == TContractTaxMode::ctmLumpSum)
            lumpSum += b.Tax;
        deductions += b.DeductionTotal;
    }
    QString text = QStringLiteral("Rachunków: %1; brutto %2; do wypłaty %3; składki ZUS razem %4; zaliczki PIT %5; "
                                  "podatek zryczałtowany %6.")
                       .arg(bills.size())
                       .arg(FormatMoney(gross), FormatMoney(net), FormatMoney(zus), FormatMoney(advance),
                            FormatMoney(lumpSum));
    // The sentence on deductions is added only when their sum is not zero.
    if (deductions != Currency())
        text += QStringLiteral(" Potrącenia egzekucyjne (komornik): %1.").arg(FormatMoney(deductions));
    return text;
}

// Goes through the first day of the month, so the step to the next month is never cut short by its
// length: December 2024 gives 1 January 2025 and, 19 days later, 20 January 2025. The month must
// be 1 to 12; 0, the whole year in the month list, gives an invalid date.
QDate BillPitDueDate(int year, int month) { return QDate(year, month, 1).addMonths(1).addDays(19); }

// The order matters: the buttons, filters, grid and summary are created first, the signals are
// connected after the filters have their starting values, and the first load comes once everything
// it touches exists.
TfrmContractBills::TfrmContractBills(QWidget* owner, TCivilContractRepository* repository, const TCompany& company,
                                     const TCivilContractAccess& access, const QDate& today)
    : TAppCodeForm(owner, QStringLiteral("Rachunki do umów"),
                   QStringLiteral("%1 (NIP %2)").arg(company.ShortName, company.FormattedNip()))
{
    if (!repository)
        throw EArgumentNullException(QStringLiteral("Okno rachunków wymaga repozytorium umów."));
    setObjectName(QStringLiteral("frmContractBills"));
    FRepository = repository;
    FCompany = company;
    FAccess = access;
    FCanEdit = TCivilContractAccessHelper::CanEditContracts(access);
    // The delete right alone is not enough; it counts only together with the right to edit.
    FCanDelete = FCanEdit && TCivilContractAccessHelper::CanDeleteContracts(access);
    const QDate day = today.isValid() ? today : QDate::currentDate();
    // The default editor, a public member that can be replaced. It reads FPrint when it is called,
    // not now, so a print procedure set later still reaches the editor. A bill whose contract is
    // not found counts as not edited.
    Editor = [this](TContractBill& bill) {
        TCivilContract contract;
        if (!FRepository->FindContract(bill.ContractId, contract))
            return false;
        return TfrmContractBill::Execute(FRepository, contract, bill, FAccess, FPrint);
    };
    Confirm = [](const QString& question) { return ::Confirm(question, QStringLiteral("Rachunki do umów"), false); };
    resize(1200, 600);

    TAppLayoutGroup* buttons = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    FEditButton = AddButton(buttons, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditBill(); });
    FDeleteButton = AddButton(buttons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteBill(); });
    FApproveButton = AddButton(buttons, QStringLiteral("Zatwierdź"), TAppIcon::aiOk, [this] { ApproveBill(); });
    FUnapproveButton =
        AddButton(buttons, QStringLiteral("Cofnij zatwierdzenie"), TAppIcon::aiCancel, [this] { UnapproveBill(); });
    FPrintButton = AddButton(buttons, QStringLiteral("Drukuj rachunek"), TAppIcon::aiPrint, [this] { PrintBill(); });
    // Stays hidden until SetPrintProc supplies a procedure and the user may print.
    SetControlVisible(FPrintButton, false);
    AddButton(buttons, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadBills(0); });

    TAppLayoutGroup* filter = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    QStringList years;
    // Runs from next year down to 2020. For a day in 2025 the list is 2026, 2025, ... 2020, so
    // index 1 is the current year; with a single entry no year is chosen.
    for (int y = day.year() + 1; y >= 2020; --y)
        years << QString::number(y);
    FYear = AddCombo(filter, QStringLiteral("Rok wypłaty:"), years, 90);
    FYear->setCurrentIndex(years.size() > 1 ? 1 : -1);
    // The whole year takes index 0, so the index of every other entry is the number of its month.
    // LoadBills, ShowBill and SummaryText rely on this.
    QStringList months{QStringLiteral("Cały rok")};
    for (int m = 1; m <= 12; ++m)
        months << MonthNameNominative(m);
    FMonth = AddCombo(filter, QStringLiteral("Miesiąc:"), months, 140);
    FMonth->setCurrentIndex(day.month());
    FGridSearch = nullptr;
    AddGrid(FBody, FView, 360);
    SetGridColumns(FView, BillColumns());
    FView->EmptyText = QStringLiteral("Brak rachunków w wybranym okresie.");
    FGridSearch = new TAppGridSearch(this, filter, {FView}, 200);
    AttachListGestures(FView, [this] { UpdateButtons(); }, [this] { EditBill(); });
    BindListKeys(FView, {.Open = FEditButton, .Remove = FDeleteButton});
    FSummary = AddLabel(FBody, QString(), true);
    // Connected only now, so that setting the starting year and month above does not load the
    // list.
    connect(FYear, &QComboBox::currentIndexChanged, this, [this] { LoadBills(0); });
    connect(FMonth, &QComboBox::currentIndexChanged, this, [this] { LoadBills(0); });

    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian umów."));
    LoadBills(0);
    // A bill saved here or in the contracts window is shown in its month and
    // selected, whatever month the list showed before. Bills are also
    // recalculated with their contractor's lists, and show the contracts'
    // numbers, the contractors' names and due dates of the payer's kind.
    AddDataChangeListener(this,
                          {TAppDataKind::adkBills, TAppDataKind::adkPayrolls, TAppDataKind::adkContracts,
                           TAppDataKind::adkPersons, TAppDataKind::adkPayer},
                          [this](const TAppDataChange& change) {
                              // Items of persons without a bill shown here leave the bills as they were.
                              if (change.Kinds() == TAppDataKinds(TAppDataKind::adkPayrolls) &&
                                  !change.Persons.IsAny() &&
                                  std::none_of(FItems.cbegin(), FItems.cend(), [&](const TContractBill& b) {
                                      // One contractor in common between the change and the list
                                      // is enough for a reload.
                                      return change.Persons.Has(b.PersonId);
                                  }))
                                  return;
                              // A change that names one bill and its payment day may move the
                              // filter to that month; the others reload the period already shown
                              // and keep the selection.
                              if (change.Kind == TAppDataKind::adkBills && change.Id != 0 && change.Date.isValid())
                                  ShowBill(qint32(change.Id), change.Date);
                              else
                                  LoadBills(0);
                          });
}

// May be called at any time after construction, also with an empty procedure, which hides the
// button again.
void TfrmContractBills::SetPrintProc(const TContractBillPrintProc& print)
{
    FPrint = print;
    SetControlVisible(FPrintButton, bool(FPrint) && TCivilContractAccessHelper::CanPrintContracts(FAccess));
}

// Reads the bills of the chosen period again and refreshes the rows, selection, summary and
// buttons together. Other methods find bills by their position in FItems, so the list and the grid
// must always be replaced as a pair.
void TfrmContractBills::LoadBills(qint32 selectId)
{
    // 0 means "keep the current selection". The id has to be taken before FItems is replaced,
    // because afterwards the focused row may stand for another bill.
    if (selectId == 0) {
        const int index = SelectedIndex();
        selectId = index >= 0 ? FItems[index].Id : 0;
    }
    // Without a chosen year the text is empty and the year becomes 0; a missing month counts as
    // the whole year.
    const int year = FYear->currentText().toInt();
    const int month = std::max(0, FMonth->currentIndex());
    FItems = FRepository->GetBills(FCompany.Id, TContractBillFilterHelper::Make(year, month));
    LoadGridRecords(FView, BillColumns(), FItems);
    // A bill that is no longer in the period is not found, and the focus stays where loading the
    // rows left it.
    if (selectId != 0)
        SelectBill(selectId);
    FSummary->setText(SummaryText());
    UpdateButtons();
}

// Month 0 selects the whole year. A year that is not in the combo leaves it without a selection,
// which is why ShowBill adds the year first.
void TfrmContractBills::SetPeriod(int year, int month)
{
    {
        // Without the blockers each of the two changes would load the list by itself, the first
        // with the new year and the old month. They end with the block, before the single load.
        const QSignalBlocker blockYear(FYear);
        const QSignalBlocker blockMonth(FMonth);
        FYear->setCurrentIndex(FYear->findText(QString::number(year)));
        FMonth->setCurrentIndex(month);
    }
    LoadBills(0);
}

void TfrmContractBills::ShowBill(qint32 id, const QDate& paymentDate)
{
    const int month = FMonth->currentIndex();
    // With 2025 and the whole year chosen, a payment on 14 March 2025 is already shown and the
    // filter stays; with April 2025 chosen it moves to March 2025.
    const bool shown = FYear->currentText().toInt() == paymentDate.year()
                       && (month == 0 || month == paymentDate.month());
    if (shown) {
        LoadBills(id);
        return;
    }
    // A payment year outside the prepared range is added at the end of the list, so that SetPeriod
    // can find it.
    if (FYear->findText(QString::number(paymentDate.year())) < 0)
        FYear->addItem(QString::number(paymentDate.year()));
    SetPeriod(paymentDate.year(), paymentDate.month());
    // SetPeriod keeps the former selection where it can, so the wanted bill is selected after it.
    SelectBill(id);
}

// The due dates are added only for a single month, as a whole year has no one date. For March 2025
// the income-tax date is 20 April 2025; the contributions' date also depends on the kind of payer,
// read from the repository on each call.
QString TfrmContractBills::SummaryText() const
{
    QString text = BillsSummaryText(FItems);
    const int year = FYear->currentText().toInt();
    const int month = FMonth->currentIndex();
    if (year != 0 && month > 0) {
        // Bills are listed by the month they are paid in, which is also the
        // month their contributions are declared and paid for.
        const TZusPayerKind kind = FRepository->GetPayerSettings(FCompany.Id).PayerKind;
        text += QStringLiteral(" Terminy: ZUS do %1, PIT do %2.")
                    .arg(DateText(ZusDueDate(kind, year, month)), DateText(BillPitDueDate(year, month)));
    }
    return text;
}

// Gives the position in FItems of the bill on the focused row, or -1 without one. The range check
// matters while the grid and FItems differ in length, as in the middle of a reload.
int TfrmContractBills::SelectedIndex() const
{
    const int record = FView->FocusedRecord();
    if (record < 0 || record >= FItems.size())
        return -1;
    return int(TContractBillArrayHelper::IndexOfId(FItems, FItems[record].Id));
}

// Returns false when the list does not hold the bill; the focus is then left alone, but the
// buttons are still brought up to date.
bool TfrmContractBills::SelectBill(qint32 id)
{
    const qsizetype index = TContractBillArrayHelper::IndexOfId(FItems, id);
    if (index >= 0)
        FView->FocusRecord(int(index));
    UpdateButtons();
    return index >= 0;
}

// A draft can be approved or deleted, and any other state can only be withdrawn. Editing is open
// to each selected bill even without the right to change it, since the editor receives the same
// access rights and applies them.
void TfrmContractBills::UpdateButtons()
{
    const int index = SelectedIndex();
    const bool selected = index >= 0;
    const bool draft = selected && FItems[index].Status == TContractBillStatus::cbsDraft;
    FEditButton->setEnabled(selected);
    FPrintButton->setEnabled(selected);
    FDeleteButton->setEnabled(FCanDelete && draft);
    FApproveButton->setEnabled(FCanEdit && draft);
    FUnapproveButton->setEnabled(FCanEdit && selected && !draft);
}

bool TfrmContractBills::EditBill()
{
    const int index = SelectedIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz rachunek na liście."), true);
        return false;
    }
    if (!Editor)
        return false;
    // The editor works on a copy, which it may change, the payment day included; the list itself
    // changes only through the reload below.
    TContractBill bill = FItems[index];
    const bool result = Editor(bill);
    // A saved bill is followed to the month of its payment day. After a cancelled edit the list is
    // still read again, with the same bill selected.
    if (result && bill.PaymentDate.isValid())
        ShowBill(bill.Id, bill.PaymentDate);
    else
        LoadBills(bill.Id);
    return result;
}

// Runs from the checks through the question to the repository, which has the last word: its
// refusal is shown as the status and the list stays as it is.
bool TfrmContractBills::DeleteBill()
{
    const int index = SelectedIndex();
    if (!FCanEdit || index < 0 || !Confirm)
        return false;
    // The button is disabled without this right, so the message answers calls that come another
    // way.
    if (!FCanDelete) {
        SetStatus(QString::fromUtf16(MissingDeleteRightText), true);
        return false;
    }
    // A copy, because the reload after deleting replaces FItems while the number is still needed
    // for the message.
    const TContractBill bill = FItems[index];
    if (!Confirm(QStringLiteral("Usunąć rachunek %1 (%2)?").arg(bill.Number, bill.PersonName)))
        return false;
    try {
        FRepository->DeleteBill(bill.Id);
    } catch (const ECivilContractError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    LoadBills(0);
    NotifyDataChanged(BillsChanged, this);
    SetStatus(QStringLiteral("Usunięto rachunek ") + bill.Number + u'.');
    return true;
}

// Asks no question, unlike withdrawing and deleting. The user's name goes to the repository with
// the bill, and the reload keeps the bill selected, so its buttons change to those of an approved
// one.
bool TfrmContractBills::ApproveBill()
{
    const int index = SelectedIndex();
    if (!FCanEdit || index < 0)
        return false;
    const TContractBill bill = FItems[index];
    try {
        FRepository->ApproveBill(bill.Id, FAccess.UserName);
    } catch (const Exception& e) {
        SetStatus(e.message(), true);
        return false;
    }
    LoadBills(bill.Id);
    NotifyDataChanged(BillsChanged, this);
    SetStatus(QStringLiteral("Zatwierdzono rachunek ") + bill.Number + u'.');
    return true;
}

bool TfrmContractBills::UnapproveBill()
{
    // An empty Confirm stops the action: approval is not withdrawn without an answer.
    const int index = SelectedIndex();
    if (!FCanEdit || index < 0 || !Confirm)
        return false;
    const TContractBill bill = FItems[index];
    if (!Confirm(QStringLiteral("Cofnąć zatwierdzenie rachunku %1?").arg(bill.Number)))
        return false;
    try {
        FRepository->UnapproveBill(bill.Id, FAccess.UserName);
    } catch (const Exception& e) {
        SetStatus(e.message(), true);
        return false;
    }
    LoadBills(bill.Id);
    NotifyDataChanged(BillsChanged, this);
    SetStatus(QStringLiteral("Cofnięto zatwierdzenie rachunku ") + bill.Number + u'.');
    return true;
}

// Reads the bill again before printing, since it may have been changed or deleted since the list
// was loaded.
bool TfrmContractBills::PrintBill()
{
    const int index = SelectedIndex();
    if (!FPrint || index < 0)
        return false;
    if (!TCivilContractAccessHelper::CanPrintContracts(FAccess)) {
        SetStatus(TCivilContractAccessHelper::ContractPrintRefusal(QStringLiteral("Rachunek")), true);
        return false;
    }
    // The printout is of the bill as stored now; the list reads it again too.
    const TContractBill shown = FItems[index];
    TContractBill stored;
    // The first callback looks the bill up, the second reloads the list and gives the bill's new
    // position, or a negative one when it is gone.
    const TStoredNow state = ReadFocusedAgain(
        FView, index, [&] { return FRepository->FindBill(shown.Id, stored); },
        [&] {
            LoadBills(shown.Id);
            return int(TContractBillArrayHelper::IndexOfId(FItems, shown.Id));
        });
    if (state == TStoredNow::Gone) {
        SetStatus(QStringLiteral("Rachunku %1 już nie ma - usunięto go w innym oknie albo na innym stanowisku.")
                      .arg(shown.Number),
                  true);
        return false;
    }
    if (state == TStoredNow::Changed)
        SetStatus(QStringLiteral("Rachunek %1 zmienił się od wyświetlenia - lista i wydruk pokazują jego stan bieżący.")
                      .arg(stored.Number));
    FPrint(stored);
    return true;
}
