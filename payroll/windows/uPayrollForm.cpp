// The dialog of one payroll list with its items, and the summary and
// due-date texts of a list.
#include "payroll/windows/uPayrollsForm.h"

#include "payroll/windows/uPayrollItemForm.h"
#include "payroll/windows/uPayrollNotices.h"

#include "domain/uMoney.h"
#include "domain/uPayrollValidation.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppDialog.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppProgress.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <memory>

namespace {

// `notes` (by item id) says why an item stands as it does; the window keeps it.
TAppGridColumns<TPayrollItem> ItemColumns(const QHash<qint32, QString>* notes)
{
    {
        const QString money = QStringLiteral(",0.00");
        TAppGridColumns<TPayrollItem> c;
        // The getter is copied into the column's lambda, because the columns are used after this
        // function has returned.
        auto addMoney = [&](const QString& caption, std::function<Currency(const TPayrollItem&)> value) {
            c.Add(caption, TAppValueType::Currency,
                  [value](const TPayrollItem& i) { return QVariant::fromValue(value(i)); },
                  {.Width = 100, .Format = money});
        };
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, &TPayrollItem::Id, {.Hidden = true})
            .Add(QStringLiteral("Pracownik"), TAppValueType::String, &TPayrollItem::PersonName, {.Width = 170})
            .Add(QStringLiteral("Umowa"), TAppValueType::String, &TPayrollItem::ContractNumber, {.Width = 90})
            .Add(QStringLiteral("Okres od"), TAppValueType::Date, &TPayrollItem::PeriodFrom, {.Width = 85})
            .Add(QStringLiteral("Okres do"), TAppValueType::Date, &TPayrollItem::PeriodTo, {.Width = 85})
            .Add(QStringLiteral("Godziny"), TAppValueType::Currency, &TPayrollItem::WorkHours,
                 {.Width = 65, .Summary = TAppColumnSummary::None, .Format = QStringLiteral(",0.##")});
        addMoney(QStringLiteral("Brutto"), [](const TPayrollItem& i) { return i.Gross; });
        addMoney(QStringLiteral("Społeczne pracownika"), &TPayrollItemHelper::SocialInsured);
        addMoney(QStringLiteral("Zdrowotna"), [](const TPayrollItem& i) { return i.Health; });
        addMoney(QStringLiteral("Zaliczka PIT"), [](const TPayrollItem& i) { return i.Tax; });
        addMoney(QStringLiteral("Do wypłaty"), [](const TPayrollItem& i) { return i.Net; });
        addMoney(QStringLiteral("Składki pracodawcy"), [](const TPayrollItem& i) {
            return TPayrollItemHelper::SocialPayer(i) + i.LaborFund + i.Fgsp;
        });
        addMoney(QStringLiteral("Koszt pracodawcy"), &TPayrollItemHelper::EmployerCost);
        addMoney(QStringLiteral("PPK pracownika"), &TPayrollItemHelper::PpkEmployeeTotal);
        addMoney(QStringLiteral("PPK pracodawcy"), &TPayrollItemHelper::PpkEmployerTotal);
        addMoney(QStringLiteral("Potrącenia"), [](const TPayrollItem& i) { return i.DeductionTotal; });
        // The hash is looked up whenever the cell is read, so it must outlive the columns. An item
        // without a note gives an empty text.
        c.Add(QStringLiteral("Uwagi"), TAppValueType::String,
              [notes](const TPayrollItem& i) { return QVariant(notes->value(i.Id)); }, {.Width = 260});
        return c;
    }
}

// A second item of a month, or one of a contract that does not reach the
// month, carries no salary: its zeros need a word.
QHash<qint32, QString> ItemNotes(TPayrollRepository* repository, const TPayrollItems& items)
{
    QHash<qint32, QString> notes;
    for (const TPayrollItem& item : items) {
        // A valid PeriodFrom marks an item that carries the month's salary, and such an item needs
        // no note.
        if (item.PeriodFrom.isValid())
            continue;
        // An empty result means no other list pays the salary, so the contract does not cover the
        // month. Otherwise the note names the lists, joined by commas when there are several.
        const QStringList lists = repository->MonthSalaryLists(item);
        notes.insert(item.Id, lists.isEmpty()
                                  ? QStringLiteral("umowa nie obejmuje miesiąca - tylko wpisane składniki")
                                  : QStringLiteral("wynagrodzenie za miesiąc na liście %1 - tylko wpisane składniki")
                                        .arg(lists.join(QStringLiteral(", "))));
    }
    return notes;
}

