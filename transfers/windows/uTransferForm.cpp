/*
 * Edits one transfer in a dialog and stores it through the service. Initialize copies the transfer
 * into FTransfer and fills the controls; GetTransfer goes the other way, laying the controls over
 * a copy of FTransfer so that values without a control survive. Edits to the texts and combos
 * refresh the bank title and the white-list label, except while FLoading is set. FChecked
 * remembers the account and NIP that the latest white-list result belongs to, and the label drops
 * that result once either differs. Save checks the amount texts first, then validates the whole
 * transfer, and only then calls the service.
 */
#include "transfers/windows/uTransferForm.h"
#include "base/uDateTexts.h"

#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <memory>

namespace {

// Tells whether a white-list result for one transfer still holds for the other. Both sides are
// normalised first, so only a difference that survives normalising counts; the amount plays no
// part.
bool SameAccountAndNip(const TTransfer& a, const TTransfer& b)
{
    return NormalizeAccountNumber(a.RecipientAccount) == NormalizeAccountNumber(b.RecipientAccount) &&
           NormalizeNip(a.RecipientNip) == NormalizeNip(b.RecipientNip);
}

// Two fields on one row of their group.
void PairRow(TAppLayoutGroup* group, QWidget* first, QWidget* second)
{
    auto* row = new TAppLayoutGroup(group, TAppLayoutDirection::ldHorizontal);
    row->SetFrameVisible(false);
    const QList<TAppLayoutItem*> items = group->Items();
    // The place of the first field is read before the fields move into the row, so that the row
    // can take over that place in the group. If the field is not found, -1 is passed on.
    int position = int(items.indexOf(LayoutItemOf(first)));
    group->AddChild(row, TAppAlignHorz::ahClient, TAppAlignVert::avTop, position < 0 ? -1 : position);
    for (QWidget* w : {first, second})
        if (TAppLayoutItem* item = LayoutItemOf(w))
            row->AddChild(item, TAppAlignHorz::ahLeft, TAppAlignVert::avCenter);
}

}  // namespace

