// Downloads of list days through a fake downloader: the outcomes and their
// summaries, the session rows that keep workstations from fetching one day
// twice, and the background task with its progress, cancellation and the
// service going away while it runs.
#include "transfers/uWhiteListService.h"
#include "tests/common/ExpectError.h"
#include "tests/common/TestLog.h"
#include "tests/transfers/WhiteListTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>

#include <atomic>
#include <semaphore>

namespace {

// The clock stands at noon of this day, so Day counts as today, Day plus one is in the future, and
// a session begun 59 minutes before Noon reads 11:01.
const QDate Day(2024, 1, 15);
const QDateTime Noon(Day, QTime(12, 0));

QString H(int i) { return WhiteListHash(QStringLiteral("klucz %1").arg(i), 1); }

// Runs the event loop until `done` or five seconds pass.
bool WaitFor(const std::function<bool()>& done)
{
    // Results of a background task reach the test through this thread's event loop, so the wait
    // has to pump events; a plain sleep would never let them in.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The condition is asked once more after the loop, so one met just as the time ran out still
    // counts as success.
    return done();
}

// Each test gets its own database, folder and log. Service is declared after Base, Folder and
// Downloader, hence destroyed before them: it holds a raw pointer to the repository in Base.
class WhiteListDownloadTest : public ::testing::Test {
protected:
    TWhiteListDatabase Base;
    QTemporaryDir Folder;
    // Shared with the service, so a test can set Archives and Before or read Calls and LastTarget
    // from outside, and the object outlives a service that is reset early.
    std::shared_ptr<TFakeDownloader> Downloader = std::make_shared<TFakeDownloader>();
    std::unique_ptr<TWhiteListService> Service;
    QString LogFile;
    QString Archive;

    void SetUp() override
    {
        LogFile = Folder.filePath(QStringLiteral("test.log"));
        SetLogFileName(LogFile);
        Archive = Folder.filePath(QStringLiteral("wykaz.7z"));
        TFlatFileContent c;
        c.Active = {H(1), H(2)};
        ASSERT_TRUE(PackFlatFile(Archive, c));
        // The service works in the subfolder "dane", which keeps the log and the prepared archive
        // out of what FolderFiles lists.
        Service = std::make_unique<TWhiteListService>(Base.Repository.get(), Downloader, Folder.filePath(QStringLiteral("dane")));
        // A fixed clock makes the check for future days and the age of other sessions independent
        // of when the tests run.
        Service->Clock = [] { return Noon; };
        Service->CurrentUser = QStringLiteral("anna");
        Service->Station = QStringLiteral("K1");
    }
    void TearDown() override
    {
        // Pool tasks end first, then their queued results are delivered while the fixture still
        // exists. Only after that does the log go back to the common file, so late entries of this
        // test stay in its own log.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        SetLogFileName(TestMainLogFile());
    }
    QString Log() { return QString::fromUtf8(ReadFile(LogFile)); }
    // Rows are probed by id, from 1 to 19, and gaps are skipped. The list is therefore in id order
    // and last() is the row with the highest id; a test that opened more than 19 sessions would
    // need a higher bound.
    QList<TWhiteListDownloadSession> Sessions()
    {
        QList<TWhiteListDownloadSession> list;
        for (int id = 1; id < 20; ++id) {
            TWhiteListDownloadSession s;
            if (Base.Repository->FindDownload(id, s))
                list << s;
        }
        return list;
    }
    QStringList FolderFiles() { return QDir(Service->DataDir()).entryList(QDir::Files); }
    // Writes the row straight into the repository, as a download begun on another workstation
    // would leave it. State keeps its default, which the service takes for a download still
    // running.
    void OtherStation(const QDateTime& started)
    {
        TWhiteListDownloadSession s;
        s.FileDate = Day;
        s.StartedAt = started;
        s.Station = QStringLiteral("K7");
        s.UserName = QStringLiteral("jan");
        Base.Repository->StartDownload(s);
    }
};

TEST_F(WhiteListDownloadTest, FetchesConvertsAndRegistersADay)
{
    Downloader->Archives[Day] = Archive;
    // A null date leaves the choice to the service; with the clock at Noon it comes to Day, the
    // one day the fake has an archive for.
    const TWhiteListDownloadResult r = Service->Download(QDate(), {});
    EXPECT_TRUE(r.Succeeded()) << r.Summary().toStdString();
    EXPECT_FALSE(r.AlreadyAvailable);
    EXPECT_GT(r.Info.Id, 0);
    EXPECT_EQ(r.Info.ActiveCount, 2);
    EXPECT_EQ(r.Info.DownloadedBy, QStringLiteral("anna"));
    EXPECT_EQ(r.Summary(), QStringLiteral("Biała lista: pobrano. ") + r.Info.Description());
    // The download goes to a temporary name made of the day, a hyphen, a further part and
    // .7z.part, so an unfinished archive can't be taken for the finished store 20240115.qirwl.
    EXPECT_TRUE(Downloader->LastTarget.endsWith(QStringLiteral(".7z.part")));
    EXPECT_TRUE(Downloader->LastTarget.contains(QStringLiteral("/20240115-")));
    EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("20240115.qirwl")});  // the temporary archive is gone
    EXPECT_TRUE(Log().contains(QStringLiteral("[INFORMACJA] ") + r.Summary()));
    ASSERT_EQ(Sessions().size(), 1);
    EXPECT_EQ(Sessions()[0].State, wdsDownloaded);
    EXPECT_EQ(Sessions()[0].UserName, QStringLiteral("anna"));
    EXPECT_EQ(Sessions()[0].Message, r.Summary());

    // Held already: nothing fetched, nothing logged, no session row.
    const qint64 logSize = Log().size();
    const auto again = Service->Download(Day, {});
    EXPECT_TRUE(again.AlreadyAvailable);
    EXPECT_TRUE(again.Succeeded());
    EXPECT_EQ(again.Summary(), QStringLiteral("Biała lista: wykaz z dnia 2024-01-15 jest już pobrany."));
    EXPECT_EQ(Downloader->Calls, 1);
    EXPECT_EQ(Log().size(), logSize);
    EXPECT_EQ(Sessions().size(), 1);
}