QStringList MonthNames()
{
    // The position is the month number less one: the constructor selects Month - 1 and ReadPayroll
    // adds the one back, so the order must stay.
    return {QStringLiteral("styczeń"),  QStringLiteral("luty"),     QStringLiteral("marzec"),
            QStringLiteral("kwiecień"), QStringLiteral("maj"),      QStringLiteral("czerwiec"),
            QStringLiteral("lipiec"),   QStringLiteral("sierpień"), QStringLiteral("wrzesień"),
            QStringLiteral("październik"), QStringLiteral("listopad"), QStringLiteral("grudzień")};
}

}  // namespace

QString ItemsSummaryText(const TPayrollItems& items)
{
    // The first arg() fills %1 with the count, the second fills %2 to %6 in one pass. Items are
    // counted, not persons: somebody with two items on the list counts twice.
    QString text = QStringLiteral("Pracowników: %1; brutto %2; do wypłaty %3; zaliczki PIT %4; składki ZUS razem %5; "
                                  "koszt pracodawcy %6.")
                       .arg(items.size())
                       .arg(FormatMoney(TPayrollItemArrayHelper::TotalGross(items)),
                            FormatMoney(TPayrollItemArrayHelper::TotalNet(items)),
                            FormatMoney(TPayrollItemArrayHelper::TotalTax(items)),
                            FormatMoney(TPayrollItemArrayHelper::TotalZus(items)),
                            FormatMoney(TPayrollItemArrayHelper::TotalEmployerCost(items)));
    // PPK and deductions get a sentence only when above zero, so the lists without them keep a
    // short summary.
    const Currency ppk = TPayrollItemArrayHelper::TotalPpk(items);
    if (ppk > Currency())
        text += QStringLiteral(" Wpłaty PPK razem %1.").arg(FormatMoney(ppk));
    const Currency deductions = TPayrollItemArrayHelper::TotalDeductions(items);
    if (deductions > Currency())
        text += QStringLiteral(" Potrącenia %1.").arg(FormatMoney(deductions));
    return text;
}

QString PayrollTermsText(const TPayroll& payroll, TZusPayerKind payerKind)
{
    // A new list may have no year or month selected, which ReadPayroll returns as 0. No due date
    // can be worked out then, so the label stays empty.
    if (payroll.Year == 0 || payroll.Month == 0 || !payroll.PaymentDate.isValid())
        return QString();
    // The list's contributions are declared for the month it is paid in.
    return QStringLiteral("Składki ZUS za %1 - do %2; zaliczki PIT od wypłaty %3 - do %4.")
        .arg(TPayrollHelper::ZusMonthText(payroll), DateText(TPayrollHelper::ZusDueDate(payroll, payerKind)),
             DateText(payroll.PaymentDate), DateText(TPayrollHelper::PitDueDate(payroll)));
}

