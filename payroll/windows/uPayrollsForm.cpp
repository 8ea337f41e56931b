// The list of the company's payroll lists with their totals.
#include "payroll/windows/uPayrollsForm.h"
#include "base/uPolishText.h"
#include "payroll/windows/uPayrollNotices.h"

#include "domain/uMoney.h"
#include "payroll/windows/uPaidListQuestion.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppDateRange.h"
#include "ui/uAppDialog.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppProgress.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The one definition of the grid's columns, used both to set up the view and to load its records,
// so headers and values cannot get out of step. It is built on the first call and shared by
// reference afterwards.
const TAppGridColumns<TPayroll>& PayrollColumns()
{
    static const TAppGridColumns<TPayroll> columns = [] {
        const QString money = QStringLiteral(",0.00");
        TAppGridColumns<TPayroll> c;
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, &TPayroll::Id, {.Hidden = true})
            .Add(QStringLiteral("Numer"), TAppValueType::String, &TPayroll::Number, {.Width = 90})
            .Add(QStringLiteral("Za miesiąc"), TAppValueType::Date,
                 [](const TPayroll& p) {
                     // The month is given as the date of its first day, so it can be sorted and
                     // formatted as a date: year 2024 and month 3 become 1 March 2024. A year or
                     // month out of range gives an empty value instead of an invalid date.
                     return p.Year > 0 && p.Month >= 1 && p.Month <= 12 ? QVariant(QDate(p.Year, p.Month, 1)) : QVariant();
                 },
                 {.Width = 90, .Kind = TAppColumnKind::Month})
            .Add(QStringLiteral("Wypłata"), TAppValueType::Date, &TPayroll::PaymentDate, {.Width = 90})
            .Add(QStringLiteral("Opis"), TAppValueType::String, &TPayroll::Description, {.Width = 220})
            .Add(QStringLiteral("Pracowników"), TAppValueType::Integer, &TPayroll::ItemCount, {.Width = 80})
            .Add(QStringLiteral("Brutto"), TAppValueType::Currency, &TPayroll::Gross, {.Width = 100, .Format = money})
            .Add(QStringLiteral("Do wypłaty"), TAppValueType::Currency, &TPayroll::Net, {.Width = 100, .Format = money})
            .Add(QStringLiteral("Zaliczki PIT"), TAppValueType::Currency, &TPayroll::Tax, {.Width = 100, .Format = money})
            .Add(QStringLiteral("Składki ZUS"), TAppValueType::Currency, &TPayroll::ZusTotal,
                 {.Width = 100, .Format = money})
            .Add(QStringLiteral("Stan"), TAppValueType::String,
                 [](const TPayroll& p) { return TPayrollStatusHelper::Caption(p.Status); }, {.Width = 100});
        return c;
    }();
    return columns;
}

}  // namespace

// Puts what `sent` reports about transfers before the question, parted by a blank line. An unset
// function or an empty answer leaves the plain question.
QString UnapproveQuestion(const TPayroll& payroll, const TPayrollSentTransfersFunc& sent)
{
    // Money already sent stays sent: the clerk decides knowing it.
    const QString question = QStringLiteral("Cofnąć zatwierdzenie listy płac %1?").arg(payroll.Number);
    const QString transfers = sent ? sent(payroll) : QString();
    return transfers.isEmpty() ? question : transfers + QStringLiteral("\n\n") + question;
}

