// Backups of SQLite files: names, listing, the archive as real tools see it,
// the restore from archives and plain files, and every way the restore must
// leave the current database untouched.
#include "dbadmin/uDbFileBackup.h"
#include "dbadmin/uDbFileLock.h"
#include "tests/dbadmin/DbBackupTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace BackupTest;

namespace {

// Most tests here make an archive of the fixture's database, change the database, restore, and
// read the rows back to see which version is in place. Failures are judged by the start or the
// whole of the Polish message and by the list of files in the database's folder, which must hold
// nothing but the database. Archives are checked with unzip, 7z and sqlite3, and some are made
// with zip, so the format is not judged only by the code that wrote it. Locks are held by child
// processes, whose first output tells the test that the lock is taken.
class DbFileBackupTest : public TBackupFolderTest {
protected:
    // Uses EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns one. The name comes back even after a failed backup, so the caller
    // goes on and may report further failures.
    QString MakeBackup(const QString& folder, const QDateTime& time, const QString& suffix = QString())
    {
        const QString file = TDbFileBackup::BackupFileName(folder, FDatabase, time, suffix);
        QString error;
        EXPECT_TRUE(TDbFileBackup::Backup(SqliteParams(FDatabase), file, error)) << error.toStdString();
        return file;
    }

    // The names of the files in a folder, to see that nothing was left behind.
    static QStringList FilesIn(const QString& folder)
    {
        // Hidden files are included, so that a temporary file starting with a dot is seen.
        // Subfolders are not: the Kopie folder that a restore makes inside Dane does not count as
        // something left behind. A folder that does not exist gives an empty list.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

// Gives the stamp 20250131_140509 in file names; the single-digit month, minute and second show
// that zeros are filled in.
const QDateTime Jan31(QDate(2025, 1, 31), QTime(14, 5, 9));

// Needs no fixture, as these functions only work on names: none of the paths has to exist.
TEST(DbFileBackupNames, FolderNameAndPattern)
{
    EXPECT_EQ(TDbFileBackup::DefaultBackupDirectory(QStringLiteral("/dane/Biuro.db")), QStringLiteral("/dane/Kopie"));
    // Spaces around a configured folder are cut off, and a folder of spaces alone counts as not
    // set, so the default beside the database applies.
    EXPECT_EQ(TDbFileBackup::BackupDirectoryFor(QStringLiteral("  /k  "), QStringLiteral("/dane/Biuro.db")),
              QStringLiteral("/k"));
    EXPECT_EQ(TDbFileBackup::BackupDirectoryFor(QStringLiteral(" "), QStringLiteral("/dane/Biuro.db")),
              QStringLiteral("/dane/Kopie"));
    EXPECT_EQ(TDbFileBackup::BackupFileName(QStringLiteral("/dane/Kopie"), QStringLiteral("/dane/Biuro.db"), Jan31),
              QStringLiteral("/dane/Kopie/Biuro_20250131_140509.zip"));
    // A folder ending in a slash must not give a double one, and the suffix is joined with an
    // underscore after the time.
    EXPECT_EQ(TDbFileBackup::BackupFileName(QStringLiteral("/dane/Kopie/"), QStringLiteral("/dane/Biuro.db"), Jan31,
                                            QStringLiteral("auto")),
              QStringLiteral("/dane/Kopie/Biuro_20250131_140509_auto.zip"));

    struct Row {
        const char* name;
        bool matches;
    };
    // A name matches when it has the database's base name in any case, a real date and time, and
    // either no suffix or one the program writes itself. A copy the user renamed, such as
    // "_moja-kopia", is therefore not taken for one of the program's backups.
    const Row rows[] = {
        {"Biuro_20250131_140509.zip", true},
        {"BIURO_20250131_140509.ZIP", true},
        {"Biuro_20250131_140509_auto.zip", true},
        {"Biuro_20250131_140509_przed_odtworzeniem.zip", true},
        {"Biuro_20251331_140509.zip", false},  // month 13
        {"Biuro_20250230_140509.zip", false},  // 30 February
        {"Biuro_20250131_240509.zip", false},
        {"Biuro_20250131_140509_moja-kopia.zip", false},
        {"Biuro2_20250131_140509.zip", false},
        {"Biuro_20250131_140509.zip.part", false},  // an archive still being written
        {"Biuro_20250131_140509.zip.tmp", false},
    };
    for (const Row& row : rows) {
        // A new, invalid time for each row, so that a value left from an earlier match cannot hide
        // a refusal that sets none.
        QDateTime time;
        EXPECT_EQ(TDbFileBackup::MatchBackupFileName(QString::fromUtf8(row.name), QStringLiteral("/d/Biuro.db"), time),
                  row.matches)
            << row.name;
        EXPECT_EQ(time.isValid(), row.matches) << row.name;
        if (row.matches) {
            EXPECT_EQ(time, Jan31) << row.name;
        }
    }
    QDateTime time;
    // A base name with characters of regular expressions is taken literally.
    EXPECT_TRUE(TDbFileBackup::MatchBackupFileName(QStringLiteral("a+b_20250131_140509.zip"),
                                                   QStringLiteral("/d/a+b.db"), time));
    // As a regular expression, "a+b" would mean one or more letters a and then b, which fits "aab"
    // and not "a+b". Both results would then be the wrong way round.
    EXPECT_FALSE(TDbFileBackup::MatchBackupFileName(QStringLiteral("aab_20250131_140509.zip"),
                                                    QStringLiteral("/d/a+b.db"), time));
}

TEST_F(DbFileBackupTest, HistoryNewestFirstAndEqualTimesByNameDescending)
{
    const QString folder = Path(QStringLiteral("Kopie"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : {"Biuro_20250131_140509.zip", "Biuro_20250131_140509_auto.zip",
                             "Biuro_20250201_080000_auto.zip", "Biuro_20250101_080000.zip", "Inna_20250301_080000.zip",
                             "Biuro_20250301_080000.txt"}) {
        // One byte that is no archive at all: the history goes by the file's name and does not
        // open the file, so this is enough. It is also the size expected below.
        QFile f(folder + u'/' + QString::fromUtf8(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Its name carries the newest date, so if folders were counted it would stand first in the
    // list and set the newest backup time.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Biuro_20250401_080000.zip")));  // a folder, not a backup
    const TDbBackupList list = TDbFileBackup::GetBackupHistory(folder, FDatabase);
    QStringList names;
    for (const TDbBackupInfo& info : list)
        names << QFileInfo(info.FileName).fileName();
    // The two backups of 31 January have the same time, so the name decides. They differ first
    // after the time, where "_" sorts after ".", so in descending order the "_auto" one comes
    // first. The other database's archive and the .txt file are left out.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Biuro_20250201_080000_auto.zip"),
                                  QStringLiteral("Biuro_20250131_140509_auto.zip"),
                                  QStringLiteral("Biuro_20250131_140509.zip"), QStringLiteral("Biuro_20250101_080000.zip")}));
    // Stops the test here if the list is empty, because first() must not be called on an empty
    // list.
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.first().DatabaseName, QStringLiteral("Biuro"));
    EXPECT_EQ(list.first().SizeBytes, 1);
    EXPECT_TRUE(list.first().Description.isEmpty());
    EXPECT_EQ(TDbFileBackup::NewestBackupTime(folder, FDatabase), QDateTime(QDate(2025, 2, 1), QTime(8, 0)));

    // A folder that was never made is no error: it gives an empty history and an invalid time.
    EXPECT_TRUE(TDbFileBackup::GetBackupHistory(Path(QStringLiteral("brak")), FDatabase).isEmpty());
    EXPECT_FALSE(TDbFileBackup::NewestBackupTime(Path(QStringLiteral("brak")), FDatabase).isValid());
    // An empty path would mean the current directory to QDir, so without this rule the program
    // could list whatever folder it was started in.
    EXPECT_TRUE(TDbFileBackup::GetBackupHistory(QString(), FDatabase).isEmpty());
}

TEST_F(DbFileBackupTest, BackupIsACheckedArchiveThatRealToolsAccept)
{
    // A folder that does not exist yet, with an apostrophe in its path.
    // A database without the Polish collations, so that the plain sqlite3
    // tool can check every index of the copy.
    MakeDatabase(FDatabase, {QStringLiteral("Łukasz"), QStringLiteral("Żaneta")}, false);
    const QString folder = Path(QStringLiteral("Kopie O'Brien"));
    const QString file = MakeBackup(folder, Jan31);
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(FilesIn(folder), QStringList{QFileInfo(file).fileName()});  // no .part, no .tmp

    // unzip -t unpacks every entry in memory and compares its checksum, so it checks the data and
    // not just the directory of the archive.
    const TToolRun unzipTest = RunTool(QStringLiteral("unzip"), {QStringLiteral("-t"), file});
    EXPECT_EQ(unzipTest.ExitCode, 0) << unzipTest.Output.toStdString();
    // Prints one entry name per line. The single bare name shows that the archive holds neither
    // the database's folder nor any companion file.
    const TToolRun list = RunTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), file});
    EXPECT_EQ(list.Output.trimmed(), QStringLiteral("Biuro.db"));
    const TToolRun sevenZip = RunTool(QStringLiteral("7z"), {QStringLiteral("t"), file});
    EXPECT_EQ(sevenZip.ExitCode, 0) << sevenZip.Output.toStdString();