TfrmTransfer::TfrmTransfer(QWidget* owner) : TTransferCodeForm(owner, QStringLiteral("Przelew"))
{
    InitializeAppUi();
    setObjectName(QStringLiteral("frmTransfer"));
    TAppLayoutGroup* columns = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    TAppLayoutGroup* left = AddPanel(columns, TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* right = AddPanel(columns, TAppLayoutDirection::ldVertical);

    TAppLayoutGroup* transfer = AddGroup(left, QStringLiteral("Przelew"), TAppLayoutDirection::ldVertical);
    QStringList kinds;
    // The combo rows follow the enum values, because Initialize uses the kind as a row number and
    // GetTransfer casts the row back. A new kind must keep the values running from 0 without gaps,
    // and the upper bound here and in GetTransfer must follow it.
    for (int k = tkStandard; k <= tkTax; ++k)
        kinds << TTransferKindHelper::Caption(TTransferKind(k));
    cbKind = AddCombo(transfer, QStringLiteral("Rodzaj:"), kinds);
    cbAccount = AddCombo(transfer, QStringLiteral("Z rachunku:"), {});
    deExecution = AddDate(transfer, QStringLiteral("Data realizacji:"));
    deExecution->SetRequired(true);
    deExecution->setFixedWidth(130);
    edAmount = AddText(transfer, QStringLiteral("Kwota (PLN):"), 20);
    edAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edAmount->setToolTip(QStringLiteral("Kwota w złotych, np. 1234,56"));
    PairRow(transfer, deExecution, edAmount);

    TAppLayoutGroup* recipient = AddGroup(left, QStringLiteral("Odbiorca"), TAppLayoutDirection::ldVertical);
    edRecipientName = AddText(recipient, QStringLiteral("Nazwa:"), 70);
    edAddress1 = AddText(recipient, QStringLiteral("Adres:"), 35);
    edAddress2 = AddText(recipient, QStringLiteral("Kod, miejscowość:"), 35);
    edNip = AddText(recipient, QStringLiteral("NIP:"), 13);
    edNip->setToolTip(QStringLiteral("NIP odbiorcy - wymagany przy podzielonej płatności i sprawdzeniu białej listy"));
    edRecipientAccount = AddText(recipient, QStringLiteral("Rachunek:"), 40);
    edRecipientAccount->setToolTip(QStringLiteral("Numer rachunku NRB (26 cyfr) lub IBAN PL"));
    btnSelectRecipient = AddButton(recipient, QStringLiteral("Wybierz z kontrahentów"), TAppIcon::aiContractor,
                                   [this] { SelectRecipient(); });
    if (TAppLayoutItem* item = LayoutItemOf(btnSelectRecipient))
        item->SetAlignHorz(TAppAlignHorz::ahRight);

    TAppLayoutGroup* title = AddGroup(right, QStringLiteral("Tytuł"), TAppLayoutDirection::ldVertical);
    edTitle = AddText(title, QStringLiteral("Tytuł:"), 140);
    lblFullTitle = AddLabel(title, QString(), false);
    lblFullTitle->setWordWrap(true);
    edNotes = AddText(title, QStringLiteral("Uwagi:"), 250);

    FSplitGroup = AddGroup(right, QStringLiteral("Podzielona płatność (MPP)"), TAppLayoutDirection::ldVertical);
    edInvoice = AddText(FSplitGroup, QStringLiteral("Numer faktury:"), 35);
    edVat = AddText(FSplitGroup, QStringLiteral("Kwota VAT:"), 20);
    edVat->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PairRow(FSplitGroup, edInvoice, edVat);

    FTaxGroup = AddGroup(right, QStringLiteral("Przelew do urzędu skarbowego"), TAppLayoutDirection::ldVertical);
    QStringList types;
    // Rows stand in the order of TaxIdentifierTypes, which is how a row number is turned back into
    // a code.
    for (const QString& code : TaxIdentifierTypes())
        types << TaxIdentifierTypeCaption(code);
    cbTaxIdType = AddCombo(FTaxGroup, QStringLiteral("Typ identyfikatora:"), types);
    edTaxId = AddText(FTaxGroup, QStringLiteral("Identyfikator:"), 14);
    PairRow(FTaxGroup, cbTaxIdType, edTaxId);
    edTaxPeriod = AddText(FTaxGroup, QStringLiteral("Okres:"), 7);
    edTaxPeriod->setToolTip(QStringLiteral("Okres: RR + R (rok) / P (półrocze) / K (kwartał) / M (miesiąc) / D "
                                           "(dekada) / J (dzień), np. 26M10, 26K03, 26R"));
    edTaxForm = AddText(FTaxGroup, QStringLiteral("Symbol formularza:"), 7);
    edTaxForm->setToolTip(QStringLiteral("Symbol formularza lub płatności, np. VAT-7, PIT-5L, PIT-36L, PPL, CIT-8"));
    PairRow(FTaxGroup, edTaxPeriod, edTaxForm);
    edTaxObligation = AddText(FTaxGroup, QStringLiteral("Identyfikacja zobowiązania:"), 21);
    // textEdited comes only from the user's typing, not from setText, so the handler does not call
    // itself. setText moves the caret to the end, hence the restore: typing m after the 26 in 2610
    // gives 26m10 with the caret at 3, setText would leave it at 5, and it is put back to 3.
    for (QLineEdit* upper : {edTaxPeriod, edTaxForm})
        connect(upper, &QLineEdit::textEdited, upper, [upper](const QString& text) {
            const int caret = upper->cursorPosition();
            upper->setText(text.toUpper());
            upper->setCursorPosition(caret);
        });

    FWhiteListGroup = AddGroup(right, QStringLiteral("Biała lista"), TAppLayoutDirection::ldHorizontal);
    lblWhiteList = AddLabel(FWhiteListGroup, QString(), false);
    lblWhiteList->setWordWrap(true);
    btnCheckWhiteList = AddButton(FWhiteListGroup, QStringLiteral("Sprawdź na białej liście"), TAppIcon::aiVerify,
                                  [this] { CheckWhiteList(); });

    // The dialog closes only after a successful save; a refusal leaves it open with the reason in
    // the status line.
    btnSave = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        if (Save())
            done(mrOk);
    });
    btnSave->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    // UpdateKind has no FLoading check of its own, so the check stands here. Initialize calls the
    // three updates itself once the controls are filled.
    connect(cbKind, &QComboBox::currentIndexChanged, this, [this] {
        if (FLoading)
            return;
        UpdateKind();
        UpdateFullTitle();
        UpdateWhiteListInfo();
    });
    connect(cbAccount, &QComboBox::currentIndexChanged, this, [this] { EditChange(); });
    connect(cbTaxIdType, &QComboBox::currentIndexChanged, this, [this] { EditChange(); });
    // textChanged also fires for setText, so code that fills these fields has to set FLoading
    // around it.
    for (QLineEdit* e : {edAmount, edRecipientName, edAddress1, edAddress2, edNip, edRecipientAccount, edTitle,
                         edInvoice, edVat, edTaxId, edTaxPeriod, edTaxForm, edTaxObligation})
        connect(e, &QLineEdit::textChanged, this, [this] { EditChange(); });
    // The label colours are picked from the theme at the moment of painting, so a theme change has
    // to paint them again.
    AddThemeListener(this, [this] {
        RepaintStatus();
        UpdateWhiteListInfo();
        UpdateFullTitle();
    });
    ClearStatus();
    resize(960, 600);
    setMinimumSize(860, 520);
    ScaleForm(this);
}

