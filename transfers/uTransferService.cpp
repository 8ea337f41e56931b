/*
 * Applies the rules of a transfer's life: drafting, approval, cancelling, deletion, white-list
 * checks, readiness for export and creation from payments. A state change reads the stored row,
 * tests it and passes the expected state to the repository, whose conditional write catches a
 * change made in between. Save is the way in for content, and CreateFromPayment ends in it too.
 * Transfers made from payments are recognised later by the payment key kept in their notes, on
 * which the totals and key lists at the end rest.
 */
#include "transfers/uTransferService.h"

#include "base/uLog.h"
#include "core/uDataModule.h"

#include <QSet>
#include <algorithm>

// The repository is required. The white-list checker may be null: Save then skips its automatic
// check and CheckWhiteList answers with a message.
TTransferService::TTransferService(TTransferRepository* repository, ITransferWhiteListChecker* whiteList)
    : FRepository(repository), FWhiteList(whiteList)
{
    if (!repository)
        throw EArgumentNullException(QStringLiteral("Usługa przelewów wymaga repozytorium."));
}

QDateTime TTransferService::CurrentTime() const
{
    return FClock ? FClock() : QDateTime::currentDateTime();
}

// Stores nothing. Without a default PLN account the draft's account fields stay as they are; it is
// Save that insists on an active account.
TTransfer TTransferService::NewTransfer(qint32 companyId)
{
    TTransfer t = NewTransferDraft(companyId, Today());
    TCompanyBankAccount account;
    if (FRepository->DefaultAccount(companyId, QStringLiteral("PLN"), account)) {
        t.CompanyAccountId = account.Id;
        t.PayerAccount = account.AccountNumber;
    }
    return t;
}

// Works on a normalized copy: identity and state first, then the payer account, validation, the
// white-list state and the write. The caller's record is replaced only once the row is stored, so
// a refusal before that leaves it unchanged.
void TTransferService::Save(TTransfer& transfer)
{
    TTransfer t = transfer.Normalized();
    TTransfer stored;
    const bool existing = t.Id != 0;
    if (existing) {
        if (!FRepository->FindTransfer(t.Id, stored))
            throw ETransferError(QStringLiteral("Nie znaleziono przelewu do zmiany."));
        if (!stored.IsEditable())
            throw ETransferError(QStringLiteral("Przelewu w stanie \"%1\" nie można zmieniać.")
                                     .arg(TTransferStatusHelper::Caption(stored.Status)));
        if (stored.CompanyId != t.CompanyId)
            throw ETransferError(QStringLiteral("Przelew należy do innej firmy."));
        // An early answer for the common case. SaveTransfer compares the version again in its
        // UPDATE, which covers a change made after this read.
        if (stored.Version != t.Version)
            throw ETransferConflictError(TransferVersionConflictMessage(stored));
        // Creator, creation time and export are taken from the stored row, so an edit cannot alter
        // them through the record it passes in.
        t.CreatedBy = stored.CreatedBy;
        t.CreatedAt = stored.CreatedAt;
        t.ExportId = stored.ExportId;
    } else {
        t.CreatedBy = FCurrentUser;
    }
    t.Status = tsDraft;  // a change withdraws the approval

    TCompanyBankAccount account;
    if (t.CompanyAccountId == 0 || !FRepository->FindAccount(t.CompanyAccountId, account) ||
        account.CompanyId != t.CompanyId || !account.Active)
        throw ETransferError(QStringLiteral("Wybierz aktywny rachunek firmy, z którego ma być wykonany przelew."));
    // Whatever number the record carried is replaced by the account's current one. This precedes
    // validation, so what is validated is the number that will be stored.
    t.PayerAccount = account.AccountNumber;

    const TTransferValidationResult v = ValidateTransfer(t);
    if (!v.IsValid())
        throw ETransferError(v.Message);

    // A white-list result belongs to a pair of account and NIP. Raising 16 000 zł to 20 000 zł for
    // the same pair keeps the stored result; raising 10 000 zł to 20 000 zł starts as not checked,
    // since the stored transfer was under the 15 000 zł limit and needed none. The stored values
    // are normalized before comparing, so a difference in notation alone does not discard a
    // result.
    if (!t.RequiresWhiteList()) {
        t.WhiteListStatus = twsNotRequired;
        t.WhiteListDate = QDateTime();
        t.WhiteListEvidence.clear();
    } else if (existing && t.RecipientAccount == NormalizeAccountNumber(stored.RecipientAccount) &&
               t.RecipientNip == NormalizeNip(stored.RecipientNip) && stored.RequiresWhiteList()) {
        t.WhiteListStatus = stored.WhiteListStatus;
        t.WhiteListDate = stored.WhiteListDate;
        t.WhiteListEvidence = stored.WhiteListEvidence;
    } else {
        t.WhiteListStatus = twsNotChecked;
        t.WhiteListDate = QDateTime();
        t.WhiteListEvidence.clear();
    }

    // Must precede the check: SetWhiteList updates a row by id, and a new transfer gets its id
    // here.
    FRepository->SaveTransfer(t);

    // A check that could not be made does not undo the save; its message is dropped and the
    // transfer stays as not checked.
    if (t.RequiresWhiteList() && t.WhiteListStatus == twsNotChecked && CanCheckWhiteList()) {
        QString ignored;
        try {
            CheckWhiteList(t, ignored);
        } catch (...) {
            // The row is already stored at this point. Without its new id and version, the
            // caller's next attempt would insert a second transfer or meet a version conflict.
            transfer = t;
            throw;
        }
    }
    transfer = t;
}

