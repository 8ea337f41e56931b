// Two programs preparing one fresh database at the same moment: both starts
// succeed, the schema steps, the first administrator and the built-in
// indicator values are each written once.
#include "SessionTestSupport.h"

#include "core/uDataModule.h"
#include "domain/indicators/uIndicatorCatalogValues.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

const char* const ChildEnv = "PELVO_SIMULTANEOUS_START_CHILD";

void Say(const QString& line)
{
    std::printf("@@%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The other program: this test executable started again to run only the
// helper below on the database named in the environment.
class OtherProgram {
public:
    OtherProgram(const QString& database, const QString& goFile)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildEnv), database + u'|' + goFile);
        // What the other program leaves in its temporary folder (it may end
        // without cleaning up, as a crashed program does) goes with this one.
        env.insert(QStringLiteral("TMPDIR"), FTemp.path());
        FProcess.setProcessEnvironment(env);
        FProcess.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_also_run_disabled_tests"),
                        QStringLiteral("--gtest_filter=SessionTest.DISABLED_PrepareAsAnotherProgram")});
    }
    ~OtherProgram()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
    // With no clock of its own: a busy machine only makes it longer.
    bool WaitFor(const QByteArray& word)
    {
        while (true) {
            FOutput += FProcess.readAllStandardOutput();
            if (FOutput.contains("@@" + word))
                return true;
            if (FProcess.state() == QProcess::NotRunning && !FProcess.bytesAvailable())
                return false;
            FProcess.waitForReadyRead(50);
        }
    }
    // The value the helper printed after "@@<key> ".
    QString Value(const QByteArray& key) const
    {
        for (const QByteArray& line : FOutput.split('\n'))
            if (line.startsWith("@@" + key + ' '))
                return QString::fromUtf8(line.mid(key.size() + 3)).trimmed();
        return {};
    }
    const QByteArray& Output() const { return FOutput; }

private:
    QTemporaryDir FTemp;
    QProcess FProcess;
    QByteArray FOutput;
};

// The helper: connects, waits for the signal, then does what a start does
// with a database: the schema steps with the repositories and the first
// administrator, then the built-in indicator values.
TEST_F(SessionTest, DISABLED_PrepareAsAnotherProgram)
{
    const QStringList args = qEnvironmentVariable(ChildEnv).split(u'|');
    ASSERT_EQ(args.size(), 2);
    Session.Database = std::make_shared<TdmDatabase>();
    ASSERT_TRUE(Session.Database->Connect(TPelvoApp::LocalDatabaseParams(args[0])))
        << Session.Database->LastError().toStdString();
    Say(QStringLiteral("READY"));
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(args[1]) && waited.elapsed() < 30000)
        QThread::usleep(200);
    bool adminCreated = false;
    QString error;
    if (!TPelvoApp::PrepareDatabase(Session, Modules, adminCreated, error)) {
        Say(QStringLiteral("ERROR ") + error.simplified());
        return;
    }
    const TIndicatorUpdateResult update = Session.Indicators->UpdateFromCatalog();
    if (!update.Error.isEmpty()) {
        Say(QStringLiteral("ERROR ") + update.Error.simplified());
        return;
    }
    Say(QStringLiteral("ADMIN %1").arg(adminCreated ? 1 : 0));
    Say(QStringLiteral("ADDED %1").arg(update.Added));
    Say(QStringLiteral("DONE"));
}

TEST_F(SessionTest, TwoProgramsPrepareOneFreshDatabaseTogether)
{
    // The values the schema steps bring with them; the update adds the rest.
    const int catalogue = int(IndicatorCatalogValues().size());
    int fromSchemaSteps = 0;
    {
        TdmDatabase alone;
        ASSERT_TRUE(alone.Connect(TPelvoApp::LocalDatabaseParams(Dir.filePath(QStringLiteral("sama/Pelvo.db")))));
        QString error;
        ASSERT_TRUE(TDbMigrator::Global().Migrate(&alone, error)) << error.toStdString();
        fromSchemaSteps = ReadInt(alone.GetValue(QStringLiteral("SELECT COUNT(*) FROM wskaznik_wartosc")));
    }
    // A few fresh databases: which program wins each race differs, the
    // outcome may not.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const QString database = Dir.filePath(QStringLiteral("wspolna%1/Pelvo.db").arg(round));
        const QString goFile = Dir.filePath(QStringLiteral("start%1").arg(round));
        OtherProgram first(database, goFile), second(database, goFile);
        ASSERT_TRUE(first.WaitFor("READY")) << first.Output().toStdString();
        ASSERT_TRUE(second.WaitFor("READY")) << second.Output().toStdString();
        QFile go(goFile);
        ASSERT_TRUE(go.open(QIODevice::WriteOnly));
        go.close();
        ASSERT_TRUE(first.WaitFor("DONE")) << first.Output().toStdString();
        ASSERT_TRUE(second.WaitFor("DONE")) << second.Output().toStdString();

        EXPECT_EQ(first.Value("ADMIN").toInt() + second.Value("ADMIN").toInt(), 1);
        EXPECT_EQ(first.Value("ADDED").toInt() + second.Value("ADDED").toInt(), catalogue - fromSchemaSteps);

        TdmDatabase db;
        ASSERT_TRUE(db.Connect(TPelvoApp::LocalDatabaseParams(database)));
        EXPECT_EQ(ReadInt(db.GetValue(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy"))),
                  TDbMigrator::Global().Count());
        EXPECT_EQ(ReadInt(db.GetValue(QStringLiteral("SELECT COUNT(*) FROM uzytkownik"))), 1);
        EXPECT_EQ(ReadInt(db.GetValue(QStringLiteral("SELECT COUNT(*) FROM wskaznik_wartosc"))), catalogue);
    }
}

}  // namespace