TfrmPayroll::TfrmPayroll(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                         const TPayroll& payroll, const TPayrollAccess& access, const QDate& today)
    : TAppCodeForm(owner,
                   payroll.Id != 0 ? QStringLiteral("Lista płac ") + payroll.Number : QStringLiteral("Nowa lista płac"),
                   QStringLiteral("%1 (NIP %2)").arg(company.ShortName, company.FormattedNip()))
{
    if (!repository)
        throw Exception(QStringLiteral("Okno listy płac wymaga repozytorium kadr i płac."));
    setObjectName(QStringLiteral("frmPayroll"));
    FRepository = repository;
    FCompany = company;
    FPayroll = payroll;
    FAccess = access;
    FCanEdit = TPayrollAccessHelper::CanEditPayrolls(access);
    // The leading :: picks the free function; the plain name would find the member being assigned
    // here.
    Confirm = [](const QString& question) { return ::Confirm(question, QStringLiteral("Lista płac"), false); };
    // The lambda reads HasSchedule, SentTransfers, FPayslip and Confirm when an item is edited,
    // not now. Execute can therefore set them after construction. The item dialog receives its
    // save check from here, so an item saved on a list already paid raises the same question as a
    // recalculation.
    ItemEditor = [this](TPayrollItem& item) {
        return TfrmPayrollItem::Execute(FRepository, FPayroll, item, FAccess, FPayslip, HasSchedule,
                                        [this](const std::function<void()>& save) {
                                            return MayChangePaidList(*FRepository, FPayroll, SentTransfers, Confirm, save);
                                        });
    };
    resize(1200, 620);

    TAppLayoutGroup* header = AddGroup(FBody, QStringLiteral("Lista płac"), TAppLayoutDirection::ldHorizontal);
    FNumber = AddText(header, QStringLiteral("Numer:"), 50, 110);
    QStringList years;
    // Without a valid `today` the system date decides. In 2025 the years run from 2026 down to
    // 2020.
    const int current = (today.isValid() ? today : QDate::currentDate()).year();
    for (int y = current + 1; y >= 2020; --y)
        years << QString::number(y);
    // A list from outside that range gets its own year at the end. Without it the combo would have
    // no selection and ReadPayroll would return year 0.
    if (payroll.Year != 0 && (payroll.Year > current + 1 || payroll.Year < 2020))
        years << QString::number(payroll.Year);
    FYear = AddCombo(header, QStringLiteral("Za miesiąc:"), years, 80);
    FMonth = AddCombo(header, QString(), MonthNames(), 120);
    FPaymentDate = AddDate(header, QStringLiteral("Dzień wypłaty:"));
    FPaymentDate->SetRequired(true);
    FPaymentDate->setToolTip(
        QStringLiteral("Miesiąc wypłaty - miesiąc zaliczki PIT (PIT-4R); składki ZUS - za miesiąc listy"));
    FAccidentRate = AddNumber(header, QStringLiteral("Stopa wypadkowa %:"), 2, 70);
    FAccidentRate->setToolTip(
        QStringLiteral("Stopa składki wypadkowej płatnika; 0 - wartość ze wskaźnika (okno „Wskaźniki”)"));
    FDescription = AddText(header, QStringLiteral("Opis:"), 200, 260);
    FTerms = AddLabel(FBody, QString(), true);

    TAppLayoutGroup* buttons = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    FAddEmployeesButton =
        AddButton(buttons, QStringLiteral("Dodaj pracowników"), TAppIcon::aiUsers, [this] { AddEmployees(); });
    FEditItemButton = AddButton(buttons, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditItem(); });
    FDeleteItemButton = AddButton(buttons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteItem(); });
    FRecalculateButton = AddButton(buttons, QStringLiteral("Przelicz"), TAppIcon::aiRefresh, [this] { Recalculate(); });
    FApproveButton = AddButton(buttons, QStringLiteral("Zatwierdź listę"), TAppIcon::aiOk, [this] { Approve(); });
    FUnapproveButton =
        AddButton(buttons, QStringLiteral("Cofnij zatwierdzenie"), TAppIcon::aiCancel, [this] { Unapprove(); });
    FPayslipButton = AddButton(buttons, QStringLiteral("Pasek wypłaty"), TAppIcon::aiPrint, [this] { PrintPayslip(); });
    FPrintButton = AddButton(buttons, QStringLiteral("Drukuj listę"), TAppIcon::aiPrint, [this] { PrintPayroll(); });
    // Both print buttons stay hidden until a print function is set; UpdateControls decides then.
    SetControlVisible(FPayslipButton, false);
    SetControlVisible(FPrintButton, false);
    FAddEmployeesButton->setToolTip(QStringLiteral("Dodaje do listy pracowników z umową o pracę w miesiącu listy"));
    FRecalculateButton->setToolTip(QStringLiteral("Przelicza pozycje listy z aktualnych umów, nieobecności i wskaźników"));
    FApproveButton->setToolTip(QStringLiteral("Zatwierdza listę płac: jej wyniki idą do deklaracji i przelewów"));
    FUnapproveButton->setToolTip(QStringLiteral("Cofa zatwierdzenie, aby można było zmienić listę"));
    FPayslipButton->setToolTip(QStringLiteral("Podgląd i wydruk paska wypłaty zaznaczonego pracownika"));
    FPrintButton->setToolTip(QStringLiteral("Podgląd i wydruk listy płac"));

    AddGrid(FBody, FView, 300);
    // The columns keep the address of FItemNotes, so LoadItems may replace the contents of that
    // hash but the member itself must stay in place.
    SetGridColumns(FView, ItemColumns(&FItemNotes));
    FView->EmptyText = QStringLiteral("Brak pracowników na liście - dodaj ich przyciskiem „Dodaj pracowników”.");
    AttachListGestures(FView, [this] { UpdateControls(); }, [this] { EditItem(); });
    BindListKeys(FView, {.Add = FAddEmployeesButton, .Open = FEditItemButton, .Remove = FDeleteItemButton});
    FSummary = AddLabel(FBody, QString(), true);
    FIndicatorNotes = AddLabel(FBody, QString(), true);
    SetControlVisible(FIndicatorNotes, false);
    // Without the edit right there is no save button and FSaveButton stays unset, which is why
    // UpdateControls tests the pointer.
    if (FCanEdit)
        FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
            // The dialog closes only after a successful save; a refusal leaves it open with the
            // typed values and the message.
            if (Save())
                done(mrOk);
        });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    FNumber->setText(payroll.Number);
    FYear->setCurrentIndex(int(years.indexOf(QString::number(payroll.Year))));
    // Month 0 of a list without a period gives index -1, no selection, and is read back as 0.
    FMonth->setCurrentIndex(payroll.Month - 1);
    SetEditDate(FPaymentDate, payroll.PaymentDate);
    FAccidentRate->SetValue(payroll.AccidentRate);
    FDescription->setText(payroll.Description);
    // The period on display, which PeriodChanged needs to tell a proposed value from a typed one.
    // Set before the signals are connected.
    FShownYear = payroll.Year;
    FShownMonth = payroll.Month;
    // Connected after the header is filled, so that filling it does not count as a change of the
    // month and cannot replace stored values with proposals.
    connect(FYear, &QComboBox::currentIndexChanged, this, [this] { PeriodChanged(); });
    connect(FMonth, &QComboBox::currentIndexChanged, this, [this] { PeriodChanged(); });
    connect(FPaymentDate, &TAppDateEdit::DateEdited, this, [this] { UpdateTerms(); });
    // Also sets the buttons and the due dates for the first time, through UpdateControls.
    LoadItems(0);
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac."));
    else if (FPayroll.Status == prsApproved)
        SetStatus(QStringLiteral("Lista płac zatwierdzona - zmiany po cofnięciu zatwierdzenia."));
    // Items recalculated elsewhere (an item dialog, an absence) are read
    // again, and the due dates follow the payer's kind.
    AddDataChangeListener(this, {TAppDataKind::adkPayrolls, TAppDataKind::adkPayer},
                          [this](const TAppDataChange& change) {
                              // A write naming the lists it changed leaves the others as they were.
                              if (change.Kinds().Has(TAppDataKind::adkPayer) || change.Payrolls.Has(FPayroll.Id))
                                  ReloadStored();
                          });
    // The list's commands by Alt and a letter, as in the module windows.
    AssignButtonMnemonics(FBody);
}

