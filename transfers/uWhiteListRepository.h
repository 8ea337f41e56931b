#pragma once
// What the white-list checker shares between workstations, in the company
// database (schema module "BialaLista"): the list days turned into a store
// by some workstation (biala_lista_plik), the log of every check
// (biala_lista_sprawdzenie) and the download sessions by which workstations
// avoid fetching one day at once (biala_lista_pobieranie).
//
// Borrows an open connection (SQL Server or SQLite) and serves the thread
// that owns it. Each statement stands alone, outside any transaction: the
// unique day of a registered file and the running session rows are what
// coordinates workstations. The tables have no row version; rows of checks
// are never changed.

#include "transfers/uWhiteList.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class TdmDatabase;
class TDbMigrator;
class TDbRow;

// The two steps of the module "BialaLista".
void RegisterWhiteListSchemaSteps(TDbMigrator& migrator);

class TWhiteListRepository {
public:
    // Raises EArgumentNullException without a connection and EWhiteListError
    // for a database other than SQL Server and SQLite.
    explicit TWhiteListRepository(TdmDatabase* connection);

    // "SQL Server" or "SQLite", in any letter case.
    static bool IsSupportedProvider(const QString& provider);

    TdmDatabase* Connection() const { return FConnection; }

    bool SchemaExists();
    // Runs the pending steps of "BialaLista"; EWhiteListError on failure.
    void CreateSchema();

    // Download sessions. A null StartedAt becomes now; the row starts running.
    void StartDownload(TWhiteListDownloadSession& session);
    // Raises EWhiteListError for wdsRunning; a null time means now.
    void FinishDownload(qint32 id, TWhiteListDownloadState state, const QString& message, const QDateTime& finishedAt);
    // The newest running row of the day started at or after `startedAfter`
    // (any time when null), other than `excludeId`.
    bool FindRunningDownload(const QDate& day, const QDateTime& startedAfter, qint32 excludeId,
                             TWhiteListDownloadSession& session);
    bool FindDownload(qint32 id, TWhiteListDownloadSession& session);

    // Files of list days.
    bool FindFile(const QDate& day, TWhiteListFileInfo& info);
    // True when this call inserted the row; false when the day was there
    // already (also when another workstation registered it in between), with
    // that row in `info`.
    bool RegisterFile(TWhiteListFileInfo& info);
    // Newest day first; at most `limit` rows when it is 1 or more.
    TWhiteListFileInfoArray GetFiles(int limit = 0);

    // Checks. SaveCheck raises EWhiteListError for a saved check, a NIP not in
    // compared form or a missing day; a null CheckedAt becomes now.
    void SaveCheck(TWhiteListCheck& check);
    bool FindCheck(qint32 id, TWhiteListCheck& check);
    // Checks made on the days from..to (both whole days included), of one NIP
    // or, with an empty NIP, of all; newest first.
    TWhiteListCheckArray GetChecks(const QString& nip, const QDate& from, const QDate& to);
    // The newest check of the NIP with that account, or of the NIP alone when
    // the account is empty.
    bool FindLastCheck(const QString& nip, const QString& account, TWhiteListCheck& check);
    int CheckCount();

private:
    QString First(const QString& select) const;
    static TWhiteListDownloadSession ReadSession(const TDbRow& row);
    static TWhiteListFileInfo ReadFile(const TDbRow& row);
    static TWhiteListCheck ReadCheck(const TDbRow& row);

    TdmDatabase* FConnection;
    bool FSqlServer = false;
};