    const QString out = Path(QStringLiteral("rozpakowane"));
    // An ASSERT, because the checks below need the unpacked file.
    ASSERT_EQ(RunTool(QStringLiteral("unzip"), {QStringLiteral("-q"), file, QStringLiteral("-d"), out}).ExitCode, 0);
    // The index in the Polish collation needs the program's collation to be
    // checked; the rest of the file is checked by the plain tool.
    const TToolRun check = RunTool(QStringLiteral("sqlite3"),
                                   {out + QStringLiteral("/Biuro.db"),
                                    QStringLiteral("PRAGMA integrity_check; SELECT count(*) FROM osoba;")});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    // The integrity check prints "ok" only when it finds no fault, and the 2 is the count of the
    // rows put in above.
    EXPECT_EQ(check.Output, QStringLiteral("ok\n2\n"));
    EXPECT_EQ(ReadNames(out + QStringLiteral("/Biuro.db")), (QStringList{QStringLiteral("Łukasz"), QStringLiteral("Żaneta")}));
    // An empty text means that the program's own check found nothing wrong, in agreement with the
    // sqlite3 tool.
    EXPECT_TRUE(TDbFileBackup::QuickCheck(SqliteParams(FDatabase), out + QStringLiteral("/Biuro.db")).isEmpty());
}