// Takes only the status from storage and then reads the items again. A list never saved, or no
// longer found, keeps the status it had. Both print commands call this too, before they hand
// anything to the printout.
void TfrmPayroll::ReloadStored()
{
    TPayroll stored;
    // The header as typed stays, and so does the version it was read with,
    // so that a save over a list changed meanwhile is refused; the commands
    // follow the stored state.
    if (FPayroll.Id != 0 && FRepository->FindPayroll(FPayroll.Id, stored))
        FPayroll.Status = stored.Status;
    // Passing 0 keeps the focused item focused, if it still exists.
    LoadItems(0);
}

bool TfrmPayroll::Execute(TPayrollRepository* repository, const TCompany& company, TPayroll& payroll,
                          const TPayrollAccess& access, const TPayrollPrintProc& print,
                          const TPayslipPrintProc& payslip, const THasScheduleFunc& hasSchedule,
                          const TPayrollSentTransfersFunc& sentTransfers)
{
    auto dialog = std::make_unique<TfrmPayroll>(nullptr, repository, company, payroll, access);
    // These functions must be in place before exec(), as the window's commands use them. The two
    // print functions go through setters, which also refresh the buttons.
    dialog->HasSchedule = hasSchedule;
    dialog->SentTransfers = sentTransfers;
    dialog->SetPrintProc(print);
    dialog->SetPayslipProc(payslip);
    const bool ok = dialog->exec() == mrOk;
    // A cancelled dialog still returns true when the list has an Id: it may have been saved by
    // adding employees, or approved, before it was closed. Only a new list that was never stored
    // gives false and leaves `payroll` alone.
    if (!ok && dialog->Payroll().Id == 0)
        return false;
    payroll = dialog->Payroll();
    return true;
}

// The common gate of the commands that change the list. Unapprove cannot use it, since it needs
// the approved state that this excludes.
bool TfrmPayroll::CanChange() const { return FCanEdit && FPayroll.Status == prsDraft; }

TPayroll TfrmPayroll::ReadPayroll() const
{
    // Starts from the held record, so the Id, the status and other fields without a control are
    // kept.
    TPayroll p = FPayroll;
    p.CompanyId = FCompany.Id;
    p.Number = FNumber->text().trimmed();
    bool ok = false;
    const int year = FYear->currentText().toInt(&ok);
    p.Year = ok ? year : 0;
    // No selection is index -1 and gives month 0, just as an unreadable year gives 0;
    // PeriodChanged and the due dates treat both as not chosen.
    p.Month = FMonth->currentIndex() + 1;
    p.PaymentDate = GetEditDate(FPaymentDate);
    // An empty rate is read as zero, which stands for the value from the indicator.
    p.AccidentRate = FAccidentRate->CurrencyValue().value_or(Currency());
    p.Description = FDescription->text().trimmed();
    return p;
}