// Sets up the repository, rights and replaceable procedures first, then the controls, and loads
// the lists last, because loading writes to the grid, the summary and the buttons. An invalid
// `today` is replaced by the system date, which the date filter and new lists then use.
TfrmPayrolls::TfrmPayrolls(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                           const TPayrollAccess& access, const QDate& today)
    : TAppCodeForm(owner, QStringLiteral("Listy płac"),
                   QStringLiteral("%1 (NIP %2)").arg(company.ShortName, company.FormattedNip()))
{
    if (!repository)
        throw Exception(QStringLiteral("Okno list płac wymaga repozytorium kadr i płac."));
    setObjectName(QStringLiteral("frmPayrolls"));
    FRepository = repository;
    FCompany = company;
    FAccess = access;
    FToday = today.isValid() ? today : QDate::currentDate();
    FCanEdit = TPayrollAccessHelper::CanEditPayrolls(access);
    // The procedures are read when the dialog opens, so that those set after
    // the window was made reach it.
    Editor = [this](TPayroll& payroll) {
        return TfrmPayroll::Execute(FRepository, FCompany, payroll, FAccess, FPrint, PayslipProc, HasSchedule,
                                    SentTransfers);
    };
    // The leading :: picks the global function; without it the name would mean the member being
    // assigned here. Replacing the member lets a caller answer the questions without a dialog.
    Confirm = [](const QString& question) { return ::Confirm(question, QStringLiteral("Listy płac"), false); };
    resize(1200, 600);

    TAppLayoutGroup* buttons = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    FAddButton = AddButton(buttons, QStringLiteral("Nowa lista"), TAppIcon::aiAdd, [this] { AddPayroll(0, 0); });
    FOpenButton = AddButton(buttons, QStringLiteral("Otwórz"), TAppIcon::aiEdit, [this] { OpenPayroll(); });
    FDeleteButton = AddButton(buttons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeletePayroll(); });
    FApproveButton = AddButton(buttons, QStringLiteral("Zatwierdź"), TAppIcon::aiOk, [this] { ApprovePayroll(); });
    FUnapproveButton =
        AddButton(buttons, QStringLiteral("Cofnij zatwierdzenie"), TAppIcon::aiCancel, [this] { UnapprovePayroll(); });
    FPrintButton = AddButton(buttons, QStringLiteral("Drukuj listę"), TAppIcon::aiPrint, [this] { PrintPayroll(); });
    // Hidden until SetPrintProc supplies a procedure, since the window cannot print by itself.
    SetControlVisible(FPrintButton, false);
    AddButton(buttons, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadPayrolls(0); });

    TAppLayoutGroup* filter = TAppDateRangeFilter::AddPanel(FBody);
    FDates = new TAppDateRangeFilter(this, filter, QStringLiteral("Dzień wypłaty:"), TAppDateRangePreset::drpThisYear,
                                     QStringList(), FToday);
    AddGrid(FBody, FView, 360);
    SetGridColumns(FView, PayrollColumns());
    FView->EmptyText = QStringLiteral("Brak list płac w wybranym okresie - dodaj listę przyciskiem „Nowa lista”.");
    AttachListGestures(FView, [this] { UpdateControls(); }, [this] { OpenPayroll(); });
    BindListKeys(FView, {.Add = FAddButton, .Open = FOpenButton, .Remove = FDeleteButton});
    FGridSearch = new TAppGridSearch(this, filter, {FView}, 200);
    FSummary = AddLabel(FBody, QString(), true);
    // Connected after the grid and the summary exist, because LoadPayrolls writes to both. The
    // first load is therefore called explicitly below.
    FDates->OnChange = [this] { LoadPayrolls(0); };
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac."));
    LoadPayrolls(0);
    // Lists the program recalculated or approved elsewhere (an absence, the
    // list dialog, an import) are read again; so are the due dates, which
    // follow the payer's kind in the payer settings.
    AddDataChangeListener(this, {TAppDataKind::adkPayrolls, TAppDataKind::adkPayer},
                          [this](const TAppDataChange& change) { ReloadChanged(change); });
}

// The button shows when there is a procedure and the user may print. An empty procedure hides it
// again.
void TfrmPayrolls::SetPrintProc(const TPayrollPrintProc& value)
{
    FPrint = value;
    SetControlVisible(FPrintButton, bool(FPrint) && TPayrollAccessHelper::CanPrintPayrolls(FAccess));
    UpdateControls();
}

