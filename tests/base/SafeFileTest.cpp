// The careful writer: a file is replaced whole or not at all, at whatever
// byte the disk gives out, and the clerk is told why in Polish.

#include "base/uSafeFile.h"
#include "tests/common/FileModes.h"
#include "tests/common/FileWriteFaults.h"
#include "tests/common/TestLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

using namespace TestFiles;

namespace {

// SetUp writes this into the target, so a failed write can be told from one that emptied or partly
// overwrote the file.
const QByteArray OldContent("<stary>plik, który ma przetrwać</stary>");

// A filing-sized file whose every byte differs from its neighbours'.
QByteArray NewContent()
{
    // The text runs "0,1,2,3," and so on, so a piece that was lost, repeated or written at the
    // wrong offset shows up in the comparison. The loop may overshoot by a few bytes, and the cut
    // at the end makes the size exactly 14558.
    QByteArray bytes;
    for (int i = 0; bytes.size() < 14558; ++i)
        bytes += QByteArray::number(i) + ',';
    return bytes.left(14558);
}

// Gives each test its own temporary folder with one existing file in it. Attempt turns a write
// into its error message, and ExpectOldFileAlone checks both the content and the folder listing,
// so a forgotten temporary file is noticed too.
class SafeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without a folder.
        ASSERT_TRUE(FDir.isValid());
        FTarget = FDir.filePath(QStringLiteral("KEDU_DRA_2026-03.xml"));
        WriteBytes(FTarget, OldContent);
    }
    QString Shown() const { return QDir::toNativeSeparators(FTarget); }
    // The message of the write, empty when it succeeded.
    QString Attempt(const QByteArray& bytes, const TSafeFileOptions& options = {})
    {
        // Only EFileWriteError is turned into text. Another exception type escapes and fails the
        // test, since callers are to meet just this one.
        try {
            TSafeFile::WriteWhole(FTarget, bytes, options);
            return {};
        } catch (const EFileWriteError& e) {
            return e.message();
        }
    }
    void ExpectOldFileAlone() const
    {
        EXPECT_EQ(ReadBytes(FTarget), OldContent);
        // The listing must hold exactly the target: a leftover temporary file would be a second
        // entry.
        EXPECT_EQ(FilesIn(FDir.path()), QStringList{QStringLiteral("KEDU_DRA_2026-03.xml")});
    }

    QTemporaryDir FDir;
    QString FTarget;
};

TEST_F(SafeFileTest, ACutAtAnyByteLeavesTheOldFileAndNothingBesideIt)
{
    const QByteArray content = NewContent();
    const QString full = QStringLiteral("Nie zapisano pliku „%1”: na dysku zabrakło miejsca. Zwolnij miejsce na "
                                        "dysku albo zapisz plik na innym dysku. Poprzedni plik pozostał bez zmian.")
                             .arg(Shown());
    const QString tooLarge = QStringLiteral("Nie zapisano pliku „%1”: plik jest za duży - przekracza rozmiar pliku "
                                            "dozwolony na tym dysku. Zapisz plik na innym dysku. Poprzedni plik "
                                            "pozostał bez zmian.")
                                 .arg(Shown());
    // The cuts run from no byte at all, through one byte and two multiples of 4096, to 14557,
    // where just the last byte is missing.
    for (const qint64 bytes : {qint64(0), qint64(1), qint64(4096), qint64(8192), qint64(content.size() - 1)}) {
        SCOPED_TRACE(bytes);
        {
            // Lives in its own block so that the fault is lifted before the folder is examined and
            // before the next kind of failure is set up.
            const TWriteFault disk(TWriteFault::In(FDir.path()), bytes);
            EXPECT_EQ(Attempt(content), full);
        }
        ExpectOldFileAlone();
        {
            // The system's own limit: the write stops short, the next one fails.
            const TFileSizeLimit limit(bytes);
            // If the limit could not be set, the write below would succeed and replace the old
            // file, and the later checks would fail for the wrong reason.
            ASSERT_TRUE(limit.IsSet());
            EXPECT_EQ(Attempt(content), tooLarge);
        }
        ExpectOldFileAlone();
    }
    // With room enough the file is replaced.
    EXPECT_EQ(Attempt(content), QString());
    EXPECT_EQ(ReadBytes(FTarget), content);
    // The temporary file must have become the target, not a second file beside it.
    EXPECT_EQ(FilesIn(FDir.path()), QStringList{QStringLiteral("KEDU_DRA_2026-03.xml")});
}