TfrmTransfer::~TfrmTransfer() = default;

bool TfrmTransfer::Execute(TTransferService* service, TTransfer& transfer, bool readOnly,
                           TTransferSelectRecipientFunc selectRecipient)
{
    InitializeAppUi();
    auto form = std::make_unique<TfrmTransfer>();
    form->Initialize(service, transfer, readOnly, std::move(selectRecipient));
    if (form->exec() != mrOk)
        return false;
    // The caller's transfer is written only here, so after a cancel or a refused save it is
    // unchanged.
    transfer = form->FTransfer;
    return true;
}

void TfrmTransfer::Initialize(TTransferService* service, const TTransfer& transfer, bool readOnly,
                              TTransferSelectRecipientFunc selectRecipient)
{
    FService = service;
    FTransfer = transfer;
    // A white-list result stored with the transfer counts as the latest check until the account or
    // NIP is edited.
    FChecked = transfer;
    // A transfer that is no longer editable opens as a preview even if the caller asked for
    // editing.
    FReadOnly = readOnly || !transfer.IsEditable();
    FSelectRecipient = std::move(selectRecipient);
    // Each setter below may fire a change signal, and a refresh in between would read half-filled
    // controls through GetTransfer.
    FLoading = true;
    // Needs FService and FTransfer, both set above.
    FillAccounts();
    cbKind->setCurrentIndex(int(transfer.Kind));
    deExecution->SetDate(transfer.ExecutionDate.isValid() ? transfer.ExecutionDate : QDate::currentDate());
    edAmount->setText(FormatAmountText(transfer.Amount));
    edRecipientName->setText(transfer.RecipientName);
    edAddress1->setText(transfer.RecipientAddress1);
    edAddress2->setText(transfer.RecipientAddress2);
    edNip->setText(transfer.RecipientNip);
    edRecipientAccount->setText(FormatAccountNumber(NormalizeAccountNumber(transfer.RecipientAccount)));
    edTitle->setText(transfer.Title);
    edInvoice->setText(transfer.InvoiceNumber);
    edVat->setText(FormatAmountText(transfer.VatAmount));
    cbTaxIdType->setCurrentIndex(0);
    // An empty or unknown code gives -1 and leaves the first row selected, so GetTransfer then
    // returns the first type.
    const int type = int(TaxIdentifierTypes().indexOf(transfer.TaxIdentifierType));
    if (type >= 0)
        cbTaxIdType->setCurrentIndex(type);
    edTaxId->setText(transfer.TaxIdentifier);
    edTaxPeriod->setText(transfer.TaxPeriod);
    edTaxForm->setText(transfer.TaxForm);
    edTaxObligation->setText(transfer.TaxObligationId);
    edNotes->setText(transfer.Notes);
    FLoading = false;

    SubtitleLabel()->setText(transfer.Id != 0 ? QStringLiteral("Przelew nr %1 - %2")
                                                    .arg(transfer.Id)
                                                    .arg(TTransferStatusHelper::Caption(transfer.Status))
                                              : QStringLiteral("Nowy przelew"));
    SetControlVisible(btnSelectRecipient, bool(FSelectRecipient));
    for (QWidget* w : std::initializer_list<QWidget*>{cbKind, cbAccount, deExecution, edAmount, edRecipientName,
                                                      edAddress1, edAddress2, edNip, edRecipientAccount,
                                                      btnSelectRecipient, edTitle, edInvoice, edVat, cbTaxIdType,
                                                      edTaxId, edTaxPeriod, edTaxForm, edTaxObligation, edNotes,
                                                      btnSave})
        w->setEnabled(!FReadOnly);
    // Set apart from the other controls because the check also needs a service.
    btnCheckWhiteList->setEnabled(!FReadOnly && FService);
    // These run after FLoading is cleared, since UpdateFullTitle does nothing while it is set and
    // the signal handlers were silent during filling.
    UpdateKind();
    UpdateWhiteListInfo();
    UpdateFullTitle();
    if (FReadOnly && FService)
        SetStatus(QStringLiteral("Przelew w stanie \"%1\" - tylko podgląd.")
                      .arg(TTransferStatusHelper::Caption(transfer.Status)),
                  false);
}