// Reads the lists of the chosen pay day range and shows them. An id selects that list afterwards;
// zero keeps the current selection.
void TfrmPayrolls::LoadPayrolls(qint32 selectId)
{
    // The selection is turned into an id before FItems is replaced, because the focused row number
    // refers to the old list and may mean another payroll in the new one.
    if (selectId == 0) {
        const int index = SelectedIndex();
        selectId = index >= 0 ? FItems[index].Id : 0;
    }
    const TAppDateRange range = FDates->Range();
    FItems = FRepository->GetPayrolls(FCompany.Id, range.DateFrom, range.DateTo);
    // Counts full reads of the range; the row by row refresh in ReloadChanged does not raise it.
    ++FWholeReads;
    ShowPayrolls(selectId);
}

// Refreshes just the lists named in the change, reading them one by one, and falls back to a full
// read when the order or the set of rows could differ. The patched copy replaces FItems at the
// end, in one step.
void TfrmPayrolls::ReloadChanged(const TAppDataChange& change)
{
    if (change.Payrolls.IsAny() || change.Kinds().Has(TAppDataKind::adkPayer)) {
        LoadPayrolls(0);
        return;
    }
    // Remembered by id, since removing rows below shifts the indexes.
    const int selected = SelectedIndex();
    const qint32 selectId = selected >= 0 ? FItems[selected].Id : 0;
    const TAppDateRange range = FDates->Range();
    // Both ends belong to the range, and an unset end leaves that side open: with a start of 1
    // March and no end, 1 March and any later pay day pass.
    const auto inRange = [&](const TPayroll& l) {
        return (!range.DateFrom.isValid() || l.PaymentDate >= range.DateFrom) &&
               (!range.DateTo.isValid() || l.PaymentDate <= range.DateTo);
    };
    // Work goes on in a copy. A fallback to LoadPayrolls inside the loop still needs FItems as the
    // grid shows it, to find the selected list.
    TPayrolls items = FItems;
    for (const qint32 id : change.Payrolls.Keys()) {
        const int index = TPayrollArrayHelper::IndexOfId(items, id);
        TPayroll fresh;
        // A list that belongs to another company counts as not found, so a change there does not
        // add a row here.
        const bool found = FRepository->FindPayroll(id, fresh) && fresh.CompanyId == FCompany.Id;
        if (index < 0) {
            // A list new to the window takes its place among the others.
            if (found && inRange(fresh)) {
                // A full read puts the new list in the repository's order. Leaving early loses
                // nothing, because that read covers the remaining ids too.
                LoadPayrolls(0);
                return;
            }
            continue;
        }
        if (!found) {
            // Deleted since it was shown. Later ids look up their index afresh, so the shift does
            // no harm.
            items.removeAt(index);
            continue;
        }
        // A list moved to another month or pay day moves in the order too.
        const TPayroll& shown = items[index];
        // With year, month and pay day unchanged the list keeps its place and stays in the range,
        // so its row can be replaced where it is.
        if (fresh.Year != shown.Year || fresh.Month != shown.Month || fresh.PaymentDate != shown.PaymentDate) {
            LoadPayrolls(0);
            return;
        }
        items[index] = fresh;
    }
    FItems = std::move(items);
    ShowPayrolls(selectId);
}

// Brings the grid, the selection, the summary and the buttons in line with FItems; whoever changes
// FItems has to call it. An id of zero, or one no longer in the list, asks for no focus.
void TfrmPayrolls::ShowPayrolls(qint32 selectId)
{
    LoadGridRecords(FView, PayrollColumns(), FItems);
    if (selectId != 0) {
        const int index = TPayrollArrayHelper::IndexOfId(FItems, selectId);
        if (index >= 0)
            FView->FocusRecord(index);
    }
    FSummary->setText(SummaryText());
    UpdateControls();
    // "Zatwierdzono listę płac …" stays only while the list reads so: one
    // withdrawn on another workstation meanwhile reads "Robocza" now.
    if (FStateStatusId != 0 && StatusText() == FStateStatus) {
        // Reached just when the status line still holds the remembered text, so a newer message is
        // not wiped. A list that dropped out of the range clears the text too, as its state can no
        // longer be confirmed.
        const int index = TPayrollArrayHelper::IndexOfId(FItems, FStateStatusId);
        if (index < 0 || FItems[index].Status != FStateStatusState) {
            SetStatus(QString());
            FStateStatusId = 0;
        }
    }
}

