// Backups and restores on disks that give out: no archive is left that looks
// complete, a restore into a full target blames the disk and not the backup,
// the files it unpacks (the database and its -wal and -journal) are written
// whole or not at all, and every message is Polish.

#include "dbadmin/uDbFileBackup.h"
#include "tests/common/FileFaults.h"
#include "tests/common/FileWriteFaults.h"
#include "tests/dbadmin/DbBackupTestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace BackupTest;
using namespace TestFiles;

namespace {

// Each test puts a fault on chosen paths, runs a backup, an extraction or a restore while that
// fault lasts, and then checks the message and the files with the fault gone. The faults are
// objects in inner blocks, so the block must end before the closing steps, which repeat the
// operation on a working disk and expect it to succeed. The texts are compared whole where
// possible, since they must name the right file and the right cause. The fixed time gives the
// archives a predictable name.
const QDateTime Jan31(QDate(2025, 1, 31), QTime(14, 5, 9));

class DbFileBackupFaults : public TBackupFolderTest {
protected:
    // Returns the path that the backup reports as written and not its success flag. The path stays
    // empty when the backup fails, so one value tells the tests both whether an archive was made
    // and where.
    QString Backup(const QString& file, QString& error)
    {
        QString written;
        TDbFileBackup::Backup(SqliteParams(FDatabase), file, error, {}, &written);
        return written;
    }
    // No text of the system or the database in English.
    static void ExpectNoEnglish(const QString& message)
    {
        // Fragments are enough and case is ignored, so "Unable to" also catches a message such as
        // "unable to open database file".
        for (const char* english : {"Unknown error", "No space", "disk is full", "Unable to", "File too large",
                                    "Read-only", "not writable"})
            EXPECT_FALSE(message.contains(QLatin1String(english), Qt::CaseInsensitive)) << message.toStdString();
    }
};

TEST_F(DbFileBackupFaults, ABackupIntoAFullFolderLeavesNoArchiveAndSaysWhy)
{
    // Nothing in the test creates this folder, so the backup itself has to make it, and even then
    // it must stay without files after each failure.
    const QString folder = Path(QStringLiteral("Kopie"));
    const QString archive = TDbFileBackup::BackupFileName(folder, FDatabase, Jan31);
    // The message names the final archive, not a temporary file the user has never heard of.
    const QString full = QStringLiteral("Nie można wykonać kopii bazy danych: Nie zapisano pliku „%1”: na dysku "
                                        "zabrakło miejsca. Zwolnij miejsce na dysku albo zapisz plik na innym dysku.")
                             .arg(QDir::toNativeSeparators(archive));
    // The archive runs out of room at its start, inside it and at the last
    // byte of its first write.
    for (const qint64 bytes : {qint64(0), qint64(100), qint64(-1)}) {
        // Names the byte count in a failure, as the checks below are the same for all three
        // passes.
        SCOPED_TRACE(bytes);
        QString error;
        {
            const TWriteFault disk(TWriteFault::In(folder), bytes);
            EXPECT_TRUE(Backup(archive, error).isEmpty());
        }
        EXPECT_EQ(error.toStdString(), full.toStdString());
        EXPECT_EQ(FilesIn(folder), QStringList());
    }
    // The database's own image cannot be written: the database speaks of the
    // archive's file, in Polish.
    {
        QString error;
        {
            // The image of even this small database is larger than 2048 bytes: it takes at least
            // two pages of 4096. So the limit stops the writing of the image itself, before there
            // is anything to pack.
            const TFileSizeLimit limit(2048);
            // Without a limit in force the backup would succeed and the checks below would fail
            // for the wrong reason.
            ASSERT_TRUE(limit.IsSet());
            EXPECT_TRUE(Backup(archive, error).isEmpty());
        }
        EXPECT_EQ(error.toStdString(),
                  QStringLiteral("Nie można wykonać kopii bazy danych: Nie zapisano pliku „%1”: plik jest za duży - "
                                 "przekracza rozmiar pliku dozwolony na tym dysku. Zapisz plik na innym dysku.")
                      .arg(QDir::toNativeSeparators(archive))
                      .toStdString());
        ExpectNoEnglish(error);
        EXPECT_EQ(FilesIn(folder), QStringList());
    }
    // The same archive name works once the faults are gone, so the failed attempts left nothing
    // behind that blocks a new one.
    QString error;
    EXPECT_EQ(Backup(archive, error), archive) << error.toStdString();
}

TEST_F(DbFileBackupFaults, ARestoreIntoAFullTargetBlamesTheDiskAndKeepsTheDatabase)
{
    const QString folder = Path(QStringLiteral("Kopie"));
    QString error;
    const QString backup = Backup(TDbFileBackup::BackupFileName(folder, FDatabase, Jan31), error);
    ASSERT_FALSE(backup.isEmpty()) << error.toStdString();
    MakeDatabase(FDatabase, {QStringLiteral("Nowy")});  // the data change after the backup
    // The bytes are kept and not just the rows, so that any write to the database shows, even one
    // that leaves its data the same.
    const QByteArray database = ReadBytes(FDatabase);
    const QStringList before = FilesIn(Path(QStringLiteral("Dane")));
    // The restore unpacks into this file beside the database. It is the file that runs out of
    // room, so it is the one the message must name.
    const QString working = QDir::toNativeSeparators(FDatabase + QStringLiteral(".odtwarzana"));
    // The unpacked database is at least 8192 bytes long, so 4096 stops the writing in its middle,
    // after the first page.
    for (const qint64 bytes : {qint64(0), qint64(4096), qint64(-1)}) {
        SCOPED_TRACE(bytes);
        TDbRestoreResult result;
        {
            // Only the database's folder is full. The safety copy goes to the other folder, so it
            // cannot be the cause of the failure.
            const TWriteFault disk(TWriteFault::In(Path(QStringLiteral("Dane"))), bytes);
            result = TDbFileBackup::Restore(SqliteParams(FDatabase), backup, folder);
        }
        EXPECT_FALSE(result.Success);
        EXPECT_EQ(result.Message, QStringLiteral("Nie można odtworzyć bazy danych - nie zapisano pliku %1: na dysku "
                                                 "zabrakło miejsca. Zwolnij miejsce na dysku i spróbuj ponownie. Plik "
                                                 "kopii jest w porządku, a baza danych pozostała bez zmian.")
                                      .arg(working));
        EXPECT_EQ(ReadBytes(FDatabase), database);
        // The unfinished working file must be gone, as it would otherwise stay beside the database
        // and take up room on a full disk.
        EXPECT_EQ(FilesIn(Path(QStringLiteral("Dane"))), before);
    }
    // The same file, plain (not an archive), runs out of room alike.
    const QString plain = Path(QStringLiteral("kopia.db"));
    // The current database serves as the plain backup here. Its content does not matter, since the
    // restore has to fail before it replaces anything.
    ASSERT_TRUE(QFile::copy(Path(QStringLiteral("Dane/Biuro.db")), plain));
    {
        const TWriteFault disk(TWriteFault::In(Path(QStringLiteral("Dane"))), 100);
        const TDbRestoreResult result = TDbFileBackup::Restore(SqliteParams(FDatabase), plain, folder);
        EXPECT_TRUE(result.Message.startsWith(QStringLiteral("Nie można odtworzyć bazy danych - nie zapisano pliku %1: "
                                                             "na dysku zabrakło miejsca.")
                                                  .arg(working)))
            << result.Message.toStdString();
    }
    EXPECT_EQ(ReadBytes(FDatabase), database);
    // The backup was sound all along.
    const TDbRestoreResult result = TDbFileBackup::Restore(SqliteParams(FDatabase), backup, folder);
    // The same backup file is restored with only the fault removed, which proves the claim in the
    // earlier messages that the copy was in order.
    ASSERT_TRUE(result.Success) << result.Message.toStdString();
    // The names from before the change are back in place of "Nowy", so the data really comes from
    // the backup.
    EXPECT_EQ(ReadNames(FDatabase), (QStringList{QStringLiteral("Łukasz"), QStringLiteral("Żaneta")}));
}

TEST_F(DbFileBackupFaults, TheCompanionsOfARestoredDatabaseAreWrittenAsCarefullyAsTheDatabase)
{
    // An archive of a file left with its write-ahead log and journal.
    for (const char* companion : {"-wal", "-journal"})
        WriteBytes(FDatabase + QString::fromLatin1(companion), QByteArray(3000, 'w'));
    // The 3000 filler bytes are no real log or journal. That is enough because the archive is
    // packed and unpacked directly here, and the companions are only compared byte for byte.
    const QString archive = TDbFileBackup::ZipDatabaseFiles(Path(QStringLiteral("stan.zip")), FDatabase);
    for (const char* companion : {"-wal", "-journal"})
        QFile::remove(FDatabase + QString::fromLatin1(companion));
    // The companions beside the original are deleted above, so any file other than Biuro.db found
    // in the folder later must come from the extraction.
    const QString target = Path(QStringLiteral("Dane/Biuro.db.odtwarzana"));
    struct Fault {
        // The suffix added to the target's name; it selects the one file that fails.
        const char* Companion;
        // How much can be written before the disk is full: 1000 of the 3000 bytes stops inside the
        // file, 0 at its start, and 1 << 20 (1048576) is never reached.
        qint64 Bytes;
        // Makes the flush to the disk fail instead. The message then carries code 5, the system's
        // input/output error, and not the lack of room.
        bool FailSync;
        const char* Cause;
    };
    const Fault faults[] = {
        {"-wal", 1000, false, "na dysku zabrakło miejsca. Zwolnij miejsce na dysku i spróbuj ponownie."},
        {"-journal", 0, false, "na dysku zabrakło miejsca. Zwolnij miejsce na dysku i spróbuj ponownie."},
        // Written whole, but never on the disk.
        {"-wal", 1 << 20, true, "wystąpił błąd systemu (kod 5). Spróbuj ponownie; szczegóły są w dzienniku programu."},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(std::string(fault.Companion) + (fault.FailSync ? " fsync" : " zapis"));
        // For "-wal" this is "Biuro.db.odtwarzana-wal". The unpacked database's own name does not
        // contain it, so the database is written normally and only its companion fails.
        const QString name = QFileInfo(target).fileName() + QString::fromLatin1(fault.Companion);
        QString error;
        bool extracted = false;
        {
            // Only the companion's file (and its temporary file) fails.
            const TWriteFault disk([name](const QString& path) { return path.contains(name); }, fault.Bytes, ENOSPC,
                                   fault.FailSync);
            extracted = TDbFileBackup::ExtractDatabase(archive, FDatabase, target, error);
        }
        EXPECT_FALSE(extracted);
        EXPECT_EQ(error.toStdString(),
                  QStringLiteral("Nie można odtworzyć bazy danych - nie zapisano pliku %1: %2 Plik kopii jest w "
                                 "porządku, a baza danych pozostała bez zmian.")
                      .arg(QDir::toNativeSeparators(target + QString::fromLatin1(fault.Companion)),
                           QString::fromUtf8(fault.Cause))
                      .toStdString());
        // A database without its log could lack committed rows, so a failed companion must take
        // the already unpacked database away with it.
        EXPECT_EQ(FilesIn(Path(QStringLiteral("Dane"))), QStringList{QStringLiteral("Biuro.db")});
    }
    QString error;
    ASSERT_TRUE(TDbFileBackup::ExtractDatabase(archive, FDatabase, target, error)) << error.toStdString();
    EXPECT_EQ(ReadBytes(target + QStringLiteral("-wal")), QByteArray(3000, 'w'));
    EXPECT_EQ(ReadBytes(target + QStringLiteral("-journal")), QByteArray(3000, 'w'));
}

TEST_F(DbFileBackupFaults, ASafetyCopyThatCannotBeWrittenStopsTheRestoreBeforeAnythingChanges)
{
    const QString folder = Path(QStringLiteral("Kopie"));
    QString error;
    const QString backup = Backup(TDbFileBackup::BackupFileName(folder, FDatabase, Jan31), error);
    ASSERT_FALSE(backup.isEmpty()) << error.toStdString();
    MakeDatabase(FDatabase, {QStringLiteral("Nowy")});
    // The bytes of the changed database, which must survive the refused restore exactly.
    const QByteArray database = ReadBytes(FDatabase);
    const QString safety = Path(QStringLiteral("Bezpieczenstwo"));
    TDbRestoreResult result;
    {
        // The database's folder stays writable, so the restore could go on technically; it must
        // stop only because the old data would have no copy.
        const TWriteFault disk(TWriteFault::In(safety), 100);
        result = TDbFileBackup::Restore(SqliteParams(FDatabase), backup, safety);
    }
    EXPECT_FALSE(result.Success);
    // The safety archive is named after the time of the restore, which the test cannot know, so
    // digits stand for it. The folder is escaped because a temporary path may hold characters with
    // a meaning in the pattern.
    const QRegularExpression expected(
        QStringLiteral("^Nie wykonano kopii bieżącej bazy - odtworzenie przerwane\\. Nie zapisano pliku „%1/Biuro_\\d{8}_\\d{6}"
                       "_przed_odtworzeniem\\.zip”: na dysku zabrakło miejsca\\. Zwolnij miejsce na dysku albo zapisz "
                       "plik na innym dysku\\.$")
            .arg(QRegularExpression::escape(QDir::toNativeSeparators(safety))));
    EXPECT_TRUE(expected.match(result.Message).hasMatch()) << result.Message.toStdString();
    // No path may be reported for an archive that was never finished, or the user would count on a
    // copy that does not exist.
    EXPECT_TRUE(result.SafetyBackupFile.isEmpty());
    EXPECT_EQ(ReadBytes(FDatabase), database);
    EXPECT_EQ(FilesIn(safety), QStringList());
    // The restore unpacks before it makes the safety copy, so its working file has to be removed
    // on this way out too.
    EXPECT_EQ(FilesIn(Path(QStringLiteral("Dane"))), QStringList{QStringLiteral("Biuro.db")});
}

}  // namespace
