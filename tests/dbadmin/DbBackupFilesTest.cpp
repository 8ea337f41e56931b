// The files backups and restores leave behind: private to the user under an
// ordinary umask, never put over another file, and no working file of a
// killed backup survives the next backup (while those of a backup running
// in another program stay).
#include "dbadmin/uDbBackupFiles.h"
#include "dbadmin/uDbFileBackup.h"
#include "tests/common/FileModes.h"
#include "tests/dbadmin/DbBackupTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/file.h>

using namespace BackupTest;

namespace {

const char* ChildDatabase = "PELVO_BACKUP_CHILD_DB";

class DbBackupFilesTest : public TBackupFolderTest {
protected:
    // The working files (".part", ".tmp" and their companions) in a folder.
    static QStringList WorkingFiles(const QString& folder)
    {
        QStringList found;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
            if (name.contains(QStringLiteral(".zip.")))
                found << name;
        return found;
    }

    // The names kept in the database packed in an archive.
    QStringList NamesIn(const QString& archive)
    {
        const QString out = Path(QStringLiteral("sprawdzana.db"));
        QFile::remove(out);
        QString error;
        EXPECT_TRUE(TDbFileBackup::ExtractDatabase(archive, FDatabase, out, error)) << error.toStdString();
        return ReadNames(out);
    }
};

// Waits for the start of a new second, so that what follows within a few
// hundred milliseconds gets one time stamp.
void AtTheStartOfASecond()
{
    const int now = QTime::currentTime().msec();
    QThread::msleep(1000 - now + 5);
}

TEST_F(DbBackupFilesTest, EveryFileOfABackupAndARestoreIsPrivateUnderAnOrdinaryUmask)
{
    TestFiles::TUmask ordinary(022);
    // Backup into a folder two levels of which do not exist yet.
    const QString folder = Path(QStringLiteral("Archiwum/Kopie"));
    const QString file = TDbFileBackup::BackupFileName(folder, FDatabase, QDateTime::currentDateTime());
    QMap<QString, int> working;  // name -> mode, seen while the archive is written
    QString error;
    ASSERT_TRUE(TDbFileBackup::Backup(SqliteParams(FDatabase), file, error, [&](const QString& step) {
        if (step == QStringLiteral("Zapis i sprawdzanie archiwum kopii..."))
            for (const QString& name : WorkingFiles(folder))
                working[name] = TestFiles::Mode(folder + u'/' + name);
    })) << error.toStdString();
    const QString name = QFileInfo(file).fileName();
    EXPECT_EQ(working, (QMap<QString, int>{{name + QStringLiteral(".part"), 0600}, {name + QStringLiteral(".tmp"), 0600}}));
    EXPECT_EQ(TestFiles::Mode(file), 0600);
    EXPECT_EQ(TestFiles::Mode(folder), 0700);
    EXPECT_EQ(TestFiles::Mode(Path(QStringLiteral("Archiwum"))), 0700);

    // A restore: the database taken out of the archive, the safety archive
    // in the default folder (made now) and its folder. The current file was
    // given rights for a group by its administrator: the restored one keeps
    // them.
    ASSERT_TRUE(QFile::setPermissions(FDatabase, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadGroup | QFileDevice::WriteGroup));
    const QString taken = FDatabase + QStringLiteral(".odtwarzana");
    int takenMode = -1;
    auto watch = [&](const QString& step) {
        if (step == QStringLiteral("Sprawdzanie bazy z kopii..."))
            takenMode = TestFiles::Mode(taken);
    };
    TDbRestoreResult r = TDbFileBackup::Restore(SqliteParams(FDatabase), file, QString(), watch);
    ASSERT_TRUE(r.Success) << r.Message.toStdString();
    EXPECT_EQ(takenMode, 0600);
    EXPECT_EQ(TestFiles::Mode(r.SafetyBackupFile), 0600);
    EXPECT_EQ(TestFiles::Mode(Path(QStringLiteral("Dane/Kopie"))), 0700);
    EXPECT_EQ(TestFiles::Mode(FDatabase), 0660);

    // From a plain database file, readable by everybody: the copy taken of it
    // is private all the same.
    const QString plain = Path(QStringLiteral("Biuro_kopia.db"));
    MakeDatabase(plain, {QStringLiteral("Ola")});
    ASSERT_TRUE(QFile::setPermissions(plain, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::ReadOther));
    takenMode = -1;
    ASSERT_TRUE(QFile::setPermissions(FDatabase, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    r = TDbFileBackup::Restore(SqliteParams(FDatabase), plain, QString(), watch);
    ASSERT_TRUE(r.Success) << r.Message.toStdString();
    EXPECT_EQ(takenMode, 0600);
    EXPECT_EQ(TestFiles::Mode(FDatabase), 0600);
    EXPECT_EQ(ReadNames(FDatabase), QStringList{QStringLiteral("Ola")});
}

TEST_F(DbBackupFilesTest, TwoRestoresWithinOneSecondKeepBothSafetyArchives)
{
    const QString backup = TDbFileBackup::BackupFileName(Path(QStringLiteral("Kopie")), FDatabase,
                                                         QDateTime(QDate(2025, 1, 31), QTime(14, 5, 9)));
    QString error;
    ASSERT_TRUE(TDbFileBackup::Backup(SqliteParams(FDatabase), backup, error)) << error.toStdString();

    MakeDatabase(FDatabase, {QStringLiteral("Praca przed pierwszym odtworzeniem")});
    AtTheStartOfASecond();
    const TDbRestoreResult first = TDbFileBackup::Restore(SqliteParams(FDatabase), backup, QString());
    ASSERT_TRUE(first.Success) << first.Message.toStdString();
    MakeDatabase(FDatabase, {QStringLiteral("Praca między odtworzeniami")});
    const TDbRestoreResult second = TDbFileBackup::Restore(SqliteParams(FDatabase), backup, QString());
    ASSERT_TRUE(second.Success) << second.Message.toStdString();

    EXPECT_NE(first.SafetyBackupFile, second.SafetyBackupFile);
    EXPECT_EQ(NamesIn(first.SafetyBackupFile), QStringList{QStringLiteral("Praca przed pierwszym odtworzeniem")});
    EXPECT_EQ(NamesIn(second.SafetyBackupFile), QStringList{QStringLiteral("Praca między odtworzeniami")});
    const QString stamp = QFileInfo(first.SafetyBackupFile).fileName().left(QStringLiteral("Biuro_20250131_140509").size());
    if (QFileInfo(second.SafetyBackupFile).fileName().startsWith(stamp)) {
        // The same second: the second name carries the counter, and both are
        // listed as backups of the database, the later one first.
        EXPECT_EQ(QFileInfo(second.SafetyBackupFile).fileName(), stamp + QStringLiteral("_przed_odtworzeniem_2.zip"));
        EXPECT_EQ(second.Message, QStringLiteral("Odtworzono bazę danych z kopii %1. Kopia bezpieczeństwa poprzedniej "
                                                 "bazy: %2.")
                                      .arg(backup, second.SafetyBackupFile));
        const TDbBackupList history = TDbFileBackup::GetBackupHistory(Path(QStringLiteral("Dane/Kopie")), FDatabase);
        ASSERT_EQ(history.size(), 2);
        EXPECT_EQ(history[0].FileName, second.SafetyBackupFile);
        EXPECT_EQ(history[1].FileName, first.SafetyBackupFile);
    }
}

TEST_F(DbBackupFilesTest, ABackupNeverReplacesAFileOfItsName)
{
    const QString folder = Path(QStringLiteral("Kopie"));
    const QString file = TDbFileBackup::BackupFileName(folder, FDatabase, QDateTime(QDate(2025, 1, 31), QTime(14, 5, 9)));
    QString error;
    QString written;
    ASSERT_TRUE(TDbFileBackup::Backup(SqliteParams(FDatabase), file, error, {}, &written)) << error.toStdString();
    EXPECT_EQ(written, file);
    MakeDatabase(FDatabase, {QStringLiteral("Później")});
    ASSERT_TRUE(TDbFileBackup::Backup(SqliteParams(FDatabase), file, error, {}, &written)) << error.toStdString();
    EXPECT_EQ(written, Path(QStringLiteral("Kopie/Biuro_20250131_140509_2.zip")));
    // A working file of that name (another program writing it) is passed
    // over too, and so is a safety archive's name.
    QFile busy(Path(QStringLiteral("Kopie/Biuro_20250131_140509_3.zip.part")));
    ASSERT_TRUE(busy.open(QIODevice::WriteOnly));
    ASSERT_EQ(::flock(busy.handle(), LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(TDbFileBackup::Backup(SqliteParams(FDatabase), file, error, {}, &written)) << error.toStdString();
    EXPECT_EQ(written, Path(QStringLiteral("Kopie/Biuro_20250131_140509_4.zip")));
    EXPECT_EQ(NamesIn(file), (QStringList{QStringLiteral("Łukasz"), QStringLiteral("Żaneta")}));
    EXPECT_EQ(NamesIn(Path(QStringLiteral("Kopie/Biuro_20250131_140509_2.zip"))), QStringList{QStringLiteral("Później")});

    const QString safety = Path(QStringLiteral("Kopie/Biuro_20250131_140509_przed_odtworzeniem.zip"));
    EXPECT_EQ(TDbFileBackup::ZipDatabaseFiles(safety, FDatabase), safety);
    EXPECT_EQ(TDbFileBackup::ZipDatabaseFiles(safety, FDatabase),
              Path(QStringLiteral("Kopie/Biuro_20250131_140509_przed_odtworzeniem_2.zip")));
    EXPECT_EQ(BackupNameWithCounter(QStringLiteral("/k/kopia"), 3), QStringLiteral("/k/kopia_3"));
    EXPECT_EQ(BackupNameWithCounter(QStringLiteral("/k.d/kopia"), 2), QStringLiteral("/k.d/kopia_2"));
}

// Started only by the test below: a backup that stops while its archive is
// being written, until it is killed.
TEST(DbBackupChild, StopsWhileWritingTheArchive)
{
    if (!qEnvironmentVariableIsSet(ChildDatabase))
        GTEST_SKIP() << "started only by the test of killed backups";
    const QString ready = qEnvironmentVariable("PELVO_BACKUP_CHILD_READY");
    QString error;
    TDbFileBackup::Backup(SqliteParams(qEnvironmentVariable(ChildDatabase)),
                          qEnvironmentVariable("PELVO_BACKUP_CHILD_FILE"), error, [&](const QString& step) {
                              if (step != QStringLiteral("Zapis i sprawdzanie archiwum kopii..."))
                                  return;
                              QFile(ready).open(QIODevice::WriteOnly);
                              for (int i = 0; i < 1200; ++i)
                                  QThread::msleep(100);
                          });
}

TEST_F(DbBackupFilesTest, TheNextBackupRemovesWhatAKilledBackupLeftButNotWhatARunningOneWrites)
{
    const QString folder = Path(QStringLiteral("Kopie"));
    const QString ready = Path(QStringLiteral("gotowe"));
    const QString childFile = TDbFileBackup::BackupFileName(folder, FDatabase, QDateTime(QDate(2025, 1, 31), QTime(3, 0)));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildDatabase), FDatabase);
    env.insert(QStringLiteral("PELVO_BACKUP_CHILD_FILE"), childFile);
    env.insert(QStringLiteral("PELVO_BACKUP_CHILD_READY"), ready);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DbBackupChild.*")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(ready) && timer.elapsed() < 60000 && child.state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(ready)) << child.readAll().toStdString();
    const QStringList childFiles = WorkingFiles(folder);
    ASSERT_FALSE(childFiles.isEmpty());

    // While the other program writes its backup, a backup here leaves its
    // files alone.
    const QString mine = TDbFileBackup::BackupFileName(folder, FDatabase, QDateTime(QDate(2025, 1, 31), QTime(4, 0)));
    QString error;
    ASSERT_TRUE(TDbFileBackup::Backup(SqliteParams(FDatabase), mine, error)) << error.toStdString();
    EXPECT_EQ(WorkingFiles(folder), childFiles);

    // Killed: its files stay behind until the next backup, which removes
    // them; files that are no working files of this database stay.
    child.kill();
    ASSERT_TRUE(child.waitForFinished(-1));
    EXPECT_EQ(WorkingFiles(folder), childFiles);
    QFile foreign(folder + QStringLiteral("/Inna_20250131_030000.zip.part"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.close();
    const QString next = TDbFileBackup::BackupFileName(folder, FDatabase, QDateTime(QDate(2025, 1, 31), QTime(5, 0)));
    ASSERT_TRUE(TDbFileBackup::Backup(SqliteParams(FDatabase), next, error)) << error.toStdString();
    EXPECT_EQ(WorkingFiles(folder), QStringList{QStringLiteral("Inna_20250131_030000.zip.part")});
    EXPECT_FALSE(QFileInfo::exists(childFile));
    EXPECT_EQ(NamesIn(next), (QStringList{QStringLiteral("Łukasz"), QStringLiteral("Żaneta")}));
}

}  // namespace
