/*
 * Holds the rules for bank transfers and company accounts: number codes and captions of the
 * enumerations, clean-up of entered values, validation, and the titles and text lines sent to the
 * bank. Validation works on a normalized copy, so the caller's object stays as it was, and it
 * stops at the first broken rule. FullTitle chooses the title builder by the transfer's kind, and
 * validation measures that finished title last. The remaining helpers format amounts, look records
 * up by id and add amounts together.
 */
#include "transfers/uTransfer.h"

#include "domain/uMoney.h"
#include "transfers/uWhiteList.h"

#include <QRegularExpression>

namespace {

// The name limit is two lines of LineLimit characters, as the message in ValidateTransfer tells
// the user, so the two limits change together.
constexpr int NameLimit = 70;
constexpr int LineLimit = 35;
constexpr int TitleLimit = 140;
constexpr int InvoiceLimit = 35;
// The validation message for this limit has the number 14 written in its text, so a change here
// needs one there.
constexpr int TaxIdentifierLimit = 14;

// Captions are picked by the ordinal of the enumeration value, so their order must follow the
// enumeration. The same holds for the two lists below.
const QStringList& KindCaptions()
{
    static const QStringList list{QStringLiteral("Przelew zwykły"), QStringLiteral("Podzielona płatność (MPP)"),
                                  QStringLiteral("Przelew podatkowy (US)")};
    return list;
}

const QStringList& StatusCaptions()
{
    static const QStringList list{QStringLiteral("roboczy"), QStringLiteral("do wysłania"),
                                  QStringLiteral("wyeksportowany"), QStringLiteral("anulowany")};
    return list;
}

const QStringList& WhiteListCaptions()
{
    static const QStringList list{QStringLiteral("nie dotyczy"), QStringLiteral("nie sprawdzono"),
                                  QStringLiteral("rachunek na wykazie"), QStringLiteral("rachunek spoza wykazu")};
    return list;
}

// An ordinal outside the list gives the first caption instead of an error, so showing a value
// cannot fail here; FromOrdinal is the strict counterpart.
QString CaptionOf(const QStringList& captions, int ordinal)
{
    return ordinal >= 0 && ordinal < captions.size() ? captions[ordinal] : captions.first();
}

// The count must equal the number of enumeration values, since the cast itself checks nothing. The
// message shows the caller's code, not the ordinal: transfer kind code 4 becomes ordinal 3, is
// refused because the count is 3, and is reported as 4.
template <typename E>
E FromOrdinal(int ordinal, int count, const char16_t* message, int code)
{
    if (ordinal < 0 || ordinal >= count)
        throw EArgumentOutOfRangeException(QString::fromUtf16(message).replace(QStringLiteral("%d"), QString::number(code)));
    return static_cast<E>(ordinal);
}

// Amount with exactly two decimals (halves away from zero), '.' or the
// given separator, no grouping.
QString PlainAmount(Currency amount, QChar separator)
{
    // Rounding happens on the raw value, to a multiple of 100 units, before the text is made, so
    // toString has nothing left to round. With four decimals in the raw value, 12.345 is 123450,
    // which rounds to 123500 and prints as 12.35.
    QString text = Currency::fromRaw(RoundHalfAwayFromZero(amount.raw(), 100)).toString(2);
    if (separator != u'.')
        text.replace(u'.', separator);
    return text;
}

QString UpperTrim(const QString& text)
{
    return text.trimmed().toUpper();
}

// A contribution account of ZUS: the payer's own account in the bank of ZUS
// (settlement number 6000 0002).
bool IsZusAccount(const QString& account)
{
    // Normalizing first keeps spaces from shifting the positions. In an NRB the first two digits
    // are the checksum and the next eight the settlement number, hence mid(2, 8).
    const QString digits = NormalizeAccountNumber(account);
    return digits.size() == 26 && digits.mid(2, 8) == QStringLiteral("60000002");
}

// Payments of pay and of public or statutory dues, not for a transaction with
// a business: salaries and benefits, PPK contributions, contributions to ZUS
// and sums taken for a bailiff, as their titles name them.
bool TitleNamesNonTradePayment(const QString& title)
{
    // Most entries are stems, so they match inside longer words and in any inflection. PPK and ZUS
    // need word boundaries, because such short strings could turn up within other words. The
    // Unicode option makes Polish letters count as word characters for those boundaries. "Wypłata
    // za maj" matches, while "wypłata" alone does not.
    static const QRegularExpression words(
        QStringLiteral("wynagrodz|pensj|wypłat[aey]? (za|wynagr)|zasił|ekwiwalent|\\bppk\\b|komorni|egzekuc|zajęci|"
                       "\\bzus\\b|składk"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return words.match(title).hasMatch();
}

}  // namespace

// ---- enumerations ----------------------------------------------------------

int TTransferKindHelper::Code(TTransferKind kind) { return int(kind) + 1; }

// Codes start at 1 and ordinals at 0, so code 1 is the first kind, and 0 or 4 throws.
TTransferKind TTransferKindHelper::FromCode(int code)
{
    return FromOrdinal<TTransferKind>(code - 1, 3, u"Nieznany rodzaj przelewu: %d.", code);
}

QString TTransferKindHelper::Caption(TTransferKind kind) { return CaptionOf(KindCaptions(), int(kind)); }

QString TTransferKindHelper::ElixirClassification(TTransferKind kind)
{
    switch (kind) {
    case tkSplitPayment: return QStringLiteral("53");
    case tkTax: return QStringLiteral("71");
    default: return QStringLiteral("51");
    }
}

int TTransferStatusHelper::Code(TTransferStatus status) { return int(status) + 1; }

TTransferStatus TTransferStatusHelper::FromCode(int code)
{
    return FromOrdinal<TTransferStatus>(code - 1, 4, u"Nieznany stan przelewu: %d.", code);
}

QString TTransferStatusHelper::Caption(TTransferStatus status) { return CaptionOf(StatusCaptions(), int(status)); }

// Editing is allowed by name, so a status added to the enumeration stays locked until it is listed
// here.
bool TTransferStatusHelper::IsEditable(TTransferStatus status) { return status == tsDraft || status == tsApproved; }

// Unlike kinds and transfer statuses, these codes equal the ordinals: 0 is a valid code and stands
// for the first caption.
int TTransferWhiteListStatusHelper::Code(TTransferWhiteListStatus status) { return int(status); }

TTransferWhiteListStatus TTransferWhiteListStatusHelper::FromCode(int code)
{
    return FromOrdinal<TTransferWhiteListStatus>(code, 4, u"Nieznany status białej listy przelewu: %d.", code);
}

QString TTransferWhiteListStatusHelper::Caption(TTransferWhiteListStatus status)
{
    return CaptionOf(WhiteListCaptions(), int(status));
}

// ---- company accounts ------------------------------------------------------

TCompanyBankAccount NewCompanyBankAccount(qint32 companyId)
{
    TCompanyBankAccount a;
    a.CompanyId = companyId;
    a.CurrencyCode = QStringLiteral("PLN");
    return a;
}

TCompanyBankAccount TCompanyBankAccount::Normalized() const
{
    TCompanyBankAccount a = *this;
    a.Name = Name.trimmed();
    a.AccountNumber = NormalizeAccountNumber(AccountNumber);
    a.CurrencyCode = UpperTrim(CurrencyCode);
    // Text made only of spaces has been trimmed to nothing by now, so it becomes PLN as well.
    if (a.CurrencyCode.isEmpty())
        a.CurrencyCode = QStringLiteral("PLN");
    return a;
}

QString TCompanyBankAccount::Validate() const
{
    // The checks see the cleaned values, so a number typed with spaces or a currency in small
    // letters can pass. The object itself is not changed: a caller who wants the cleaned values
    // takes them from Normalized. An empty result means that no rule was broken.
    const TCompanyBankAccount a = Normalized();
    if (a.CompanyId == 0)
        return QStringLiteral("Rachunek musi należeć do firmy.");
    if (!IsValidNrb(a.AccountNumber))
        return QStringLiteral("Podaj polski numer rachunku NRB (26 cyfr) z poprawną sumą kontrolną.");
    if (a.Name.size() > 100)
        return QStringLiteral("Opis rachunku może mieć najwyżej 100 znaków.");
    static const QRegularExpression currency(QStringLiteral("^[A-Z]{3}$"));
    if (!currency.match(a.CurrencyCode).hasMatch())
        return QStringLiteral("Podaj kod waluty ISO 4217, np. PLN.");
    return {};
}

QString TCompanyBankAccount::DisplayText() const
{
    QString text = FormatAccountNumber(NormalizeAccountNumber(AccountNumber));
    const QString name = Name.trimmed();
    if (!name.isEmpty())
        text = name + QStringLiteral(" - ") + text;
    // PLN is taken for granted and not shown; an empty code is treated the same way.
    if (!CurrencyCode.isEmpty() && CurrencyCode != QStringLiteral("PLN"))
        text += QStringLiteral(" (") + CurrencyCode + u')';
    return text;
}

// ---- transfers -------------------------------------------------------------

TTransfer NewTransferDraft(qint32 companyId, const QDate& date)
{
    TTransfer t;
    t.CompanyId = companyId;
    t.CurrencyCode = QStringLiteral("PLN");
    t.ExecutionDate = date;
    // This default matters only once the kind becomes a tax transfer. Normalized clears it for
    // other kinds, so normalizing an ordinary draft loses it.
    t.TaxIdentifierType = QStringLiteral("N");
    return t;
}

TTransfer TTransfer::Normalized() const
{
    TTransfer t = *this;
    t.PayerAccount = NormalizeAccountNumber(PayerAccount);
    t.RecipientAccount = NormalizeAccountNumber(RecipientAccount);
    t.RecipientName = RecipientName.trimmed();
    t.RecipientAddress1 = RecipientAddress1.trimmed();
    t.RecipientAddress2 = RecipientAddress2.trimmed();
    t.Title = Title.trimmed();
    t.InvoiceNumber = InvoiceNumber.trimmed();
    t.TaxObligationId = TaxObligationId.trimmed();
    t.Notes = Notes.trimmed();
    // The recipient's NIP is kept for every kind, unlike the fields cleared at the end of this
    // method.
    t.RecipientNip = NormalizeNip(RecipientNip);
    t.CurrencyCode = UpperTrim(CurrencyCode);
    if (t.CurrencyCode.isEmpty())
        t.CurrencyCode = QStringLiteral("PLN");
    // QDate carries no time: the execution date is a whole day already.
    t.TaxIdentifierType = UpperTrim(TaxIdentifierType);
    t.TaxPeriod = UpperTrim(TaxPeriod);
    t.TaxForm = UpperTrim(TaxForm);
    // Separators inside the identifier go too, so 123-456-78-90 becomes 1234567890 and the length
    // limit counts only what is left.
    t.TaxIdentifier = UpperTrim(TaxIdentifier).remove(u' ').remove(u'-');
    // Fields belonging to another kind are emptied, so values left from before a change of kind
    // are neither validated nor kept. An invoice number entered for a split payment disappears
    // when the transfer becomes an ordinary one.
    if (t.Kind != tkSplitPayment) {
        t.InvoiceNumber.clear();
        t.VatAmount = Currency();
    }
    if (t.Kind != tkTax) {
        t.TaxIdentifierType.clear();
        t.TaxIdentifier.clear();
        t.TaxPeriod.clear();
        t.TaxForm.clear();
        t.TaxObligationId.clear();
    }
    return t;
}

QString TTransfer::FullTitle() const
{
    // Uses the fields as they stand. The builders trim their input, but only Normalized removes
    // spaces and hyphens inside a tax identifier, so ValidateTransfer calls this on its normalized
    // copy.
    switch (Kind) {
    case tkSplitPayment: return BuildSplitPaymentTitle(VatAmount, RecipientNip, InvoiceNumber, Title);
    case tkTax:
        return BuildTaxTransferTitle(TaxIdentifierType, TaxIdentifier, TaxPeriod, TaxForm, TaxObligationId, Title);
    default: return Title.trimmed();
    }
}

bool TTransfer::RequiresWhiteList() const
{
    // The white list concerns a payment for a transaction with a business
    // (a VAT payer) above 15 000 PLN. A tax, a salary, ZUS, PPK and a
    // bailiff's transfer are no such payment.
    if (Kind == tkTax)
        return false;
    // The comparison lets the threshold itself through: a transfer of exactly that amount needs no
    // check.
    if (Amount <= WhiteListThreshold || CurrencyCode.compare(QStringLiteral("PLN"), Qt::CaseInsensitive) != 0)
        return false;
    // Decided before the account and the title are looked at, so wording such as "składka" cannot
    // exempt a split payment.
    if (Kind == tkSplitPayment)
        return true;
    // A recipient without a NIP stays asked for: a business may have been
    // entered without it, and the check asks for the NIP.
    return !IsZusAccount(RecipientAccount) && !TitleNamesNonTradePayment(Title);
}

QString TTransfer::DisplayText() const
{
    QString text = FormatTransferAmount(Amount) + u' ' + (CurrencyCode.isEmpty() ? QStringLiteral("PLN") : CurrencyCode);
    const QString name = RecipientName.trimmed();
    if (!name.isEmpty())
        text += QStringLiteral(" - ") + name;
    return text;
}

bool ContainsControlCharacter(const QString& text)
{
    // This category covers tab, carriage return, line feed and the other codes in U+0000 to U+001F
    // and U+007F to U+009F. Empty text contains none.
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

TTransferValidationResult ValidateTransfer(const TTransfer& transfer)
{
    // All limits below apply to the trimmed and cleaned values. The result names the field at
    // fault together with the message, and an empty result at the end means success.
    const TTransfer t = transfer.Normalized();
    auto fail = [](TTransferField field, const QString& message) { return TTransferValidationResult{field, message}; };
    if (!IsValidNrb(t.PayerAccount))
        return fail(tfPayerAccount, QStringLiteral("Wybierz rachunek firmy, z którego ma być wykonany przelew."));
    // A line break or another control character inside a field would end the
    // bank file's record there: the bank would read the rest as a transfer
    // of its own.
    const struct {
        TTransferField Field;
        const char16_t* Caption;
        // Refers to a member of t, which outlives this array, so the texts are not copied.
        const QString& Text;
    } texts[] = {
        {tfRecipientName, u"Nazwa odbiorcy", t.RecipientName},
        {tfRecipientAddress, u"Adres odbiorcy", t.RecipientAddress1},
        {tfRecipientAddress, u"Adres odbiorcy", t.RecipientAddress2},
        {tfTitle, u"Tytuł przelewu", t.Title},
        {tfInvoiceNumber, u"Numer faktury", t.InvoiceNumber},
        {tfTaxIdentifier, u"Identyfikator zobowiązanego", t.TaxIdentifier},
        {tfTaxPeriod, u"Okres przelewu podatkowego", t.TaxPeriod},
        {tfTaxForm, u"Symbol formularza", t.TaxForm},
        {tfTitle, u"Identyfikacja zobowiązania", t.TaxObligationId},
    };
    // The texts are trimmed already, so an Enter at the end of a field has gone and only a control
    // character inside the text is reported. Fields cleared for this kind are empty and pass.
    for (const auto& field : texts)
        if (ContainsControlCharacter(field.Text))
            return fail(field.Field, QString::fromUtf16(field.Caption)
                                         + QStringLiteral(" zawiera znak sterujący (np. Enter albo tabulator) - "
                                                          "usuń go, aby bank nie odczytał dalszej części jako "
                                                          "osobnego przelewu."));
    if (t.RecipientName.isEmpty())
        return fail(tfRecipientName, QStringLiteral("Podaj nazwę odbiorcy."));
    if (t.RecipientName.size() > NameLimit)
        return fail(tfRecipientName, QStringLiteral("Nazwa odbiorcy może mieć najwyżej %1 znaków (2 wiersze po %2).")
                                         .arg(NameLimit)
                                         .arg(LineLimit));
    if (t.RecipientAddress1.size() > LineLimit || t.RecipientAddress2.size() > LineLimit)
        return fail(tfRecipientAddress,
                    QStringLiteral("Wiersz adresu odbiorcy może mieć najwyżej %1 znaków.").arg(LineLimit));
    if (!IsValidNrb(t.RecipientAccount))
        return fail(tfRecipientAccount,
                    QStringLiteral("Podaj polski numer rachunku odbiorcy NRB (26 cyfr) z poprawną sumą kontrolną."));
    // Both numbers are normalized, so a different spacing cannot hide that they are the same
    // account.
    if (t.RecipientAccount == t.PayerAccount)
        return fail(tfRecipientAccount, QStringLiteral("Rachunek odbiorcy jest taki sam jak rachunek firmy."));
    // An empty NIP passes here, since ordinary and tax transfers can do without one; the split
    // payment branch asks for it without this exception.
    if (!t.RecipientNip.isEmpty() && !IsValidNip(t.RecipientNip))
        return fail(tfRecipientNip, QStringLiteral("Nieprawidłowy NIP odbiorcy."));
    if (t.Amount <= Currency())
        return fail(tfAmount, QStringLiteral("Podaj kwotę przelewu większą od zera."));
    if (t.Amount > MaxTransferAmount)
        return fail(tfAmount, QStringLiteral("Kwota przelewu jest za duża."));
    if (t.CurrencyCode != QStringLiteral("PLN"))
        return fail(tfCurrency, QStringLiteral("Przelew krajowy wykonuje się w złotych (PLN)."));
    if (!t.ExecutionDate.isValid())
        return fail(tfExecutionDate, QStringLiteral("Podaj datę realizacji przelewu."));
    switch (t.Kind) {
    case tkSplitPayment:
        if (!IsValidNip(t.RecipientNip))
            return fail(tfRecipientNip, QStringLiteral("Podzielona płatność wymaga NIP dostawcy (odbiorcy przelewu)."));
        if (t.InvoiceNumber.isEmpty())
            return fail(tfInvoiceNumber, QStringLiteral("Podaj numer faktury (INV)."));
        if (t.InvoiceNumber.size() > InvoiceLimit)
            return fail(tfInvoiceNumber,
                        QStringLiteral("Numer faktury może mieć najwyżej %1 znaków.").arg(InvoiceLimit));
        if (t.VatAmount <= Currency())
            return fail(tfVatAmount, QStringLiteral("Podaj kwotę VAT większą od zera."));
        // Equal amounts pass, so a transfer may pay nothing but the VAT.
        if (t.VatAmount > t.Amount)
            return fail(tfVatAmount, QStringLiteral("Kwota VAT nie może być większa od kwoty przelewu."));
        break;
    case tkTax:
        if (!IsTaxIdentifierType(t.TaxIdentifierType))
            return fail(tfTaxIdentifier, QStringLiteral("Wybierz typ identyfikatora zobowiązanego."));
        if (t.TaxIdentifier.isEmpty())
            return fail(tfTaxIdentifier, QStringLiteral("Podaj identyfikator zobowiązanego (np. NIP)."));
        // The NIP check applies to type N alone; identifiers of the other types have to be present
        // and keep within the length limit.
        if (t.TaxIdentifierType == QStringLiteral("N") && !IsValidNip(t.TaxIdentifier))
            return fail(tfTaxIdentifier, QStringLiteral("Nieprawidłowy NIP zobowiązanego."));
        if (t.TaxIdentifier.size() > TaxIdentifierLimit)
            return fail(tfTaxIdentifier, QStringLiteral("Identyfikator może mieć najwyżej 14 znaków."));
        // The bounds concern the length: 26R has three characters and 26M10 has five.
        if (t.TaxPeriod.size() < 3 || t.TaxPeriod.size() > 7)
            return fail(tfTaxPeriod,
                        QStringLiteral("Podaj okres w formacie przelewu podatkowego, np. 26M10, 26K03, 26R."));
        if (t.TaxForm.isEmpty() || t.TaxForm.size() > 7)
            return fail(tfTaxForm, QStringLiteral(
                                       "Podaj symbol formularza lub płatności (do 7 znaków), np. VAT-7, PIT-5L, PPL."));
        break;
    default:
        // Only this kind needs a typed title, because the other two get theirs from the structured
        // fields and Title merely adds a description.
        if (t.Title.isEmpty())
            return fail(tfTitle, QStringLiteral("Podaj tytuł przelewu."));
        break;
    }
    // Comes last because the full title is built from the fields checked above, and its markers
    // use up the limit too. VAT of 23,00 with a ten-digit NIP and invoice FV/1 takes 34
    // characters, and /TXT/ another 5, which leaves 101 of the 140 for the description.
    if (t.FullTitle().size() > TitleLimit)
        return fail(tfTitle,
                    QStringLiteral("Tytuł przelewu (razem z polami komunikatu) może mieć najwyżej %1 znaków - skróć opis.")
                        .arg(TitleLimit));
    return {};
}

void ApplyTransferRecipient(const TTransferRecipient& recipient, TTransfer& transfer)
{
    transfer.ContractorId = recipient.ContractorId;
    // Name and address lines are cut to the limits ValidateTransfer enforces, so a long entry in
    // the recipient's record does not block the transfer. Trimming comes before the cut, so
    // leading spaces take no room. Amount, title and the other payment fields are left alone.
    transfer.RecipientName = recipient.Name.trimmed().left(NameLimit);
    transfer.RecipientAddress1 = recipient.Address1.trimmed().left(LineLimit);
    transfer.RecipientAddress2 = recipient.Address2.trimmed().left(LineLimit);
    transfer.RecipientNip = NormalizeNip(recipient.Nip);
    transfer.RecipientAccount = NormalizeAccountNumber(recipient.AccountNumber);
}

// ---- titles and lines ------------------------------------------------------

QString SplitPaymentAmountText(Currency amount)
{
    return PlainAmount(amount, u',');
}

QString BuildSplitPaymentTitle(Currency vatAmount, const QString& nip, const QString& invoiceNumber,
                               const QString& text)
{
    // For VAT of 23 and invoice FV/1 the result is /VAT/23,00/IDC/, the NIP, then /INV/FV/1. The
    // /TXT/ part is added only when there is a description. Nothing is shortened here; the lengths
    // are checked in ValidateTransfer.
    QString title = QStringLiteral("/VAT/") + SplitPaymentAmountText(vatAmount) + QStringLiteral("/IDC/") +
                    NormalizeNip(nip) + QStringLiteral("/INV/") + invoiceNumber.trimmed();
    const QString rest = text.trimmed();
    if (!rest.isEmpty())
        title += QStringLiteral("/TXT/") + rest;
    return title;
}

QString BuildTaxTransferTitle(const QString& identifierType, const QString& identifier, const QString& period,
                              const QString& form, const QString& obligationId, const QString& text)
{
    // The type letter and the identifier run together without a separator: N and 1234567890 give
    // /TI/N1234567890.
    QString title = QStringLiteral("/TI/") + UpperTrim(identifierType) + UpperTrim(identifier) +
                    QStringLiteral("/OKR/") + UpperTrim(period) + QStringLiteral("/SFP/") + UpperTrim(form);
    QString rest = obligationId.trimmed();
    if (!text.trimmed().isEmpty())
        rest += u' ' + text.trimmed();
    // Removes the space left in front when there is a description but no obligation id.
    rest = rest.trimmed();
    if (!rest.isEmpty())
        title += QStringLiteral("/TXT/") + rest;
    return title;
}

TTransferTexts SplitTextLines(const QString& text, int width)
{
    // With a width of zero the loop below would cut nothing from the piece and never end.
    if (width < 1)
        width = LineLimit;
    QString all = text;
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    TTransferTexts lines;
    for (const QString& raw : all.split(u'\n')) {
        QString piece = raw.trimmed();
        while (piece.size() > width) {
            // Looks at one character more than fits, so a space right after a full line still
            // counts as a break. With width 5, "abcde fgh" has its space at index 5 and splits
            // into "abcde" and "fgh". Without a space the word is cut at the width: "abcdefgh"
            // gives "abcde" and "fgh".
            const int space = int(piece.left(width + 1).lastIndexOf(u' '));
            const int cut = space > 0 ? space : width;
            const QString line = piece.left(cut);
            // Drops further spaces that stood before the break. The piece starts with a visible
            // character, so the line cannot become empty.
            int end = int(line.size());
            while (end > 0 && line[end - 1].isSpace())
                --end;
            lines.append(line.left(end));
            int start = cut;
            while (start < piece.size() && piece[start].isSpace())
                ++start;
            piece = piece.mid(start);
        }
        // Empty only for a blank line of the source text, which is left out. After a cut something
        // always remains, because the piece was trimmed and ends in a visible character.
        if (!piece.isEmpty())
            lines.append(piece);
    }
    return lines;
}

TTransferTexts TaxIdentifierTypes()
{
    return {QStringLiteral("N"), QStringLiteral("R"), QStringLiteral("P"), QStringLiteral("1"), QStringLiteral("2"),
            QStringLiteral("3")};
}

bool IsTaxIdentifierType(const QString& text)
{
    // The comparison is case-sensitive, so a small "n" is accepted only after Normalized has
    // raised it.
    return TaxIdentifierTypes().contains(text);
}

QString TaxIdentifierTypeCaption(const QString& text)
{
    // Runs parallel to TaxIdentifierTypes, whose index picks the caption. A new type needs an
    // entry at the same position in both lists, or the captions shift.
    static const QStringList captions{QStringLiteral("N - NIP"),
                                      QStringLiteral("R - REGON"),
                                      QStringLiteral("P - PESEL"),
                                      QStringLiteral("1 - dowód osobisty"),
                                      QStringLiteral("2 - paszport"),
                                      QStringLiteral("3 - inny dokument tożsamości")};
    const int index = int(TaxIdentifierTypes().indexOf(text));
    // An unknown type is shown as it was given.
    return index < 0 ? text : captions[index];
}

QString FormatTransferAmount(Currency amount)
{
    QString plain = PlainAmount(amount, u',');
    // The sign is taken off so that grouping counts digits only; otherwise "-123" would get a
    // separator between the minus and the first digit.
    const bool negative = plain.startsWith(u'-');
    if (negative)
        plain.remove(0, 1);
    // PlainAmount always writes two decimals, so the comma is there to be found.
    const int comma = int(plain.indexOf(u','));
    QString whole = plain.left(comma);
    // Works from the right, so an insertion does not move the positions still to be visited. For
    // 1234567 the separators go in at 4 and then at 1. The condition i > 0 keeps one from landing
    // before the first digit of 123456. The separator is a no-break space, so an amount is not
    // split across lines.
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, QChar(0x00A0));
    return (negative ? QStringLiteral("-") : QString()) + whole + plain.mid(comma);
}

// Returns a position in the list, or -1 when no entry has the id; if several share it, the first
// one counts. IndexOfTransfer works the same way.
int IndexOfAccount(const TCompanyBankAccounts& accounts, qint32 id)
{
    for (int i = 0; i < accounts.size(); ++i)
        if (accounts[i].Id == id)
            return i;
    return -1;
}

int IndexOfTransfer(const TTransfers& transfers, qint32 id)
{
    for (int i = 0; i < transfers.size(); ++i)
        if (transfers[i].Id == id)
            return i;
    return -1;
}

Currency TransfersTotal(const TTransfers& transfers)
{
    // Starts from zero, which is also the result for an empty list. Currency codes are not looked
    // at, so the sum makes sense for transfers in one currency, and ValidateTransfer accepts only
    // PLN.
    Currency total;
    for (const TTransfer& t : transfers)
        total += t.Amount;
    return total;
}

QString JoinTransferTexts(const TTransferTexts& texts)
{
    // Breaks stand between the texts, with none after the last. SplitTextLines accepts this form
    // of line break.
    return texts.join(QStringLiteral("\r\n"));
}
