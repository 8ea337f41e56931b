// The database file's disk fails under the program: its reads fail (EIO) or
// another program cuts the file short while it is read and writes it back.
// Each time the clerk is told in Polish, the program goes on, the database
// stays as it was, and once the file is back the next command of the same
// session works on a connection opened again.
//
// The reads are failed inside the process through SQLite's own table of
// system calls (its pread and pread64), switched on and off between two
// statements of a read; the cuts are real truncations of the file.

#include "tests/payroll_storage/PayrollItemsFixture.h"

#include "base/uException.h"
#include "core/uDatabaseErrors.h"
#include "core/uDbRow.h"
#include "declarations/uPitStoredData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <cerrno>
#include <sqlite3.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Fails SQLite's reads of one file while switched on.
class TFailingReads {
public:
    explicit TFailingReads(const QString& file) : FFile(QFileInfo(file).canonicalFilePath())
    {
        Current = this;
        FVfs = sqlite3_vfs_find(nullptr);
        RealPread = FVfs->xGetSystemCall(FVfs, "pread");
        RealPread64 = FVfs->xGetSystemCall(FVfs, "pread64");
        if (RealPread)
            FVfs->xSetSystemCall(FVfs, "pread", reinterpret_cast<sqlite3_syscall_ptr>(&Pread));
        if (RealPread64)
            FVfs->xSetSystemCall(FVfs, "pread64", reinterpret_cast<sqlite3_syscall_ptr>(&Pread64));
    }
    ~TFailingReads()
    {
        FVfs->xSetSystemCall(FVfs, "pread", nullptr);
        FVfs->xSetSystemCall(FVfs, "pread64", nullptr);
        Current = nullptr;
    }
    bool Installed() const { return RealPread || RealPread64; }
    void Fail(bool on) { FFailing = on; }
    int Failed() const { return FFailed; }

private:
    using TPread = ssize_t (*)(int, void*, size_t, off_t);
    bool Hits(int fd)
    {
        if (!FFailing)
            return false;
        char path[4096];
        const ssize_t n = readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), path, sizeof path);
        if (n <= 0 || QString::fromLocal8Bit(path, int(n)) != FFile)
            return false;
        ++FFailed;
        errno = EIO;
        return true;
    }
    static ssize_t Pread(int fd, void* buf, size_t n, off_t at)
    {
        return Current->Hits(fd) ? -1 : reinterpret_cast<TPread>(Current->RealPread)(fd, buf, n, at);
    }
    static ssize_t Pread64(int fd, void* buf, size_t n, off_t at)
    {
        return Current->Hits(fd) ? -1 : reinterpret_cast<TPread>(Current->RealPread64)(fd, buf, n, at);
    }

    static inline TFailingReads* Current = nullptr;
    QString FFile;
    sqlite3_vfs* FVfs = nullptr;
    sqlite3_syscall_ptr RealPread = nullptr;
    sqlite3_syscall_ptr RealPread64 = nullptr;
    bool FFailing = false;
    int FFailed = 0;
};

sqlite3* HandleOf(TdmDatabase& db)
{
    const QVariant v = db.Connection().driver()->handle();
    return *static_cast<sqlite3* const*>(v.constData());
}

QByteArray FileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBack(const QString& file, const QByteArray& bytes)
{
    // In place, as a copy or a synchronisation over the file does.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_EQ(f.write(bytes), bytes.size());
    ASSERT_TRUE(f.resize(bytes.size()));
}

class FailingDisk : public TPayrollItemsTest {
protected:
    void SetUp() override
    {
        TPayrollItemsTest::SetUp();
        if (HasFatalFailure())
            return;
        if (!SqliteDirectReads())
            GTEST_SKIP() << "Qt's SQLite driver uses another SQLite library than the program: its reads cannot be "
                            "failed from here.";
        // Six employees and a year of lists, approved but December's.
        Hire("6000.00");
        for (int i = 0; i < 5; ++i)
            Hire("5200.00", AddEmployee(QStringLiteral("Osoba%1").arg(i)));
        Lists = Months(2025, 1, 12);
        for (int i = 0; i < 11; ++i)
            Payroll->ApprovePayroll(Lists[i].Id, QStringLiteral("ewa"));
        Baseline = YearItems();
        ASSERT_EQ(Baseline.size(), 12 * 6);
    }

    TPayrollItems YearItems() { return TPitStoredData::ReadItems(*Db, CompanyId, 2025); }

    // The read of the year's items with `during` done before its statement
    // `at` (the count, the lists, then a list's items each): its pages read
    // so far are let go, so that the rest is read from the file.
    QString YearItemsFailing(int at, const std::function<void()>& during)
    {
        int statement = 0;
        Db->BeforeStatement = [&](const QString&) {
            if (statement++ != at)
                return;
            sqlite3_db_release_memory(HandleOf(*Db));
            during();
        };
        QString told;
        try {
            YearItems();
        } catch (const EDatabaseError& e) {
            told = e.message();
        }
        Db->BeforeStatement = nullptr;
        return told;
    }

