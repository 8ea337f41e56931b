// The white-list service over a real store folder and SQLite file: checks of
// active, exempt and virtual (masked) accounts, the check log and its log
// line, the cached store, the days held, and the tidying of the folder.
#include "transfers/uWhiteListService.h"
#include "tests/common/ExpectError.h"
#include "tests/common/TestLog.h"
#include "tests/transfers/WhiteListTestSupport.h"

#include <QDateTime>

namespace {

const QDate Day(2024, 1, 15);
// The same count must go into the store's header and into the keys made for it, or the service
// would compute other hashes than those stored.
const int Passes = 3;

// Joins a service, a database and a folder that live for one test. The service holds a plain
// pointer to the repository in Base, so Base is declared first and destroyed last.
class WhiteListServiceTest : public ::testing::Test {
protected:
    TWhiteListDatabase Base;
    QTemporaryDir Folder;
    const QString Nip = MakeNip(QStringLiteral("526025027"));
    const QString ExemptNip = MakeNip(QStringLiteral("111111111"));
    const QString Bank = QStringLiteral("10901014");
    const QString Active = MakeNrb(Bank, QStringLiteral("0000000123456789"));
    // Virtual and OtherBank end in the same 16 digits and differ in the bank, which shows that a
    // masked key counts for its own bank only.
    const QString Virtual = MakeNrb(Bank, QStringLiteral("5555000000001234"));
    const QString OtherBank = MakeNrb(QStringLiteral("10501012"), QStringLiteral("5555000000001234"));
    // Like an account number the mask has 26 characters, with the bank's eight digits in places 3
    // to 10.
    const QString Mask = QStringLiteral("XX10901014YYYYXXXXXXXXXXXX");
    std::unique_ptr<TWhiteListService> Service;
    QString LogFile;

    // The clock is fixed at 12:30 on Day, so the times of checks can be compared exactly. The null
    // argument leaves the service without a downloader. SaveStore comes last because it asks the
    // service for the file name.
    void SetUp() override
    {
        LogFile = Folder.filePath(QStringLiteral("test.log"));
        SetLogFileName(LogFile);
        Service = std::make_unique<TWhiteListService>(Base.Repository.get(), nullptr, Folder.filePath(QStringLiteral("dane/")));
        Service->Clock = [] { return QDateTime(Day, QTime(12, 30)); };
        Service->CurrentUser = QStringLiteral("anna");
        SaveStore(Day);
    }
    // Points the log back to the common file while the folder still exists; members, and with them
    // the folder, are destroyed only after this.
    void TearDown() override { SetLogFileName(TestMainLogFile()); }