// Judges the stored row, not what a window shows. It does not look at the white-list result
// itself; ExportWarnings reports on that.
void TTransferService::Approve(qint32 id)
{
    TTransfer t;
    if (!FRepository->FindTransfer(id, t))
        throw ETransferError(QStringLiteral("Nie znaleziono przelewu."));
    if (t.Status != tsDraft)
        throw ETransferError(QStringLiteral("Zatwierdzić można tylko przelew roboczy (przelew jest w stanie \"%1\").")
                                 .arg(TTransferStatusHelper::Caption(t.Status)));
    const TTransferValidationResult v = ValidateTransfer(t);
    if (!v.IsValid())
        throw ETransferError(t.DisplayText() + QStringLiteral(": ") + v.Message);
    // Approved as validated: a change made since the read stops it.
    FRepository->SetTransferStatus(id, tsApproved, 0, {tsDraft}, t.Version);
}

// An exported transfer may be cancelled too, and a cancelled one is left alone without an error.
// The write expects the state just read, so a transfer approved at the read and exported a moment
// later raises a conflict. No version is passed: an edit that left the state the same does not
// stop it.
void TTransferService::Cancel(qint32 id)
{
    TTransfer t;
    if (!FRepository->FindTransfer(id, t))
        throw ETransferError(QStringLiteral("Nie znaleziono przelewu."));
    if (t.Status == tsCancelled)
        return;
    FRepository->SetTransferStatus(id, tsCancelled, 0, {t.Status});
    // Logged after the write, so a refused cancellation leaves no entry.
    LogInfo(QStringLiteral("Anulowano przelew %1 (stan był: %2)%3.")
                .arg(t.DisplayText(), TTransferStatusHelper::Caption(t.Status),
                     FCurrentUser.isEmpty() ? QString() : QStringLiteral(", użytkownik ") + FCurrentUser));
}

void TTransferService::Delete(qint32 id)
{
    TTransfer t;
    if (!FRepository->FindTransfer(id, t))
        return;
    // The state alone is not enough: Cancel passes export id 0, which keeps the stored one, so a
    // transfer exported and then cancelled is still recognised here.
    if (t.Status == tsExported || t.ExportId != 0)
        throw ETransferError(
            QStringLiteral("Przelewu wyeksportowanego do pliku nie można usunąć - można go anulować."));
    // The exported state is left out of the list, so a transfer exported since the read is not
    // removed.
    FRepository->DeleteTransfer(id, {tsDraft, tsApproved, tsCancelled});
}

bool TTransferService::CanCheckWhiteList()
{
    return FWhiteList && FWhiteList->HasData(Today());
}

