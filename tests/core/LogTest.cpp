/*
 * Drives the program log through its free functions and reads the results back from the file, the
 * database table or the attempt counters. The log's settings outlive a single test, so a fixture
 * points them at a file in a fresh temporary folder and puts them back afterwards. The cases go
 * from the exact bytes of a line, through size limit, threads and blocked, locked or full files,
 * to rows in a table, file modes and the default path. Where an obstacle has to vanish during a
 * log call, a second thread removes it, because the call itself blocks while it waits.
 */
#include "base/uException.h"
#include "base/uPrivateFiles.h"
#include "core/uLogTable.h"
#include "base/uFileNotices.h"
#include "tests/common/FileModes.h"
#include "tests/common/FileWriteFaults.h"
#include "tests/common/TestLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

// Content() reads FFile only. A test that sends the log elsewhere with SetLogFileName has to open
// that other file itself.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FFile = FDir.filePath(QStringLiteral("Pelvo.log"));
        SetLogFileName(FFile);
        // Keeps a test that makes the log wait short; tests that depend on the length of the pause
        // set their own.
        SetLogRetryDelayMs(20);
    }
    // Runs also after a failed ASSERT, so a setting changed in the middle of a test does not reach
    // the next one. The file name must be moved away here because FDir deletes its folder later,
    // when the fixture is destroyed.
    void TearDown() override
    {
        ClearLogConnection();
        SetLogToDatabase(true);
        SetLogRetryDelayMs(250);
        SetLogFileName(TestMainLogFile());
    }
    // Opened without the Text flag, so the preamble and the \r\n endings arrive as they are on
    // disk. A file that cannot be opened reads as empty, the same as an empty one.
    QByteArray Content() const
    {
        QFile f(FFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir FDir;
    QString FFile;
};

// The UTF-8 byte order mark. Its three bytes are the 3 that tests skip with mid(3) or add to an
// expected size.
const QByteArray Bom("\xEF\xBB\xBF");

}  // namespace

TEST_F(LogTest, WritesExactLinesWithOnePreamble)
{
    LogInfo(QStringLiteral("Start programu"));
    LogWarning(QStringLiteral("Łódź: zażółć gęślą jaźń"));
    LogError(QStringLiteral("pierwsza\r\ndruga"));

    const QByteArray bytes = Content();
    ASSERT_TRUE(bytes.startsWith(Bom));
    // Three entries but one mark: it belongs to the start of the file, not to each write.
    EXPECT_EQ(bytes.count(Bom), 1);
    const QString text = QString::fromUtf8(bytes.mid(3));
    const QString stamp = QStringLiteral(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3})");
    // One arg() call fills all three %1 places. The anchors make the pattern cover the whole text,
    // so a stray extra line fails. The line break inside the third entry stays in place, so one
    // entry may take two lines of the file.
    const QRegularExpression re(QStringLiteral("^%1 \\[INFORMACJA\\] Start programu\r\n"
                                               "%1 \\[OSTRZEŻENIE\\] Łódź: zażółć gęślą jaźń\r\n"
                                               "%1 \\[BŁĄD\\] pierwsza\r\ndruga\r\n$")
                                    .arg(stamp));
    EXPECT_TRUE(re.match(text).hasMatch()) << text.toStdString();
}

TEST_F(LogTest, FormatsTimeAndLevel)
{
    // Single-digit parts show the padding: 9:5:2 and 7 ms must become 09:05:02.007.
    const QDateTime t(QDate(2025, 1, 31), QTime(9, 5, 2, 7));
    EXPECT_EQ(FormatLogLine(t, TLogLevel::Warning, QStringLiteral("x")),
              QStringLiteral("2025-01-31 09:05:02.007 [OSTRZEŻENIE] x\r\n"));
    // A level outside the enumeration raises instead of giving an empty or made-up name.
    EXPECT_THROW(LogLevelName(static_cast<TLogLevel>(7)), ERangeError);
}