TEST_F(DbFileBackupTest, BackupRefusalsLeaveNoFiles)
{
    QString error;
    // The file exists and only the provider differs, so the refusal can come from nothing but the
    // provider.
    TDbConnectionParams server = SqliteParams(FDatabase);
    server.Provider = QStringLiteral("SQL Server");
    EXPECT_FALSE(TDbFileBackup::Backup(server, Path(QStringLiteral("k/a.zip")), error));
    EXPECT_EQ(error, QStringLiteral("Kopia pliku bazy: obsługiwana tylko dla bazy SQLite (wybrano: SQL Server)."));
    EXPECT_FALSE(TDbFileBackup::Backup(SqliteParams(Path(QStringLiteral("brak.db"))), Path(QStringLiteral("k/a.zip")), error));
    EXPECT_EQ(error, QStringLiteral("Nie znaleziono pliku bazy danych %1.").arg(Path(QStringLiteral("brak.db"))));
    // SQLite creates a missing file when it opens it for writing, so the backup has to look for
    // the file before it connects.
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("brak.db"))));  // never created
    EXPECT_FALSE(TDbFileBackup::Backup(SqliteParams(FDatabase), QStringLiteral("  "), error));
    EXPECT_EQ(error, QStringLiteral("Nie podano pliku kopii bazy danych."));
    // A relative path would depend on the directory the program happens to run in, so it is
    // refused instead of being resolved.
    EXPECT_FALSE(TDbFileBackup::Backup(SqliteParams(FDatabase), QStringLiteral("Kopie/a.zip"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("pełną ścieżkę")));

    // A folder nobody may write: made read-only here, or for root (whom
    // the rights do not stop) the read-only /proc.
    const bool root = ::geteuid() == 0;
    const QString readOnly = root ? QStringLiteral("/proc") : Path(QStringLiteral("tylko_odczyt"));
    // Taken before the attempt because /proc has files of its own, so an empty list cannot be
    // expected there.
    const QStringList before = FilesIn(readOnly);
    if (!root) {
        ASSERT_TRUE(QDir().mkpath(readOnly));
        // The right to enter and list the folder stays, so FilesIn can still see whether anything
        // was left; only creating files is stopped.
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    EXPECT_FALSE(TDbFileBackup::Backup(SqliteParams(FDatabase), readOnly + QStringLiteral("/Biuro_x.zip"), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Nie można wykonać kopii bazy danych: "))) << error.toStdString();
    EXPECT_EQ(FilesIn(readOnly), before);
    if (!root)
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(DbFileBackupTest, RestoreFromArchiveKeepsASafetyArchiveOfTheCurrentFiles)
{
    const QString backup = MakeBackup(Path(QStringLiteral("Kopie")), Jan31);
    // The current database now differs from the backup, so the rows read at the end show which of
    // the two is in place.
    MakeDatabase(FDatabase, {QStringLiteral("Nowy")});  // the data change after the backup
    {
        // Opening the file for writing is enough to create it. It stays empty, and SQLite does not
        // treat an empty journal as a change to roll back.
        QFile journal(FDatabase + QStringLiteral("-journal"));  // a stale companion goes into the safety archive
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    }
    QStringList progress;
    // With no safety folder given, the safety archive goes to the default one, Dane/Kopie. That is
    // not the folder of the backup being restored, which lies beside Dane.
    const TDbRestoreResult result = TDbFileBackup::Restore(SqliteParams(FDatabase), backup, QString(),
                                                           [&](const QString& t) { progress << t; });
    ASSERT_TRUE(result.Success) << result.Message.toStdString();
    EXPECT_EQ(ReadNames(FDatabase), (QStringList{QStringLiteral("Łukasz"), QStringLiteral("Żaneta")}));
    EXPECT_TRUE(result.SafetyBackupFile.startsWith(Path(QStringLiteral("Dane/Kopie/Biuro_"))));
    EXPECT_TRUE(result.SafetyBackupFile.endsWith(QStringLiteral("_przed_odtworzeniem.zip")));
    // Both paths go into one arg call, so a percent sign with a digit in the first path would not
    // be taken for the place of the second.
    EXPECT_EQ(result.Message, QStringLiteral("Odtworzono bazę danych z kopii %1. Kopia bezpieczeństwa poprzedniej bazy: %2.")
                                  .arg(backup, result.SafetyBackupFile));
    const TToolRun list = RunTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), result.SafetyBackupFile});
    // The old journal belongs to the old database and is kept with it in the archive. unzip ends
    // its last line with a newline, so the empty part after it is skipped.
    EXPECT_EQ(list.Output.split(u'\n', Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("Biuro.db"), QStringLiteral("Biuro.db-journal")}));
    // Only the database is left in its folder: no working files, no old journal.
    EXPECT_EQ(FilesIn(Path(QStringLiteral("Dane"))), QStringList{QStringLiteral("Biuro.db")});
    // Guards the first() below and asks for at least three steps to be reported; only the wording
    // of the first one is fixed.
    ASSERT_GE(progress.size(), 3);
    EXPECT_EQ(progress.first(), QStringLiteral("Rozpakowanie kopii ") + backup + QStringLiteral("..."));
}