// Offers the active accounts, plus the one the transfer already uses even if it is inactive, so
// that an older transfer still shows its payer.
void TfrmTransfer::FillAccounts()
{
    FAccounts.clear();
    cbAccount->clear();
    if (FService) {
        for (const TCompanyBankAccount& a : FService->Repository()->GetAccounts(FTransfer.CompanyId, false))
            if (a.Active || a.Id == FTransfer.CompanyAccountId) {
                // The list and the combo grow together; GetTransfer relies on row n being
                // FAccounts[n].
                FAccounts.append(a);
                cbAccount->addItem(a.DisplayText() + (a.Active ? QString() : QStringLiteral(" - nieaktywny")));
            }
    }
    int index = IndexOfAccount(FAccounts, FTransfer.CompanyAccountId);
    // Only a new transfer gets the first account as a proposal. A stored one whose account is gone
    // stays without a selection, so that another payer is not put in unnoticed.
    if (index < 0 && !FAccounts.isEmpty() && FTransfer.Id == 0)
        index = 0;
    // Needed for -1 too, because a combo selects its first row by itself when items are added to
    // an empty one.
    cbAccount->setCurrentIndex(index);
}

bool TfrmTransfer::TryParseAmount(const QString& text, Currency& amount)
{
    // Cleared first, so every refusal leaves 0 in the caller's variable.
    amount = Currency();
    // The rule of every number field: a third decimal is refused, never
    // rounded away in silence.
    const std::optional<Currency> parsed = ReadNumberText(text, 2);
    // The limits themselves are refused: 9999999999999,99 is within range, 10000000000000 is not.
    if (!parsed || *parsed >= Currency::fromInt(10000000000000LL) || *parsed <= -Currency::fromInt(10000000000000LL))
        return false;
    amount = *parsed;
    return true;
}

QString TfrmTransfer::FormatAmountText(Currency amount)
{
    // Zero is shown as an empty field, so a new transfer does not open with an amount already
    // typed in.
    return amount.isZero() ? QString() : SplitPaymentAmountText(amount);
}

