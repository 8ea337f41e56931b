// Downloads of list days: the fetch through the outside downloader, the turn
// into a store, the registration for all workstations and the session rows
// that keep two workstations from fetching one day at once.
#include "base/uLog.h"
#include "base/uLongWork.h"
#include "transfers/uWhiteListFlatFile.h"
#include "transfers/uWhiteListRepository.h"
#include "transfers/uWhiteListService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRunnable>
#include <QThreadPool>
#include <QUuid>

namespace {

// Gives the day in the form the messages show; an invalid day yields an empty string.
QString IsoDay(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

const QString NoDownloader = QStringLiteral("Pobieranie wykazu nie jest dostępne w tym programie.");

// Runs `call` on the user-interface thread, after what is queued there.
template <typename F>
void Queue(F&& call)
{
    // A result that writes waits for the end of a long write running there.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [call = std::forward<F>(call)] { AfterLongWork(call); }, Qt::QueuedConnection);
}

}  // namespace

// Tests the outcomes in a fixed order and returns on the first that holds, so a cancelled result
// reads as cancelled even with an error text beside it. Info is described in the last line alone,
// once the other outcomes are ruled out.
QString TWhiteListDownloadResult::Summary() const
{
    if (Cancelled)
        return QStringLiteral("Biała lista: pobieranie wykazu przerwane.");
    if (!Error.isEmpty())
        return QStringLiteral("Biała lista: ") + Error;
    if (BusyElsewhere)
        return QStringLiteral("Biała lista: wykaz z dnia %1 pobiera %2.")
            .arg(IsoDay(FileDate), OtherDownload.Description());
    if (NotPublished)
        return QStringLiteral("Biała lista: MF nie udostępnia pliku płaskiego z dnia %1 (plik jeszcze "
                              "nieopublikowany lub starszy niż 30 dni).")
            .arg(IsoDay(FileDate));
    if (AlreadyAvailable)
        return QStringLiteral("Biała lista: wykaz z dnia %1 jest już pobrany.").arg(IsoDay(FileDate));
    return QStringLiteral("Biała lista: pobrano. ") + Info.Description();
}

// Works from its parameters without touching members of the service, which lets StartDownload run
// it on a pool thread. It returns false for an unpublished day, leaving info unset, and reports
// other failures as exceptions.
bool TWhiteListService::DownloadToStore(IWhiteListDownloader* downloader, const QDate& day, const QString& dataDir,
                                        const TWhiteListProgressProc& progress, TWhiteListFileInfo& info)
{
    if (!downloader)
        throw EWhiteListError(NoDownloader);
    QDir dir(dataDir);
    if (!dir.exists() && !QDir().mkpath(dataDir))
        throw EWhiteListError(QStringLiteral("Nie można utworzyć katalogu danych białej listy %1.")
                                  .arg(QDir::toNativeSeparators(dataDir)));
    // The day key is followed by a fresh UUID, so two downloads of one day into a shared directory
    // write to different archives.
    const QString archive = dir.filePath(WhiteListDayKey(day) + u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces)
                                         + QStringLiteral(".7z.part"));
    // Deletes the temporary archive on every way out of this scope, whether by return or
    // exception. The existence test covers an unpublished day, for which the downloader leaves no
    // archive.
    struct TRemove {
        QString Path;
        ~TRemove()
        {
            if (QFile::exists(Path))
                QFile::remove(Path);
        }
    } remove{archive};
    if (!downloader->Download(day, archive, progress))
        return false;
    // ProcessArchiveFile has closed the archive by the time it returns, so the removal that
    // follows does not meet an open file.
    info = TWhiteListFlatFile::ProcessArchiveFile(archive, dir.filePath(TWhiteListStore::FileNameFor(day)), day,
                                                  progress);
    return true;
}