QString TfrmPayroll::TermsText() const
{
    // The payer settings are read on each call, so a changed payer kind shows in the due dates
    // without reopening the window.
    return PayrollTermsText(ReadPayroll(), FRepository->Persons().GetPayerSettings(FCompany.Id).PayerKind);
}

void TfrmPayroll::UpdateTerms() { FTerms->setText(TermsText()); }

void TfrmPayroll::PeriodChanged()
{
    const TPayroll typed = ReadPayroll();
    // Proposals are compared only when both the former and the new period are complete. Picking
    // the year of a blank list, with no month yet, only moves the remembered period.
    if (CanChange() && FShownYear > 0 && FShownMonth > 0 && typed.Year > 0 && typed.Month > 0) {
        // A field still holding the proposal of the month shown before was
        // not typed by the clerk: it takes the proposal of the new month.
        const TPayroll before = FRepository->NewPayroll(FCompany.Id, FShownYear, FShownMonth);
        const TPayroll after = FRepository->NewPayroll(FCompany.Id, typed.Year, typed.Month);
        if (typed.PaymentDate == before.PaymentDate)
            FPaymentDate->SetDate(after.PaymentDate);
        // Each field is judged by itself: a typed description stays while an untouched payment
        // date moves. The proposal is trimmed because ReadPayroll trims the typed text.
        if (typed.Description == before.Description.trimmed())
            FDescription->setText(after.Description);
        // Only a list not stored yet gets a new number; a saved one keeps its number when the
        // month changes.
        if (FPayroll.Id == 0 && typed.Number == before.Number.trimmed())
            FNumber->setText(after.Number);
    }
    // Updated even when no proposal was applied, so the next change is compared with the month now
    // on display.
    FShownYear = typed.Year;
    FShownMonth = typed.Month;
    UpdateTerms();
}

QString TfrmPayroll::SummaryText() const
{
    return ItemsSummaryText(FItems) + QStringLiteral(" Stan: ") +
           TPayrollStatusHelper::Caption(FPayroll.Status).toLower() + u'.';
}

void TfrmPayroll::SetPrintProc(const TPayrollPrintProc& value)
{
    FPrint = value;
    // The button's visibility depends on whether the function is set, so it is worked out again at
    // once.
    UpdateControls();
}

void TfrmPayroll::SetPayslipProc(const TPayslipPrintProc& value)
{
    FPayslip = value;
    UpdateControls();
}

void TfrmPayroll::LoadItems(qint32 selectId)
{
    // 0 means keep the current item. Its id is taken here, from the old FItems, because the next
    // step replaces them.
    if (selectId == 0) {
        const int index = SelectedItemIndex();
        selectId = index >= 0 ? FItems[index].Id : 0;
    }
    FItems = FPayroll.Id != 0 ? FRepository->GetItems(FPayroll.Id) : TPayrollItems();
    // Renewed before the grid is loaded, as the notes column reads this hash.
    FItemNotes = ItemNotes(FRepository, FItems);
    LoadGridRecords(FView, ItemColumns(&FItemNotes), FItems);
    if (selectId != 0) {
        // The item is found by id, since its row may have moved. If it is gone, no row is focused
        // here.
        const int index = TPayrollItemArrayHelper::IndexOfId(FItems, selectId);
        if (index >= 0)
            FView->FocusRecord(index);
    }
    FSummary->setText(SummaryText());
    const QStringList notes = TPayrollItemArrayHelper::IndicatorNotes(FItems);
    FIndicatorNotes->setText(notes.join(u'\n'));
    SetControlVisible(FIndicatorNotes, !notes.isEmpty());
    // Last, because the buttons depend on the new items and on the focused row.
    UpdateControls();
}

int TfrmPayroll::SelectedItemIndex() const
{
    const int record = FView->FocusedRecord();
    // A grid record number is used as an index into FItems, so the grid must be loaded from FItems
    // in the same order. Anything outside the range, such as no focus, becomes -1.
    return record >= 0 && record < FItems.size() ? record : -1;
}

bool TfrmPayroll::SelectItem(qint32 id)
{
    const int index = TPayrollItemArrayHelper::IndexOfId(FItems, id);
    if (index >= 0)
        FView->FocusRecord(index);
    UpdateControls();
    return index >= 0;
}

