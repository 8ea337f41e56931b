/*
 * Shows a modal list of recipients, narrows it as the user types and hands the chosen one back to
 * the caller. Execute passes the list to Initialize, which runs SetFilter with empty text, and
 * each later change in the search box runs SetFilter again. SetFilter rebuilds FVisible from
 * FRecipients and loads the grid from it, so a grid record number is an index into FVisible, not
 * into FRecipients. Double click, Enter in the list and the select button all go through Pick,
 * which closes the window only after SelectFocused has copied a record into FSelected.
 */
#include "transfers/windows/uTransferRecipientSelectForm.h"

#include "transfers/uTransferFormat.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace {

// Joins both parts first and then trims spaces and commas at the two ends, so a missing part
// leaves no stray separator: an empty Address1 with Address2 "Kraków" gives ", Kraków" and then
// "Kraków". With both parts empty the two scans meet and the result is an empty string.
QString AddressText(const TTransferRecipient& r)
{
    QString text = r.Address1 + QStringLiteral(", ") + r.Address2;
    int start = 0, end = int(text.size());
    while (start < end && (text[start] == u' ' || text[start] == u','))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u','))
        --end;
    return text.mid(start, end - start);
}

const TAppGridColumns<TTransferRecipient>& RecipientColumns()
{
    // Built once, on the first call. The grid set-up and each reload use this same object, so
    // headers and values cannot drift apart.
    static const TAppGridColumns<TTransferRecipient> columns = [] {
        TAppGridColumns<TTransferRecipient> c;
        c.Add(QStringLiteral("Nazwa"), TAppValueType::String, &TTransferRecipient::Name, {.Width = 260})
            .Add(QStringLiteral("NIP"), TAppValueType::String, &TTransferRecipient::Nip, {.Width = 90})
            .Add(QStringLiteral("Rachunek"), TAppValueType::String,
                 [](const TTransferRecipient& r) { return FormatAccountNumber(NormalizeAccountNumber(r.AccountNumber)); },
                 {.Width = 220})
            .Add(QStringLiteral("Adres"), TAppValueType::String, [](const TTransferRecipient& r) { return AddressText(r); },
                 {.Width = 200});
        return c;
    }();
    return columns;
}

}  // namespace

TfrmTransferRecipientSelect::TfrmTransferRecipientSelect(QWidget* owner)
    : TTransferCodeForm(owner, QStringLiteral("Wybór odbiorcy przelewu"),
                        QStringLiteral("Kontrahenci z polskim rachunkiem bankowym"))
{
    InitializeAppUi();
    setObjectName(QStringLiteral("frmTransferRecipientSelect"));
    TAppLayoutGroup* group = AddGroup(FBody, QStringLiteral("Kontrahenci"), TAppLayoutDirection::ldVertical);
    group->SetAlignVert(TAppAlignVert::avClient);
    edSearch = AddText(group, QStringLiteral("Szukaj:"), 100, 360);
    edSearch->setToolTip(QStringLiteral("Nazwa, NIP lub numer rachunku kontrahenta"));
    AddGrid(group, FView, 260);
    SetGridColumns(FView, RecipientColumns());
    FView->EmptyText = QStringLiteral("Brak kontrahentów z polskim rachunkiem bankowym.");
    KeepUngrouped(FView);
    FView->Tree()->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(edSearch, &QLineEdit::textChanged, this, [this](const QString& text) { SetFilter(text); });
    AttachTransferListGestures(FView, {.DoubleClick = [this] { Pick(); },
                                       .Key = [this](int key) {
                                           // TKeyFilter reports the keypad Enter as Key_Return
                                           // too, so one test covers both keys. Returning false
                                           // lets other keys, such as the arrows, reach the list.
                                           if (key != Qt::Key_Return)
                                               return false;
                                           Pick();
                                           return true;
                                       }});
    btnSelect = AddFooterButton(QStringLiteral("Wybierz"), TAppIcon::aiOk, [this] { Pick(); });
    btnSelect->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    AddThemeListener(this, [this] { PaintLabel(StatusLabel(), NormalTextColor()); });
    resize(820, 480);
    setMinimumSize(640, 380);
    ScaleForm(this);
}

TfrmTransferRecipientSelect::~TfrmTransferRecipientSelect() = default;

bool TfrmTransferRecipientSelect::Execute(const TTransferRecipients& recipients, TTransferRecipient& recipient)
{
    // Cleared before the window opens, so a cancelled choice leaves an empty recipient and not the
    // caller's earlier value.
    recipient = {};
    InitializeAppUi();
    auto form = std::make_unique<TfrmTransferRecipientSelect>();
    form->Initialize(recipients);
    if (form->exec() != mrOk)
        return false;
    recipient = form->FSelected;
    return true;
}

void TfrmTransferRecipientSelect::Initialize(const TTransferRecipients& recipients)
{
    FRecipients = recipients;
    SetFilter(QString());
}

QString TfrmTransferRecipientSelect::SearchKey(const QString& text)
{
    QString key = RemovePolishLetters(text);
    // Subtracting 32 turns 'a' (97) into 'A' (65). Characters outside a to z stay as they are, so
    // digits pass through.
    for (QChar& c : key)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return key.remove(u' ').remove(u'-');
}

void TfrmTransferRecipientSelect::SetFilter(const QString& text)
{
    // Brings the box in line when the filter is set from code. The signal is blocked because
    // textChanged would call SetFilter a second time. When the user types, the texts already match
    // and the box is left alone.
    if (edSearch->text() != text) {
        const QSignalBlocker block(edSearch);
        edSearch->setText(text);
    }
    FVisible.clear();
    // One key serves all three fields: "12-34 56" becomes "123456" and can match inside an account
    // number. Text made only of spaces or hyphens gives an empty key, which keeps the whole list.
    const QString key = SearchKey(text.trimmed());
    for (const TTransferRecipient& r : FRecipients)
        if (key.isEmpty() || SearchKey(r.Name).contains(key) || r.Nip.contains(key) ||
            NormalizeAccountNumber(r.AccountNumber).contains(key))
            FVisible.append(r);
    LoadGridRecords(FView, RecipientColumns(), FVisible);
    // Focusing the first match lets the user pick right after typing. Record 0 exists only when
    // something matched.
    if (!FVisible.isEmpty())
        FView->FocusRecord(0);
    StatusLabel()->setText(
        QStringLiteral("Kontrahentów z rachunkami: %1 z %2.").arg(FVisible.size()).arg(FRecipients.size()));
}

bool TfrmTransferRecipientSelect::SelectFocused()
{
    const int record = FView->FocusedRecord();
    if (record >= 0 && record < FVisible.size()) {
        FSelected = FVisible[record];
        return true;
    }
    // With no row focused, for example when the search matches nothing, the earlier choice is
    // dropped, the status line asks for one and Pick leaves the window open.
    FSelected = {};
    StatusLabel()->setText(QStringLiteral("Zaznacz kontrahenta na liście."));
    return false;
}

void TfrmTransferRecipientSelect::Pick()
{
    if (SelectFocused())
        done(mrOk);
}