TTransfer TfrmTransfer::GetTransfer() const
{
    // Starting from FTransfer keeps what has no control here, such as Id, CompanyId, ContractorId
    // and the white-list result.
    TTransfer t = FTransfer;
    const int kind = cbKind->currentIndex();
    // No selection (-1) counts as a standard transfer; UpdateKind treats it the same way.
    t.Kind = kind >= 0 && kind <= int(tkTax) ? TTransferKind(kind) : tkStandard;
    const int account = cbAccount->currentIndex();
    if (account >= 0 && account < FAccounts.size()) {
        t.CompanyAccountId = FAccounts[account].Id;
        t.PayerAccount = FAccounts[account].AccountNumber;
    } else {
        // Without a selected account the payer is emptied, so the account from FTransfer does not
        // slip back in.
        t.CompanyAccountId = 0;
        t.PayerAccount.clear();
    }
    t.ExecutionDate = deExecution->Date();
    // The results are ignored on purpose of display: an unreadable text counts as 0 here, which is
    // why Save tests the texts before it calls this.
    TryParseAmount(edAmount->text(), t.Amount);
    TryParseAmount(edVat->text(), t.VatAmount);
    t.RecipientName = edRecipientName->text();
    t.RecipientAddress1 = edAddress1->text();
    t.RecipientAddress2 = edAddress2->text();
    t.RecipientNip = edNip->text();
    t.RecipientAccount = edRecipientAccount->text();
    t.Title = edTitle->text();
    t.InvoiceNumber = edInvoice->text();
    t.TaxIdentifier = edTaxId->text();
    t.TaxPeriod = edTaxPeriod->text();
    t.TaxForm = edTaxForm->text();
    t.TaxObligationId = edTaxObligation->text();
    t.Notes = edNotes->text();
    const int type = cbTaxIdType->currentIndex();
    t.TaxIdentifierType = type >= 0 && type < TaxIdentifierTypes().size() ? TaxIdentifierTypes()[type] : QString();
    return t.Normalized();
}

void TfrmTransfer::UpdateKind()
{
    const int kind = std::max(0, cbKind->currentIndex());
    // Hiding a group clears nothing in it; GetTransfer still reads the hidden fields and leaves
    // the rest to Normalized.
    SetControlVisible(FSplitGroup, kind == tkSplitPayment);
    SetControlVisible(FTaxGroup, kind == tkTax);
    SetControlVisible(FWhiteListGroup, kind != tkTax);
    if (TAppLayoutItem* item = LayoutItemOf(edTitle))
        item->SetCaption(kind == tkStandard ? QStringLiteral("Tytuł:") : QStringLiteral("Opis (TXT):"));
}

void TfrmTransfer::UpdateFullTitle()
{
    if (FLoading)
        return;
    // The title is taken from the whole transfer, not from the title field alone, so the count
    // covers the text as it is built for the bank.
    const QString title = GetTransfer().FullTitle();
    // The title is filled in last, because a percent sign with a digit inside it would otherwise
    // be taken for a placeholder by a later arg call.
    lblFullTitle->setText(QStringLiteral("Tytuł dla banku (%1/%2): %3")
                              .arg(title.size())
                              .arg(140)
                              .arg(title.isEmpty() ? QStringLiteral("-") : title));
    // A title of 140 characters is still shown in the normal colour, one of 141 in the error
    // colour.
    PaintLabel(lblFullTitle, title.size() > 140 ? ErrorTextColor() : NormalTextColor());
}