// Decides on the calling thread whether a fetch is to start: true means the session has been
// opened and the caller must go on to fetch and finish it. On false the reason is in result.
// Exceptions can leave it too, for instance from the registration, and both callers turn them into
// an error text.
bool TWhiteListService::PrepareDownload(const QDate& day, bool force, TWhiteListDownloadResult& result)
{
    result.FileDate = day;
    if (!FDownloader) {
        result.Error = NoDownloader;
        return false;
    }
    // Must come before any step that touches the session, because FSessionId still belongs to the
    // download under way.
    if (FDownloading) {
        result.Error = QStringLiteral("Wykaz jest już pobierany.");
        return false;
    }
    if (day > Today()) {
        result.Error = QStringLiteral("Nie można pobrać wykazu z przyszłego dnia (%1).").arg(IsoDay(day));
        return false;
    }
    // Set past the refusals above, so a missing downloader, a running download or a future day
    // does not count as executed.
    result.Executed = true;
    // Comes before the look at other workstations and ignores force: a day already present here is
    // not fetched again.
    if (TryGetFileInfo(day, result.Info)) {
        result.AlreadyAvailable = true;
        // An Id of 0 is the default of a record without a stored row, so the file found is
        // registered now.
        if (result.Info.Id == 0)
            RegisterDownloadedFile(result);
        return false;
    }
    // With force the mark of another workstation is not consulted at all, which lets a user go on
    // despite it.
    if (!force && FindRunningDownload(day, result.OtherDownload)) {
        result.BusyElsewhere = true;
        return false;
    }
    BeginDownloadSession(day);
    return true;
}

bool TWhiteListService::FindRunningDownload(const QDate& day, TWhiteListDownloadSession& session)
{
    try {
        // The cutoff is one hour back: at 12:00 the repository is asked with 11:00. The own
        // session id goes along as well.
        return FRepository->FindRunningDownload(DayOrToday(day), Now().addSecs(-3600), FSessionId, session);
    } catch (const Exception& e) {
        LogWarning(QStringLiteral("Biała lista: nie można odczytać znacznika pobierania wykazu: ") + e.message());
        // A failed query counts as nobody downloading. The mark merely spares a double fetch, so
        // losing it should not block the download.
        return false;
    }
}

void TWhiteListService::BeginDownloadSession(const QDate& day)
{
    // Stays 0 when the row cannot be written; FinishDownloadSession then has nothing to close and
    // the download goes on without a mark.
    FSessionId = 0;
    TWhiteListDownloadSession session;
    session.FileDate = day;
    session.StartedAt = Now();
    session.Station = Station;
    session.UserName = CurrentUser;
    try {
        FRepository->StartDownload(session);
        FSessionId = session.Id;
    } catch (const Exception& e) {
        LogWarning(QStringLiteral("Biała lista: nie można zapisać znacznika pobierania wykazu: ") + e.message());
    }
}

void TWhiteListService::FinishDownloadSession(const TWhiteListDownloadResult& result)
{
    if (FSessionId == 0)
        return;
    // Keeps the precedence of Summary for a cancelled result, so the stored state and the stored
    // message agree.
    const TWhiteListDownloadState state = result.Cancelled      ? wdsCancelled
                                          : result.NotPublished ? wdsNotPublished
                                          : result.Succeeded()  ? wdsDownloaded
                                                                : wdsError;
    try {
        FRepository->FinishDownload(FSessionId, state, result.Summary(), Now());
    } catch (const Exception& e) {
        LogWarning(QStringLiteral("Biała lista: nie można zapisać zakończenia pobierania wykazu: ") + e.message());
    }
    // Cleared even after a failed write, so a later call cannot close the same session twice.
    FSessionId = 0;
}

// Completes the Info built from the archive with time, user and station before storing it.
// Exceptions are left to the callers, which record them as the result's error.
void TWhiteListService::RegisterDownloadedFile(TWhiteListDownloadResult& result)
{
    result.Info.DownloadedAt = Now();
    result.Info.DownloadedBy = CurrentUser;
    result.Info.Station = Station;
    FRepository->RegisterFile(result.Info);
    CloseStore();
    CleanupOldFiles();
}

// Rethrows the exception being handled to sort it by type, so it may be called from within a catch
// block only; elsewhere the bare throw ends the program. The handlers run from the most derived
// class to the base, since the reverse order would report a cancellation as an error.
void TWhiteListService::ApplyFailure(TWhiteListDownloadResult& result)
{
    try {
        throw;
    } catch (const EWhiteListCancelled&) {
        result.Cancelled = true;
    } catch (const EWhiteListError& e) {
        result.Error = e.message();
    } catch (const Exception& e) {
        result.Error = QStringLiteral("Nie można pobrać wykazu: ") + e.message();
    }
}

