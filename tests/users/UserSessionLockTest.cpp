#include "UserTestSupport.h"

#include "base/uDateTexts.h"
#include "base/uLog.h"
#include "tests/common/FileModes.h"
#include "tests/common/TestLog.h"
#include "users/uPasswordHash.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace UserTests;

namespace {

const QString ChildEnv = QStringLiteral("PELVO_SESSION_LOCK_CHILD");

// Another program on the same database file: this test executable started
// again to run only the helper below, with the database, the user and what
// to do in the environment.
class OtherProgram {
public:
    OtherProgram(const QString& fileName, int userId, const QString& mode)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(ChildEnv, fileName + u'|' + QString::number(userId) + u'|' + mode);
        // What the other program leaves in its temporary folder (it may end
        // without cleaning up, as a crashed program does) goes with this one.
        env.insert(QStringLiteral("TMPDIR"), FTemp.path());
        FProcess.setProcessEnvironment(env);
        FProcess.setProcessChannelMode(QProcess::SeparateChannels);
        FProcess.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_also_run_disabled_tests"),
                        QStringLiteral("--gtest_filter=SessionLockOtherProgram.DISABLED_Run")});
    }
    ~OtherProgram()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
    // Waits for a line the helper prints ("HELD", "TAKEOVER"...).
    // With no clock of its own: a busy machine only makes it longer.
    bool WaitFor(const QByteArray& word)
    {
        while (true) {
            FOutput += FProcess.readAllStandardOutput();
            if (FOutput.contains("@@" + word))
                return true;
            if (FProcess.state() == QProcess::NotRunning && !FProcess.bytesAvailable())
                return false;
            FProcess.waitForReadyRead(100);
        }
    }
    bool Finish()
    {
        const bool done = FProcess.waitForFinished(-1);
        FOutput += FProcess.readAllStandardOutput();
        return done && FProcess.exitCode() == 0;
    }
    const QByteArray& Output() const { return FOutput; }

private:
    QTemporaryDir FTemp;
    QProcess FProcess;
    QByteArray FOutput;
};

void Say(const char* word)
{
    printf("@@%s\n", word);
    fflush(stdout);
}

// The helper process. Modes: "hold" takes the session and gives it up when
// another program asks for it; "crash" takes the session and ends without
// releasing anything.
TEST(SessionLockOtherProgram, DISABLED_Run)
{
    const QStringList args = qEnvironmentVariable("PELVO_SESSION_LOCK_CHILD").split(u'|');
    ASSERT_EQ(args.size(), 3);
    EnsureGlobalSteps();
    auto db = Connect(args[0]);
    TUserSessionLock lock(db.get(), QStringLiteral("QIR_PELVO"), QStringLiteral("DRUGI-KOMPUTER"));
    TUserSessionInfo info;
    ASSERT_TRUE(lock.Acquire(args[1].toInt(), info));
    Say("HELD");
    if (args[2] == QStringLiteral("crash"))
        ::_exit(0);
    // The session watch of the main window, every 100 ms here.
    for (int i = 0; i < 300; ++i) {
        TUserSessionInfo request;
        if (lock.TakeoverRequested(request)) {
            Say(request.ComputerName == QStringLiteral("PIERWSZY") ? "TAKEOVER" : "TAKEOVER-FROM-ELSEWHERE");
            lock.Release();
            return;
        }
        QThread::msleep(100);
    }
    FAIL() << "no takeover request came";
}

class UserSessionLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPasswordHashIterations(MinPasswordHashIterations);
        TUserRepository repo(Data.Db.get());
        for (const char* login : {"anna", "ewa", "jan"}) {
            TUser u;
            u.Login = QString::fromLatin1(login);
            u.FullName = QStringLiteral("Pani ") + u.Login;
            u.SetPassword(QStringLiteral("x"));
            u.IsAdmin = true;
            repo.Save(u);
            Users.append(u);
        }
    }
    void TearDown() override { SetPasswordHashIterations(DefaultPasswordHashIterations); }

    TestDatabase Data;
    QList<TUser> Users;
};