TEST_F(LogTest, SetsAsideOnlyWhenTheLineWouldPassTheLimit)
{
    const QString text = QStringLiteral("wpis");
    // Measured in UTF-8 bytes, as the file size is. The stamp has a fixed width, so a line made
    // now is as long as the one logged later: 23 for the stamp, 14 for the level with its spaces
    // and brackets, 4 for the text and 2 for \r\n, 43 in all.
    const qint64 lineSize = FormatLogLine(QDateTime::currentDateTime(), TLogLevel::Information, text).toUtf8().size();
    struct Case { const char* name; qint64 size; bool setAside; };
    // With a 43-byte line the first file starts 43 bytes below the limit and ends exactly on it,
    // which is still allowed. The second starts 42 below, would end one byte over, and is set
    // aside first.
    const Case cases[] = {
        {"exactly fits", LogMaxFileSize - lineSize, false},
        {"one byte over", LogMaxFileSize - lineSize + 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir dir(FDir.path());
        // A file left by an earlier case would be counted among this one's set-aside files.
        for (const QString& f : dir.entryList(QDir::Files))
            dir.remove(f);
        {
            QFile f(FFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.resize(c.size));  // sparse: no 100 MiB actually written
        }
        LogInfo(text);
        // The underscore in the pattern keeps Pelvo.log itself out of the list.
        const QStringList aside = dir.entryList({QStringLiteral("Pelvo_*.log")}, QDir::Files);
        if (c.setAside) {
            ASSERT_EQ(aside.size(), 1);
            EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^Pelvo_\d{8}-\d{6}\.log$)")).match(aside[0]).hasMatch())
                << aside[0].toStdString();
            // The old file keeps its size to the byte: the entry that did not fit went to the new
            // file alone.
            EXPECT_EQ(QFileInfo(dir.filePath(aside[0])).size(), c.size);
            // The new file holds a fresh preamble and the one line, 3 + 43 = 46 bytes.
            EXPECT_EQ(QFileInfo(FFile).size(), 3 + lineSize);
            EXPECT_TRUE(Content().startsWith(Bom));
        } else {
            EXPECT_TRUE(aside.isEmpty());
            EXPECT_EQ(QFileInfo(FFile).size(), LogMaxFileSize);
        }
    }
}

TEST_F(LogTest, SetAsideNamesCountUpWhenTaken)
{
    const QDateTime t(QDate(2025, 1, 31), QTime(15, 45, 2));
    QStringList names;
    // Each name is turned into a real file before the next is asked for, since a name counts as
    // taken once its file exists. The time stays the same, so only the counter can tell the names
    // apart.
    for (int i = 0; i < 3; ++i) {
        const QString name = LogSetAsideFileName(FFile, t);
        names << QFileInfo(name).fileName();
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Pelvo_20250131-154502.log"),
                                  QStringLiteral("Pelvo_20250131-154502-1.log"),
                                  QStringLiteral("Pelvo_20250131-154502-2.log")}));
}

TEST_F(LogTest, ThreadsNeverInterleaveLines)
{
    // Being constexpr, Lines can be used in the worker's lambda without a capture.
    constexpr int Threads = 4, Lines = 500;
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < Lines; ++i)
                LogInfo(QStringLiteral("wątek %1 wpis %2 ąę").arg(t).arg(i));
        });
    for (auto& w : workers)
        w.join();

    // The text ends with \r\n, which would leave an empty last piece; SkipEmptyParts drops it so
    // that the count is exactly 2000.
    const QStringList lines = QString::fromUtf8(Content().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), Threads * Lines);
    const QRegularExpression re(QStringLiteral(R"(^\S+ \S+ \[INFORMACJA\] wątek (\d) wpis (\d+) ąę$)"));
    // next[t] is the number expected from thread t. Lines of different threads may mix freely, but
    // within one thread they must run 0, 1, 2 and so on without a gap.
    std::vector<int> next(Threads, 0);
    for (const QString& line : lines) {
        const auto m = re.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        const int t = m.captured(1).toInt();
        EXPECT_EQ(m.captured(2).toInt(), next[t]++) << "lines of one thread out of order";
    }
}

TEST_F(LogTest, RetriesUntilTheFileCanBeWritten)
{
    // The log's folder is blocked by a plain file of the same name; it is
    // removed while the log is waiting between attempts.
    const QString blocker = FDir.filePath(QStringLiteral("sub"));
    { QFile f(blocker); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }
    // The path leads through a plain file, so neither the folder nor the log can be made until
    // that file is gone; after that the log has to create the folder itself.
    const QString file = blocker + QStringLiteral("/Pelvo.log");
    SetLogFileName(file);
    // The pause is 100 ms and the blocker goes after about 150 ms, so the first attempt fails and
    // the entry depends on a later one.
    SetLogRetryDelayMs(100);
    std::thread unblock([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        QFile::remove(blocker);
    });
    LogInfo(QStringLiteral("po ponownej próbie"));
    unblock.join();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("po ponownej próbie"));
}