// False means that no check took place, with the reason in the message; an account that is not
// listed returns true. A result is stored only for a transfer that has an id. For an unsaved one
// it stays in the record, and Save starts a new transfer as not checked again.
bool TTransferService::CheckWhiteList(TTransfer& transfer, QString& message)
{
    const bool checked = RunWhiteListCheck(transfer, message);
    if (checked && transfer.Id != 0)
        FRepository->SetWhiteList(transfer.Id, transfer.CompanyId, transfer.WhiteListStatus, transfer.WhiteListDate,
                                  transfer.WhiteListEvidence);
    return checked;
}

// Tests the conditions that need no lookup before it calls the checker. The result fields are set
// only after the checker has answered, so a failed check leaves an earlier result in place.
bool TTransferService::RunWhiteListCheck(TTransfer& transfer, QString& message)
{
    message.clear();
    if (!transfer.RequiresWhiteList()) {
        // Set in the record only: the false returned here keeps CheckWhiteList from writing it.
        transfer.WhiteListStatus = twsNotRequired;
        message = QStringLiteral(
            "Przelew nie wymaga sprawdzenia białej listy (kwota do 15 000 zł lub przelew podatkowy).");
        return false;
    }
    if (!IsValidNip(NormalizeNip(transfer.RecipientNip))) {
        message = QStringLiteral("Podaj NIP odbiorcy - sprawdzenie rachunku na białej liście wymaga NIP.");
        return false;
    }
    if (!FWhiteList) {
        message = QStringLiteral("Sprawdzanie białej listy nie jest dostępne w tym programie.");
        return false;
    }
    try {
        const QString reference = transfer.Id != 0 ? QStringLiteral("Przelew nr %1").arg(transfer.Id)
                                                   : QStringLiteral("Przelew");
        const TWhiteListCheck check =
            FWhiteList->Check(transfer.RecipientNip, transfer.RecipientAccount, Today(), reference);
        transfer.WhiteListStatus = check.IsListed() ? twsListed : twsNotListed;
        transfer.WhiteListDate = check.CheckedAt;
        // The column holds 50 characters. The fixed words and the date take 26, which leaves 24
        // for the number of the check.
        transfer.WhiteListEvidence =
            QStringLiteral("Plik płaski %1 nr %2").arg(check.FileDate.toString(QStringLiteral("yyyy-MM-dd"))).arg(check.Id);
        message = check.Description();
        return true;
    } catch (const EWhiteListError& e) {
        // Only the checker's own error becomes a message; other exceptions reach the caller.
        message = e.message();
        return false;
    }
}

TTransferTexts TTransferService::ExportWarnings(const TTransfers& transfers)
{
    TTransferTexts warnings;
    for (const TTransfer& t : transfers) {
        if (!t.RequiresWhiteList())
            continue;
        // Warns without blocking. "Not listed" warns whatever the day of the check, while "listed"
        // counts only on that day: a transfer checked yesterday is reported today as not checked.
        if (t.WhiteListStatus == twsNotListed)
            warnings.append(
                QStringLiteral("%1: rachunek odbiorcy nie jest na białej liście. Zapłata powyżej 15 000 zł na taki "
                               "rachunek oznacza brak kosztu podatkowego i odpowiedzialność solidarną za VAT - chyba "
                               "że w ciągu 7 dni od zlecenia przelewu złożysz zawiadomienie ZAW-NR do urzędu "
                               "skarbowego.")
                    .arg(t.DisplayText()));
        else if (t.WhiteListStatus == twsListed && t.WhiteListDate.date() == Today())
            continue;
        else
            warnings.append(QStringLiteral("%1: rachunek odbiorcy nie został sprawdzony na białej liście w dniu "
                                           "zlecenia przelewu (dziś).")
                                .arg(t.DisplayText()));
    }
    return warnings;
}

// Validates again, as approval may lie some time back. The messages name the transfer, because
// many may be selected at once.
void TTransferService::RequireExportable(const TTransfer& t)
{
    if (t.Status != tsApproved)
        throw ETransferError(QStringLiteral("%1: eksportować można tylko przelewy \"do wysłania\" (przelew jest w stanie \"%2\").")
                                 .arg(t.DisplayText(), TTransferStatusHelper::Caption(t.Status)));
    const TTransferValidationResult v = ValidateTransfer(t);
    if (!v.IsValid())
        throw ETransferError(t.DisplayText() + QStringLiteral(": ") + v.Message);
}