void TfrmPayroll::UpdateControls()
{
    // Works out every state afresh from the status, the rights and the selection. It must run
    // after each change of one of them.
    const bool change = CanChange();
    const bool selected = SelectedItemIndex() >= 0;
    for (QWidget* w : QList<QWidget*>{FNumber, FYear, FMonth, FPaymentDate, FAccidentRate, FDescription,
                                      FAddEmployeesButton})
        w->setEnabled(change);
    if (FSaveButton)
        FSaveButton->setEnabled(change);
    // Opening an item needs only a selection, so it stays possible on an approved list, while
    // deleting also needs a draft and the delete right.
    FEditItemButton->setEnabled(selected);
    FDeleteItemButton->setEnabled(change && selected && TPayrollAccessHelper::CanDeletePayrolls(FAccess));
    FRecalculateButton->setEnabled(change && !FItems.isEmpty());
    FApproveButton->setEnabled(change && !FItems.isEmpty());
    FUnapproveButton->setEnabled(FCanEdit && FPayroll.Status == prsApproved);
    const bool print = TPayrollAccessHelper::CanPrintPayrolls(FAccess);
    SetControlVisible(FPrintButton, bool(FPrint) && print);
    // The printout needs a stored list, the payslip below a selected item.
    FPrintButton->setEnabled(FPayroll.Id != 0);
    SetControlVisible(FPayslipButton, bool(FPayslip) && print);
    FPayslipButton->setEnabled(selected);
    UpdateTerms();
}

bool TfrmPayroll::Save()
{
    if (!CanChange())
        return false;
    // Works on a copy: a failed validation or a refused write leaves FPayroll as it was, and the
    // typed values stay in the controls.
    TPayroll payroll = ReadPayroll();
    const TPayrollValidationResult check = ValidatePayroll(payroll);
    if (!check.Valid) {
        SetStatus(check.Message, true);
        return false;
    }
    // Both exception types count as a refusal here; others pass on.
    if (!StoredOrRefused<EPayrollError, ECompanyError>([&] { FRepository->SavePayroll(payroll, FAccess.UserName); }))
        return false;
    // AddEmployees uses FPayroll.Id straight after this method, so the saved record must be taken
    // over before returning.
    FPayroll = payroll;
    SetTitle(QStringLiteral("Lista płac ") + FPayroll.Number,
             QStringLiteral("%1 (NIP %2)").arg(FCompany.ShortName, FCompany.FormattedNip()));
    LoadItems(0);
    // Sent after the window has reloaded itself, so listeners find it in its new state.
    NotifyDataChanged(TAppDataKind::adkPayrolls, this);
    return true;
}

bool TfrmPayroll::AddEmployees()
{
    // The header is saved first because the repository works on the stored list by its Id and
    // month. If adding then fails or is stopped, the list itself remains saved.
    if (!CanChange() || !Save())
        return false;
    int added = 0;
    try {
        // The first lambda hands the progress function to the repository, the second does the
        // work. A stop by the user arrives as EAppStopped and is reported apart from a refusal.
        RunWithAppProgress(this, QStringLiteral("Dodawanie pracowników do listy płac %1").arg(FPayroll.Number), true,
                           [this](TAppProgressFunc told) { FRepository->SetProgress(std::move(told)); },
                           [&] { added = FRepository->AddEmployees(FPayroll.Id); });
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    } catch (const EAppStopped&) {
        SetStatus(QStringLiteral("Przerwano dodawanie pracowników - lista płac %1 pozostała bez zmian.").arg(FPayroll.Number),
                  true);
        return false;
    }
    LoadItems(0);
    NotifyDataChanged(TAppDataKind::adkPayrolls, this);
    // Nobody to add is not an error, but the method still returns false, so true means the list
    // grew.
    if (added > 0)
        ReportDone(QStringLiteral("Dodano pracowników: %1.").arg(added));
    else
        SetStatus(QStringLiteral("Wszyscy pracownicy z umowami obejmującymi ") + TPayrollHelper::MonthText(FPayroll) +
                  QStringLiteral(" są już na liście."));
    return added > 0;
}

bool TfrmPayroll::EditItem()
{
    const int index = SelectedItemIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz pracownika na liście."), true);
        return false;
    }
    if (!ItemEditor)
        return false;
    // The editor gets a copy, so a cancelled edit does not touch the row on display.
    TPayrollItem item = FItems[index];
    const bool result = ItemEditor(item);
    // Read again whatever the result, so the grid shows the stored items even after a cancelled
    // edit. Other windows are told only when something was saved.
    LoadItems(item.Id);
    if (result)
        NotifyDataChanged(PersonsItemsChanged(FRepository, FCompany.Id, {item.PersonId}), this);
    return result;
}

