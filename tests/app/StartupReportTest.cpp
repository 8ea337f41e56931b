// The program started without a screen: it says in Polish on the terminal
// where its database, log and first administrator's password setting are,
// and why it did not start.
#include "SessionTestSupport.h"

#include "tests/common/FileModes.h"

#include <QDir>
#include <QProcess>

#include <unistd.h>

namespace {

struct TRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

class ProgramReportTest : public SessionTest {
protected:
    // The executable in a folder of this test that the program may write,
    // as a build folder or a shared installation is.
    void SetUp() override
    {
        SessionTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(Bin()));
        ASSERT_TRUE(QDir().mkpath(Run()));
        ASSERT_TRUE(QDir().mkpath(Dir.filePath(QStringLiteral("tmp"))));
        ASSERT_TRUE(QFile::setPermissions(Run(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                     QFileDevice::ExeOther));
        const QByteArray from = QByteArrayLiteral(PELVO_EXECUTABLE);
        if (::link(from.constData(), QFile::encodeName(Exe()).constData()) != 0) {
            ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(from), Exe()));
        }
    }
    QString Bin() const { return Dir.filePath(QStringLiteral("bin")); }
    QString Exe() const { return Bin() + QStringLiteral("/Pelvo"); }
    QString Run() const { return Dir.filePath(QStringLiteral("run")); }
    QString Home(const QString& account = QStringLiteral("home")) const { return Dir.filePath(account); }
    QString OwnConfig(const QString& account = QStringLiteral("home")) const
    {
        return Home(account) + QStringLiteral("/.config/Qir Software/Pelvo_Polaczenia.dat");
    }
    QString OwnData(const QString& account = QStringLiteral("home")) const
    {
        return Home(account) + QStringLiteral("/.local/share/Qir Software/Pelvo");
    }
    TRun Start(const QString& account = QStringLiteral("home"))
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), Home(account));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            env.remove(QString::fromLatin1(name));
        // A runtime folder that others may read makes Qt complain (in
        // English); the complaint belongs in the log, not on the terminal.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Run());
        // Qt then makes a runtime folder of its own in the temporary folder.
        env.insert(QStringLiteral("TMPDIR"), Dir.filePath(QStringLiteral("tmp")));
        p.setProcessEnvironment(env);
        p.start(Exe(), {});
        TRun run;
        if (!p.waitForFinished(-1)) {
            p.kill();
            p.waitForFinished();
            return run;
        }
        run.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        run.Out = QString::fromUtf8(p.readAllStandardOutput());
        run.Err = QString::fromUtf8(p.readAllStandardError());
        return run;
    }
};

TEST_F(ProgramReportTest, TheStartIsReportedOnTheTerminalInPolish)
{
    TestFiles::TUmask usual(022);
    const QString database = OwnData() + QStringLiteral("/Pelvo.db");
    const QString log = OwnData() + QStringLiteral("/Pelvo.log");
    const TRun first = Start();
    ASSERT_EQ(first.ExitCode, 0) << first.Err.toStdString();
    const QStringList lines = first.Out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 5) << first.Out.toStdString();
    EXPECT_EQ(lines[0], S(u"Pelvo i Płace: baza danych jest gotowa."));
    EXPECT_EQ(lines[1], QStringLiteral("Baza danych: SQLite: ") + database);
    EXPECT_EQ(lines[2], S(u"Plik połączeń z bazą danych: ") + OwnConfig());
    EXPECT_EQ(lines[3], QStringLiteral("Dziennik programu: ") + log);
    EXPECT_TRUE(lines[4].startsWith(S(u"Konto administratora Admin czeka na pierwsze logowanie. Jego hasło początkowe "
                                      u"ustawia się w pliku ")))
        << lines[4].toStdString();
    EXPECT_TRUE(lines[4].contains(QStringLiteral("Uzytkownicy/HasloPoczatkoweAdministratora")));
    // Qt's notice about the runtime folder went to the log.
    EXPECT_TRUE(first.Err.isEmpty()) << first.Err.toStdString();
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(logFile.readAll()).contains(S(u"[OSTRZEŻENIE] Qt: QStandardPaths: ")));
    EXPECT_EQ(TestFiles::Mode(database), 0600);
    EXPECT_EQ(TestFiles::Mode(OwnConfig()), 0600);
    EXPECT_EQ(TestFiles::Mode(log), 0600);

    // The database file replaced by something else: the reason, in Polish.
    QFile junk(database);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    const TRun second = Start();
    EXPECT_EQ(second.ExitCode, 1);
    EXPECT_TRUE(second.Out.isEmpty()) << second.Out.toStdString();
    EXPECT_TRUE(second.Err.startsWith(S(u"Nie można połączyć się z bazą danych \"Pelvo i Płace - baza lokalna\": Plik "
                                        u"bazy danych ") + database +
                                      S(u" nie jest bazą danych SQLite albo jest uszkodzony.")))
        << second.Err.toStdString();
    EXPECT_TRUE(second.Err.contains(S(u"Pelvo i Płace: program nie uruchomił się (przyczyna powyżej).")));
    EXPECT_TRUE(second.Err.contains(QStringLiteral("Dziennik programu: ") + log));
    for (const char* english : {"file is not a database", "Unable to", "Nie można wykonać polecenia"})
        EXPECT_FALSE(second.Err.contains(QString::fromLatin1(english))) << english;
}

