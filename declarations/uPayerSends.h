#pragma once
// The history of the payer's sends to the e-Declarations gateway: one row
// for every document the gateway took in (it gave a reference number), with
// its last known status, the status text and the official receipt (UPO).
// Rows are never deleted; only their status part changes later.

#include "base/uException.h"
#include "declarations/uEDeclarationStatus.h"

#include <QDateTime>
#include <QList>
#include <QString>

class TdmDatabase;
class TDbMigrator;

class EPayerSendError : public Exception { using Exception::Exception; };

struct TPayerSend {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QString Document;  // "PIT-11", "PIT-4R", "PIT-8AR"
    qint32 Year = 0;
    qint32 PersonId = 0;  // 0 for the payer's own forms
    QString PersonName;
    bool Correction = false;
    QString Environment;  // "PROD" or "TEST"
    QString ReferenceId;
    qint32 Status = 0;
    QString Description;
    QString Upo;
    QDateTime SentAt;
    QDateTime CheckedAt;
    QString SentBy;
};

using TPayerSends = QList<TPayerSend>;

struct TPayerSendHelper {
    static bool IsAccepted(const TPayerSend& send) { return EDeclarationStatusAccepted(send.Status); }
    static bool IsRejected(const TPayerSend& send) { return EDeclarationStatusRejected(send.Status); }
    static bool IsInProgress(const TPayerSend& send) { return EDeclarationStatusInProgress(send.Status); }
    static QString StatusText(const TPayerSend& send);
};

inline const QString PayerSendsModule = QStringLiteral("Platnik");
// The step that creates platnik_wysylka (module "Platnik", version 1).
void RegisterPayerSendSchemaSteps(TDbMigrator& migrator);

class TPayerSendRepository {
public:
    explicit TPayerSendRepository(TdmDatabase* connection);
    TdmDatabase* Connection() const { return FConnection; }

    // Runs the pending steps of the module on the connection.
    void CreateSchema();
    void Add(TPayerSend& send);
    void UpdateStatus(qint32 id, qint32 status, const QString& description, const QString& upo,
                      const QDateTime& checkedAt);
    // Newest first; year 0: all years.
    TPayerSends GetSends(qint32 companyId, qint32 year) const;
    bool FindSend(qint32 id, TPayerSend& send) const;

private:
    TdmDatabase* FConnection;
};