TEST_F(SafeFileTest, ShortWritesAreCarriedOnAndAFailedSyncRefusesTheFile)
{
    const QByteArray content = NewContent();
    {
        // A system that takes at most 1000 bytes a call never cuts the file.
        int calls = 0;
        TFileWriteHooks hooks;
        // An offset of zero or more asks for a write at that position; a negative one means the
        // descriptor's current position. Returning fewer bytes than asked is legal for write, so
        // the caller has to go on with the rest.
        hooks.Write = [&calls](int fd, const char* data, qint64 size, qint64 offset) -> qint64 {
            ++calls;
            const size_t n = size_t(std::min<qint64>(size, 1000));
            return offset >= 0 ? ::pwrite(fd, data, n, off_t(offset)) : ::write(fd, data, n);
        };
        SetFileWriteHooks(hooks);
        const QString message = Attempt(content);
        // The hook refers to the local counter, so it has to be taken out before this block ends.
        // That also keeps the reads and writes that follow out of the count.
        SetFileWriteHooks({});
        EXPECT_EQ(message, QString());
        // 14558 bytes at 1000 a call make 14 full calls and one of 558.
        EXPECT_EQ(calls, 15);
        EXPECT_EQ(ReadBytes(FTarget), content);
    }
    // The write above succeeded and replaced the target, so the old content has to be put back for
    // the next part.
    WriteBytes(FTarget, OldContent);
    {
        // Twice the content's size is allowed, so no write hits the limit and the failure comes
        // from the sync. It is reported as code 5 (EIO), not as the ENOSPC passed here.
        const TWriteFault sync(TWriteFault::In(FDir.path()), content.size() * 2, ENOSPC, true);
        EXPECT_EQ(Attempt(content),
                  QStringLiteral("Nie zapisano pliku „%1”: wystąpił błąd systemu (kod 5). Spróbuj ponownie albo zapisz "
                                 "plik w innym folderze; szczegóły są w dzienniku programu. Poprzedni plik pozostał "
                                 "bez zmian.")
                      .arg(Shown()));
        // One refusal means the failed sync was not tried again. A second sync may report success
        // although the data never reached the disk.
        EXPECT_EQ(sync.Refused(), 1);
    }
    ExpectOldFileAlone();
    // The log holds the system's code of the failure.
    EXPECT_TRUE(ReadBytes(TestMainLogFile()).contains("kod systemu 5 (EIO)"));
}