TEST_F(UserSessionLockTest, SecondProgramIsRefusedAndTakesOverOnRequest)
{
    const TUser& anna = Users[0];
    OtherProgram other(Data.FileName, anna.Id, QStringLiteral("hold"));
    ASSERT_TRUE(other.WaitFor("HELD")) << other.Output().constData();

    TUserSessionLock lock(Data.Db.get(), QStringLiteral(" qir_pelvo "), QStringLiteral("PIERWSZY"));
    TUserSessionInfo info;
    EXPECT_FALSE(lock.Acquire(anna.Id, info));
    EXPECT_EQ(info.ComputerName, QStringLiteral("DRUGI-KOMPUTER"));
    EXPECT_EQ(info.StartedAt.timeSpec(), Qt::UTC);
    EXPECT_LT(qAbs(info.StartedAt.secsTo(QDateTime::currentDateTimeUtc())), 120);
    EXPECT_TRUE(lock.IsActive(anna.Id));
    EXPECT_EQ(lock.UserId(), 0);

    // Without a confirmation the sign-in is refused with the holder named.
    QString message;
    EXPECT_FALSE(lock.CheckLogin(anna, message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Użytkownik Pani anna (anna) jest już zalogowany w programie na komputerze DRUGI-KOMPUTER od ")))
        << message.toStdString();

    const auto sessions = lock.Sessions();
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].UserId, anna.Id);
    EXPECT_EQ(sessions[0].UserName, QStringLiteral("Pani anna"));
    EXPECT_FALSE(sessions[0].IsCurrent);

    // With consent: the request is left, the other program's watch sees it
    // and gives the session up, and this program takes it.
    QString asked;
    int waits = 0;
    lock.ConfirmTakeoverFunc = [&](const QString& q) { asked = q; return true; };
    lock.WaitProc = [&] { ++waits; };
    EXPECT_TRUE(lock.CheckLogin(anna, message));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_TRUE(asked.contains(QStringLiteral("\r\n\r\nWylogować tamtą sesję i zalogować się tutaj?")));
    EXPECT_GE(waits, 1);
    EXPECT_TRUE(other.Finish());
    EXPECT_TRUE(other.Output().contains("@@TAKEOVER\n")) << other.Output().constData();
    EXPECT_EQ(lock.UserId(), anna.Id);
    EXPECT_EQ(lock.SessionInfo(anna.Id).ComputerName, QStringLiteral("PIERWSZY"));
    TUserSessionInfo request;
    EXPECT_FALSE(lock.TakeoverRequested(request));  // the new row carries no request

    lock.Release();
    EXPECT_FALSE(lock.IsActive(anna.Id));
    EXPECT_TRUE(lock.SessionInfo(anna.Id).ComputerName.isEmpty());
}

TEST_F(UserSessionLockTest, TakeoverGivesUpWhenTheOtherProgramDoesNotAnswer)
{
    // A holder in this process that never looks at its requests.
    auto db2 = Connect(Data.FileName);
    TUserSessionLock holder(db2.get(), QStringLiteral("QIR_PELVO"), QStringLiteral("ZAJETY"));
    TUserSessionInfo info;
    ASSERT_TRUE(holder.Acquire(Users[1].Id, info));

    TUserSessionLock lock(Data.Db.get(), QStringLiteral("QIR_PELVO"), QStringLiteral("PIERWSZY"));
    lock.TakeoverWaitMs = 1000;
    int waits = 0;
    lock.ConfirmTakeoverFunc = [](const QString&) { return true; };
    lock.WaitProc = [&] { ++waits; };
    QString message;
    EXPECT_FALSE(lock.CheckLogin(Users[1], message));
    EXPECT_EQ(waits, 4);
    EXPECT_EQ(message, QStringLiteral("Tamten program nie odpowiada (np. trwa w nim długa operacja). Wyloguje się, gdy tylko odpowie - "
                                      "spróbuj zalogować się ponownie za chwilę."));
    TUserSessionInfo request;
    ASSERT_TRUE(holder.TakeoverRequested(request));
    EXPECT_EQ(request.ComputerName, QStringLiteral("PIERWSZY"));
    EXPECT_TRUE(request.RequestedBy.isEmpty());

    // An administrator's logout request names him; a later request overwrites.
    EXPECT_TRUE(lock.RequestLogout(Users[1].Id, QStringLiteral("  Administrator (admin)  ")));
    ASSERT_TRUE(holder.TakeoverRequested(request));
    EXPECT_EQ(request.RequestedBy, QStringLiteral("Administrator (admin)"));
    EXPECT_FALSE(lock.RequestLogout(Users[2].Id, QString()));  // no row for that user
}