// Shows a message about a list's state and remembers the list and state it was true for, so that
// ShowPayrolls can withdraw it later. Call it after LoadPayrolls: the state is taken from FItems,
// while `payroll` is usually a copy from before the change. After an approval that copy still says
// draft, and the message would vanish at the next refresh.
void TfrmPayrolls::SetStateStatus(const TPayroll& payroll, const QString& text)
{
    SetStatus(text);
    FStateStatus = text;
    FStateStatusId = payroll.Id;
    const int index = TPayrollArrayHelper::IndexOfId(FItems, payroll.Id);
    FStateStatusState = index >= 0 ? FItems[index].Status : payroll.Status;
}

// Gives -1 when no row is focused or when the focused row lies outside FItems; callers take that
// as no selection.
int TfrmPayrolls::SelectedIndex() const
{
    const int record = FView->FocusedRecord();
    if (record < 0 || record >= FItems.size())
        return -1;
    return TPayrollArrayHelper::IndexOfId(FItems, FItems[record].Id);
}

// Returns false when the list is outside the chosen range, and leaves the selection as it was; it
// does not widen the filter.
bool TfrmPayrolls::SelectPayroll(qint32 id)
{
    const int index = TPayrollArrayHelper::IndexOfId(FItems, id);
    if (index >= 0)
        FView->FocusRecord(index);
    UpdateControls();
    return index >= 0;
}

// Adds up the lists shown, not the company's whole history, and appends the payment terms of the
// selected one. The payer's settings are read on every call with a selection, so changed settings
// show without reopening the window.
QString TfrmPayrolls::SummaryText() const
{
    Currency gross, net, tax, zus;
    int drafts = 0;
    for (const TPayroll& p : FItems) {
        gross += p.Gross;
        net += p.Net;
        tax += p.Tax;
        zus += p.ZusTotal;
        drafts += p.Status == prsDraft ? 1 : 0;
    }
    // The first three values are filled one by one, the four amounts in one call. The noun follows
    // the Polish count: 1 lista, 2 listy, 5 list.
    QString text = QStringLiteral("%1 %2 (w tym roboczych: %3); brutto %4; do wypłaty %5; zaliczki PIT %6; składki ZUS %7.")
                       .arg(FItems.size())
                       .arg(PolishCountWord(FItems.size(), u"lista", u"listy", u"list"))
                       .arg(drafts)
                       .arg(FormatMoney(gross), FormatMoney(net), FormatMoney(tax), FormatMoney(zus));
    const int index = SelectedIndex();
    if (index >= 0)
        text += u' ' + PayrollTermsText(FItems[index], FRepository->Persons().GetPayerSettings(FCompany.Id).PayerKind);
    return text;
}

// Drafts can be deleted and approved, approved lists can be withdrawn, and approval also needs at
// least one item. Opening needs no edit right, as the dialog gets the access rights itself. The
// command methods can be called without the buttons, so they check the rights again.
void TfrmPayrolls::UpdateControls()
{
    const int index = SelectedIndex();
    const bool draft = index >= 0 && FItems[index].Status == prsDraft;
    FAddButton->setEnabled(FCanEdit);
    FOpenButton->setEnabled(index >= 0);
    FDeleteButton->setEnabled(FCanEdit && TPayrollAccessHelper::CanDeletePayrolls(FAccess) && draft);
    FApproveButton->setEnabled(FCanEdit && draft && FItems[index].ItemCount > 0);
    FUnapproveButton->setEnabled(FCanEdit && index >= 0 && FItems[index].Status == prsApproved);
    FPrintButton->setEnabled(index >= 0);
    FSummary->setText(SummaryText());
}

