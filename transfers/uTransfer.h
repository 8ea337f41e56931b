#pragma once
// The records of a company's outgoing bank transfers and the rules every
// other part of the transfers applies to them: the cleaning of a record
// before it is checked or stored, the field-by-field validation, the
// structured titles of split-payment (MPP) and tax transfers, the white-list
// need and the breaking of free text into bank lines. Pure computation: no
// storage, no clock, no user interface.
//
// NIPs and account numbers are held in their digits-only form (see
// transfers/uWhiteList.h) once a record has been cleaned.

#include "base/uCurrency.h"
#include "base/uException.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class ETransferError : public Exception { using Exception::Exception; };
// A state-changing write found the row no longer in the state it was read in
// (another workstation changed it meanwhile).
class ETransferConflictError : public ETransferError { using ETransferError::ETransferError; };

enum TTransferKind : int { tkStandard, tkSplitPayment, tkTax };
enum TTransferStatus : int { tsDraft, tsApproved, tsExported, tsCancelled };
enum TTransferWhiteListStatus : int { twsNotRequired, twsNotChecked, twsListed, twsNotListed };
enum TTransferField : int {
    tfNone, tfPayerAccount, tfRecipientName, tfRecipientAddress, tfRecipientAccount, tfRecipientNip, tfAmount,
    tfCurrency, tfTitle, tfExecutionDate, tfInvoiceNumber, tfVatAmount, tfTaxIdentifier, tfTaxPeriod, tfTaxForm
};

using TTransferStatuses = QSet<TTransferStatus>;
using TTransferTexts = QStringList;

// Stored codes: kind and status as ordinal + 1, the white-list status as the
// plain ordinal. FromCode raises EArgumentOutOfRangeException for a code no
// value has; a caption of a value outside the enumeration is its first one.
struct TTransferKindHelper {
    static int Code(TTransferKind kind);
    static TTransferKind FromCode(int code);
    static QString Caption(TTransferKind kind);
    // "51", "53" or "71" (the Elixir classification of the order).
    static QString ElixirClassification(TTransferKind kind);
};

struct TTransferStatusHelper {
    static int Code(TTransferStatus status);
    static TTransferStatus FromCode(int code);
    static QString Caption(TTransferStatus status);
    static bool IsEditable(TTransferStatus status);
};

struct TTransferWhiteListStatusHelper {
    static int Code(TTransferWhiteListStatus status);
    static TTransferWhiteListStatus FromCode(int code);
    static QString Caption(TTransferWhiteListStatus status);
};

struct TCompanyBankAccount {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QString Name;
    QString AccountNumber;
    QString CurrencyCode;
    bool IsDefault = false;
    bool Active = true;

    TCompanyBankAccount Normalized() const;
    // Empty when valid, else the first problem as a Polish sentence.
    QString Validate() const;
    QString DisplayText() const;
};
using TCompanyBankAccounts = QList<TCompanyBankAccount>;

TCompanyBankAccount NewCompanyBankAccount(qint32 companyId);

struct TTransferRecipient {
    qint32 ContractorId = 0;
    QString Name;
    QString Address1;
    QString Address2;
    QString Nip;
    QString AccountNumber;
};
using TTransferRecipients = QList<TTransferRecipient>;

struct TTransferPayer {
    QString Name;
    QString Address1;
    QString Address2;
    QString Nip;
};

struct TTransfer {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    TTransferKind Kind = tkStandard;
    TTransferStatus Status = tsDraft;
    qint32 CompanyAccountId = 0;
    QString PayerAccount;
    QString RecipientName;
    QString RecipientAddress1;
    QString RecipientAddress2;
    QString RecipientAccount;
    QString RecipientNip;
    qint32 ContractorId = 0;
    Currency Amount;
    QString CurrencyCode;
    QString Title;
    QDate ExecutionDate;
    QString InvoiceNumber;
    Currency VatAmount;
    QString TaxIdentifierType;
    QString TaxIdentifier;
    QString TaxPeriod;
    QString TaxForm;
    QString TaxObligationId;
    TTransferWhiteListStatus WhiteListStatus = twsNotRequired;
    QDateTime WhiteListDate;
    QString WhiteListEvidence;
    qint32 ExportId = 0;
    QString CreatedBy;
    QDateTime CreatedAt;
    QDateTime ModifiedAt;
    QString Notes;
    // The row version as read: every write of the row raises it, and a save
    // of a copy read at an older version is refused.
    qint32 Version = 0;

    // The cleaned copy every check and every write works on.
    TTransfer Normalized() const;
    // The title as it goes to the bank (structured for MPP and tax transfers).
    QString FullTitle() const;
    bool RequiresWhiteList() const;
    bool IsEditable() const { return TTransferStatusHelper::IsEditable(Status); }
    // "1 230,00 PLN - recipient": opens every message about one transfer.
    QString DisplayText() const;
};
using TTransfers = QList<TTransfer>;
using TTransferIds = QList<qint32>;

struct TTransferValidationResult {
    TTransferField Field = tfNone;
    QString Message;
    bool IsValid() const { return Message.isEmpty(); }
};

TTransfer NewTransferDraft(qint32 companyId, const QDate& date);
TTransferValidationResult ValidateTransfer(const TTransfer& transfer);
// A line break, NUL, tabulator or another control character (Unicode Cc).
bool ContainsControlCharacter(const QString& text);
void ApplyTransferRecipient(const TTransferRecipient& recipient, TTransfer& transfer);

QString BuildSplitPaymentTitle(Currency vatAmount, const QString& nip, const QString& invoiceNumber,
                               const QString& text);
QString BuildTaxTransferTitle(const QString& identifierType, const QString& identifier, const QString& period,
                              const QString& form, const QString& obligationId, const QString& text);
// Two decimals, decimal comma, no grouping: 1234.5 -> "1234,50".
QString SplitPaymentAmountText(Currency amount);
// Bank lines of at most `width` characters (below 1: 35), broken at spaces.
TTransferTexts SplitTextLines(const QString& text, int width);

TTransferTexts TaxIdentifierTypes();
bool IsTaxIdentifierType(const QString& text);
QString TaxIdentifierTypeCaption(const QString& text);

// "#,##0.00" with the Polish separators (no-break space groups, decimal comma).
QString FormatTransferAmount(Currency amount);

// The largest amount a transfer may carry.
inline constexpr Currency MaxTransferAmount = Currency::fromParts(9999999999LL, 9900);
// Transfers above this amount (in PLN) need a white-list check.
inline constexpr Currency WhiteListThreshold = Currency::fromInt(15000);

// List helpers.
int IndexOfAccount(const TCompanyBankAccounts& accounts, qint32 id);
int IndexOfTransfer(const TTransfers& transfers, qint32 id);
Currency TransfersTotal(const TTransfers& transfers);
inline void AppendTransferRecipient(TTransferRecipients& list, const TTransferRecipient& r) { list.append(r); }
QString JoinTransferTexts(const TTransferTexts& texts);