#ifdef Q_OS_UNIX
TEST_F(LogTest, WaitsForAnotherWriterToReleaseTheFile)
{
    // Another program writing the same log holds its write lock for a while.
    LogInfo(QStringLiteral("pierwszy"));
    // A flock belongs to the open file description, so this separate open stands for another
    // program although it is in the same process.
    const int fd = ::open(QFile::encodeName(FFile).constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    SetLogRetryDelayMs(100);
    // Reset after the first entry, so the counters cover only the one that meets the lock.
    ResetLogFileStats();
    // Starts as true, so the test passes only if the thread really looked and did not find the
    // line.
    bool writtenWhileHeld = true;
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // The look comes before close(), which gives up the lock; the other way round the log
        // could write in between.
        writtenWhileHeld = Content().contains("po zwolnieniu");
        ::close(fd);
    });
    LogInfo(QStringLiteral("po zwolnieniu"));
    release.join();
    EXPECT_FALSE(writtenWhileHeld) << "the log wrote while another writer held the file";
    EXPECT_GT(LogFileStats().Pauses, 0) << "a file held by another writer is waited for";
    const QByteArray bytes = Content();
    EXPECT_TRUE(bytes.contains("pierwszy"));
    EXPECT_TRUE(bytes.contains("po zwolnieniu"));
    EXPECT_EQ(bytes.count(Bom), 1);
}
#endif

TEST_F(LogTest, GivesUpSilentlyWhenTheFileNeverBecomesWritable)
{
    const QString blocker = FDir.filePath(QStringLiteral("sub"));
    { QFile f(blocker); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }
    SetLogFileName(blocker + QStringLiteral("/Pelvo.log"));
    // All attempts are meant to run out here, so the pause is as short as it can be.
    SetLogRetryDelayMs(1);
    EXPECT_NO_THROW(LogError(QStringLiteral("zgubiony wpis")));
    // The next entry, once the obstacle is gone, is written normally.
    QFile::remove(blocker);
    // A lost entry is dropped, not kept for later: this call writes its own line only.
    LogInfo(QStringLiteral("następny"));
    QFile f(blocker + QStringLiteral("/Pelvo.log"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.contains("zgubiony"));
    EXPECT_TRUE(bytes.contains("następny"));
}

TEST_F(LogTest, AFullOrReadOnlyDiskLosesTheLineAtOnceAndTellsTheFirstLossOnce)
{
    // A full disk must not hold the program up: the line is given up without
    // a single pause (counted, never timed), and the status line is told once.
    ResetFileNotices();
    QStringList told;
    // The notice comes once for a run of losses, so the reset above clears what an earlier test
    // may have used up.
    SetFileNoticeProc([&](const QString& text) { told << text; });
    LogInfo(QStringLiteral("przed awarią"));
    const QByteArray before = Content();
    struct Row {
        int Code;
        const char* Name;
    };
    for (const Row row : {Row{ENOSPC, "pełny dysk"}, Row{EROFS, "dysk tylko do odczytu"}, Row{EACCES, "brak prawa"},
                          Row{EFBIG, "limit rozmiaru"}}) {
        SCOPED_TRACE(row.Name);
        ResetLogFileStats();
        {
            // The fault covers the temporary folder and lasts to the end of this block, so the
            // checks below read the file without it.
            const TestFiles::TWriteFault disk(TestFiles::TWriteFault::In(FDir.path()), 0, row.Code);
            for (int i = 0; i < 40; ++i)
                LogInfo(QStringLiteral("wpis %1").arg(i));
        }
        const TLogFileStats stats = LogFileStats();
        // Forty lines, forty attempts: one try each. These errors are not waited out, unlike the
        // lock or the blocked folder in the tests above.
        EXPECT_EQ(stats.Attempts, 40);
        EXPECT_EQ(stats.Pauses, 0);
        EXPECT_EQ(stats.LostLines, 40);
        EXPECT_EQ(Content(), before) << "a lost line leaves no fragment";
    }
    // The system's own file-size limit of the process, as a quota stops it.
    ResetLogFileStats();
    {
        // The limit equals the present size, so not even one more byte fits.
        const TestFiles::TFileSizeLimit limit(before.size());
        ASSERT_TRUE(limit.IsSet());
        LogError(QStringLiteral("za duży plik dziennika"));
    }
    EXPECT_EQ(LogFileStats().Attempts, 1);
    EXPECT_EQ(LogFileStats().Pauses, 0);
    EXPECT_EQ(Content(), before);

    // After 4 × 40 + 1 = 161 lost lines there is one notice, from the first loss, which was
    // ENOSPC.
    EXPECT_EQ(told, QStringList{QStringLiteral("Nie można zapisywać dziennika programu w pliku „%1”: na dysku "
                                               "zabrakło miejsca. Zwolnij miejsce na dysku; do tego czasu wpisy "
                                               "dziennika nie trafiają do pliku.")
                                    .arg(QDir::toNativeSeparators(FFile))});
    // Room again: the next line is written.
    LogInfo(QStringLiteral("po awarii"));
    EXPECT_TRUE(Content().endsWith("] po awarii\r\n"));
    // The callback refers to the local list and must be detached before that list goes out of
    // scope.
    SetFileNoticeProc(nullptr);
    ResetFileNotices();
}

TEST_F(LogTest, WritesRowsOnlyThroughAnOpenAttachedConnectionOfItsThread)
{
    // The inner block ends the life of db and its queries before removeDatabase(), which Qt
    // requires to be called with no copy of the connection in use.
    const QString name = QStringLiteral("log-test");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(FDir.filePath(QStringLiteral("log.db")));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral(
            "CREATE TABLE dziennik (id INTEGER PRIMARY KEY AUTOINCREMENT, czas TEXT NOT NULL, "
            "poziom VARCHAR(20) NOT NULL, program VARCHAR(100), komputer VARCHAR(100), "
            "uzytkownik_windows VARCHAR(100), tresc TEXT)")));

        auto rows = [&] {
            QSqlQuery r(db);
            r.exec(QStringLiteral("SELECT czas, poziom, program, tresc FROM dziennik ORDER BY id"));
            QStringList out;
            while (r.next())
                out << r.value(1).toString() + u'|' + r.value(3).toString();
            return out;
        };

        LogInfo(QStringLiteral("przed podłączeniem"));
        SetLogConnection(db);
        EXPECT_EQ(LogConnectionName(), name);
        LogWarning(QStringLiteral("wiersz\r\nz dwiema liniami"));
        // A Qt connection may be used only in the thread that owns it, so this entry goes to the
        // file alone. The join() lets it finish before the rows are counted.
        std::thread([] { LogInfo(QStringLiteral("z innego wątku")); }).join();
        SetLogToDatabase(false);
        LogInfo(QStringLiteral("wyłączone"));
        SetLogToDatabase(true);
        // Four entries so far and one row: the others came before the connection was attached,
        // from another thread, or with the table switched off.
        EXPECT_EQ(rows(), QStringList{QStringLiteral("OSTRZEŻENIE|wiersz\r\nz dwiema liniami")});

        QSqlQuery r(db);
        ASSERT_TRUE(r.exec(QStringLiteral("SELECT czas, program FROM dziennik")));
        ASSERT_TRUE(r.next());
        EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}$)"))
                        .match(r.value(0).toString()).hasMatch());
        EXPECT_EQ(r.value(1).toString(), LogProgramName());
        // Ends the active SELECT so that it does not hold the connection at close().
        r.finish();

        // Closed but still attached: the log has to notice this and write to the file only.
        db.close();
        LogInfo(QStringLiteral("po zamknięciu"));
        // Releasing under another name changes nothing; only the attached name detaches the log.
        ReleaseLogConnection(QStringLiteral("inne"));
        EXPECT_EQ(LogConnectionName(), name);
        ReleaseLogConnection(name);
        EXPECT_TRUE(LogConnectionName().isEmpty());
        // Opened again only to count: the entry logged while it was closed added no row.
        ASSERT_TRUE(db.open());
        EXPECT_EQ(rows().size(), 1);
    }
    QSqlDatabase::removeDatabase(name);
    // Every entry reached the file.
    const QByteArray bytes = Content();
    for (const char* t : {"przed podłączeniem", "z innego wątku", "wyłączone", "po zamknięciu"})
        EXPECT_TRUE(bytes.contains(t)) << t;
}