void TfrmTransfer::UpdateWhiteListInfo()
{
    // While the controls are being filled they cannot be trusted to agree, so the stored transfer
    // is used instead.
    const TTransfer t = FLoading ? FTransfer : GetTransfer();
    if (!t.RequiresWhiteList()) {
        lblWhiteList->setText(QStringLiteral("Nie dotyczy - przelew do 15 000 zł lub podatkowy."));
        PaintLabel(lblWhiteList, NormalTextColor());
        return;
    }
    // A result counts only for the account and NIP it was obtained for. After an edit the label
    // asks for a new check, and typing the old values back brings the result back.
    const TTransferWhiteListStatus status = SameAccountAndNip(t, FChecked) ? FChecked.WhiteListStatus : twsNotChecked;
    const QString date = FormatAppDate(FChecked.WhiteListDate.date());
    if (status == twsListed) {
        lblWhiteList->setText(QStringLiteral("Rachunek na wykazie (%1, %2).").arg(date, FChecked.WhiteListEvidence));
        PaintLabel(lblWhiteList, SuccessTextColor());
    } else if (status == twsNotListed) {
        lblWhiteList->setText(QStringLiteral("Rachunek spoza wykazu (%1)! Zapłata powyżej 15 000 zł - brak kosztu "
                                             "podatkowego, chyba że złożysz ZAW-NR w ciągu 7 dni.")
                                  .arg(date));
        PaintLabel(lblWhiteList, ErrorTextColor());
    } else {
        lblWhiteList->setText(
            QStringLiteral("Kwota powyżej 15 000 zł - sprawdź rachunek odbiorcy na białej liście w dniu zlecenia."));
        PaintLabel(lblWhiteList, WarningTextColor());
    }
}

void TfrmTransfer::EditChange()
{
    if (FLoading)
        return;
    UpdateFullTitle();
    UpdateWhiteListInfo();
}

QString TfrmTransfer::FullTitleText() const { return lblFullTitle->text(); }
QString TfrmTransfer::WhiteListText() const { return lblWhiteList->text(); }

// Lays the chosen recipient over the current state of the form, so amounts, title and other
// entries already typed are kept.
void TfrmTransfer::ApplyRecipient(const TTransferRecipient& recipient)
{
    TTransfer t = GetTransfer();
    ApplyTransferRecipient(recipient, t);
    // The contractor has no control, so it is stored in FTransfer, from where GetTransfer picks it
    // up. The other values go through the fields below.
    FTransfer.ContractorId = t.ContractorId;
    // Holds back a refresh for each field; the two labels are updated once at the end.
    FLoading = true;
    edRecipientName->setText(t.RecipientName);
    edAddress1->setText(t.RecipientAddress1);
    edAddress2->setText(t.RecipientAddress2);
    edNip->setText(t.RecipientNip);
    edRecipientAccount->setText(FormatAccountNumber(t.RecipientAccount));
    FLoading = false;
    UpdateFullTitle();
    UpdateWhiteListInfo();
}

bool TfrmTransfer::SelectRecipient()
{
    if (FReadOnly || !FSelectRecipient)
        return false;
    TTransferRecipient recipient;
    // False from the callback means nothing was chosen, and the form stays as it is.
    if (!FSelectRecipient(recipient))
        return false;
    ApplyRecipient(recipient);
    SetStatus(QStringLiteral("Wybrano odbiorcę: ") + recipient.Name + u'.', false);
    return true;
}

bool TfrmTransfer::CheckWhiteList()
{
    if (!FService || FReadOnly)
        return false;
    TTransfer t = GetTransfer();
    const qint32 id = t.Id;
    // Compared with FTransfer, not FChecked: the question is whether the form still holds the
    // account and NIP of the transfer it started from.
    const bool same = SameAccountAndNip(t, FTransfer);
    if (!same)
        t.Id = 0;  // an edited account is checked without recording it on the stored row
    QString message;
    bool checked = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        checked = FService->CheckWhiteList(t, message);
    } catch (const std::exception& e) {
        // The exception ends here so that the wait cursor is taken off again below; checked stays
        // false and the text goes to the status line.
        message = ExceptionMessage(e);
    }
    QApplication::restoreOverrideCursor();
    // The real Id comes back before the copy is kept in FChecked.
    t.Id = id;
    if (checked) {
        FChecked = t;
        // FTransfer is the base of GetTransfer, so a result copied here goes along with the next
        // save. For an edited account or NIP the result stays in FChecked only, where the label
        // finds it.
        if (same) {
            FTransfer.WhiteListStatus = t.WhiteListStatus;
            FTransfer.WhiteListDate = t.WhiteListDate;
            FTransfer.WhiteListEvidence = t.WhiteListEvidence;
        }
    }
    UpdateWhiteListInfo();
    // A check that ran but did not find the account still returns true, yet its message is shown
    // as an error.
    SetStatus(message, !checked || t.WhiteListStatus != twsListed);
    return checked;
}