// The blocking variant: fetch, registration and progress calls run on the calling thread, and the
// result is returned rather than handed to a callback.
TWhiteListDownloadResult TWhiteListService::Download(const QDate& day, const TWhiteListProgressProc& progress,
                                                     bool force)
{
    TWhiteListDownloadResult result;
    const QDate d = DayOrToday(day);
    bool started = false;
    try {
        if (!PrepareDownload(d, force, result)) {
            if (result.BusyElsewhere)
                LogInfo(result.Summary());
            return result;
        }
        started = true;
        // Set after PrepareDownload, which refuses when the flag is up. It turns away a second
        // download started from within the progress callback.
        FDownloading = true;
        if (DownloadToStore(FDownloader.get(), d, FDataDir, progress, result.Info))
            RegisterDownloadedFile(result);
        else
            result.NotPublished = true;
    } catch (const Exception&) {
        ApplyFailure(result);
    }
    // A refusal has returned above, so a call turned away because of a running download does not
    // clear that download's flag.
    FDownloading = false;
    if (!started && result.Error.isEmpty() && !result.Cancelled)
        return result;
    FinishDownloadSession(result);
    if (!result.Error.isEmpty())
        LogError(result.Summary());
    else if (result.Succeeded() && !result.AlreadyAvailable)
        LogInfo(result.Summary());
    return result;
}

// Prepares on the calling thread, fetches on a pool thread and finishes through CompleteDownload
// on the user-interface thread. When nothing is started, onDone runs directly, before this method
// returns.
void TWhiteListService::StartDownload(const QDate& day, const TWhiteListProgressProc& progress,
                                      const TWhiteListDownloadDoneProc& onDone, bool force)
{
    const QDate d = DayOrToday(day);
    TWhiteListDownloadResult preliminary;
    bool start = false;
    try {
        start = PrepareDownload(d, force, preliminary);
    } catch (const Exception& e) {
        preliminary.Error = QStringLiteral("Nie można przygotować pobierania wykazu: ") + e.message();
        start = false;
    }
    if (!start) {
        if (!preliminary.Error.isEmpty())
            LogError(preliminary.Summary());
        else if (preliminary.BusyElsewhere)
            LogInfo(preliminary.Summary());
        if (onDone)
            onDone(preliminary);
        return;
    }

    FDownloading = true;
    // The token is shared by successive downloads, so a cancel left from the previous one must be
    // cleared before the task starts.
    FToken->CancelRequested = false;
    // Everything the task needs is copied; of the service it keeps only the
    // pointer, used in queued calls after checking that the token is alive.
    std::shared_ptr<TWhiteListTaskToken> token = FToken;
    IWhiteListDownloaderPtr downloader = FDownloader;
    const QString dataDir = FDataDir;
    TWhiteListService* service = this;
    QThreadPool::globalInstance()->start([=]() {
        TWhiteListDownloadResult outcome = preliminary;
        // Percent gives -1 without a total, so -2 matches no real value and the first report gets
        // through.
        int lastPercent = -2;
        TWhiteListStage lastStage = wlsDownload;
        // Runs on the pool thread. The user's wish to stop arrives through the token from a queued
        // call, so it takes effect at a later report, not the one that raised it.
        const TWhiteListProgressProc report = [&](const TWhiteListProgress& p, bool& cancel) {
            cancel = token->CancelRequested;
            // Comes after cancel is set, so skipped reports still stop the work. Two reports of 41
            // percent in one stage queue a single call.
            if (!progress || (p.Stage == lastStage && p.Percent() == lastPercent))
                return;
            lastStage = p.Stage;
            lastPercent = p.Percent();
            Queue([token, progress, p]() {
                if (token->Released)
                    return;
                bool stop = false;
                progress(p, stop);
                if (stop)
                    token->CancelRequested = true;
            });
        };
        try {
            if (!DownloadToStore(downloader.get(), d, dataDir, report, outcome.Info))
                outcome.NotPublished = true;
        } catch (const Exception&) {
            ApplyFailure(outcome);
        }
        // Registration and the session row are left to the user-interface thread; the pool thread
        // does not use the service pointer itself.
        Queue([token, service, outcome, onDone]() {
            if (token->Released)
                return;
            service->CompleteDownload(outcome, onDone);
        });
    });
}

void TWhiteListService::CompleteDownload(TWhiteListDownloadResult outcome, const TWhiteListDownloadDoneProc& onDone)
{
    // Lowered before onDone runs, so that callback may start the next download.
    FDownloading = false;
    TWhiteListDownloadResult result = std::move(outcome);
    if (result.Succeeded()) {
        try {
            RegisterDownloadedFile(result);
        } catch (const Exception& e) {
            // Set before the session is finished, so the row's message names the failed
            // registration.
            result.Error = QStringLiteral("Nie można zapisać informacji o pobranym wykazie: ") + e.message();
        }
    }
    FinishDownloadSession(result);
    if (!result.Error.isEmpty())
        LogError(result.Summary());
    else if (result.Succeeded())
        LogInfo(result.Summary());
    if (onDone)
        onDone(result);
}
