#pragma once
// Storage of the transfers module (schema module "Przelewy"): the companies'
// bank accounts (firma_rachunek), the bank-file formats (przelew_format), the
// record of every export (przelew_export) and the transfers (przelew).
//
// Business rules (states, validation, white list, export) belong to the
// transfer service; the repository keeps what belongs to storage: duplicate
// accounts, accounts and formats in use, built-in formats.
//
// State changes of a transfer are written conditionally: the UPDATE names the
// company and the states the row may be in, and no row changed means another
// workstation changed the transfer since it was read (ETransferConflictError).
// That is what keeps two workstations from exporting the same transfers.

#include "transfers/uTransfer.h"
#include "transfers/uTransferFormat.h"

#include <memory>

class TdmDatabase;
class TDbMigrator;
class TCompanyRepository;
class TDbRow;

struct TTransferFilter {
    qint32 CompanyId = 0;
    QDate DateFrom;
    QDate DateTo;
    TTransferStatuses Statuses;  // empty: every status
};

struct TTransferExport {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 FormatId = 0;
    QString FormatName;
    QString FileName;
    qint32 Count = 0;
    Currency Total;
    QDateTime ExportedAt;
    QString ExportedBy;
};
using TTransferExports = QList<TTransferExport>;

// What the company's live transfers made from one payment hold in one state.
struct TPaymentTransferSum {
    QString Key;  // the payment key in upper case
    TTransferStatus Status = tsDraft;
    qint32 Count = 0;
    Currency Total;
};
using TPaymentTransferSums = QList<TPaymentTransferSum>;

// The refusal of a save over a transfer another user changed since it was read.
QString TransferVersionConflictMessage(const TTransfer& transfer);

// Registers the schema steps of the module "Przelewy". Called once at start.
void RegisterTransferSchemaSteps(TDbMigrator& migrator);

// The refusal of a write from payments whose SQL Server lock was not granted,
// by sp_getapplock's code; empty for a granted lock.
QString PaymentTransfersLockRefusal(int code);

class TTransferRepository {
public:
    // Raises EArgumentNullException without a connection and ETransferError
    // for a database other than SQL Server or SQLite.
    explicit TTransferRepository(TdmDatabase* connection);
    ~TTransferRepository();
    TTransferRepository(const TTransferRepository&) = delete;
    TTransferRepository& operator=(const TTransferRepository&) = delete;

    static bool IsSupportedProvider(const QString& provider);
    TdmDatabase* Connection() const { return FConnection; }
    TCompanyRepository& Companies() const { return *FCompanies; }

    bool SchemaExists() const;
    void CreateSchema();
    TTransferPayer Payer(qint32 companyId);

    // ---- company accounts ----
    TCompanyBankAccounts GetAccounts(qint32 companyId, bool onlyActive);
    bool FindAccount(qint32 id, TCompanyBankAccount& account);
    bool DefaultAccount(qint32 companyId, const QString& currencyCode, TCompanyBankAccount& account);
    void SaveAccount(TCompanyBankAccount& account);
    void DeleteAccount(qint32 id);

    // ---- transfers ----
    TTransfers GetTransfers(const TTransferFilter& filter);
    bool FindTransfer(qint32 id, TTransfer& transfer);
    // Cleans and stores. An existing row is changed only while it belongs to
    // the transfer's company, is still draft or approved and still has the
    // version the record was read in (ETransferConflictError otherwise); the
    // record comes back with its new version.
    void SaveTransfer(TTransfer& transfer);
    // The company's transfers that are not cancelled and whose notes are the
    // payment key, compared without regard to letter case, in the order they
    // were made. Inside a write it first waits for the other writes made
    // from payments to end, so that two workstations take turns.
    TTransfers LivePaymentTransfers(qint32 companyId, const QString& key);
    // The company's transfers that are not cancelled and were made from
    // payments (notes "Pelvo/..."), added up by key and state.
    TPaymentTransferSums PaymentTransferSums(qint32 companyId);
    // Removes the row only while it belongs to `companyId`, has never been
    // exported and is in one of `allowed` (every state when empty).
    void DeleteTransfer(qint32 id, const TTransferStatuses& allowed = {});
    // Sets the state only while the row is in one of `expected` (any state
    // when empty) and, when `expectedVersion` is not 0, still has that
    // version; export id 0 keeps the stored one.
    void SetTransferStatus(qint32 id, TTransferStatus status, qint32 exportId,
                           const TTransferStatuses& expected = {}, qint32 expectedVersion = 0);
    // Records a white-list result of a draft or approved transfer of the company.
    void SetWhiteList(qint32 id, qint32 companyId, TTransferWhiteListStatus status, const QDateTime& date,
                      const QString& evidence);

    // ---- formats ----
    TTransferFileFormats GetFormats(bool onlyActive);
    bool FindFormat(qint32 id, TTransferFileFormat& format);
    bool FindFormatByName(const QString& name, TTransferFileFormat& format);
    void SaveFormat(TTransferFileFormat& format);
    void DeleteFormat(qint32 id);
    // Inserts or refreshes the built-in formats; the number written.
    int EnsureBuiltInFormats();

    // ---- exports ----
    void AddExport(TTransferExport& record);
    TTransferExports GetExports(qint32 companyId);

private:
    class TLocalTimes;
    static TTransfer ReadTransfer(const TDbRow& row, TLocalTimes& times);
    static TTransferFileFormat ReadFormat(const TDbRow& row);
    static TCompanyBankAccount ReadAccount(const TDbRow& row);
    void InsertFormat(TTransferFileFormat& format);
    // The conflict of a write that changed no row: another state, or, when
    // the write also named a version and the row is still in one of
    // `stillExpected` (any state when empty), another version.
    [[noreturn]] void RaiseStateConflict(qint32 id, const QString& notFound,
                                         const TTransferStatuses* stillExpected = nullptr);

    TdmDatabase* FConnection;
    std::unique_ptr<TCompanyRepository> FCompanies;
};