void TfrmTransfer::FocusField(TTransferField field)
{
    QWidget* control = nullptr;
    switch (field) {
    case tfPayerAccount: control = cbAccount; break;
    case tfRecipientName: control = edRecipientName; break;
    case tfRecipientAddress: control = edAddress1; break;
    case tfRecipientAccount: control = edRecipientAccount; break;
    case tfRecipientNip: control = edNip; break;
    // The form has no currency field, so a currency problem leads to the amount.
    case tfAmount:
    case tfCurrency: control = edAmount; break;
    case tfTitle: control = edTitle; break;
    case tfExecutionDate: control = deExecution; break;
    case tfInvoiceNumber: control = edInvoice; break;
    case tfVatAmount: control = edVat; break;
    case tfTaxIdentifier: control = edTaxId; break;
    case tfTaxPeriod: control = edTaxPeriod; break;
    case tfTaxForm: control = edTaxForm; break;
    default: break;
    }
    // A field without a control, or one that is disabled, leaves the focus where it was.
    if (control && control->isEnabled() && control->focusPolicy() != Qt::NoFocus)
        control->setFocus();
}

bool TfrmTransfer::Save()
{
    if (FReadOnly || !FService)
        return false;
    Currency amount;
    // The text itself is tested, because GetTransfer would turn an unreadable amount into 0 and
    // the user would get a less exact reason.
    if (!TryParseAmount(edAmount->text(), amount)) {
        // Reading again with four decimals tells the two refusals apart: 12,345 fails with two but
        // passes with four, so the message is about decimals, while plain letters fail both times.
        const bool tooManyDecimals = ReadNumberText(edAmount->text(), 4).has_value();
        SetStatus(tooManyDecimals ? QStringLiteral("Kwota (PLN): ") + NumberRefusal(2)
                                  : QStringLiteral("Podaj kwotę przelewu, np. 1234,56."),
                  true);
        edAmount->setFocus();
        return false;
    }
    // VAT may be left empty, and it is tested only when its group is shown. isVisibleTo asks
    // whether the field would be visible within the form, so the test also works before the form
    // itself is on screen.
    if (Currency vat; edVat->isVisibleTo(this) && !edVat->text().trimmed().isEmpty() &&
                      !TryParseAmount(edVat->text(), vat)) {
        SetStatus(QStringLiteral("Kwota VAT: ") + (ReadNumberText(edVat->text(), 4).has_value()
                                                        ? NumberRefusal(2)
                                                        : QStringLiteral("podaj kwotę, np. 230,00.")),
                  true);
        edVat->setFocus();
        return false;
    }
    TTransfer t = GetTransfer();
    const TTransferValidationResult r = ValidateTransfer(t);
    if (!r.IsValid()) {
        SetStatus(r.Message, true);
        // The validation names one field, and the cursor goes there while its message stays in the
        // status line.
        FocusField(r.Field);
        return false;
    }
    try {
        FService->Save(t);
    } catch (const std::exception& e) {
        // FTransfer and the controls are untouched after a failure, so the user can correct the
        // entry and save again.
        SetStatus(QStringLiteral("Nie zapisano przelewu: ") + ExceptionMessage(e), true);
        return false;
    }
    // From here the saved transfer is the base: Execute returns it, and a further Save in the same
    // form starts from its Id.
    FTransfer = t;
    FChecked = t;
    UpdateWhiteListInfo();
    SetStatus(QStringLiteral("Zapisano przelew: ") + t.DisplayText() + u'.', false);
    return true;
}