TEST(SafeFileCauses, EachSystemCodeHasItsCauseAndAdvice)
{
    struct Row {
        int Code;
        TFileWriteCause Cause;
        const char* Text;
    };
    // Several codes share one cause: ENOSPC and EDQUOT, EACCES and EPERM, ENOENT and ENOTDIR. EIO
    // shows the fallback, whose text is the one in this table that carries the code itself.
    const Row rows[] = {
        {ENOSPC, TFileWriteCause::fwcDiskFull, "na dysku zabrakło miejsca"},
        {EDQUOT, TFileWriteCause::fwcDiskFull, "na dysku zabrakło miejsca"},
        {EROFS, TFileWriteCause::fwcReadOnly, "folder jest tylko do odczytu"},
        {EACCES, TFileWriteCause::fwcNoRight, "brak prawa zapisu w tym folderze lub do tego pliku"},
        {EPERM, TFileWriteCause::fwcNoRight, "brak prawa zapisu w tym folderze lub do tego pliku"},
        {EFBIG, TFileWriteCause::fwcTooLarge, "plik jest za duży - przekracza rozmiar pliku dozwolony na tym dysku"},
        {ENOENT, TFileWriteCause::fwcNoFolder, "folder nie istnieje"},
        {ENOTDIR, TFileWriteCause::fwcNoFolder, "folder nie istnieje"},
        {EISDIR, TFileWriteCause::fwcIsFolder, "pod tą nazwą jest folder"},
        {EIO, TFileWriteCause::fwcOther, "wystąpił błąd systemu (kod 5)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Code);
        EXPECT_EQ(FileWriteCauseOf(row.Code), row.Cause);
        EXPECT_EQ(FileWriteCauseText(row.Cause, row.Code), QString::fromUtf8(row.Text));
        // Advice must exist for each cause in the table in both forms, with the second argument
        // left at its default and with it false.
        EXPECT_FALSE(FileWriteAdvice(row.Cause).isEmpty());
        EXPECT_FALSE(FileWriteAdvice(row.Cause, false).isEmpty());
    }
    EXPECT_EQ(SystemErrorName(ENOSPC), QStringLiteral("ENOSPC"));
    // A value outside the enum is an error, not an empty text.
    EXPECT_THROW(FileWriteCauseText(TFileWriteCause(99)), ERangeError);
    // A folder that grants writing to nobody is read-only; one the owner may
    // write to is a matter of rights.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The same EACCES leads to two causes, depending on the rights of the folder passed along.
    // Without a write right the folder counts as read-only; once the owner's write right is back,
    // the cause is a missing right.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(FileWriteCauseOf(EACCES, dir.path()), TFileWriteCause::fwcReadOnly);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(FileWriteCauseOf(EACCES, dir.path()), TFileWriteCause::fwcNoRight);
}

TEST_F(SafeFileTest, FoldersThatCannotTakeTheFileAreNamedByTheirCause)
{
    // Rights stop a clerk (and root, in a child that gave up its rights).
    ASSERT_TRUE(QFile::setPermissions(FDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                       | QFileDevice::ExeOther));
    struct Row {
        const char* Folder;
        QFileDevice::Permissions Rights;
        const char* Cause;
        bool NeedsAnotherOwner;  // only root can make a folder of another user
    };
    // Reading and entering for the owner and for others, but writing for nobody.
    const QFileDevice::Permissions readAndEnter = QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // The second folder differs by the owner's write right alone. It is therefore not read-only,
    // yet a writer who is not its owner is still refused.
    const Row rows[] = {
        {"tylko_odczyt", readAndEnter, "folder jest tylko do odczytu. Zapisz plik w innym folderze.", false},
        {"cudzy", readAndEnter | QFileDevice::WriteOwner,
         "brak prawa zapisu w tym folderze lub do tego pliku. Zapisz plik w innym folderze albo poproś "
         "administratora o prawo zapisu.",
         true},
    };
    for (const Row& row : rows) {
        // Without root the folder would belong to the user running the test, whose write would
        // then succeed.
        if (row.NeedsAnotherOwner && ::geteuid() != 0)
            continue;
        const QString folder = FDir.filePath(QString::fromLatin1(row.Folder));
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString file = folder + QStringLiteral("/lista.pdf");
        WriteBytes(file, OldContent);
        // The file itself is writable for everybody, so a refusal can come only from the folder,
        // where the new content must first be written beside the old file.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                        | QFileDevice::WriteOther);
        // Tightened only after the file was put in, because afterwards nothing could be created in
        // the folder.
        ASSERT_TRUE(QFile::setPermissions(folder, row.Rights));
        // The outcome is handed back as a string because the write may run in a child process,
        // where a failed expectation or an exception would not reach this test. "zapisano" marks a
        // write that should have been refused.
        const QString message = RunWithoutRights([&] {
            try {
                TSafeFile::WriteWhole(file, NewContent());
                return QStringLiteral("zapisano");
            } catch (const EFileWriteError& e) {
                return e.message();
            }
        });
        EXPECT_EQ(message, QStringLiteral("Nie zapisano pliku „%1”: %2 Poprzedni plik pozostał bez zmian.")
                               .arg(QDir::toNativeSeparators(file), QString::fromUtf8(row.Cause)));
        EXPECT_EQ(ReadBytes(file), OldContent);
        EXPECT_EQ(FilesIn(folder), QStringList{QStringLiteral("lista.pdf")});
        // Gives the write right back so that the temporary folder can be cleared away at the end.
        QFile::setPermissions(folder, readAndEnter | QFileDevice::WriteOwner);
    }

    const QString missing = FDir.filePath(QStringLiteral("brak/lista.pdf"));
    // No previous file exists here, so the expected message lacks the sentence about it staying
    // unchanged.
    try {
        TSafeFile::WriteWhole(missing, "x");
        // Without this line a write that throws nothing would skip the catch block and pass
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const EFileWriteError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nie zapisano pliku „%1”: folder nie istnieje. Wybierz istniejący folder.")
                                   .arg(QDir::toNativeSeparators(missing)));
        EXPECT_EQ(e.Cause(), TFileWriteCause::fwcNoFolder);
    }
    const QString folderInTheWay = FDir.filePath(QStringLiteral("cudzy"));
    try {
        TSafeFile::WriteWhole(folderInTheWay, "x");
        ADD_FAILURE() << "no error";
    } catch (const EFileWriteError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral(": pod tą nazwą jest folder. Podaj inną nazwę pliku.")))
            << e.message().toStdString();
    }
}