TEST_F(WhiteListDownloadTest, AStoreNotYetRegisteredIsRegisteredOnTheSpot)
{
    Downloader->Archives[Day] = Archive;
    TWhiteListFileInfo info;
    // The static routine knows no repository: it leaves the store file in the data folder but no
    // row in the database, which is the state this test needs.
    ASSERT_TRUE(TWhiteListService::DownloadToStore(Downloader.get(), Day, Service->DataDir(), {}, info));
    const auto r = Service->Download(Day, {});
    EXPECT_TRUE(r.AlreadyAvailable);
    EXPECT_GT(r.Info.Id, 0);
    TWhiteListFileInfo row;
    ASSERT_TRUE(Base.Repository->FindFile(Day, row));
    // The row carries the user and station of the service that found the file, since
    // DownloadToStore was told neither.
    EXPECT_EQ(row.DownloadedBy, QStringLiteral("anna"));
    EXPECT_EQ(row.Station, QStringLiteral("K1"));
}

TEST_F(WhiteListDownloadTest, RefusedRequestsLeaveNoSessionRow)
{
    auto r = Service->Download(Day.addDays(1), {});
    EXPECT_FALSE(r.Executed);
    EXPECT_EQ(r.Error, QStringLiteral("Nie można pobrać wykazu z przyszłego dnia (2024-01-16)."));
    EXPECT_EQ(Log(), QString());  // a synchronous refusal is not logged

    bool called = false;
    // A refused StartDownload still reports through its finish callback, and before it returns.
    // Unlike Download it also logs the refusal.
    Service->StartDownload(Day.addDays(1), {}, [&](const TWhiteListDownloadResult& res) {
        called = true;
        EXPECT_EQ(res.Summary(), QStringLiteral("Biała lista: Nie można pobrać wykazu z przyszłego dnia (2024-01-16)."));
    });
    EXPECT_TRUE(called);  // at once, on this thread
    EXPECT_TRUE(Log().contains(QStringLiteral("[BŁĄD] Biała lista: Nie można pobrać wykazu z przyszłego dnia")));

    // Same repository and folder but a null downloader: the request ends in an error text, not in
    // a call through the null pointer.
    TWhiteListService without(Base.Repository.get(), nullptr, Service->DataDir());
    EXPECT_EQ(without.Download(Day, {}).Error, QStringLiteral("Pobieranie wykazu nie jest dostępne w tym programie."));
    EXPECT_TRUE(Sessions().isEmpty());
    EXPECT_EQ(Downloader->Calls, 0);
}