    // The next command of the session, after the file is back.
    void ExpectSessionGoesOn()
    {
        EXPECT_EQ(YearItems().size(), Baseline.size());
        EXPECT_EQ(ReadString(Db->GetValue(QStringLiteral("PRAGMA quick_check"))), QStringLiteral("ok"));
    }

    int Reopenings()
    {
        return int(FileBytes(Dir.filePath(QStringLiteral("test.log"))).count(QByteArray("połączenie z nim otwarto ponownie")));
    }

    QList<TPayroll> Lists;
    TPayrollItems Baseline;
};

}  // namespace

TEST_F(FailingDisk, ReadsFailingWhileTheYearsItemsAreReadAreToldAndTheNextReadWorks)
{
    TFailingReads reads(DatabaseFile());
    ASSERT_TRUE(reads.Installed());
    const QString told = YearItemsFailing(5, [&] { reads.Fail(true); });
    EXPECT_GT(reads.Failed(), 0);
    EXPECT_EQ(told, SqliteReadErrorText(DatabaseFile()));
    // Until the disk is back the commands are refused the same way.
    EXPECT_THROW(YearItems(), EDatabaseError);
    reads.Fail(false);
    const int before = Reopenings();
    ExpectSessionGoesOn();
    EXPECT_EQ(Reopenings(), before + 1);
}

TEST_F(FailingDisk, ReadsFailingHalfwayThroughAnApprovalRefuseItAndLeaveTheFileAsItWas)
{
    const QByteArray stored = FileBytes(DatabaseFile());
    TFailingReads reads(DatabaseFile());
    ASSERT_TRUE(reads.Installed());
    // Once half of December's persons are calculated, in the write.
    int reached = 0;
    Payroll->SetProgress([&](int person, int persons) {
        reached = person;
        if (person == persons / 2) {
            sqlite3_db_release_memory(HandleOf(*Db));
            reads.Fail(true);
        }
    });
    QString told;
    try {
        Payroll->ApprovePayroll(Lists[11].Id, QStringLiteral("ewa"));
    } catch (const std::exception& e) {
        told = ExceptionMessage(e);
    }
    Payroll->SetProgress(nullptr);
    EXPECT_EQ(reached, 3);
    EXPECT_GT(reads.Failed(), 0);
    EXPECT_TRUE(told.contains(SqliteReadErrorText(DatabaseFile()))) << told.toStdString();
    reads.Fail(false);
    EXPECT_EQ(FileBytes(DatabaseFile()), stored);
    EXPECT_FALSE(QFile::exists(DatabaseFile() + QStringLiteral("-journal")));

    // The same session approves the list once the disk is back.
    Payroll->ApprovePayroll(Lists[11].Id, QStringLiteral("ewa"));
    TPayroll december;
    ASSERT_TRUE(Payroll->FindPayroll(Lists[11].Id, december));
    EXPECT_EQ(december.Status, prsApproved);
    ExpectSessionGoesOn();
}

TEST_F(FailingDisk, AFileCutShortWhileReadIsToldEveryTimeAndReadAgainOnceWrittenBack)
{
    const QByteArray stored = FileBytes(DatabaseFile());
    // Cut to nothing, then to 40 % at ten points of the read (of its 14
    // statements), each time written back afterwards.
    struct TCut {
        int At;
        double Keep;
    };
    QList<TCut> cuts{{6, 0.0}};
    for (int percent = 5; percent <= 95; percent += 10)
        cuts.append({int(percent * 14 / 100), 0.4});
    for (const TCut& cut : cuts) {
        SCOPED_TRACE(QStringLiteral("cut to %1 %% before statement %2").arg(int(cut.Keep * 100)).arg(cut.At).toStdString());
        const QString told = YearItemsFailing(cut.At, [&] {
            QFile f(DatabaseFile());
            ASSERT_TRUE(f.resize(qint64(stored.size() * cut.Keep)));
        });
        EXPECT_EQ(told, SqliteReadErrorText(DatabaseFile()));
        WriteBack(DatabaseFile(), stored);
        ExpectSessionGoesOn();
        EXPECT_EQ(FileBytes(DatabaseFile()), stored);
    }
}

TEST_F(FailingDisk, ADamagedFileIsToldAsDamagedWithTheRestoreAdvice)
{
    // A page of the items overwritten with rubbish: the check of a new
    // connection finds it, so the clerk is sent to the backup.
    QByteArray bytes = FileBytes(DatabaseFile());
    const int pageSize = ReadInt(Db->GetValue(QStringLiteral("PRAGMA page_size")));
    const qint64 root = ReadInt64(
        Db->GetValue(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'lista_plac_pozycja'")));
    for (int i = 0; i < pageSize; ++i)
        bytes[qsizetype((root - 1) * pageSize + i)] = char(0x5a);
    const QString told = YearItemsFailing(1, [&] { WriteBack(DatabaseFile(), bytes); });
    EXPECT_EQ(told, QStringLiteral("Plik bazy danych %1 jest uszkodzony. Odtwórz bazę danych z kopii zapasowej.")
                        .arg(QDir::toNativeSeparators(DatabaseFile())));
    EXPECT_TRUE(SqliteFileLooksDamaged(DatabaseFile()));
}