TEST_F(SafeFileTest, NewFilesTakeTheUmaskOrArePrivateAndReplacedFilesKeepTheirRights)
{
    // Fixes the outcome for ordinary new files: 0666 less 022 is 0644.
    const TUmask usual(022);
    struct Row {
        const char* Name;
        int Before;  // -1: no file yet
        TSafeFileOptions Options;
        int After;
    };
    // Ordinary and Private differ only for new files, 0644 against 0600; both keep the rights of a
    // file being replaced, as the 0640 and 0644 rows show. AlwaysPrivate brings even an existing
    // 0644 file down to 0600.
    const Row rows[] = {
        {"nowy.pdf", -1, TSafeFileOptions::Ordinary(), 0644},
        {"grupa.pdf", 0640, TSafeFileOptions::Ordinary(), 0640},
        {"Pelvo_Polaczenia.dat", -1, TSafeFileOptions::Private(), 0600},
        {"dawny.dat", 0644, TSafeFileOptions::Private(), 0644},
        {"kopia.db", 0644, TSafeFileOptions::AlwaysPrivate(), 0600},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const QString file = FDir.filePath(QString::fromLatin1(row.Name));
        if (row.Before >= 0) {
            WriteBytes(file, OldContent);
            // chmod sets the bits exactly, whereas the rights given at creation pass through the
            // umask.
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode_t(row.Before)), 0);
        }
        TSafeFile::WriteWhole(file, "nowa treść", row.Options);
        EXPECT_EQ(ReadBytes(file), QByteArray("nowa treść"));
        EXPECT_EQ(Mode(file), row.After);
    }
    // A link keeps pointing at the file it named, which gets the content.
    const QString link = FDir.filePath(QStringLiteral("skrot.xml"));
    ASSERT_TRUE(QFile::link(FTarget, link));
    // Renaming a new file over the link would replace the link itself, so the path has to be
    // followed to its target before the replacement.
    TSafeFile::WriteWhole(link, "przez skrót");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadBytes(FTarget), QByteArray("przez skrót"));
}

TEST_F(SafeFileTest, TheDeviceWritesWhereItStandsAndNothingCountsUntilTheCommit)
{
    {
        TSafeFile file(FTarget);
        TFileWriteDevice* d = file.Device();
        // The steps give "AAAA", then "ABAA" after writing at position 1, then "ABAAC" after going
        // to the end. Overwriting in the middle must not cut off what follows, and size() counts 5
        // bytes.
        ASSERT_EQ(d->write("AAAA", 4), 4);
        ASSERT_TRUE(d->seek(1));
        ASSERT_EQ(d->write("B", 1), 1);
        ASSERT_TRUE(d->seek(d->size()));
        ASSERT_EQ(d->write("C", 1), 1);
        EXPECT_EQ(d->size(), 5);
        EXPECT_EQ(ReadBytes(FTarget), OldContent);  // not yet
        EXPECT_EQ(FilesIn(FDir.path()).size(), 2);   // the target and its temporary file
        file.Commit();
    }
    EXPECT_EQ(ReadBytes(FTarget), QByteArray("ABAAC"));
    {
        // Goes out of scope without Commit, so its content is thrown away and the temporary file
        // is removed.
        TSafeFile dropped(FTarget);
        dropped.Write("porzucony");
    }
    EXPECT_EQ(ReadBytes(FTarget), QByteArray("ABAAC"));
    EXPECT_EQ(FilesIn(FDir.path()), QStringList{QStringLiteral("KEDU_DRA_2026-03.xml")});

    // The probe finds the cause of a write without leaving anything.
    EXPECT_EQ(ProbeFileWrite(FTarget, 4096), 0);
    {
        const TWriteFault disk(TWriteFault::In(FDir.path()), 100);
        // The probe really has to write its 4096 bytes: the fault appears only after the first
        // 100.
        EXPECT_EQ(ProbeFileWrite(FTarget, 4096), ENOSPC);
    }
    EXPECT_EQ(FilesIn(FDir.path()), QStringList{QStringLiteral("KEDU_DRA_2026-03.xml")});
    EXPECT_EQ(ReadBytes(FTarget), QByteArray("ABAAC"));
}

}  // namespace