TEST_F(UserSessionLockTest, StaleSessionsDropOutAndAreTakenOver)
{
    const TUser& jan = Users[2];
    {
        OtherProgram crashed(Data.FileName, jan.Id, QStringLiteral("crash"));
        ASSERT_TRUE(crashed.WaitFor("HELD"));
        crashed.Finish();
    }
    TUserSessionLock lock(Data.Db.get(), QStringLiteral("QIR_PELVO"), QStringLiteral("PIERWSZY"));
    // The row stays behind, the lock does not.
    EXPECT_EQ(lock.SessionInfo(jan.Id).ComputerName, QStringLiteral("DRUGI-KOMPUTER"));
    EXPECT_FALSE(lock.IsActive(jan.Id));
    EXPECT_TRUE(lock.Sessions().isEmpty());
    EXPECT_TRUE(lock.RequestLogout(jan.Id, QString()));  // a stale row still takes a request

    TUserSessionInfo info;
    ASSERT_TRUE(lock.Acquire(jan.Id, info));
    EXPECT_EQ(lock.SessionInfo(jan.Id).ComputerName, QStringLiteral("PIERWSZY"));
    TUserSessionInfo request;
    EXPECT_FALSE(lock.TakeoverRequested(request));
    const auto sessions = lock.Sessions();
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_TRUE(sessions[0].IsCurrent);
}

TEST_F(UserSessionLockTest, SwitchingUsersTakesTheNewLockFirst)
{
    auto db2 = Connect(Data.FileName);
    TUserSessionLock other(db2.get(), QStringLiteral("QIR_PELVO"), QStringLiteral("INNY"));
    TUserSessionInfo info;
    ASSERT_TRUE(other.Acquire(Users[1].Id, info));

    TUserSessionLock lock(Data.Db.get(), QStringLiteral("QIR_PELVO"), QStringLiteral("PIERWSZY"));
    ASSERT_TRUE(lock.Acquire(Users[0].Id, info));
    EXPECT_TRUE(lock.Acquire(Users[0].Id, info));  // already held: nothing to do
    EXPECT_FALSE(lock.Acquire(Users[1].Id, info));  // busy: the old session stays
    EXPECT_EQ(lock.UserId(), Users[0].Id);
    EXPECT_TRUE(other.IsActive(Users[0].Id));
    EXPECT_TRUE(lock.Acquire(Users[2].Id, info));
    EXPECT_FALSE(other.IsActive(Users[0].Id));
    EXPECT_TRUE(other.IsActive(Users[2].Id));

    // Sessions of the product, sorted by name; the lock of another product
    // or another database file is another lock.
    const auto sessions = lock.Sessions();
    ASSERT_EQ(sessions.size(), 2);
    EXPECT_EQ(sessions[0].UserName, QStringLiteral("Pani ewa"));
    EXPECT_EQ(sessions[1].UserName, QStringLiteral("Pani jan"));
    TUserSessionLock otherProduct(db2.get(), QStringLiteral("INNY_PROGRAM"), QString());
    EXPECT_TRUE(otherProduct.Acquire(Users[1].Id, info));
    TestDatabase otherFile;
    TUserSessionLock otherDatabase(otherFile.Db.get(), QStringLiteral("QIR_PELVO"), QString());
    EXPECT_TRUE(otherDatabase.Acquire(Users[1].Id, info));
    EXPECT_NE(otherDatabase.ResourceName(1), lock.ResourceName(1));
    EXPECT_EQ(lock.ResourceName(7), QStringLiteral("Qir_QIR_PELVO_") + lock.Scope() + QStringLiteral("_Uzytkownik_7"));
    EXPECT_EQ(lock.Scope().size(), 16);
}

TEST_F(UserSessionLockTest, ArgumentsAndTexts)
{
    EXPECT_THROW(TUserSessionLock(nullptr, QStringLiteral("X")), EUserSessionLock);
    try {
        TUserSessionLock(Data.Db.get(), QStringLiteral("  "));
        FAIL();
    } catch (const EUserSessionLock& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nie podano kodu programu (produktu)."));
    }
    TUserSessionLock lock(Data.Db.get(), QStringLiteral("QIR_PELVO"), QStringLiteral("K"));
    TUserSessionInfo info;
    try {
        lock.Acquire(0, info);
        FAIL();
    } catch (const EUserSessionLock& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nieprawidłowy identyfikator użytkownika: 0."));
    }
    EXPECT_EQ(TUserSessionLock::BusyMessage(QStringLiteral("Jan"), TUserSessionInfo{}),
              QStringLiteral("Użytkownik Jan jest już zalogowany w programie. Zamknij tamten program albo zaloguj się jako inny użytkownik."));
    const TUserSessionInfo place{QStringLiteral("BIURO"), QDateTime(QDate(2026, 3, 1), QTime(9, 5), Qt::UTC), QString()};
    EXPECT_EQ(TUserSessionLock::TakeoverQuestion(QStringLiteral("Jan"), place),
              QStringLiteral("Użytkownik Jan jest już zalogowany w programie na komputerze BIURO od ")
                  + FormatAppDateTime(place.StartedAt.toLocalTime())
                  + QStringLiteral(".\r\n\r\nWylogować tamtą sesję i zalogować się tutaj? Zmiany niezapisane w oknach otwartych w "
                                   "tamtym programie mogą zostać utracone."));
}