// A year or month of zero means that of FToday. The editor works on the record by reference, and
// the list counts as added when it returns true and the record has received an id.
bool TfrmPayrolls::AddPayroll(int year, int month)
{
    if (!FCanEdit || !Editor)
        return false;
    TPayroll payroll = FRepository->NewPayroll(FCompany.Id, year ? year : FToday.year(), month ? month : FToday.month());
    const bool added = Editor(payroll) && payroll.Id != 0;
    // A new list with a pay day outside the filter would be saved yet invisible, so the filter is
    // opened to all dates before the reload.
    if (added && !FDates->Range().Contains(payroll.PaymentDate))
        FDates->SetPreset(TAppDateRangePreset::drpAll);
    // Runs after a cancelled dialog as well; the id is then expected to be zero, which keeps the
    // old selection.
    LoadPayrolls(payroll.Id);
    if (added)
        SetStatus(QStringLiteral("Zapisano listę płac ") + payroll.Number + u'.');
    return added;
}

bool TfrmPayrolls::OpenPayroll()
{
    const int index = SelectedIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz listę płac."), true);
        return false;
    }
    if (!Editor)
        return false;
    // The editor gets a copy, so FItems and the grid stay in step while the dialog is open.
    TPayroll payroll = FItems[index];
    const bool result = Editor(payroll);
    // Reads again whatever the dialog returned, so the row shows the stored state even when the
    // result is false.
    LoadPayrolls(payroll.Id);
    return result;
}