bool TfrmPayroll::DeleteItem()
{
    const int index = SelectedItemIndex();
    if (!CanChange() || index < 0 || !Confirm)
        return false;
    // The missing right gets a message of its own, while the conditions above end the command
    // silently.
    if (!TPayrollAccessHelper::CanDeletePayrolls(FAccess)) {
        SetStatus(QString::fromUtf16(MissingDeleteRightText), true);
        return false;
    }
    // A copy, because LoadItems replaces FItems while the notification and the status text below
    // still need this person.
    const TPayrollItem item = FItems[index];
    if (!Confirm(QStringLiteral("Usunąć z listy pracownika %1?").arg(item.PersonName)))
        return false;
    try {
        FRepository->DeleteItem(item.Id);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    LoadItems(0);
    NotifyDataChanged(PersonsItemsChanged(FRepository, FCompany.Id, {item.PersonId}), this);
    SetStatus(QStringLiteral("Usunięto z listy: ") + item.PersonName + u'.');
    return true;
}

bool TfrmPayroll::Recalculate()
{
    if (!CanChange() || FPayroll.Id == 0)
        return false;
    try {
        // For a list whose money was sent, the recalculation runs twice: here as a trial that is
        // rolled back to compare the figures, then for real below. The trial can raise the same
        // EPayrollError, so it stands inside the try.
        if (!MayChangePaidList(*FRepository, FPayroll, SentTransfers, Confirm,
                               [&] { FRepository->RecalculatePayroll(FPayroll.Id); })) {
            SetStatus(PaidListKeptText(FPayroll), true);
            return false;
        }
        RunWithAppProgress(this, QStringLiteral("Przeliczanie listy płac %1").arg(FPayroll.Number), true, [this](TAppProgressFunc told) { FRepository->SetProgress(std::move(told)); },
                           [&] { FRepository->RecalculatePayroll(FPayroll.Id); });
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    } catch (const EAppStopped&) {
        SetStatus(QStringLiteral("Przerwano przeliczanie listy płac %1 - lista pozostała bez zmian.").arg(FPayroll.Number),
                  true);
        return false;
    }
    // Reached only after a completed recalculation; a refusal or a stop returns earlier and leaves
    // the grid as it was.
    LoadItems(0);
    NotifyDataChanged(TAppDataKind::adkPayrolls, this);
    SetStatus(QStringLiteral("Przeliczono listę płac ") + FPayroll.Number + u'.');
    return true;
}

bool TfrmPayroll::Approve()
{
    if (!CanChange() || FPayroll.Id == 0)
        return false;
    try {
        // The question of missing indicators comes first and uses the items already loaded, so it
        // costs no read. Only then is the approval itself tried against a list already paid. The
        // clerk may thus see two questions, and a "no" to either leaves the list a draft.
        if (!MayApproveWithMissingIndicators(*FRepository, FPayroll, Confirm, &FItems)) {
            SetStatus(MissingIndicatorsKeptText(FPayroll), true);
            return false;
        }
        // Approval goes through the same trial as a recalculation: if it would alter the amounts
        // of a paid list, the clerk decides.
        if (!MayChangePaidList(*FRepository, FPayroll, SentTransfers, Confirm,
                               [&] { FRepository->ApprovePayroll(FPayroll.Id, FAccess.UserName); })) {
            SetStatus(PaidListKeptText(FPayroll), true);
            return false;
        }
        RunWithAppProgress(this, QStringLiteral("Zatwierdzanie listy płac %1").arg(FPayroll.Number), true, [this](TAppProgressFunc told) { FRepository->SetProgress(std::move(told)); },
                           [&] { FRepository->ApprovePayroll(FPayroll.Id, FAccess.UserName); });
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    } catch (const EAppStopped&) {
        SetStatus(QStringLiteral("Przerwano zatwierdzanie listy płac %1 - lista pozostała bez zmian.").arg(FPayroll.Number),
                  true);
        return false;
    }
    // The record is read back because CanChange, the summary and the buttons test the status held
    // in FPayroll, which the repository changed only in storage. It must precede LoadItems, which
    // refreshes them.
    FRepository->FindPayroll(FPayroll.Id, FPayroll);
    LoadItems(0);
    NotifyDataChanged(PayrollStatusChanged(FRepository, FPayroll), this);
    SetStatus(QStringLiteral("Zatwierdzono listę płac ") + FPayroll.Number + u'.');
    return true;
}

bool TfrmPayroll::Unapprove()
{
    // Only an approved list can be reopened, and without a way to ask, nothing is done.
    if (!FCanEdit || FPayroll.Status != prsApproved || !Confirm)
        return false;
    // SentTransfers goes into the question, so the clerk can be told about money already sent
    // before deciding.
    if (!Confirm(UnapproveQuestion(FPayroll, SentTransfers)))
        return false;
    try {
        // Runs under a plain wait cursor without a progress window, so there is no stop to handle
        // here.
        const TAppWaitCursor wait;
        FRepository->UnapprovePayroll(FPayroll.Id, FAccess.UserName);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    // As after an approval, the status must be read back before the items are loaded and the
    // buttons set.
    FRepository->FindPayroll(FPayroll.Id, FPayroll);
    LoadItems(0);
    NotifyDataChanged(PayrollStatusChanged(FRepository, FPayroll), this);
    SetStatus(QStringLiteral("Cofnięto zatwierdzenie listy płac ") + FPayroll.Number + u'.');
    return true;
}

bool TfrmPayroll::PrintPayroll()
{
    if (!FPrint || FPayroll.Id == 0)
        return false;
    if (!TPayrollAccessHelper::CanPrintPayrolls(FAccess)) {
        SetStatus(TPayrollAccessHelper::PayrollPrintRefusal(QStringLiteral("Lista płac")), true);
        return false;
    }
    // The printout reads the stored list; the grid follows it.
    const QStringList shown = GridTexts(FView);
    // Kept before ReloadStored overwrites it, to tell afterwards whether another user changed the
    // status.
    const TPayrollStatus shownStatus = FPayroll.Status;
    ReloadStored();
    // The texts on display are compared, so a change counts when the clerk could see it. Changed
    // items take precedence over a changed status in the message, and printing goes on in both
    // cases.
    const bool itemsChanged = GridTexts(FView) != shown;
    if (itemsChanged)
        SetStatus(QStringLiteral("Pozycje listy płac zmieniły się od wyświetlenia - okno i wydruk pokazują ich stan "
                                 "bieżący."));
    else if (FPayroll.Status != shownStatus)
        SetStatus(QStringLiteral("Lista płac %1 zmieniła się od wyświetlenia - okno i wydruk pokazują jej stan bieżący.")
                      .arg(FPayroll.Number));
    // Changed on another workstation, which tells this program nothing: the
    // other windows showing the list read what the printout read.
    if (itemsChanged || FPayroll.Status != shownStatus)
        NotifyDataChanged(TAppDataKind::adkPayrolls, this);
    FPrint(FPayroll);
    return true;
}

bool TfrmPayroll::PrintPayslip()
{
    const int index = SelectedItemIndex();
    // No payslip function or no selected item ends the command silently; a missing print right
    // below is explained.
    if (!FPayslip || index < 0)
        return false;
    if (!TPayrollAccessHelper::CanPrintPayrolls(FAccess)) {
        SetStatus(TPayrollAccessHelper::PayrollPrintRefusal(QStringLiteral("Pasek wypłaty")), true);
        return false;
    }
    // A copy, because the reload below may replace FItems, and the message about a removed item
    // still needs the name.
    const TPayrollItem shown = FItems[index];
    TPayrollItem stored;
    // The first function reads this one item again, the second reloads the whole window and tells
    // where the item now stands.
    const TStoredNow state = ReadFocusedAgain(
        FView, index, [&] { return FRepository->FindItem(shown.Id, stored); },
        [&] {
            ReloadStored();
            return TPayrollItemArrayHelper::IndexOfId(FItems, shown.Id);
        });
    // The row is looked up anew: if the item was at index 3 and an earlier one was deleted
    // elsewhere, it now stands at 2, and the old index would print another person's payslip.
    const int now = TPayrollItemArrayHelper::IndexOfId(FItems, shown.Id);
    if (state == TStoredNow::Gone || now < 0) {
        SetStatus(QStringLiteral("Pozycji %1 już nie ma na liście - usunięto ją w innym oknie albo na innym "
                                 "stanowisku.")
                      .arg(shown.PersonName),
                  true);
        return false;
    }
    if (state == TStoredNow::Changed)
        SetStatus(QStringLiteral("Pozycja %1 zmieniła się od wyświetlenia - lista i pasek wypłaty pokazują jej stan "
                                 "bieżący.")
                      .arg(shown.PersonName));
    // Hands over the item from the reloaded list, not the copy taken before, so the payslip agrees
    // with the grid.
    FPayslip(FItems[now]);
    return true;
}

void TfrmPayroll::showEvent(QShowEvent* e)
{
    TAppCodeForm::showEvent(e);
    KeepUngrouped(FView);
}
