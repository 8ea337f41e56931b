#pragma once
// The stored messages of the maker, per product code, with the revision up to
// which the server has been read, the time of the last successful check and
// the read state of each user. Schema module "Wiadomosci": the tables
// wiadomosc (one row per product and message), wiadomosc_przeczytana (one row
// per message number and user who read it; no product column, so a read
// record belongs to the message number) and wiadomosc_stan (one row per
// product).
//
// Works on the program's connection (SQL Server or SQLite), on the thread
// that owns it; every call reads the tables, nothing is cached. The tables
// have no row version: a later apply replaces an earlier one, and the unique
// key on product and message number keeps one row per message when several
// workstations apply the same page.

#include "core/uDbValues.h"
#include "messages/uAppMessage.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

class TdmDatabase;
class TDbMigrator;

struct TAppMessageFilter {
    QString Query;      // the user's search text: every word must occur
    QDate DateFrom;     // null: no lower bound
    QDate DateTo;       // null: no upper bound; the day itself is included
    bool UnreadOnly = false;
};

struct TAppMessageApplyResult {
    int Added = 0;
    int Updated = 0;
    int Removed = 0;
    bool Changed() const { return Added + Updated + Removed > 0; }
};

class TAppMessageRepository {
public:
    using TClockFunc = std::function<QDateTime()>;

    // Raises EArgumentNullException without a connection, EAppMessageError
    // for a database other than SQL Server and SQLite and EArgumentException
    // for an empty product code, before anything touches the database. The
    // product code is kept trimmed and in upper case.
    TAppMessageRepository(TdmDatabase* connection, const QString& product);

    // True for "SQL Server" and "SQLite", in any letter case.
    static bool IsSupportedProvider(const QString& provider);

    TdmDatabase* Connection() const { return FConnection; }
    const QString& Product() const { return FProduct; }
    // The local time written as check, download and read times; the system
    // clock unless a test sets another.
    void SetClock(TClockFunc clock) { FClock = std::move(clock); }

    // Runs the pending steps of the module "Wiadomosci"; EAppMessageError
    // with the migrator's text on failure.
    void CreateSchema();

    // The server revision already applied; 0 for a product never checked.
    qint64 Revision();
    // The local time of the last successful check; invalid when none.
    QDateTime LastCheck();
    // Stores the current revision again with the current time as check time.
    void MarkChecked();
    // Stores a downloaded page in one transaction (joining one already open):
    // new and changed messages, withdrawn ones deleted, then the revision
    // and the check time. A message without a title raises EAppMessageError
    // and nothing of the page is stored. Read records survive an update.
    TAppMessageApplyResult Apply(const TAppMessages& messages, qint64 revision);

    // The messages of the filter, newest first, without bodies, with the
    // user's read state.
    TAppMessages List(const TAppMessageFilter& filter, qint32 userId);
    // The message with its body; false with an empty record when absent.
    bool Find(qint32 id, qint32 userId, TAppMessage& message);
    // The important messages the user has not read, oldest first, without bodies.
    TAppMessages UnreadImportant(qint32 userId);
    int UnreadCount(qint32 userId);
    int Count();
    // Read: records (or renews) the read time; unread: removes the record.
    void SetRead(qint32 id, qint32 userId, bool read);

private:
    QDateTime Now() const;
    void SaveState(qint64 revision);
    bool MessageExists(qint32 id);
    void SaveMessage(const TAppMessage& message, bool exists);
    void DeleteMessage(qint32 id);
    // The messages of the product that meet the condition (empty: all), read
    // with the user's read state; `extra` binds the condition's parameters.
    TAppMessages QueryMessages(const QString& condition, qint32 userId, bool withBody, const TSqlParams& extra);

    TdmDatabase* FConnection;
    QString FProduct;
    TClockFunc FClock;
};

// The schema step of the module "Wiadomosci".
void RegisterMessageSchemaSteps(TDbMigrator& migrator);