// The log names users, companies and what they did: a new file and the
// folders made for it are the owner's alone.
TEST_F(LogTest, NewFileAndFolderAreTheOwnersAlone)
{
    // Under this mask files normally come out as 0644 and folders as 0755, so the modes below show
    // that the log narrows them itself.
    TestFiles::TUmask usual(022);
    const QString file = FDir.filePath(QStringLiteral("Qir Software/Pelvo/Pelvo.log"));
    SetLogFileName(file);
    LogInfo(QStringLiteral("pierwszy wpis"));
    EXPECT_EQ(TestFiles::Mode(file), 0600);
    EXPECT_EQ(TestFiles::Mode(FDir.filePath(QStringLiteral("Qir Software"))), 0700);
    EXPECT_EQ(TestFiles::Mode(FDir.filePath(QStringLiteral("Qir Software/Pelvo"))), 0700);
}

TEST_F(LogTest, DefaultFileIsInTheUsersDataFolderAndNamedAfterTheExecutable)
{
    SetLogFileName(QString());  // nothing is written here: the name alone is checked
    EXPECT_EQ(LogProgramName(), QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    // Never beside the executable, also when the program may write there:
    // that folder may be shared by every account of the computer.
    ASSERT_TRUE(QFileInfo(QCoreApplication::applicationDirPath()).isWritable());
    EXPECT_EQ(LogFileName(), UserDataFolder(LogProgramName()) + u'/' + LogProgramName() + QStringLiteral(".log"));
    // The line above would follow any change inside UserDataFolder; this one fixes the end of the
    // path in plain text.
    EXPECT_TRUE(LogFileName().endsWith(QStringLiteral("/Qir Software/") + LogProgramName() + u'/' + LogProgramName() +
                                       QStringLiteral(".log")));
}
