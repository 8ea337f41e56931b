// Two programs export the same approved transfers from one database file at
// the same moment: exactly one export succeeds, the other writes no file and
// no record. The test starts this executable twice more, each running the
// child case below against the shared file.

#include "TransferTestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace {

// Serves two purposes: its presence marks a child run, and its value is the path of the shared
// database.
const char* ChildDb = "PELVO_TRANSFER_CHILD_DB";

}  // namespace

// Runs one competing export with its own connection, repository and service, taking its input from
// the environment. The outcome goes back as a line on standard output.
TEST(TransferExportChild, Run)
{
    // In an ordinary run of all tests the variable is not set, so this case skips itself.
    if (!qEnvironmentVariableIsSet(ChildDb))
        GTEST_SKIP() << "started only by the two-process export test";
    const QString dbFile = qEnvironmentVariable(ChildDb);
    SetLogFileName(qEnvironmentVariable("PELVO_TRANSFER_CHILD_LOG"));
    TdmDatabase db;
    ASSERT_TRUE(db.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + dbFile));
    TTransferRepository repo(&db);
    TTransferService service(&repo);
    TTransferIds ids;
    for (const QString& id : qEnvironmentVariable("PELVO_TRANSFER_CHILD_IDS").split(u','))
        ids.append(id.toInt());
    // Both children wait for the same start signal.
    const QString go = qEnvironmentVariable("PELVO_TRANSFER_CHILD_GO");
    // Polling every 2 ms keeps the two starts close together. The 20-second limit keeps a child
    // from waiting forever if the signal does not come; it then goes on to the export.
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(go) && timer.elapsed() < 20000)
        QThread::msleep(2);
    const TTransferExportResult r = service.ExportToFile(qEnvironmentVariable("PELVO_TRANSFER_CHILD_COMPANY").toInt(),
                                                         ids, qEnvironmentVariable("PELVO_TRANSFER_CHILD_FORMAT").toInt(),
                                                         qEnvironmentVariable("PELVO_TRANSFER_CHILD_FILE"), true);
    // The parent looks for this marker and reads the digit after it. Failure is not asserted here,
    // because one of the two children is expected to fail.
    printf("WYNIK %d %s\n", r.Succeeded() ? 1 : 0, r.Error.toUtf8().constData());
    fflush(stdout);
}

using TransferExportProcesses = TTransferDatabaseTest;

// Each round needs newly approved transfers, as the previous pair is already exported, and its own
// signal file, as the old one still exists and would release the children at once.
TEST_F(TransferExportProcesses, ExactlyOneOfTwoSucceeds)
{
    for (int round = 0; round < 3; ++round) {
        const TTransfer a = Approved("100");
        const TTransfer b = Approved("200");
        const QString ids = QStringLiteral("%1,%2").arg(a.Id).arg(b.Id);
        const QString go = Dir.filePath(QStringLiteral("go%1").arg(round));
        QList<QProcess*> children;
        QStringList files;
        for (int i = 0; i < 2; ++i) {
            auto* p = new QProcess;
            // Starts from a copy of the parent's environment, so the children keep the system
            // settings they need to run.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(ChildDb), DatabaseFile());
            env.insert(QStringLiteral("PELVO_TRANSFER_CHILD_LOG"), Dir.filePath(QStringLiteral("child%1.log").arg(i)));
            env.insert(QStringLiteral("PELVO_TRANSFER_CHILD_IDS"), ids);
            env.insert(QStringLiteral("PELVO_TRANSFER_CHILD_GO"), go);
            env.insert(QStringLiteral("PELVO_TRANSFER_CHILD_COMPANY"), QString::number(CompanyId));
            env.insert(QStringLiteral("PELVO_TRANSFER_CHILD_FORMAT"), QString::number(ElixirId));
            // Each child gets its own output file, so the files left on disk show which export
            // wrote one.
            files << Dir.filePath(QStringLiteral("r%1_p%2.pli").arg(round).arg(i));
            env.insert(QStringLiteral("PELVO_TRANSFER_CHILD_FILE"), files.last());
            p->setProcessEnvironment(env);
            // The filter limits the child to its own case; without it the child would run this
            // test as well and start more processes.
            p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=TransferExportChild.Run")});
            ASSERT_TRUE(p->waitForStarted(10000));
            children << p;
        }
        QThread::msleep(300);  // both are connected and waiting
        // Only the existence of the file matters to the children; it stays empty.
        QFile(go).open(QIODevice::WriteOnly);
        int succeeded = 0;
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(children[i]->waitForFinished(-1));
            const QString out = QString::fromUtf8(children[i]->readAllStandardOutput());
            // gtest prints its own lines around the result, so the marker is searched for. "WYNIK
            // " has six characters, hence the digit at offset 6. A child that stopped early has no
            // marker, and its output is shown instead.
            const int at = int(out.indexOf(QStringLiteral("WYNIK ")));
            ASSERT_GE(at, 0) << out.toStdString();
            const bool ok = out.mid(at + 6, 1) == u"1";
            succeeded += ok;
            EXPECT_EQ(QFileInfo::exists(files[i]), ok) << out.toStdString();
            delete children[i];
        }
        EXPECT_EQ(succeeded, 1) << "round " << round;
        // Records add up over the rounds: 1, 2, then 3. A record left by the losing export would
        // make the count too high.
        EXPECT_EQ(Repo->GetExports(CompanyId).size(), round + 1);
        EXPECT_EQ(Stored(a.Id).Status, tsExported);
        // Equal export ids show that one export took both transfers, rather than each child taking
        // one.
        EXPECT_EQ(Stored(a.Id).ExportId, Stored(b.Id).ExportId);
    }
}