TEST_F(DbFileBackupTest, RestoreFindsTheDatabaseUnderAnyNameAndFromPlainFiles)
{
    // An archive made by zip with a text first and the database under another name.
    const QString other = Path(QStringLiteral("x/Inna.db"));
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("x"))));
    MakeDatabase(other, {QStringLiteral("Z archiwum")});
    {
        QFile text(Path(QStringLiteral("x/czytaj.txt")));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        // Begins like the SQLite file header "SQLite format 3" but is not one, and at 11 bytes is
        // shorter than the 16 of the header. The search has to compare the whole header and go on
        // to the next entry.
        text.write("SQLite? nie");
    }
    const QString zip = Path(QStringLiteral("obca.zip"));
    // Run inside the folder x, so the entries carry no folder in their names, and in this order,
    // so the text comes before the database.
    ASSERT_EQ(RunTool(QStringLiteral("zip"), {QStringLiteral("-q"), zip, QStringLiteral("czytaj.txt"), QStringLiteral("Inna.db")},
                      Path(QStringLiteral("x")))
                  .ExitCode,
              0);
    // The entry is called Inna.db while the target is Biuro.db, so the restore must go by the
    // content and put it under the target's name.
    TDbRestoreResult result = TDbFileBackup::Restore(SqliteParams(FDatabase), zip, QString());
    ASSERT_TRUE(result.Success) << result.Message.toStdString();
    EXPECT_EQ(ReadNames(FDatabase), QStringList{QStringLiteral("Z archiwum")});

    // A plain database file is copied.
    MakeDatabase(other, {QStringLiteral("Plik")});
    // This time a safety folder is given, and the safety archive must go there and not to the
    // default folder.
    result = TDbFileBackup::Restore(SqliteParams(FDatabase), other, Path(QStringLiteral("bezp")));
    ASSERT_TRUE(result.Success) << result.Message.toStdString();
    EXPECT_TRUE(result.SafetyBackupFile.startsWith(Path(QStringLiteral("bezp/"))));
    EXPECT_EQ(ReadNames(FDatabase), QStringList{QStringLiteral("Plik")});

    // No database yet: restored without a safety archive.
    const QString fresh = Path(QStringLiteral("nowe/Nowa.db"));
    // The folder "nowe" does not exist either, so the restore has to create it.
    result = TDbFileBackup::Restore(SqliteParams(fresh), zip, QString());
    ASSERT_TRUE(result.Success) << result.Message.toStdString();
    EXPECT_TRUE(result.SafetyBackupFile.isEmpty());
    // With nothing to save beforehand, the sentence about the safety copy is left out of the
    // message.
    EXPECT_EQ(result.Message, QStringLiteral("Odtworzono bazę danych z kopii %1.").arg(zip));
}

