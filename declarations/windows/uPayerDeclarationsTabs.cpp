// The "Przelewy" and "e-Deklaracje" tabs of the payer's window.

#include "declarations/windows/uPayerDeclarationsForm.h"

#include "base/uPolishText.h"

#include "base/uException.h"
#include "domain/uMoney.h"
#include "domain/uPayrollItem.h"
#include "ui/uAppBusyCall.h"
#include "ui/uAppGridSearch.h"

#include <QRegularExpression>
#include <QSet>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

// "Przelewy" -----------------------------------------------------------------

void TfrmPayerDeclarations::BuildPaymentsTab(TAppLayoutGroup* tabs)
{
    TAppLayoutGroup* tab = AddGroup(tabs, QStringLiteral("Przelewy"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* bar = AddPanel(tab, TAppLayoutDirection::ldHorizontal);
    // The tab opens on the month before today, and the year is taken from the same date: on 15
    // January 2025 this gives 1 December 2024, so the combos start at 2024 and December.
    const QDate previous = QDate(FToday.year(), FToday.month(), 1).addMonths(-1);
    FPaymentYear = AddYearCombo(bar, QStringLiteral("Rok:"), previous.year());
    FPaymentMonth = AddMonthCombo(bar, previous.month());
    FPaymentButton = AddButton(bar, QStringLiteral("Utwórz przelewy robocze"), TAppIcon::aiAdd, [this] { CreatePayments(); });
    AddButton(bar, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { ReloadAll(); });
    AddGrid(tab, FPaymentView, 320);
    BindListKeys(FPaymentView, {});
    FPaymentSearch = new TAppGridSearch(this, bar, {FPaymentView}, 200);
    // The columns stand in the order in which PaymentRows lists its cells, from the ordinal number
    // to the state. A column added or moved here needs the same change there, or values land under
    // the wrong caption.
    AddGridColumn(FPaymentView, QStringLiteral("Lp."), TAppValueType::Integer, 0, true);
    AddGridColumn(FPaymentView, QStringLiteral("Rodzaj"), TAppValueType::String, 150);
    AddGridColumn(FPaymentView, QStringLiteral("Odbiorca"), TAppValueType::String, 200);
    AddGridColumn(FPaymentView, QStringLiteral("Rachunek"), TAppValueType::String, 220);
    SetCurrencyColumn(AddGridColumn(FPaymentView, QStringLiteral("Kwota"), TAppValueType::Currency, 100), QStringLiteral(",0.00"));
    AddDateColumn(FPaymentView, QStringLiteral("Termin"), 90);
    AddGridColumn(FPaymentView, QStringLiteral("Tytuł"), TAppValueType::String, 260);
    AddGridColumn(FPaymentView, QStringLiteral("Stan"), TAppValueType::String, 260);
    FPaymentSummary = AddLabel(tab, QString(), true);
    FPaymentSummary->setWordWrap(true);
}

// Moves the tab to another month from code. The month counts from 1, while the combo's index
// counts from 0.
void TfrmPayerDeclarations::SetPaymentPeriod(int year, int month)
{
    // The signals of both combos stay blocked until the method ends, so nothing connected to them
    // runs for a half-set period, such as the new year with the old month. The list is read once,
    // by the direct call below.
    const QSignalBlocker a(FPaymentYear), b(FPaymentMonth);
    SelectYear(FPaymentYear, year);
    FPaymentMonth->setCurrentIndex(month - 1);
    LoadPayments();
}

// Reads the owner's own contribution data for the month, which PaymentsNow hands on to the payment
// reader. The result is the empty record when the host gave no reader, when the payer is not a
// natural person, or when the read ends in EPayerKeduError. Other exceptions pass to the caller.
TPayerOwnerZus TfrmPayerDeclarations::OwnerData(int year, int month, bool showErrors)
{
    if (!OwnerZus)
        return {};
    try {
        if (!KeduPayerIsNaturalPerson(FCompany))
            return {};
        return OwnerZus(year, month);
    } catch (const EPayerKeduError& e) {
        // The month's payments are still listed, without the owner's part:
        // never with a record that stopped half-way through its read.
        if (showErrors)
            SetStatus(e.message(), true);
        return {};
    }
}

namespace {

// What the payment's transfers hold.
Currency TransferredFor(const TPayerPayment& p, const TPayerPaymentTotals& transferred)
{
    // Totals are kept under upper-case keys, so the payment's key is turned to upper case before
    // the lookup. A key with no entry gives a zero amount, which the callers take as nothing
    // transferred yet.
    return transferred.value(p.Key.toUpper());
}

}  // namespace

// Tells whether the transfers cover the whole amount due. It reads FTransferred, so it answers for
// the totals last given to ShowPayments. For 500 due, 500 or 600 sent gives true and 300 gives
// false. The first condition keeps a payment of zero with nothing sent from counting as created.
bool TfrmPayerDeclarations::IsPaymentCreated(const TPayerPayment& payment) const
{
    const Currency sent = TransferredFor(payment, FTransferred);
    return sent > Currency() && sent >= payment.Amount;
}

// Gives the amount already held by transfers, by upper-case payment key. The host's totals are
// preferred, because they alone can show a part payment or an excess.
TPayerPaymentTotals TfrmPayerDeclarations::TransferredNow(const TPayerPaymentArray& payments) const
{
    if (PaymentTotals)
        return PaymentTotals();
    TPayerPaymentTotals transferred;
    if (!PaymentKeys)
        return transferred;
    // With keys alone the host tells that a transfer exists but not its amount. The payment then
    // counts as covered by exactly what is due now, so no top-up or excess comes out of this
    // branch.
    const QStringList keys = PaymentKeys();
    for (const TPayerPayment& p : payments)
        if (keys.contains(p.Key, Qt::CaseInsensitive))
            transferred.insert(p.Key.toUpper(), p.Amount);
    return transferred;
}

// Reads the period chosen in the combos and shows it. The owner's data come first because the
// payments are read with them, and the payments come before the totals because TransferredNow may
// need their keys.
void TfrmPayerDeclarations::LoadPayments()
{
    const int year = ComboYear(FPaymentYear);
    const int month = FPaymentMonth->currentIndex() + 1;
    const TPayerOwnerZus owner = OwnerData(year, month, true);
    const TPayerPaymentArray payments = PaymentsNow(year, month, owner);
    ShowPayments(payments, TransferredNow(payments), year, month);
}

// Joins the payments due in the month with those that exist only as transfers already made. Both
// LoadPayments and CreatePayments read through this method, so their lists are built alike and can
// be compared.
TPayerPaymentArray TfrmPayerDeclarations::PaymentsNow(int year, int month, const TPayerOwnerZus& owner) const
{
    TPayerPaymentArray payments = ReadPayments ? ReadPayments(year, month, owner) : TPayerPaymentArray();
    if (!SentPayments)
        return payments;
    // Keys are gathered in upper case, so a sent payment whose key differs only in letter case is
    // not listed a second time beside the one still due.
    QSet<QString> keys;
    for (const TPayerPayment& p : payments)
        keys.insert(p.Key.toUpper());
    // Money that left for a payment the month no longer has (its list went
    // back to a draft): nothing is due, all of it is an excess.
    for (TPayerPayment sent : SentPayments(year, month)) {
        if (keys.contains(sent.Key.toUpper()))
            continue;
        // With nothing due, PaymentRows gets a negative rest. If the transfers hold 300, the rest
        // is -300 and the state reports an excess of 300, followed by the problem text set below.
        sent.Amount = Currency();
        // The account column of a tax transfer shows the tax number instead of an account, so an
        // empty one is filled with the payer's own.
        if (sent.IsTaxTransfer() && sent.TaxNip.isEmpty())
            sent.TaxNip = FCompany.Nip;
        sent.Problem = QStringLiteral("płatności już nie ma w tym miesiącu");
        payments.append(sent);
    }
    return payments;
}

// Builds the grid's rows and the summary without touching the window. That lets CreatePayments
// build them again from fresh data and compare them with the rows on the screen.
TPayerTabRows TfrmPayerDeclarations::PaymentRows(const TPayerPaymentArray& payments,
                                                const TPayerPaymentTotals& transferred) const
{
    TPayerTabRows rows;
    Currency sum;
    int toCreate = 0;
    for (int i = 0; i < payments.size(); ++i) {
        const TPayerPayment& p = payments[i];
        // A payment is compared with what its transfers hold: the amount due
        // may have changed after they were made, even sent to the bank (an
        // approval withdrawn and given again).
        const Currency sent = TransferredFor(p, transferred);
        // The sign of the rest decides the state. For 1000 due, 1000 sent leaves 0 and the
        // transfer is created, 1200 leaves -200 and is an excess, 400 leaves 600 to top up.
        const Currency rest = p.Amount - sent;
        sum += p.Amount;
        // Top-ups count here too: a payment of 1000 with 400 sent is still one transfer to create.
        if (p.CanTransfer() && rest > Currency())
            ++toCreate;
        // The order of the cases matters. An excess is reported even when the payment has a
        // problem, and the problem is added to its text. A problem in turn hides the top-up and
        // to-create texts, which would otherwise invite the clerk to an action.
        QString state;
        if (sent > Currency() && rest == Currency())
            state = QStringLiteral("przelew utworzony");
        else if (sent > Currency() && rest < Currency())
            state = QStringLiteral("przelewy przekraczają należność o %1 (razem %2)%3")
                        .arg(FormatMoney(-rest), FormatMoney(sent),
                             p.Problem.isEmpty() ? QString() : QStringLiteral(" - ") + p.Problem);
        else if (!p.Problem.isEmpty())
            state = p.Problem;
        else if (sent > Currency())
            state = QStringLiteral("do dopłaty %1 (przelewy: %2)").arg(FormatMoney(rest), FormatMoney(sent));
        else
            state = QStringLiteral("do utworzenia");
        // A missing due date becomes an empty QVariant instead of an invalid date. The address,
        // tax period and tax form have no column in the grid, so they are joined and passed beside
        // the cells.
        rows.Add(p.Key,
                 {i + 1, TPayerPaymentKindHelper::Caption(p.Kind), p.RecipientName,
                  p.IsTaxTransfer() ? QStringLiteral("mikrorachunek podatkowy (NIP %1)").arg(p.TaxNip) : p.Account,
                  AmountCell(p.Amount), p.DueDate.isValid() ? QVariant(p.DueDate) : QVariant(), p.Title, state},
                 QStringList{p.RecipientAddress1, p.RecipientAddress2, p.TaxPeriod, p.TaxForm}.join(u'|'));
    }
    rows.Summary = QStringLiteral("Płatności: %1 na %2; do utworzenia przelewów roboczych: %3.%4")
                       .arg(payments.size())
                       .arg(FormatMoney(sum))
                       .arg(toCreate)
                       .arg(CreatePayment ? QStringLiteral(" Przelewy eksportuje się do banku w oknie „Przelewy”.")
                                          : QStringLiteral(" Przelewy niedostępne w programie - zestawienie płatności."));
    return rows;
}

// Shows the payments and keeps what they were made of: the list, the totals, the period and the
// rows. CreatePayments later takes its period and its comparison from these fields and not from
// the combos, which may have moved since.
void TfrmPayerDeclarations::ShowPayments(const TPayerPaymentArray& payments, const TPayerPaymentTotals& transferred,
                                         int year, int month)
{
    FStale[ptPayments] = false;
    FPayments = payments;
    // This must be set before the loop below, because IsPaymentCreated reads the totals from this
    // field.
    FTransferred = transferred;
    FPaymentShownYear = year;
    FPaymentShownMonth = month;
    ShowTabRows(FPaymentView, FPaymentSummary, FPaymentRows, PaymentRows(payments, transferred));
    bool toCreate = false;
    for (const TPayerPayment& p : payments)
        toCreate = toCreate || (p.CanTransfer() && !IsPaymentCreated(p));
    // The button needs the edit right, a host that can create transfers, and at least one payment
    // that can be transferred and is not yet covered. CreatePayments checks the first two again.
    SetControlEnabled(FPaymentButton, FCanEdit && CreatePayment && toCreate);
}

// Creates the missing transfers and top-ups for the shown month and returns how many were made.
// Everything is read again first, and nothing is written unless the fresh rows equal the shown
// ones.
int TfrmPayerDeclarations::CreatePayments()
{
    if (!FCanEdit || !CreatePayment)
        return 0;
    // The transfers are made of the month's payments as stored now, and of
    // the transfers made so far (in any window or workstation), only when
    // that is what the tab shows.
    const int year = FPaymentShownYear, month = FPaymentShownMonth;
    // A failed owner read gives the empty record here without a message. If the rows differ
    // because of that, the comparison below stops the command.
    const TPayerOwnerZus owner = OwnerData(year, month, false);
    const TPayerPaymentArray payments = PaymentsNow(year, month, owner);
    const TPayerPaymentTotals transferred = TransferredNow(payments);
    // On a difference the fresh data are shown and the clerk is asked to repeat the command, so
    // the next click works on rows that were on the screen.
    if (PaymentRows(payments, transferred) != FPaymentRows) {
        ShowPayments(payments, transferred, year, month);
        SetStatus(ChangedSinceShownText(QStringLiteral("Płatności za ") + MonthYearText(year, month),
                                        QStringLiteral("utwórz przelewy robocze")),
                  true);
        return 0;
    }
    // A payment its transfers do not cover whole gets the rest: the host
    // makes the top-up of what they hold when it writes.
    int count = 0, topUps = 0;
    for (const TPayerPayment& p : payments) {
        const Currency sent = TransferredFor(p, transferred);
        // Skips payments that cannot be transferred and those already covered. A payment of zero
        // is skipped as well, since even nothing sent is not less than zero.
        if (!p.CanTransfer() || sent >= p.Amount)
            continue;
        try {
            CreatePayment(p);
        } catch (const std::exception& e) {
            // The first failure ends the loop, and transfers made before it stay. The list is read
            // again before the message is set, because LoadPayments can put its own error in the
            // status and would replace this one.
            LoadPayments();
            SetStatus(QStringLiteral("Nie utworzono przelewu (%1, %2): %3")
                          .arg(TPayerPaymentKindHelper::Caption(p.Kind), p.RecipientName, ExceptionMessage(e)),
                      true);
            // Other windows are told only when at least one transfer was made before the failure.
            if (count > 0)
                TellOtherWindows(TAppDataKind::adkTransfers);
            return count;
        }
        ++count;
        // A payment that already had some money sent is a top-up. It is counted in both numbers,
        // so the message can say how many of all the transfers were top-ups.
        if (sent > Currency())
            ++topUps;
    }
    LoadPayments();
    SetStatus(topUps > 0 ? QStringLiteral("Utworzono przelewy robocze: %1, w tym dopłaty: %2.").arg(count).arg(topUps)
                         : QStringLiteral("Utworzono przelewy robocze: %1.").arg(count));
    if (count > 0)
        TellOtherWindows(TAppDataKind::adkTransfers);
    return count;
}

// "e-Deklaracje" -----------------------------------------------------------

void TfrmPayerDeclarations::BuildSendsTab(TAppLayoutGroup* tabs)
{
    TAppLayoutGroup* tab = AddGroup(tabs, QStringLiteral("e-Deklaracje"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* bar = AddPanel(tab, TAppLayoutDirection::ldHorizontal);
    // The tab opens on the year before today's. This is the year the declaration is for, and
    // LoadSends passes it to the repository as the filter.
    FSendYear = AddYearCombo(bar, QStringLiteral("Rok deklaracji:"), FToday.year() - 1);
    FUpoButton = AddButton(bar, QStringLiteral("Pobierz stan i UPO"), TAppIcon::aiDownload, [this] { RequestSelectedUpo(); });
    FSaveUpoButton = AddButton(bar, QStringLiteral("Zapisz UPO..."), TAppIcon::aiSave, [this] { SaveSelectedUpo(); });
    AddGrid(tab, FSendView, 320);
    BindListKeys(FSendView, {});
    FSendSearch = new TAppGridSearch(this, bar, {FSendView}, 200);
    // LoadSends fills these columns by number, 0 to 9, and the two UPO commands read the id of the
    // chosen sending from column 0. The order here and the numbers there must change together.
    AddGridColumn(FSendView, QStringLiteral("Id"), TAppValueType::Integer, 0, true);
    AddGridColumn(FSendView, QStringLiteral("Dokument"), TAppValueType::String, 80);
    AddGridColumn(FSendView, QStringLiteral("Rok"), TAppValueType::Integer, 60);
    AddGridColumn(FSendView, QStringLiteral("Osoba"), TAppValueType::String, 180);
    AddGridColumn(FSendView, QStringLiteral("Korekta"), TAppValueType::String, 60);
    AddGridColumn(FSendView, QStringLiteral("Bramka"), TAppValueType::String, 70);
    AddGridColumn(FSendView, QStringLiteral("Numer referencyjny"), TAppValueType::String, 220);
    AddGridColumn(FSendView, QStringLiteral("Stan"), TAppValueType::String, 260);
    AddDateTimeColumn(FSendView, QStringLiteral("Wysłano"), 130);
    AddGridColumn(FSendView, QStringLiteral("Wysłał"), TAppValueType::String, 100);
    QLabel* info = AddLabel(tab, QStringLiteral("Wysyłka do e-Deklaracji: podpis kwalifikowany albo dane autoryzujące. "
                                                "Stan i UPO pobierz przyciskiem „Pobierz stan i UPO”."),
                            true);
    info->setWordWrap(true);
}

// Sending needs both the user's right and a send function from the host.
bool TfrmPayerDeclarations::CanSendDocuments() const
{
    return TCivilContractAccessHelper::CanSendDeclarations(FAccess) && FSendDocument;
}

// The check for the commands themselves, so that they do not depend on a button being disabled. It
// differs from CanSendDocuments in telling the clerk why nothing happened.
bool TfrmPayerDeclarations::MaySend()
{
    if (CanSendDocuments())
        return true;
    SetStatus(QStringLiteral("Wysyłka wymaga prawa „Wysyłka” do deklaracji płatnika."), true);
    return false;
}

void TfrmPayerDeclarations::SetSendDocument(TPayerSendDocumentFunc value)
{
    FSendDocument = std::move(value);
    // The send buttons' visibility depends on the function just stored, so they are set again at
    // once.
    UpdateSendControls();
}

void TfrmPayerDeclarations::UpdateSendControls()
{
    // Fetching the state needs the right and its own host function. It does not need the send
    // function, so sendings made earlier can still be followed up where new ones cannot be made.
    SetControlEnabled(FUpoButton, TCivilContractAccessHelper::CanSendDeclarations(FAccess) && RequestUpo);
    for (QPushButton* b : {FSendPit4RButton, FSendPit8ARButton, FSendPit11Button}) {
        // Without a send function the buttons disappear. With one but without the right they stay
        // visible and disabled.
        SetControlVisible(b, bool(FSendDocument));
        SetControlEnabled(b, CanSendDocuments());
    }
}

// Reads the payer's sendings for the chosen year and fills the grid. Without a repository the list
// is simply empty. It also runs after a sending and after a UPO request, which change what is
// stored.
void TfrmPayerDeclarations::LoadSends()
{
    FStale[ptSends] = false;
    FSends = SendRepository ? SendRepository->GetSends(FCompany.Id, ComboYear(FSendYear)) : TPayerSends();
    FSendView->BeginUpdate();
    SetGridRowCount(FSendView, int(FSends.size()));
    for (int i = 0; i < FSends.size(); ++i) {
        const TPayerSend& s = FSends[i];
        SetGridValue(FSendView, i, 0, s.Id);
        SetGridValue(FSendView, i, 1, s.Document);
        SetGridValue(FSendView, i, 2, s.Year);
        SetGridValue(FSendView, i, 3, s.PersonName);
        SetGridValue(FSendView, i, 4, s.Correction ? QStringLiteral("tak") : QString());
        SetGridValue(FSendView, i, 5, s.Environment);
        SetGridValue(FSendView, i, 6, s.ReferenceId);
        SetGridValue(FSendView, i, 7, TPayerSendHelper::StatusText(s));
        SetGridValue(FSendView, i, 8, s.SentAt);
        SetGridValue(FSendView, i, 9, s.SentBy);
    }
    FSendView->EndUpdate();
    UpdateSendControls();
}

// Asks the gateway for the state of the focused sending and shows the result. Returns what the
// host's request returned, or false when it could not be made.
bool TfrmPayerDeclarations::RequestSelectedUpo()
{
    // The request rewrites the stored state of a sending: the send right,
    // checked here and not only by the button.
    if (!TCivilContractAccessHelper::CanSendDeclarations(FAccess)) {
        SetStatus(QStringLiteral("Pobranie stanu i UPO wymaga prawa „Wysyłka” do deklaracji płatnika."), true);
        return false;
    }
    // An id of 0 stands for no focused row, so there is nothing to ask about.
    const int id = FocusedGridInteger(FSendView, 0);
    if (id == 0 || !RequestUpo || !SendRepository)
        return false;
    TPayerSend send;
    if (!SendRepository->FindSend(id, send))
        return false;
    // The reference is copied: the window may be freed while the call waits.
    const TPayerRequestUpoFunc request = RequestUpo;
    bool result = false;
    // The lambda works on local variables only and not on the window's members. When the call
    // returns false the method leaves at once, without touching the window.
    if (!TAppBusyCall::RunRefusing<EPayerSendError>(this, QStringLiteral("Pobieranie stanu i UPO z bramki e-Deklaracje…"),
                                                    [&] { result = request(send); }))
        return false;
    // Filling the grid again can lose the focused row, so the clerk is put back on the same
    // sending by its id.
    LoadSends();    LocateGridValue(FSendView, id, 0);
    // The record is read a second time because the request may have changed the stored state, and
    // the copy in hand was read before it. A rejected or unknown state is shown as an error.
    if (result && SendRepository->FindSend(id, send))
        SetStatus(QStringLiteral("%1 za %2 r.: %3").arg(send.Document).arg(send.Year).arg(EndSentence(TPayerSendHelper::StatusText(send))),
                  TPayerSendHelper::IsRejected(send) || TPayerSendHelper::IsUnknown(send));
    return result;
}

// Saves the receipt of the focused sending. Returns true only when SaveXml gives back a file name.
bool TfrmPayerDeclarations::SaveSelectedUpo()
{
    const int id = FocusedGridInteger(FSendView, 0);
    if (id == 0 || !SendRepository)
        return false;
    TPayerSend send;
    if (!SendRepository->FindSend(id, send))
        return false;
    // Both conditions are needed, as the state alone does not prove that the receipt's text is
    // stored. For a PIT-11 of 2024 with reference ab/12 the proposed name is
    // UPO_PIT-11_2024_ab_12.xml. The reference is copied before the replacement, which works in
    // place.
    if (TPayerSendHelper::IsAccepted(send) && !send.Upo.isEmpty())
        // The reference number is the server's text: only letters, digits and "-" reach the proposed name.
        return !SaveXml(QStringLiteral("UPO_%1_%2_%3.xml").arg(send.Document).arg(send.Year).arg(QString(send.ReferenceId).replace(QRegularExpression(QStringLiteral("[^0-9A-Za-z-]")), QStringLiteral("_"))), send.Upo)
                    .isEmpty();
    SetStatus(QStringLiteral("UPO jest dostępne dla dokumentu przyjętego - pobierz stan i UPO."), true);
    return false;
}