// Empty text means that the whole selection may be exported. It stops at the first transfer
// refused and changes no state.
QString TTransferService::ExportRefusal(qint32 companyId, const TTransferIds& ids)
{
    try {
        for (const TTransfer& t : LoadSelected(companyId, ids))
            RequireExportable(t);
    } catch (const ETransferError& e) {
        return e.message();
    }
    return {};
}

// ---- payments of the payer -------------------------------------------------

QString TransferTaxMicroAccount(const QString& nip)
{
    // Builds the 26-digit account: 2 check digits, 12 fixed digits, the 10 digits of the NIP and
    // "00". A wrong NIP gives empty text, not an exception.
    const QString digits = NormalizeNip(nip);
    if (!IsValidNip(digits))
        return {};
    const QString rest = QStringLiteral("101000712222") + digits + QStringLiteral("00");
    // The IBAN check: the country letters PL as 25 and 21, then 00, go to the end, and the
    // remainder by 97 is taken digit by digit. The digits 1, 0, 1 give 1, 10, then 101 % 97 = 4.
    // The running value never exceeds 969, where the whole number would overflow an int.
    int remainder = 0;
    for (const QChar c : rest + QStringLiteral("252100"))
        remainder = (remainder * 10 + c.digitValue()) % 97;
    // Remainder 0 gives 98 and 96 gives 2, which is padded to "02" to keep the length.
    return QStringLiteral("%1").arg(98 - remainder, 2, 10, QChar(u'0')) + rest;
}

namespace {

// The title of a transfer that tops up what earlier transfers of the payment
// already paid: the payment's own title, so that the recipient knows what it
// is for, marked as a top-up, cut where the whole title (with the fields of
// a tax transfer) would not fit the bank's 140 characters.
void MarkAsTopUp(TTransfer& t)
{
    const QString mark = QStringLiteral(" - dopłata");
    const QString title = t.Title.trimmed();
    t.Title = title + mark;
    // Measured on the normalized transfer with the mark already in place. For an ordinary title of
    // 136 characters the 10 of the mark make 146, so 6 are cut from the title's end and the mark
    // survives whole. If more must go than the title has, the mark alone remains.
    const qsizetype over = t.Normalized().FullTitle().size() - 140;
    if (over > 0)
        t.Title = title.left(std::max<qsizetype>(0, title.size() - over)).trimmed() + mark;
}

}  // namespace

TTransfer TTransferService::CreateFromPayment(qint32 companyId, const TTransferPaymentRequest& payment)
{
    TTransfer t = NewTransfer(companyId);
    if (payment.IsTax) {
        t.Kind = tkTax;
        // A tax payment's account comes from the NIP; payment.Account is not used.
        t.RecipientAccount = TransferTaxMicroAccount(payment.TaxNip);
        t.TaxIdentifierType = QStringLiteral("N");
        t.TaxIdentifier = NormalizeNip(payment.TaxNip);  // the NIP as stored may carry hyphens
        t.TaxPeriod = payment.TaxPeriod;
        t.TaxForm = payment.TaxForm;
    } else {
        t.RecipientAccount = payment.Account;
    }
    t.RecipientName = payment.RecipientName;
    t.RecipientAddress1 = payment.RecipientAddress1;
    t.RecipientAddress2 = payment.RecipientAddress2;
    t.Amount = payment.Amount;
    t.Title = payment.Title;
    // A due date already past becomes today. So does a missing one, since an invalid QDate sorts
    // before every valid date.
    t.ExecutionDate = payment.DueDate > Today() ? payment.DueDate : Today();
    // This is the only link back to the payment: a transfer whose notes are changed no longer
    // counts towards it.
    t.Notes = payment.Key;
    // The look at the payment's live transfers and the insert are one write:
    // two windows or workstations making the same payment take turns, and
    // the second finds what the first one made. What is made is what the
    // live transfers do not cover yet: all of it, or the top-up of an amount
    // that grew after they were made (and perhaps sent to the bank).
    FRepository->Connection()->RunInTransaction([&] {
        // Has to stay inside the transaction, as the repository waits for other writers only
        // within a write.
        const TTransfers live = FRepository->LivePaymentTransfers(companyId, payment.Key);
        const Currency covered = TransfersTotal(live);
        // The empty test matters for an amount of zero, which a covered sum of 0 would equal: it
        // goes on to Save's validation and is not reported as already existing.
        if (!live.isEmpty() && covered >= payment.Amount) {
            if (live.size() == 1)
                throw ETransferError(QStringLiteral("Przelew z tej płatności już istnieje (%1, w stanie \"%2\") - utworzono go "
                                                    "w innym oknie lub na innym stanowisku.")
                                         .arg(live.first().DisplayText(), TTransferStatusHelper::Caption(live.first().Status)));
            throw ETransferError(QStringLiteral("Przelewy z tej płatności już istnieją (%1 na kwotę %2 PLN) - utworzono je "
                                                "w innym oknie lub na innym stanowisku.")
                                     .arg(live.size())
                                     .arg(FormatTransferAmount(covered)));
        }
        if (!live.isEmpty()) {
            // With 1000 due and 600 covered by live transfers, a further one of 400 is made.
            t.Amount = payment.Amount - covered;
            MarkAsTopUp(t);
        }
        Save(t);
    });
    return t;
}