// A safety archive of a database left by a crash holds its write-ahead log:
// restored, the committed rows of the log are there.
TEST_F(DbFileBackupTest, RestoreKeepsTheRowsOfAnArchivedWriteAheadLog)
{
    const QString crashed = Path(QStringLiteral("awaria/Biuro.db"));
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("awaria"))));
    {
        TdmDatabase db;
        ASSERT_TRUE(db.Connect(SqliteParams(FDatabase)));
        QSqlQuery q(db.Connection());
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
        // Turns off the automatic checkpoint, which could otherwise move the new row from the log
        // into the database file.
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
        db.ExecSQL(QStringLiteral("INSERT INTO osoba (nazwisko) VALUES (:n)"), {{QStringLiteral("n"), QStringLiteral("Z dziennika")}});
        // The files as a crash leaves them: the new row only in the log.
        ASSERT_TRUE(QFile::copy(FDatabase, crashed));
        // Copied while the connection is still open: closing the last one would move the log into
        // the database and delete it. The -shm file is not needed, as SQLite rebuilds it from the
        // log.
        ASSERT_TRUE(QFile::copy(FDatabase + QStringLiteral("-wal"), crashed + QStringLiteral("-wal")));
    }
    const QString zip = Path(QStringLiteral("awaria.zip"));
    ASSERT_EQ(RunTool(QStringLiteral("zip"), {QStringLiteral("-q"), zip, QStringLiteral("Biuro.db"), QStringLiteral("Biuro.db-wal")},
                      Path(QStringLiteral("awaria")))
                  .ExitCode,
              0);
    // The target no longer holds any of the expected names, so all three must come from the
    // archive, and "Z dziennika" only from its log.
    MakeDatabase(FDatabase, {QStringLiteral("Inna")});
    const TDbRestoreResult result = TDbFileBackup::Restore(SqliteParams(FDatabase), zip, QString());
    ASSERT_TRUE(result.Success) << result.Message.toStdString();
    EXPECT_EQ(ReadNames(FDatabase),
              (QStringList{QStringLiteral("Łukasz"), QStringLiteral("Żaneta"), QStringLiteral("Z dziennika")}));
    EXPECT_FALSE(QFileInfo::exists(FDatabase + QStringLiteral("-wal")));
}