TEST_F(WhiteListDownloadTest, AnotherStationsRunningDownloadBlocksForAnHour)
{
    Downloader->Archives[Day] = Archive;
    // Started at 11:01, that is 59 minutes ago and just inside the hour in which another station's
    // session blocks. The same time appears in the summary below.
    OtherStation(Noon.addSecs(-59 * 60));
    auto r = Service->Download(Day, {});
    EXPECT_TRUE(r.BusyElsewhere);
    EXPECT_FALSE(r.Succeeded());
    EXPECT_EQ(r.Summary(), QStringLiteral("Biała lista: wykaz z dnia 2024-01-15 pobiera użytkownik jan na stanowisku K7 od 11:01."));
    EXPECT_TRUE(Log().contains(QStringLiteral("[INFORMACJA] ") + r.Summary()));
    EXPECT_EQ(Downloader->Calls, 0);

    // The third argument overrides the block, although the row of K7 is still open and only 59
    // minutes old.
    EXPECT_TRUE(Service->Download(Day, {}, true).Succeeded());  // forced

    // The day before is used from here on because Day is now held and would be answered as already
    // available, without looking at sessions.
    Downloader->Archives[Day.addDays(-1)] = Archive;  // the archive holds 2024-01-15
    TWhiteListDownloadSession old;
    old.FileDate = Day.addDays(-1);
    // 61 minutes back is 10:59, just past the hour, so this open row must no longer block.
    old.StartedAt = Noon.addSecs(-61 * 60);
    Base.Repository->StartDownload(old);
    r = Service->Download(Day.addDays(-1), {});
    EXPECT_FALSE(r.BusyElsewhere);
    // The wrong day can only be noticed in a fetched archive, so this error also proves that the
    // old session did not stop the download.
    EXPECT_EQ(r.Error, QStringLiteral("Plik płaski zawiera dane z dnia 2024-01-15 zamiast 2024-01-14."));
    EXPECT_EQ(Sessions().last().State, wdsError);
    EXPECT_TRUE(Log().contains(QStringLiteral("[BŁĄD] Biała lista: Plik płaski zawiera dane")));
}

TEST_F(WhiteListDownloadTest, OutcomesOfTheDownloader)
{
    // Not published: no archive behind, the row says so.
    auto r = Service->Download(Day, {});
    EXPECT_TRUE(r.NotPublished);
    EXPECT_EQ(Sessions().last().State, wdsNotPublished);
    EXPECT_TRUE(Sessions().last().Message.contains(QStringLiteral("MF nie udostępnia pliku płaskiego z dnia 2024-01-15")));
    EXPECT_TRUE(FolderFiles().isEmpty());

    // One way for the downloader to fail, with the error text and the cancelled flag the result
    // must then carry.
    struct TCase {
        std::function<void()> Raise;
        QString Error;
        bool Cancelled;
    };
    // The list's own error keeps its text, a foreign exception gets a prefix saying what failed,
    // and a cancellation leaves Error empty and sets only the flag.
    const TCase cases[] = {
        {[] { throw EWhiteListError(QStringLiteral("Serwer MF nie odpowiada.")); }, QStringLiteral("Serwer MF nie odpowiada."), false},
        {[] { throw EInvalidOperation(QStringLiteral("Zerwane połączenie.")); },
         QStringLiteral("Nie można pobrać wykazu: Zerwane połączenie."), false},
        {[] { throw EWhiteListCancelled(); }, QString(), true},
    };
    for (const TCase& c : cases) {
        // Capturing c by reference is fine because Download is synchronous: the hook runs and ends
        // within this round and is replaced in the next.
        Downloader->Before = [&](const QDate&, const QString& target, const TWhiteListProgressProc&) {
            // Something must lie at the target before the failure, or the check for an empty
            // folder below would prove nothing.
            WriteFile(target, "częściowe");
            c.Raise();
        };
        // The same day is asked for in each round, so the rows closed by earlier failures must not
        // block the next attempt.
        r = Service->Download(Day, {});
        EXPECT_EQ(r.Error, c.Error);
        EXPECT_EQ(r.Cancelled, c.Cancelled);
        EXPECT_EQ(Sessions().last().State, c.Cancelled ? wdsCancelled : wdsError);
        EXPECT_TRUE(FolderFiles().isEmpty());  // the partial archive is removed
        EXPECT_FALSE(Service->Downloading());
    }
}