TEST_F(UserSessionLockTest, DatabaseFailureDuringTheCheckLetsTheUserIn)
{
    QTemporaryDir logDir;
    SetLogFileName(logDir.filePath(QStringLiteral("test.log")));
    TUserSessionLock lock(Data.Db.get(), QStringLiteral("QIR_PELVO"), QStringLiteral("K"));
    Data.Db->ExecSQL(QStringLiteral("DROP TABLE uzytkownik_sesja"));
    QString message;
    EXPECT_TRUE(lock.CheckLogin(Users[0], message));
    EXPECT_TRUE(message.isEmpty());
    QFile log(logDir.filePath(QStringLiteral("test.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Nie udało się sprawdzić, czy użytkownik anna jest już zalogowany: ")));
    SetLogFileName(TestMainLogFile());
}

TEST_F(UserSessionLockTest, SessionsWithoutTheUserTable)
{
    TestDatabase bare(false);
    TUserSessionLock lock(bare.Db.get(), QStringLiteral("QIR_PELVO"), QStringLiteral("K"));
    TUserSessionInfo info;
    ASSERT_TRUE(lock.Acquire(12, info));
    const auto sessions = lock.Sessions();
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].UserName, QStringLiteral("Użytkownik 12"));
    EXPECT_TRUE(sessions[0].Login.isEmpty());
}

TEST_F(UserSessionLockTest, AFailedSwitchLeavesNoLockBehind)
{
    TUserSessionLock lock(Data.Db.get(), QStringLiteral("QIR_PELVO"), QStringLiteral("K"));
    TUserSessionLock watcher(Data.Db.get(), QStringLiteral("QIR_PELVO"), QStringLiteral("W"));
    TUserSessionInfo info;
    ASSERT_TRUE(lock.Acquire(Users[0].Id, info));
    // Giving the old session up fails on the database after the new lock
    // was taken: neither lock may stay held.
    Data.Db->ExecSQL(QStringLiteral("DROP TABLE uzytkownik_sesja"));
    EXPECT_ANY_THROW(lock.Acquire(Users[1].Id, info));
    EXPECT_EQ(lock.UserId(), 0);
    EXPECT_FALSE(watcher.IsActive(Users[0].Id));
    EXPECT_FALSE(watcher.IsActive(Users[1].Id));
}