TEST_F(DbFileBackupTest, DamagedOrForeignBackupsNeverReplaceTheDatabase)
{
    const QString backup = MakeBackup(Path(QStringLiteral("Kopie")), Jan31);
    QFile original(FDatabase);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Kept for a comparison of bytes after all the refusals, which also shows writes that would
    // leave the rows the same.
    const QByteArray before = original.readAll();
    original.close();

    QFile source(backup);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray archive = source.readAll();
    // Writes a file into the temporary folder and returns its full path, so a row of the table
    // below can create its own backup. The file is closed when f goes out of scope, before the
    // restore reads it.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return Path(name);
    };
    QByteArray flipped = archive;
    // The exclusive or with 0x55 always changes the byte, whatever its value. The length and the
    // directory at the end stay the same, so the archive still opens and the damage shows only
    // when the data is unpacked.
    flipped[200] = char(flipped[200] ^ 0x55);  // inside the compressed data
    // Longer than the 16 bytes of the SQLite header, so it is refused for its content and not for
    // being too short.
    QByteArray text("To nie jest baza danych, tylko zwykły tekst o długości ponad szesnastu bajtów.");

    struct Row {
        QString file;
        QString messageStart;
    };
    // The cases fail at different stages, which is why each has its own message. The first half of
    // an archive lacks the directory that ZIP keeps at its end, so it cannot be opened as an
    // archive at all. The last row gives the database as its own backup, which must be refused
    // before anything is written.
    const Row rows[] = {
        {write(QStringLiteral("obcieta.zip"), archive.left(archive.size() / 2)),
         QStringLiteral("Plik kopii nie jest poprawnym archiwum ZIP: ")},
        {write(QStringLiteral("zmieniona.zip"), flipped), QStringLiteral("Plik kopii jest uszkodzony - odtworzenie przerwane: ")},
        {write(QStringLiteral("tekst.db"), text), QStringLiteral("Plik kopii nie zawiera bazy danych SQLite.")},
        {Path(QStringLiteral("brak.zip")), QStringLiteral("Nie znaleziono pliku kopii ")},
        {FDatabase, QStringLiteral("Wskazany plik kopii jest bieżącym plikiem bazy danych.")},
    };
    for (const Row& row : rows) {
        const TDbRestoreResult result = TDbFileBackup::Restore(SqliteParams(FDatabase), row.file, QString());
        EXPECT_FALSE(result.Success) << row.file.toStdString();
        EXPECT_TRUE(result.Message.startsWith(row.messageStart)) << result.Message.toStdString();
        // Checked after every row, so a working file left behind is blamed on the right case.
        EXPECT_EQ(FilesIn(Path(QStringLiteral("Dane"))), QStringList{QStringLiteral("Biuro.db")}) << row.file.toStdString();
    }
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), before);

    // A database whose pages are damaged: found by the check, never put in place.
    const QString broken = Path(QStringLiteral("zepsuta.db"));
    ASSERT_TRUE(QFile::copy(FDatabase, broken));
    {
        QFile f(broken);
        // ReadWrite keeps the existing content; WriteOnly would empty the file first.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Makes sure that the second page is there in full; writing past the end would only
        // lengthen the file.
        ASSERT_GE(f.size(), 8192);
        // With pages of 4096 bytes this is the second page, just past the 8 bytes of a leaf page's
        // header. The 600 bytes of 0xff fall on the list of cell positions, which then point
        // outside the page. The first page is untouched, so the file still passes as an SQLite
        // database.
        f.seek(4096 + 8);
        f.write(QByteArray(600, '\xff'));
    }
    const TDbRestoreResult result = TDbFileBackup::Restore(SqliteParams(FDatabase), broken, QString());
    EXPECT_FALSE(result.Success);
    EXPECT_TRUE(result.Message.startsWith(QStringLiteral("Baza z kopii jest uszkodzona - odtworzenie przerwane: ")))
        << result.Message.toStdString();
    EXPECT_EQ(ReadNames(FDatabase), (QStringList{QStringLiteral("Łukasz"), QStringLiteral("Żaneta")}));
}

