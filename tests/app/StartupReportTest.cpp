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
    // The executable in a folder of this test, so that its connections file
    // and log are made there.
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
    TRun Start()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), Dir.filePath(QStringLiteral("home")));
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
        if (!p.waitForFinished(240000)) {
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
    const QString database = Dir.filePath(QStringLiteral("home/.local/share/Qir Software/Pelvo/Pelvo.db"));
    const TRun first = Start();
    ASSERT_EQ(first.ExitCode, 0) << first.Err.toStdString();
    const QStringList lines = first.Out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 5) << first.Out.toStdString();
    EXPECT_EQ(lines[0], S(u"Pelvo i Płace: baza danych jest gotowa."));
    EXPECT_EQ(lines[1], QStringLiteral("Baza danych: SQLite: ") + database);
    EXPECT_EQ(lines[2], S(u"Plik połączeń z bazą danych: ") + Bin() + QStringLiteral("/Pelvo_Polaczenia.dat"));
    EXPECT_EQ(lines[3], QStringLiteral("Dziennik programu: ") + Bin() + QStringLiteral("/Pelvo.log"));
    EXPECT_TRUE(lines[4].startsWith(S(u"Konto administratora Admin czeka na pierwsze logowanie. Jego hasło początkowe "
                                      u"ustawia się w pliku ")))
        << lines[4].toStdString();
    EXPECT_TRUE(lines[4].contains(QStringLiteral("Uzytkownicy/HasloPoczatkoweAdministratora")));
    // Qt's notice about the runtime folder went to the log.
    EXPECT_TRUE(first.Err.isEmpty()) << first.Err.toStdString();
    QFile log(Bin() + QStringLiteral("/Pelvo.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(S(u"[OSTRZEŻENIE] Qt: QStandardPaths: ")));
    EXPECT_EQ(TestFiles::Mode(database), 0600);
    EXPECT_EQ(TestFiles::Mode(Bin() + QStringLiteral("/Pelvo_Polaczenia.dat")), 0600);
    EXPECT_EQ(TestFiles::Mode(Bin() + QStringLiteral("/Pelvo.log")), 0600);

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
    EXPECT_TRUE(second.Err.contains(QStringLiteral("Dziennik programu: ") + Bin() + QStringLiteral("/Pelvo.log")));
    for (const char* english : {"file is not a database", "Unable to", "Nie można wykonać polecenia"})
        EXPECT_FALSE(second.Err.contains(QString::fromLatin1(english))) << english;
}

}  // namespace
