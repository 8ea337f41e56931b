#pragma once
// The use cases of the transfers: a new transfer with the company's default
// account, saving with validation, approval, cancellation, deletion, the
// white-list check of a recipient account, the export of approved transfers
// to a bank file with its record in the database, and the preview of a
// format. It owns the life cycle draft -> approved -> exported, and any state
// -> cancelled; every state change is written conditionally on the state it
// was read in (see the repository), so a transfer is never exported twice.
//
// The export writes the file as a temporary file in the target folder and,
// inside the database transaction, moves it over the target with the old
// target kept aside; a failure anywhere rolls the transaction back, removes
// the new file and puts the old one back.

#include "transfers/uTransferRepository.h"
#include "transfers/uWhiteList.h"

#include <QHash>
#include <functional>
#include <memory>

// What the service asks of a white-list checker.
class ITransferWhiteListChecker {
public:
    virtual ~ITransferWhiteListChecker() = default;
    // A list file for the day is there.
    virtual bool HasData(const QDate& day) = 0;
    // Checks the pair on the day's list; raises EWhiteListError (or a class
    // derived from it) when no answer can be given.
    virtual TWhiteListCheck Check(const QString& nip, const QString& account, const QDate& day,
                                  const QString& reference) = 0;
};

struct TTransferExportResult {
    bool Executed = false;
    TTransferExport ExportInfo;
    TTransferTexts Warnings;
    QString Error;

    bool Succeeded() const { return Executed && Error.isEmpty(); }
    bool NeedsConfirmation() const { return !Executed && Error.isEmpty() && !Warnings.isEmpty(); }
    QString Summary() const;
};

// One payment of the payer to be made by transfer (the payer's payments
// window hands these over); its key goes into the transfer's notes.
struct TTransferPaymentRequest {
    bool IsTax = false;
    QString Key;
    QString RecipientName;
    QString RecipientAddress1;
    QString RecipientAddress2;
    QString Account;  // not used for a tax payment
    Currency Amount;
    QString Title;
    QDate DueDate;
    QString TaxNip;
    QString TaxPeriod;
    QString TaxForm;
};

// A number of transfers and their sum.
struct TTransfersCount {
    qint32 Count = 0;
    Currency Total;
};

using TTransferClock = std::function<QDateTime()>;

class TTransferService {
public:
    // Raises EArgumentNullException without a repository.
    explicit TTransferService(TTransferRepository* repository, ITransferWhiteListChecker* whiteList = nullptr);

    TTransferRepository* Repository() const { return FRepository; }
    ITransferWhiteListChecker* WhiteList() const { return FWhiteList; }
    void SetWhiteList(ITransferWhiteListChecker* whiteList) { FWhiteList = whiteList; }
    const TTransferClock& Clock() const { return FClock; }
    void SetClock(TTransferClock clock) { FClock = std::move(clock); }
    const QString& CurrentUser() const { return FCurrentUser; }
    void SetCurrentUser(const QString& user) { FCurrentUser = user; }

    QDateTime CurrentTime() const;
    QDate Today() const { return CurrentTime().date(); }

    TTransfer NewTransfer(qint32 companyId);
    void Save(TTransfer& transfer);
    void Approve(qint32 id);
    void Cancel(qint32 id);
    void Delete(qint32 id);

    bool CanCheckWhiteList();
    bool CheckWhiteList(TTransfer& transfer, QString& message);
    TTransferTexts ExportWarnings(const TTransfers& transfers);
    TTransferExportResult ExportToFile(qint32 companyId, const TTransferIds& ids, qint32 formatId,
                                       const QString& fileName, bool acceptWarnings);
    // Why the transfers, as stored now, cannot be exported: the first one not
    // of the company, not "do wysłania" or not valid; empty when they can.
    // The window asks this before it asks for the file, the export again.
    QString ExportRefusal(qint32 companyId, const TTransferIds& ids);
    QString Preview(const TTransferFileFormat& format, qint32 companyId, const TTransferIds& ids);

    // A draft transfer made from a payment and saved: a tax payment goes to
    // the tax micro-account of its NIP, the date is the due date or today
    // when that is later, the payment key goes into the notes. The amount is
    // what the payment's live (not cancelled) transfers do not cover yet:
    // the whole payment, or the difference as a top-up titled "… - dopłata".
    // Refused when they cover it all.
    TTransfer CreateFromPayment(qint32 companyId, const TTransferPaymentRequest& payment);
    // The keys ("Pelvo/...") of the company's transfers that are not cancelled.
    QStringList PaymentKeys(qint32 companyId);
    // What the company's transfers that are not cancelled hold, by payment
    // key in upper case.
    QHash<QString, Currency> LivePaymentTotals(qint32 companyId);
    // How many of the company's transfers made from the payments of the keys
    // are approved or exported (the money is on its way to the bank or gone),
    // and their sum.
    TTransfersCount SentPaymentTransfers(qint32 companyId, const QStringList& keys);
    // The payment keys (in upper case) of those transfers, each once.
    QStringList SentPaymentKeys(qint32 companyId);
    // The company's transfers made from payments that are approved or
    // exported, each with its payment key in its notes.
    TTransfers SentPaymentTransferList(qint32 companyId);

private:
    TTransfers LoadSelected(qint32 companyId, const TTransferIds& ids);
    // Raises ETransferError unless the transfer is approved and valid.
    static void RequireExportable(const TTransfer& transfer);
    bool RunWhiteListCheck(TTransfer& transfer, QString& message);
    void WriteExport(TTransferExport& record, const TTransferFileFormat& format, const TTransfers& transfers);

    TTransferRepository* FRepository;
    ITransferWhiteListChecker* FWhiteList;
    TTransferClock FClock;
    QString FCurrentUser;
};

// The tax micro-account of a NIP (empty for an invalid NIP).
QString TransferTaxMicroAccount(const QString& nip);