TEST_F(DbFileBackupTest, RestoreRefusedWhileAnotherProgramHoldsTheDatabase)
{
    const QString backup = MakeBackup(Path(QStringLiteral("Kopie")), Jan31);
    const QString busy = QStringLiteral("Nie można podmienić pliku bazy - baza jest otwarta (zamknij program i "
                                        "połączenia z bazą, a następnie spróbuj ponownie).");
    // Another process inside a read transaction of the database.
    {
        QProcess reader;
        reader.start(QStringLiteral("sqlite3"), {FDatabase});
        ASSERT_TRUE(reader.waitForStarted());
        // BEGIN alone takes no lock; the SELECT does, and the open transaction keeps it. Without
        // BEGIN the lock would be gone as soon as the count was printed.
        reader.write("BEGIN; SELECT count(*) FROM osoba;\n");
        // The printed count proves that the lock is held. A check made right after the start could
        // run before sqlite3 had read its input.
        ASSERT_TRUE(reader.waitForReadyRead(10000));
        EXPECT_TRUE(IsDatabaseFileInUse(FDatabase));
        const TDbRestoreResult result = TDbFileBackup::Restore(SqliteParams(FDatabase), backup, QString());
        EXPECT_FALSE(result.Success);
        EXPECT_EQ(result.Message, busy);
        // The end of its input makes sqlite3 quit, which ends the transaction and frees the lock.
        // Until then the channel must stay open.
        reader.closeWriteChannel();
        reader.waitForFinished();
    }
    // Shows that the check follows the lock itself, and that the next block starts with a free
    // database.
    EXPECT_FALSE(IsDatabaseFileInUse(FDatabase));
    // Another program of ours with a user signed in: its session lock file.
    {
        // The path reaches the shell as $0 and not inside the script text, so its characters need
        // no quoting there.
        const QString lock = FDatabase + QStringLiteral("-Qir_QIR_PELVO_Uzytkownik_1.lock");
        QProcess holder;
        // The shell becomes the sleep that keeps the locked descriptor, so
        // that killing it frees the lock.
        holder.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 9>\"$0\"; flock 9; echo x; exec sleep 30"), lock});
        // The shell prints x only after flock has succeeded, so this output means that the lock is
        // held. The sleep of 30 seconds limits how long the lock can outlive a test that breaks
        // off.
        ASSERT_TRUE(holder.waitForReadyRead(10000));
        QString reason;
        // The second argument is optional and receives the reason. It must speak of a session,
        // since no connection holds the database file here.
        EXPECT_TRUE(IsDatabaseFileInUse(FDatabase, &reason));
        EXPECT_TRUE(reason.contains(QStringLiteral("sesja"))) << reason.toStdString();
        EXPECT_EQ(TDbFileBackup::Restore(SqliteParams(FDatabase), backup, QString()).Message, busy);
        holder.kill();
        holder.waitForFinished();
    }
    // The test does not delete the lock file, so what counts is whether a process holds the lock
    // and not whether the file exists.
    EXPECT_FALSE(IsDatabaseFileInUse(FDatabase));
    // The same restore as the two refused ones, which shows that only the locks stood in its way.
    EXPECT_TRUE(TDbFileBackup::Restore(SqliteParams(FDatabase), backup, QString()).Success);
}

TEST_F(DbFileBackupTest, WalDatabaseHeldOpenIsSeenAndBackedUp)
{
    {
        TdmDatabase db;
        ASSERT_TRUE(db.Connect(SqliteParams(FDatabase)));
        // The WAL mode is stored in the database file, so it still applies after this connection
        // is closed and the sqlite3 tool opens the file in the same mode.
        QSqlQuery(db.Connection()).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
    QProcess reader;
    reader.start(QStringLiteral("sqlite3"), {FDatabase});
    ASSERT_TRUE(reader.waitForStarted());
    // No BEGIN here, unlike in the test above: the query is over once the count is printed, and
    // only the open connection remains. In WAL mode that connection still keeps a shared lock on
    // the file, while in the journal mode an idle one holds none.
    reader.write("SELECT count(*) FROM osoba;\n");
    ASSERT_TRUE(reader.waitForReadyRead(10000));
    EXPECT_TRUE(IsDatabaseFileInUse(FDatabase));  // an idle WAL connection
    // The backup reads the live database meanwhile.
    const QString file = MakeBackup(Path(QStringLiteral("Kopie")), Jan31);
    // A reader does not stop a backup, though it stops a restore: the backup only reads the
    // database, while the restore has to replace its file.
    EXPECT_EQ(RunTool(QStringLiteral("unzip"), {QStringLiteral("-t"), file}).ExitCode, 0);
    reader.closeWriteChannel();
    reader.waitForFinished();
}

}  // namespace