TEST_F(WhiteListDownloadTest, BackgroundDownloadReportsOnThisThread)
{
    Downloader->Archives[Day] = Archive;
    // The hook runs on the pool thread. It sends 10 of 1000, which is 1 %, a thousand times and
    // then 100 %, to show that repeated reports are merged before they reach the caller.
    Downloader->Before = [](const QDate&, const QString&, const TWhiteListProgressProc& progress) {
        bool cancel = false;
        for (int i = 0; i < 1000; ++i)
            progress(TWhiteListProgress{wlsDownload, 10, 1000}, cancel);
        progress(TWhiteListProgress{wlsDownload, 1000, 1000}, cancel);
    };
    QList<TWhiteListProgress> reports;
    QList<TWhiteListDownloadResult> results;
    const Qt::HANDLE ui = QThread::currentThreadId();
    Service->StartDownload(
        Day, [&](const TWhiteListProgress& p, bool&) {
            EXPECT_EQ(QThread::currentThreadId(), ui);
            reports << p;
        },
        [&](const TWhiteListDownloadResult& r) {
            EXPECT_EQ(QThread::currentThreadId(), ui);
            results << r;
        });
    // The event loop has not run since StartDownload, so the result can't have been delivered yet.
    // The checks up to WaitFor thus see a running download however fast the worker is.
    EXPECT_TRUE(Service->Downloading());
    bool called = false;
    Service->StartDownload(Day, {}, [&](const TWhiteListDownloadResult& r) {
        called = true;
        EXPECT_EQ(r.Error, QStringLiteral("Wykaz jest już pobierany."));
    });
    EXPECT_TRUE(called);
    ExpectErrorMessage<EWhiteListError>(
        [&] { Service->SetDataDir(QStringLiteral("/tmp")); },
        QStringLiteral("Nie można zmienić katalogu danych białej listy w trakcie pobierania wykazu."));

    ASSERT_TRUE(WaitFor([&] { return !results.isEmpty(); }));
    // One more round of events would bring in a second result, if one had been queued; the size
    // check then demands exactly one.
    QCoreApplication::processEvents();
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results[0].Succeeded()) << results[0].Summary().toStdString();
    EXPECT_GT(results[0].Info.Id, 0);
    EXPECT_FALSE(Service->Downloading());
    // 1000 reports of one stage and percent make one; then 100 %, then the
    // extraction and the save.
    ASSERT_GE(reports.size(), 4);
    EXPECT_EQ(reports[0].Done, 10);
    EXPECT_EQ(reports[1].Done, 1000);
    EXPECT_EQ(reports[2].Stage, wlsExtract);
    EXPECT_EQ(reports.last().Stage, wlsSave);
    EXPECT_EQ(Sessions().last().State, wdsDownloaded);
}

TEST_F(WhiteListDownloadTest, CancelledBackgroundDownload)
{
    Downloader->Archives[Day] = Archive;
    // The worker signals started once it is inside the downloader and then waits for go, so the
    // cancellation lands in the middle of the download without relying on timing.
    std::binary_semaphore started(0), go(0);
    Downloader->Before = [&](const QDate&, const QString&, const TWhiteListProgressProc& progress) {
        started.release();
        go.acquire();
        bool cancel = false;
        // The flag is an output: the progress call sets it once cancelling was requested, and the
        // downloader stops by throwing.
        progress(TWhiteListProgress{wlsDownload, 1, 2}, cancel);
        if (cancel)
            throw EWhiteListCancelled();
    };
    int calls = 0;
    TWhiteListDownloadResult result;
    Service->StartDownload(Day, {}, [&](const TWhiteListDownloadResult& r) {
        ++calls;
        result = r;
    });
    started.acquire();
    // Must come before go is released; otherwise the worker could report its progress before the
    // request and finish the download.
    Service->CancelDownload();
    go.release();
    ASSERT_TRUE(WaitFor([&] { return calls > 0; }));
    // After the first result the pool is drained and events run again, so a second call of the
    // callback would show in the count.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(Sessions().last().State, wdsCancelled);
    EXPECT_EQ(Sessions().last().Message, QStringLiteral("Biała lista: pobieranie wykazu przerwane."));
    EXPECT_FALSE(Service->HasData(Day));
}

TEST_F(WhiteListDownloadTest, ServiceGoneDuringBackgroundDownload)
{
    Downloader->Archives[Day] = Archive;
    std::binary_semaphore started(0), go(0);
    // Atomic because the pool thread writes it and the test thread reads it; called can be a plain
    // bool, as callbacks run on the test thread.
    std::atomic<bool> cancelSeen{false};
    Downloader->Before = [&](const QDate&, const QString&, const TWhiteListProgressProc& progress) {
        started.release();
        go.acquire();
        bool cancel = false;
        progress(TWhiteListProgress{wlsDownload, 1, 2}, cancel);
        cancelSeen = cancel;
        if (cancel)
            throw EWhiteListCancelled();
    };
    bool called = false;
    Service->StartDownload(Day, [&](const TWhiteListProgress&, bool&) { called = true; },
                           [&](const TWhiteListDownloadResult&) { called = true; });
    started.acquire();
    // The service is destroyed while the worker is held in the hook. Its destructor must not wait
    // for the worker: go is released only afterwards, and the two would block each other.
    Service.reset();
    go.release();
    QThreadPool::globalInstance()->waitForDone();
    // Gives anything the worker queued for the dead service a chance to arrive, which is what
    // makes the check of called meaningful.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(cancelSeen);
    EXPECT_FALSE(called);
    // The session is still closed as cancelled although its service is gone; a row left open would
    // block other stations for an hour.
    ASSERT_EQ(Sessions().size(), 1);
    EXPECT_EQ(Sessions()[0].State, wdsCancelled);
}

}  // namespace