// Checks the rights and the selection, asks, deletes, then reloads and tells other windows.
// Whether the list may be deleted is left to the repository, whose refusal arrives as
// EPayrollError and goes to the status line.
bool TfrmPayrolls::DeletePayroll()
{
    const int index = SelectedIndex();
    if (!FCanEdit || !TPayrollAccessHelper::CanDeletePayrolls(FAccess) || index < 0 || !Confirm)
        return false;
    // A copy, because the reload below replaces FItems while the number is still needed for the
    // message.
    const TPayroll payroll = FItems[index];
    if (!Confirm(QStringLiteral("Usunąć listę płac %1 (%2) z pozycjami?")
                     .arg(payroll.Number, TPayrollHelper::MonthText(payroll))))
        return false;
    try {
        FRepository->DeletePayroll(payroll.Id);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    // The selected id is the one just deleted, so the reload finds no row to focus for it.
    LoadPayrolls(0);
    NotifyDataChanged(TAppDataKind::adkPayrolls, this);
    SetStatus(QStringLiteral("Usunięto listę płac ") + payroll.Number + u'.');
    return true;
}

// Puts up to two questions before the approval, one about missing indicators and one about a list
// already paid. A refusal leaves its reason in the status line and returns false. The approval
// then runs with a progress window that can be stopped.
bool TfrmPayrolls::ApprovePayroll()
{
    const int index = SelectedIndex();
    if (!FCanEdit || index < 0)
        return false;
    const TPayroll payroll = FItems[index];
    // The questions stand inside the try as well, because they use the repository and can fail
    // with the same EPayrollError.
    try {
        if (!MayApproveWithMissingIndicators(*FRepository, payroll, Confirm)) {
            SetStatus(MissingIndicatorsKeptText(payroll), true);
            return false;
        }
        // A list paid already and changed since its approval was withdrawn.
        if (!MayChangePaidList(*FRepository, payroll, SentTransfers, Confirm,
                               [&] { FRepository->ApprovePayroll(payroll.Id, FAccess.UserName); })) {
            SetStatus(PaidListKeptText(payroll), true);
            return false;
        }
        // The first function hands the progress callback to the repository, the second does the
        // work. Stopping surfaces as EAppStopped, caught below apart from the repository's
        // refusals.
        RunWithAppProgress(this, QStringLiteral("Zatwierdzanie listy płac %1").arg(payroll.Number), true,
                           [this](TAppProgressFunc told) { FRepository->SetProgress(std::move(told)); },
                           [&] { FRepository->ApprovePayroll(payroll.Id, FAccess.UserName); });
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    } catch (const EAppStopped&) {
        SetStatus(QStringLiteral("Przerwano zatwierdzanie listy płac %1 - lista pozostała bez zmian.").arg(payroll.Number),
                  true);
        return false;
    }
    // This order matters: the reload brings the new state into FItems, other windows are told, and
    // SetStateStatus then remembers the state just read.
    LoadPayrolls(payroll.Id);
    NotifyDataChanged(PayrollStatusChanged(FRepository, payroll), this);
    SetStateStatus(payroll, QStringLiteral("Zatwierdzono listę płac ") + payroll.Number + u'.');
    return true;
}

// Asks first, naming transfers already sent when SentTransfers reports some. Without a Confirm
// procedure nothing is withdrawn, as the question could not be put.
bool TfrmPayrolls::UnapprovePayroll()
{
    const int index = SelectedIndex();
    if (!FCanEdit || index < 0 || !Confirm)
        return false;
    const TPayroll payroll = FItems[index];
    if (!Confirm(UnapproveQuestion(payroll, SentTransfers)))
        return false;
    try {
        // The wait cursor lives as long as the try block, so it covers the repository call and is
        // gone before an error or the reload is shown.
        const TAppWaitCursor wait;
        FRepository->UnapprovePayroll(payroll.Id, FAccess.UserName);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    LoadPayrolls(payroll.Id);
    NotifyDataChanged(PayrollStatusChanged(FRepository, payroll), this);
    SetStateStatus(payroll, QStringLiteral("Cofnięto zatwierdzenie listy płac ") + payroll.Number + u'.');
    return true;
}

// Compares the selected list with the stored one before printing, and refuses when it is gone. The
// refusal for a missing right comes before the check of the selection, so the user learns the real
// reason even with no row selected.
bool TfrmPayrolls::PrintPayroll()
{
    const int index = SelectedIndex();
    if (!FPrint)
        return false;
    if (!TPayrollAccessHelper::CanPrintPayrolls(FAccess)) {
        SetStatus(TPayrollAccessHelper::PayrollPrintRefusal(QStringLiteral("Lista płac")), true);
        return false;
    }
    if (index < 0)
        return false;
    // The printout is of the list as stored now; the window reads it again
    // too and says so when it changed since it was shown.
    const TPayroll shown = FItems[index];
    TPayroll stored;
    // The first function reads the stored record, the second reloads the window and returns the
    // list's new row, or a negative index when it is no longer shown.
    const TStoredNow state = ReadFocusedAgain(
        FView, index, [&] { return FRepository->FindPayroll(shown.Id, stored); },
        [&] {
            LoadPayrolls(shown.Id);
            return TPayrollArrayHelper::IndexOfId(FItems, shown.Id);
        });
    if (state == TStoredNow::Gone) {
        SetStatus(QStringLiteral("Listy płac %1 już nie ma - usunięto ją w innym oknie albo na innym stanowisku.")
                      .arg(shown.Number),
                  true);
        return false;
    }
    if (state == TStoredNow::Changed)
        SetStatus(QStringLiteral("Lista płac %1 zmieniła się od wyświetlenia - okno i wydruk pokazują jej stan bieżący.")
                      .arg(stored.Number));
    // The row is looked up again because the reload may have moved it. If a new pay day took the
    // list out of the chosen range, the freshly read record is printed instead.
    const int now = TPayrollArrayHelper::IndexOfId(FItems, shown.Id);
    FPrint(now >= 0 ? FItems[now] : stored);
    return true;
}