    // The active NIP with its account, the NIP alone, the exempt NIP alone and
    // the active NIP's virtual account written through the mask.
    void SaveStore(const QDate& day)
    {
        // The day is part of each key, so a store built for one day cannot answer for another.
        // SetHeader has to be called before SaveToFile, which refuses a builder without a header.
        TWhiteListStoreBuilder b;
        b.SetHeader(day, Passes);
        b.AddHash(wssActive, WhiteListKeyText(day, Nip, Active, Passes));
        b.AddHash(wssActive, WhiteListKeyText(day, Nip, QString(), Passes));
        b.AddHash(wssExempt, WhiteListKeyText(day, ExemptNip, QString(), Passes));
        b.AddHash(wssActive, WhiteListKeyText(day, Nip, ApplyWhiteListMask(Virtual, Mask), Passes));
        // This is the mask of OtherBank's bank, but no key was written through it. That account
        // therefore has a mask to go through and still ends as not found.
        b.AddMask(QStringLiteral("XX10501012YYYYXXXXXXXXXXXX"));
        b.AddMask(Mask);
        b.SaveToFile(Service->StoreFileName(day));
    }
};

TEST_F(WhiteListServiceTest, ChecksAndLogsEachOutcome)
{
    // The input as a user would type it, then the expected outcome and the mask through which the
    // key was found, empty for a direct hit.
    struct TCase {
        QString NipTyped, AccountTyped;
        TWhiteListResult Outcome;
        QString Mask;
    };
    const TCase cases[] = {
        {QStringLiteral("PL") + Nip.left(3) + u'-' + Nip.mid(3), FormatAccountNumber(Active), wlrActive, QString()},
        {Nip, QStringLiteral("   "), wlrActive, QString()},  // the NIP alone
        {ExemptNip, QString(), wlrExempt, QString()},
        {Nip, Virtual, wlrActive, Mask},                     // found only through its bank's mask
        {Nip, OtherBank, wlrNotFound, QString()},            // same digits, another bank: no mask of its own
        {ExemptNip, Active, wlrNotFound, QString()},
    };
    for (const TCase& c : cases) {
        // An invalid day stands for the latest list held, here Day, and the blanks around the
        // reference are trimmed.
        const TWhiteListCheck check = Service->Check(c.NipTyped, c.AccountTyped, QDate(), QStringLiteral(" Przelew 1 "));
        SCOPED_TRACE(check.Description().toStdString());
        EXPECT_EQ(check.Outcome, c.Outcome);
        EXPECT_EQ(check.Mask, c.Mask);
        EXPECT_EQ(check.FileDate, Day);
        EXPECT_EQ(check.Reference, QStringLiteral("Przelew 1"));
        EXPECT_EQ(check.CheckedAt, QDateTime(Day, QTime(12, 30)));
        // An account of blanks only becomes empty, which turns the check into one of the NIP
        // alone.
        const QString account = NormalizeAccountNumber(c.AccountTyped);
        EXPECT_EQ(check.AccountNumber, account);
        // The hash kept with a check is the one that was found. For Virtual that is the key of the
        // masked account, so the hash of the typed number would not match.
        const QString keyAccount = c.Mask.isEmpty() ? account : ApplyWhiteListMask(account, c.Mask);
        EXPECT_EQ(check.Hash, WhiteListKeyText(Day, NormalizeNip(c.NipTyped), keyAccount, Passes));

        TWhiteListCheck stored;
        ASSERT_TRUE(Base.Repository->FindCheck(check.Id, stored));
        EXPECT_EQ(stored.Outcome, check.Outcome);
        EXPECT_EQ(stored.Mask, check.Mask);
        EXPECT_EQ(stored.CheckedBy, QStringLiteral("anna"));
        // The log grows with each case, so the line is looked for anywhere in the file.
        EXPECT_TRUE(QString::fromUtf8(ReadFile(LogFile))
                        .contains(QStringLiteral("Biała lista - sprawdzenie: ") + check.Description()
                                  + QStringLiteral(" Użytkownik anna.\r\n")));
    }
    EXPECT_EQ(Base.Repository->CheckCount(), int(std::size(cases)));

    // Without a user name the line must stop right after the description, with no empty user part.
    Service->CurrentUser.clear();
    const auto check = Service->Check(Nip, QString(), Day, QString());
    EXPECT_TRUE(QString::fromUtf8(ReadFile(LogFile)).endsWith(check.Description() + QStringLiteral("\r\n")));
}

TEST_F(WhiteListServiceTest, RefusesBadInputAndMissingDaysBeforeWriting)
{
    // Nine digits where ten are needed. The message quotes the text with its dashes, as typed.
    ExpectErrorMessage<EWhiteListError>(
        [&] { Service->Check(QStringLiteral("526-025-027"), QString(), Day, QString()); },
        QStringLiteral("Nieprawidłowy NIP \"526-025-027\" - podaj 10 cyfr z poprawną sumą kontrolną."));
    // Here the blanks around the text are gone from the message.
    ExpectErrorMessage<EWhiteListError>(
        [&] { Service->Check(Nip, QStringLiteral(" abc "), Day, QString()); },
        QStringLiteral("Nieprawidłowy numer rachunku \"abc\" - podaj polski numer NRB (26 cyfr) z poprawną sumą kontrolną."));
    // A missing day has an exception type of its own, so a caller can tell it from bad input and
    // offer a download.
    ExpectErrorMessage<EWhiteListNoDataError>(
        [&] { Service->Check(Nip, QString(), Day.addDays(-1), QString()); },
        QStringLiteral("Brak wykazu (pliku płaskiego MF) z dnia 2024-01-14 - pobierz wykaz."));
    // All three calls failed before the log was written.
    EXPECT_EQ(Base.Repository->CheckCount(), 0);
}

TEST_F(WhiteListServiceTest, KeepsTheStoreOfADayOpen)
{
    Service->Check(Nip, QString(), Day, QString());
    // Replace the day's file by a damaged one under a new inode: a second
    // check that opened the file again would fail.
    const QString path = Service->StoreFileName(Day);
    // On Linux a removed file stays readable through a handle that is already open, so the cached
    // store goes on answering from the old data.
    QFile::remove(path);
    WriteFile(path, "uszkodzony");
    EXPECT_EQ(Service->Check(Nip, QString(), Day, QString()).Outcome, wlrActive);

    // Closed by a change of folder, the next check opens the damaged file.
    Service->SetDataDir(Service->DataDir());
    EXPECT_THROW(Service->Check(Nip, QString(), Day, QString()), EWhiteListError);
    TWhiteListFileInfo info;
    // For the damaged file this method answers false, where Check raises an error.
    EXPECT_FALSE(Service->TryGetFileInfo(Day, info));
}

TEST_F(WhiteListServiceTest, FileInfoJoinsTheRegisteredRow)
{
    TWhiteListFileInfo info;
    ASSERT_TRUE(Service->TryGetFileInfo(Day, info));
    // No row is registered for the day yet, so the Id is zero and the counts come from the store
    // file alone.
    EXPECT_EQ(info.Id, 0);
    // SaveStore adds four hashes: three active and one exempt.
    EXPECT_EQ(info.ActiveCount, 3);
    TWhiteListFileInfo row = info;
    row.DownloadedBy = QStringLiteral("jan");
    Base.Repository->RegisterFile(row);
    // With a row in the database the same call now brings its Id and user as well.
    ASSERT_TRUE(Service->TryGetFileInfo(Day, info));
    EXPECT_EQ(info.Id, row.Id);
    EXPECT_EQ(info.DownloadedBy, QStringLiteral("jan"));
    EXPECT_FALSE(Service->TryGetFileInfo(Day.addDays(1), info));
}

TEST_F(WhiteListServiceTest, DaysHeldAndCleanup)
{
    // Together with the store from SetUp this makes nine days, from the 7th to the 15th.
    for (int i = 1; i <= 8; ++i)
        SaveStore(Day.addDays(-i));
    const QDir dir(Service->DataDir());
    WriteFile(dir.filePath(QStringLiteral("20240101 kopia.qirwl")), "x");  // named like a store, but no day
    EXPECT_EQ(Service->AvailableDates().size(), 9);
    EXPECT_EQ(Service->LatestDate(), Day);

    // Makes a leftover file and moves its modification time back by the given hours, as the
    // cleanup goes by age. The file is opened for writing since setFileTime needs an open handle.
    auto aged = [&](const QString& name, int hours) {
        const QString path = dir.filePath(name);
        WriteFile(path, "x");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600 * hours), QFileDevice::FileModificationTime));
    };
    // An hour-old partial file may belong to a download still running, so it must survive; the
    // two-day-old ones are leftovers.
    aged(QStringLiteral("20240115-a.7z.part"), 1);
    aged(QStringLiteral("20240114-b.7z.part"), 48);
    aged(QStringLiteral("20240114.qirwl.AbC123"), 48);
    // This is the 7th, one of the days about to be deleted, so the cleanup also has to cope with a
    // day whose store is open.
    Service->Check(Nip, QString(), Day.addDays(-8), QString());  // the oldest day is cached

    Service->CleanupOldFiles();
    const TWhiteListDateArray days = Service->AvailableDates();
    // The default of seven keeps the 9th to the 15th and drops the 7th and 8th. The list runs from
    // newest to oldest, so the last entry is the 9th.
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(days.last(), Day.addDays(-6));
    EXPECT_TRUE(dir.exists(QStringLiteral("20240115-a.7z.part")));
    EXPECT_FALSE(dir.exists(QStringLiteral("20240114-b.7z.part")));
    EXPECT_FALSE(dir.exists(QStringLiteral("20240114.qirwl.AbC123")));
    EXPECT_TRUE(dir.exists(QStringLiteral("20240101 kopia.qirwl")));

    // Zero means that no day is kept, not that there is no limit: even the latest store goes.
    Service->KeepFiles = 0;
    Service->CleanupOldFiles();
    EXPECT_TRUE(Service->AvailableDates().isEmpty());
}

TEST(WhiteListServiceSetupTest, FolderAndRepository)
{
    ExpectErrorMessage<EArgumentNullException>([] { TWhiteListService s(nullptr, nullptr); },
                                               QStringLiteral("Usługa białej listy wymaga repozytorium."));
    TWhiteListDatabase base;
    // A folder name of blanks only counts as none and gives the default folder.
    TWhiteListService s(base.Repository.get(), nullptr, QStringLiteral("  "));
    EXPECT_EQ(s.DataDir(), TWhiteListService::DefaultDataDir());
    EXPECT_TRUE(s.DataDir().endsWith(QStringLiteral("Qir Software/BialaLista")));
    EXPECT_FALSE(s.CanDownload());
    EXPECT_FALSE(s.HasData(QDate()));
    // Blanks around the path and the slash at its end are removed, so equal folders compare equal
    // as text.
    s.SetDataDir(QStringLiteral(" /tmp/x/ "));
    EXPECT_EQ(s.DataDir(), QStringLiteral("/tmp/x"));
    EXPECT_EQ(s.KeepFiles, 7);
}

}  // namespace