// Another account of the computer must not be able to keep a user from
// signing in: the lock file lies beside the database, with its rights, not
// under a name anyone may take in the shared temporary folder.
TEST_F(UserSessionLockTest, TheLockFileLiesBesideTheDatabaseWithItsRights)
{
    TestFiles::TUmask usual(022);
    TUserSessionLock lock(Data.Db.get(), QStringLiteral("QIR_PELVO"), QStringLiteral("K"));
    const qint32 anna = Users[0].Id;
    const QByteArray planted =
        QFile::encodeName(QDir::tempPath() + u'/' + lock.ResourceName(anna) + QStringLiteral(".lock"));
    const int fd = ::open(planted.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    TUserSessionInfo info;
    EXPECT_TRUE(lock.Acquire(anna, info));
    ::close(fd);
    ::unlink(planted.constData());

    const QString lockFile = lock.LockFileName(anna);
    EXPECT_EQ(QFileInfo(lockFile).absolutePath(), QFileInfo(Data.FileName).canonicalPath());
    EXPECT_TRUE(QFileInfo(lockFile).fileName().startsWith(QStringLiteral("Pelvo.db-"))) << lockFile.toStdString();
    EXPECT_EQ(TestFiles::Mode(Data.FileName), 0600);
    EXPECT_EQ(TestFiles::Mode(lockFile), 0600);
    lock.Release();
    EXPECT_FALSE(QFile::exists(lockFile));

    // A database a group shares: its members may open the lock file too.
    ASSERT_EQ(::chmod(QFile::encodeName(Data.FileName).constData(), 0660), 0);
    ASSERT_TRUE(lock.Acquire(Users[1].Id, info));
    EXPECT_EQ(TestFiles::Mode(lock.LockFileName(Users[1].Id)), 0660);
    lock.Release();
}

TEST_F(UserSessionLockTest, ABriefProbeOfAnotherProgramIsNotAHolder)
{
    // The sessions window of another program probes whether a session is
    // live with a short shared lock; a sign-in at that moment still succeeds.
    TUserSessionLock lock(Data.Db.get(), QStringLiteral("QIR_PELVO"), QStringLiteral("K"));
    const QByteArray path = QFile::encodeName(lock.LockFileName(Users[0].Id));
    const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
    std::thread probe([fd] {
        QThread::msleep(1);
        ::flock(fd, LOCK_UN);
        ::close(fd);
    });
    TUserSessionInfo info;
    EXPECT_TRUE(lock.Acquire(Users[0].Id, info));
    probe.join();
    lock.Release();
}

TEST_F(UserSessionLockTest, AFifoUnderTheLockNameDoesNotHangTheSignIn)
{
    // Something else put under the name (by anyone who may write the
    // database's folder): the sign-in goes on (the check logs the failure).
    TUserSessionLock lock(Data.Db.get(), QStringLiteral("QIR_PELVO"), QStringLiteral("K"));
    const QByteArray path = QFile::encodeName(lock.LockFileName(Users[0].Id));
    ASSERT_EQ(::mkfifo(path.constData(), 0644), 0);
    QString message;
    EXPECT_TRUE(lock.CheckLogin(Users[0], message));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_FALSE(lock.IsActive(Users[0].Id));
    ::unlink(path.constData());
}

TEST_F(UserSessionLockTest, StartTimesReadBackAsWrittenInUtc)
{
    // 02:30 UTC on the last Sunday of March does not exist as a local time
    // in Poland; read as one it lost its time of day.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Warsaw");
    ::tzset();
    Data.Db->ExecSQL(QStringLiteral("INSERT INTO uzytkownik_sesja (produkt, id_uzytkownik, komputer, data_startu) "
                                    "VALUES ('QIR_PELVO', :id, 'BIURO', '2026-03-29 02:30:15.250')"),
                     {{QStringLiteral("id"), Users[0].Id}});
    TUserSessionLock lock(Data.Db.get(), QStringLiteral("QIR_PELVO"), QStringLiteral("K"));
    const TUserSessionInfo info = lock.SessionInfo(Users[0].Id);
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    ::tzset();
    EXPECT_EQ(info.StartedAt, QDateTime(QDate(2026, 3, 29), QTime(2, 30, 15, 250), Qt::UTC));
    EXPECT_EQ(info.StartedAt.timeSpec(), Qt::UTC);
}

// Runs only when PELVO_TEST_MSSQL holds an ODBC connection string to a
// scratch database: the application lock of one connection keeps a second
// connection out until it is released.
TEST(UserSessionLockSqlServer, ApplicationLockExcludesASecondConnection)
{
    const QString cs = qEnvironmentVariable("PELVO_TEST_MSSQL");
    if (cs.isEmpty())
        GTEST_SKIP() << "PELVO_TEST_MSSQL is not set";
    EnsureGlobalSteps();
    TdmDatabase first, second;
    ASSERT_TRUE(first.ConnectByString(cs)) << first.LastError().toStdString();
    ASSERT_TRUE(second.ConnectByString(cs)) << second.LastError().toStdString();
    TUserSessionLock a(&first, QStringLiteral("QIR_PELVO_TEST"), QStringLiteral("A"));
    TUserSessionLock b(&second, QStringLiteral("QIR_PELVO_TEST"), QStringLiteral("B"));
    EXPECT_TRUE(a.Scope().isEmpty());
    TUserSessionInfo info;
    ASSERT_TRUE(a.Acquire(991, info));
    EXPECT_FALSE(b.Acquire(991, info));
    EXPECT_EQ(info.ComputerName, QStringLiteral("A"));
    EXPECT_TRUE(b.IsActive(991));
    EXPECT_TRUE(b.RequestTakeover(991));
    EXPECT_TRUE(a.TakeoverRequested(info));
    a.Release();
    EXPECT_FALSE(b.IsActive(991));
    EXPECT_TRUE(b.Acquire(991, info));
    b.Release();
}

}  // namespace

