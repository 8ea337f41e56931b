#pragma once
// The history of the payer's sends to the e-Declarations gateway: one row
// for every document that left for the gateway, written before the request
// leaves ("wysyłanie"), then with the reference number and status of the
// answer, or kept as of unknown state when no readable answer came (the
// gateway may hold the document). Later status requests rewrite the status,
// its text and the official receipt (UPO). A row is removed only when its
// request surely never left the machine.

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
    // A request leaving right now, on this workstation or another. A row
    // left "wysyłanie" by a program that ended (killed, a power cut) is not:
    // its state is unknown.
    static bool IsSending(const TPayerSend& send);
    static bool IsUnknown(const TPayerSend& send);
    // The document may be at the gateway or is on its way: a new original
    // needs the clerk's word first.
    static bool IsOpen(const TPayerSend& send) { return !IsRejected(send); }
    static QString StatusText(const TPayerSend& send);
    // The description a row carries while its request is leaving: it names
    // the workstation and the process, so that another start knows whether
    // the sender still lives.
    static QString SendingDescription();
    // "PIT-4R za 2025 r. wysłany 19.12.2026 20:31 (numer referencyjny ...,
    // stan: ...)"
    static QString RowText(const TPayerSend& send);
};

// The longest a sending can last (the gateway's time-outs with a margin):
// a row "wysyłanie" older than this is an interrupted one on any workstation.
inline constexpr int PayerSendLongestMinutes = 10;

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
    // The answer of a send: its reference number with the status part.
    void UpdateAnswer(const TPayerSend& send);
    // Only for a reserved row whose request never left.
    void Remove(qint32 id);
    // The newest row of the same document (company, form, year, person and
    // gateway) that is not refused; false when there is none.
    bool LastOpenSend(const TPayerSend& like, TPayerSend& open) const;
    // Writes the row of a sending about to leave, as "wysyłanie", in a
    // transaction of its own under the database's write lock, so that two
    // workstations never send one document at once. Refused (EPayerSendError,
    // nothing written) while another request of the document is leaving, and
    // for an original when the document's last open row is not the one the
    // clerk was asked about (`acknowledgedId`, 0 for none).
    void Reserve(TPayerSend& send, qint32 acknowledgedId);
    // Newest first; year 0: all years.
    TPayerSends GetSends(qint32 companyId, qint32 year) const;
    bool FindSend(qint32 id, TPayerSend& send) const;

private:
    TdmDatabase* FConnection;
};