// The repository gives one sum per key and state, added here into one per key: a draft of 200 and
// an exported 300 make 500. Keys are in upper case, so look them up that way.
QHash<QString, Currency> TTransferService::LivePaymentTotals(qint32 companyId)
{
    QHash<QString, Currency> totals;
    for (const TPaymentTransferSum& s : FRepository->PaymentTransferSums(companyId))
        totals[s.Key] += s.Total;
    return totals;
}

// Counts approved transfers as sent along with exported ones, drafts not. The given keys are
// raised to upper case to match the sums, and the set makes a repeated key count once.
TTransfersCount TTransferService::SentPaymentTransfers(qint32 companyId, const QStringList& keys)
{
    QSet<QString> wanted;
    for (const QString& k : keys)
        wanted.insert(k.toUpper());
    TTransfersCount sent;
    for (const TPaymentTransferSum& s : FRepository->PaymentTransferSums(companyId)) {
        if ((s.Status != tsApproved && s.Status != tsExported) || !wanted.contains(s.Key))
            continue;
        sent.Count += s.Count;
        sent.Total += s.Total;
    }
    return sent;
}

// A payment with both approved and exported transfers comes in two sums, so seen keeps its key
// from being listed twice.
QStringList TTransferService::SentPaymentKeys(qint32 companyId)
{
    QStringList keys;
    QSet<QString> seen;
    for (const TPaymentTransferSum& s : FRepository->PaymentTransferSums(companyId))
        if ((s.Status == tsApproved || s.Status == tsExported) && !seen.contains(s.Key)) {
            seen.insert(s.Key);
            keys.append(s.Key);
        }
    return keys;
}

TTransfers TTransferService::SentPaymentTransferList(qint32 companyId)
{
    // Dates and states stay unset, so the choice of state is made in the loop below.
    TTransferFilter filter;
    filter.CompanyId = companyId;
    TTransfers sent;
    for (const TTransfer& t : FRepository->GetTransfers(filter))
        if ((t.Status == tsApproved || t.Status == tsExported) && t.Notes.startsWith(QStringLiteral("Pelvo/")))
            sent.append(t);
    return sent;
}

// Differs from SentPaymentKeys: drafts count, the keys keep the letter case of the notes, and a
// payment with a top-up appears once for each of its transfers.
QStringList TTransferService::PaymentKeys(qint32 companyId)
{
    TTransferFilter filter;
    filter.CompanyId = companyId;
    QStringList keys;
    for (const TTransfer& t : FRepository->GetTransfers(filter))
        if (t.Status != tsCancelled && t.Notes.startsWith(QStringLiteral("Pelvo/")))
            keys.append(t.Notes);
    return keys;
}