// Two accounts start one executable from a folder both may write: each gets
// a connections file, a database and a log of his own, and nothing is made
// beside the executable. A connections file an installation put there is
// read by an account without one of its own and never rewritten.
TEST_F(ProgramReportTest, EveryAccountHasItsOwnFilesAndTheInstallationsFileIsOnlyRead)
{
    TestFiles::TUmask usual(022);
    ASSERT_TRUE(QFile::setPermissions(Bin(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                 QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther));
    for (const QString& account : {QStringLiteral("anna"), QStringLiteral("piotr")}) {
        const TRun run = Start(account);
        ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        const QStringList lines = run.Out.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 4) << run.Out.toStdString();
        EXPECT_EQ(lines[1], QStringLiteral("Baza danych: SQLite: ") + OwnData(account) + QStringLiteral("/Pelvo.db"));
        EXPECT_EQ(lines[2], S(u"Plik połączeń z bazą danych: ") + OwnConfig(account));
        EXPECT_EQ(lines[3], QStringLiteral("Dziennik programu: ") + OwnData(account) + QStringLiteral("/Pelvo.log"));
        EXPECT_EQ(TestFiles::Mode(OwnConfig(account)), 0600);
        EXPECT_EQ(TestFiles::Mode(OwnData(account) + QStringLiteral("/Pelvo.log")), 0600);
        EXPECT_EQ(QDir(Bin()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Pelvo")});
    }
    // The second account's start did not touch the first one's log.
    QFile annasLog(OwnData(QStringLiteral("anna")) + QStringLiteral("/Pelvo.log"));
    ASSERT_TRUE(annasLog.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(annasLog.readAll()).contains(OwnData(QStringLiteral("piotr"))));

    // An administrator gives everybody a shared connection beside the
    // executable: a new account uses it, and it stays as it was written.
    const QString shared = Dir.filePath(QStringLiteral("wspolna/Pelvo.db"));
    ASSERT_TRUE(QDir().mkpath(Dir.filePath(QStringLiteral("wspolna"))));
    const QByteArray installed =
        (QStringLiteral("[General]\r\nDefault=Baza firmy\r\n\r\n[Connection:Baza firmy]\r\nProvider=SQLite\r\n"
                        "Database=") + shared + QStringLiteral("\r\nOption.SQLite.ForceCreateDatabase=True\r\n"))
            .toUtf8();
    QFile installation(Bin() + QStringLiteral("/Pelvo_Polaczenia.dat"));
    ASSERT_TRUE(installation.open(QIODevice::WriteOnly));
    installation.write(installed);
    installation.close();
    const TRun third = Start(QStringLiteral("ewa"));
    ASSERT_EQ(third.ExitCode, 0) << third.Err.toStdString();
    const QStringList lines = third.Out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4) << third.Out.toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("Baza danych: SQLite: ") + shared);
    EXPECT_EQ(lines[2], S(u"Plik połączeń z bazą danych: ") + installation.fileName());
    ASSERT_TRUE(installation.open(QIODevice::ReadOnly));
    EXPECT_EQ(installation.readAll(), installed);
    EXPECT_FALSE(QFileInfo::exists(OwnConfig(QStringLiteral("ewa"))));
    EXPECT_TRUE(QFileInfo::exists(OwnData(QStringLiteral("ewa")) + QStringLiteral("/Pelvo.log")));
    // An account with its own file keeps using its own database.
    const TRun again = Start(QStringLiteral("anna"));
    ASSERT_EQ(again.ExitCode, 0) << again.Err.toStdString();
    EXPECT_TRUE(again.Out.contains(OwnData(QStringLiteral("anna")) + QStringLiteral("/Pelvo.db"))) << again.Out.toStdString();
}

}  // namespace
