#pragma once
// The front of the white-list checker: the local data folder with one store
// file per list day, the check of a NIP (and an account) against a day's
// list with its entry in the check log, the tidying of the folder, and the
// downloads of new days through an outside downloader (synchronous, or as a
// pool task that reports back to the user-interface thread).
//
// The service lives on the user-interface thread; only the body of a
// background download runs on a pool thread, and it touches nothing of the
// service but the shared token. The program itself creates no service: the
// transfer service is built without one.

#include "transfers/uWhiteList.h"
#include "transfers/uWhiteListClient.h"
#include "transfers/uWhiteListStore.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class TWhiteListRepository;

struct TWhiteListDownloadResult {
    bool Executed = false;
    QDate FileDate;
    bool AlreadyAvailable = false;
    bool NotPublished = false;
    bool BusyElsewhere = false;
    TWhiteListDownloadSession OtherDownload;
    bool Cancelled = false;
    TWhiteListFileInfo Info;
    QString Error;

    bool Succeeded() const { return Executed && Error.isEmpty() && !Cancelled && !NotPublished && !BusyElsewhere; }
    // One Polish sentence for the log and the session row.
    QString Summary() const;
};

using TWhiteListDownloadDoneProc = std::function<void(const TWhiteListDownloadResult& result)>;

// Shared by the service and its background tasks; outlives the service while
// a task runs. Released: the service is gone; CancelRequested: stop at the
// next progress report.
struct TWhiteListTaskToken {
    std::atomic<bool> Released{false};
    std::atomic<bool> CancelRequested{false};
};

class TWhiteListService {
public:
    using TClockFunc = std::function<QDateTime()>;

    // Raises EArgumentNullException without a repository. The downloader may
    // be none; a blank folder selects DefaultDataDir.
    TWhiteListService(TWhiteListRepository* repository, IWhiteListDownloaderPtr downloader,
                      const QString& dataDir = QString());
    ~TWhiteListService();
    TWhiteListService(const TWhiteListService&) = delete;
    TWhiteListService& operator=(const TWhiteListService&) = delete;

    // PROGRAMDATA (the temporary folder when unset) + "Qir Software/BialaLista".
    static QString DefaultDataDir();

    TWhiteListRepository* Repository() const { return FRepository; }
    const QString& DataDir() const { return FDataDir; }
    // Raises EWhiteListError while a download runs.
    void SetDataDir(const QString& value);
    int KeepFiles = 7;
    // Every "now" of the service; the system's local time when none.
    TClockFunc Clock;
    QString CurrentUser;
    QString Station;
    bool Downloading() const { return FDownloading; }

    QDateTime Now() const;
    QDate Today() const { return Now().date(); }
    bool CanDownload() const { return FDownloader != nullptr; }
    QString StoreFileName(const QDate& day) const;
    bool HasData(const QDate& day) const;
    // Days of the store files in the folder, newest first.
    TWhiteListDateArray AvailableDates() const;
    QDate LatestDate() const;
    // False without the day's store or when that store is damaged.
    bool TryGetFileInfo(const QDate& day, TWhiteListFileInfo& info);
    void CleanupOldFiles();
    // Checks the NIP and, when given, the account against the list of `day`
    // (today when null), logs the check and returns it with its row id.
    TWhiteListCheck Check(const QString& nip, const QString& account, const QDate& day, const QString& reference);

    // ---- Downloads ----
    // Fetches the day into a temporary archive of the folder and turns it
    // into the day's store; false when the day is not published. The
    // temporary archive is removed in every case.
    static bool DownloadToStore(IWhiteListDownloader* downloader, const QDate& day, const QString& dataDir,
                                const TWhiteListProgressProc& progress, TWhiteListFileInfo& info);
    // Synchronous; a null day means today; `force` skips the check of other
    // workstations. Every outcome is in the result.
    TWhiteListDownloadResult Download(const QDate& day, const TWhiteListProgressProc& progress, bool force = false);
    // Starts a background download and returns; `onDone` receives the result
    // on this thread (at once when nothing was started).
    void StartDownload(const QDate& day, const TWhiteListProgressProc& progress,
                       const TWhiteListDownloadDoneProc& onDone, bool force = false);
    void CancelDownload() { FToken->CancelRequested = true; }
    // Another workstation's running download of the day, started within the
    // last hour.
    bool FindRunningDownload(const QDate& day, TWhiteListDownloadSession& session);

private:
    TWhiteListStore& OpenStore(const QDate& day);
    void CloseStore();
    bool LookupKey(TWhiteListStore& store, const QString& nip, const QString& account, QString& hash,
                   TWhiteListResult& outcome);
    static QString CleanDataDir(const QString& value);

    QDate DayOrToday(const QDate& day) const { return day.isValid() ? day : Today(); }
    bool PrepareDownload(const QDate& day, bool force, TWhiteListDownloadResult& result);
    void BeginDownloadSession(const QDate& day);
    void FinishDownloadSession(const TWhiteListDownloadResult& result);
    void RegisterDownloadedFile(TWhiteListDownloadResult& result);
    void CompleteDownload(TWhiteListDownloadResult outcome, const TWhiteListDownloadDoneProc& onDone);
    static void ApplyFailure(TWhiteListDownloadResult& result);

    TWhiteListRepository* FRepository;
    IWhiteListDownloaderPtr FDownloader;
    QString FDataDir;
    bool FDownloading = false;
    std::unique_ptr<TWhiteListStore> FStore;
    std::shared_ptr<TWhiteListTaskToken> FToken;
    qint32 FSessionId = 0;
};
