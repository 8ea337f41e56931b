// The white-list repository on a real SQLite file: its schema, registration
// of list days that keeps the first workstation's row, download sessions and
// the check log with its lookups.
#include "tests/common/ExpectError.h"
#include "tests/transfers/WhiteListTestSupport.h"

#include "core/uDbValues.h"

namespace {

const QDate Day(2024, 1, 15);
// Lies on Day, which matters because NewCheck takes the list day from the time of the check.
const QDateTime At(QDate(2024, 1, 15), QTime(10, 0));

// GoogleTest builds a new fixture for each test, so the row counts below start from a new Base.
// Base must stay declared before Repo, which is bound to an object that Base owns.
class WhiteListRepositoryTest : public ::testing::Test {
protected:
    TWhiteListDatabase Base;
    TWhiteListRepository& Repo = *Base.Repository;
    // A NIP has ten digits, the last of them a check digit; nine are given here.
    const QString Nip = MakeNip(QStringLiteral("526025027"));
    const QString Account = MakeNrb(QStringLiteral("10901014"), QStringLiteral("0000000123456789"));

    // Saves a check and returns it with the Id that SaveCheck filled in, which the tests use to
    // look the row up. An empty nip stands for the fixture's own, and the list day follows the
    // time: At.addDays(1) gives a check against the list of the 16th.
    TWhiteListCheck NewCheck(const QDateTime& at, const QString& account = QString(), const QString& nip = QString())
    {
        TWhiteListCheck c;
        c.Nip = nip.isEmpty() ? Nip : nip;
        c.AccountNumber = account;
        c.FileDate = at.date();
        c.Outcome = wlrActive;
        c.Hash = WhiteListHash(QStringLiteral("x"), 1);
        c.CheckedAt = at;
        c.CheckedBy = QStringLiteral("anna");
        c.Reference = QStringLiteral("Przelew 7");
        Repo.SaveCheck(c);
        return c;
    }
    // Opens a session and returns it with its new Id. The session stays running until a test calls
    // FinishDownload.
    TWhiteListDownloadSession Start(const QDate& day, const QDateTime& at, const QString& station = QStringLiteral("K1"))
    {
        TWhiteListDownloadSession s;
        s.FileDate = day;
        s.StartedAt = at;
        s.Station = station;
        s.UserName = QStringLiteral("jan");
        Repo.StartDownload(s);
        return s;
    }
};

TEST_F(WhiteListRepositoryTest, SchemaAndProviders)
{
    EXPECT_TRUE(Repo.SchemaExists());
    const QStringList tables = Base.Db->Tables();
    for (const char* t : {"biala_lista_plik", "biala_lista_sprawdzenie", "biala_lista_pobieranie"})
        EXPECT_TRUE(tables.contains(QString::fromLatin1(t))) << t;
    // The schema leaves two version rows for this module. The number has to follow when a schema
    // step that records its own row is added.
    EXPECT_EQ(ReadInt(Base.Db->GetValue(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE UPPER(modul) = 'BIALALISTA'"))),
              2);
    Repo.CreateSchema();  // nothing pending: no error
    // The database backs the outcome codes by itself.
    EXPECT_THROW(Base.Db->ExecSQL(QStringLiteral("INSERT INTO biala_lista_sprawdzenie (nip, data_wykazu, wynik, skrot, "
                                                 "czas_sprawdzenia) VALUES ('1', '2024-01-01', 4, 'a', '2024-01-01')")),
                 EDatabaseError);

    // One name is passed in lower case and one in upper case, so a comparison with a single fixed
    // spelling would not be enough.
    EXPECT_TRUE(TWhiteListRepository::IsSupportedProvider(QStringLiteral("sqlite")));
    EXPECT_TRUE(TWhiteListRepository::IsSupportedProvider(QStringLiteral("SQL SERVER")));
    EXPECT_FALSE(TWhiteListRepository::IsSupportedProvider(QStringLiteral("PostgreSQL")));
    ExpectErrorMessage<EArgumentNullException>(
        [] { TWhiteListRepository r(nullptr); },
        QStringLiteral("Repozytorium białej listy wymaga połączenia z bazą danych."));
}

TEST_F(WhiteListRepositoryTest, RegisteringADayKeepsTheFirstRow)
{
    TWhiteListFileInfo first;
    first.FileDate = Day;
    first.Transformations = 5000;
    first.ActiveCount = 10;
    first.ExemptCount = 2;
    first.MaskCount = 1;
    first.SourceHash = WhiteListHash(QStringLiteral("plik"), 1);
    first.DownloadedAt = At;
    first.DownloadedBy = QStringLiteral("anna");
    first.Station = QStringLiteral("K1");
    EXPECT_TRUE(Repo.RegisterFile(first));
    EXPECT_GT(first.Id, 0);

    // The same day as another workstation would register it: a copy with the Id cleared and its
    // own user and station.
    TWhiteListFileInfo second = first;
    second.Id = 0;
    second.DownloadedBy = QStringLiteral("jan");
    second.Station = QStringLiteral("K2");
    // False says that the day was already there. The argument is then overwritten with the stored
    // row, so the caller ends up with the Id, user and station of the first registration and not
    // with its own.
    EXPECT_FALSE(Repo.RegisterFile(second));
    EXPECT_EQ(second.Id, first.Id);
    EXPECT_EQ(second.DownloadedBy, QStringLiteral("anna"));
    EXPECT_EQ(second.Station, QStringLiteral("K1"));
    EXPECT_EQ(second.DownloadedAt, At);
    EXPECT_EQ(second.SourceHash, first.SourceHash);

    // Registered last but for an earlier day, so the order checked below can only come from the
    // list day and not from the order of insertion.
    TWhiteListFileInfo older;
    older.FileDate = Day.addDays(-1);
    older.Transformations = 1;
    Repo.RegisterFile(older);
    const auto files = Repo.GetFiles();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].FileDate, Day);
    EXPECT_EQ(files[1].SourceHash, QString());  // stored as NULL
    // The argument limits the number of rows.
    EXPECT_EQ(Repo.GetFiles(1).size(), 1);
}

TEST_F(WhiteListRepositoryTest, DownloadSessions)
{
    const auto s = Start(Day, At);
    ASSERT_GT(s.Id, 0);
    TWhiteListDownloadSession found;
    ASSERT_TRUE(Repo.FindDownload(s.Id, found));
    EXPECT_EQ(found.State, wdsRunning);
    EXPECT_FALSE(found.FinishedAt.isValid());
    EXPECT_EQ(found.Station, QStringLiteral("K1"));

    // Finishing with the running state is refused before the row changes: the session must still
    // be found as running right after.
    ExpectErrorMessage<EWhiteListError>([&] { Repo.FinishDownload(s.Id, wdsRunning, QString(), At); },
                                        QStringLiteral("Zakończone pobieranie wykazu musi mieć stan inny niż \"w toku\"."));
    // Zero leaves no session out, as the Id of a stored session is above zero.
    ASSERT_TRUE(Repo.FindRunningDownload(Day, At.addSecs(-3600), 0, found));

    // The message is cut from 600 to 500 characters. The letter takes two bytes in UTF-8, so a
    // limit counted in bytes would keep only half as many and fail here.
    Repo.FinishDownload(s.Id, wdsError, QString(600, u'ż'), At.addSecs(60));
    ASSERT_TRUE(Repo.FindDownload(s.Id, found));
    EXPECT_EQ(found.State, wdsError);
    EXPECT_EQ(found.Message, QString(500, u'ż'));
    EXPECT_EQ(found.FinishedAt, At.addSecs(60));

    // Which running rows count: of the day, started at or after the time,
    // not the left-out one; the newest of them.
    EXPECT_FALSE(Repo.FindRunningDownload(Day, QDateTime(), 0, found));  // finished
    // With At at 10:00, this session belongs to the day before, the next one started at 08:00 and
    // the last at 09:59. The time limit of one hour back is 09:00.
    Start(Day.addDays(-1), At);
    const auto old = Start(Day, At.addSecs(-7200));
    const auto own = Start(Day, At.addSecs(-60), QStringLiteral("K9"));
    // Leaving out the 09:59 session leaves only the one from 08:00, which is before the limit, so
    // nothing is found. A workstation can thus ask about others without meeting its own session.
    EXPECT_FALSE(Repo.FindRunningDownload(Day, At.addSecs(-3600), own.Id, found));
    ASSERT_TRUE(Repo.FindRunningDownload(Day, At.addSecs(-3600), 0, found));
    EXPECT_EQ(found.Id, own.Id);
    // An invalid time sets no lower limit, which brings the 08:00 session back.
    ASSERT_TRUE(Repo.FindRunningDownload(Day, QDateTime(), own.Id, found));
    EXPECT_EQ(found.Id, old.Id);
}

TEST_F(WhiteListRepositoryTest, SavesAndFindsChecks)
{
    // On the 15th come a at 10:00, b at 10:01 and other at 10:02; c follows at 10:00 on the 16th.
    // The distinct times make the expected newest-first order unambiguous.
    const auto a = NewCheck(At, Account);
    const auto b = NewCheck(At.addSecs(60));  // the NIP alone
    const auto c = NewCheck(At.addDays(1), Account);
    const auto other = NewCheck(At.addSecs(120), QString(), MakeNip(QStringLiteral("111111111")));
    EXPECT_EQ(Repo.CheckCount(), 4);

    TWhiteListCheck read;
    ASSERT_TRUE(Repo.FindCheck(a.Id, read));
    EXPECT_EQ(read.AccountNumber, Account);
    EXPECT_EQ(read.FileDate, Day);
    EXPECT_EQ(read.Outcome, wlrActive);
    EXPECT_EQ(read.CheckedAt, At);
    EXPECT_EQ(read.Reference, QStringLiteral("Przelew 7"));
    EXPECT_EQ(read.Mask, QString());

    // Reduces a result to its Ids, so that one comparison covers both which rows came back and in
    // what order.
    auto ids = [](const TWhiteListCheckArray& list) {
        QList<qint32> out;
        for (const auto& c : list)
            out << c.Id;
        return out;
    };
    // Both ends of the range are included, so the same day twice means that one day.
    EXPECT_EQ(ids(Repo.GetChecks(Nip, Day, Day)), (QList<qint32>{b.Id, a.Id}));
    // An empty NIP does not filter, so the other taxpayer's check joins the list.
    EXPECT_EQ(ids(Repo.GetChecks(QString(), Day, Day)), (QList<qint32>{other.Id, b.Id, a.Id}));
    // The prefix and the space are dropped before the search, and the longer range lets in c.
    EXPECT_EQ(ids(Repo.GetChecks(QStringLiteral("PL ") + Nip, Day, Day.addDays(1))), (QList<qint32>{c.Id, b.Id, a.Id}));

    ASSERT_TRUE(Repo.FindLastCheck(Nip, QString(), read));
    EXPECT_EQ(read.Id, b.Id);  // never a check that had an account
    // The account is accepted in its printed form. Both a and c carry it, and the later one wins.
    ASSERT_TRUE(Repo.FindLastCheck(Nip, FormatAccountNumber(Account), read));
    EXPECT_EQ(read.Id, c.Id);
}

TEST_F(WhiteListRepositoryTest, RefusesChecksThatCannotBeStored)
{
    TWhiteListCheck c;
    // The digits are right and only the dash is wrong: saving wants the bare number, while
    // GetChecks above also takes a prefixed one.
    c.Nip = Nip.left(3) + u'-' + Nip.mid(3);
    c.FileDate = Day;
    ExpectErrorMessage<EWhiteListError>([&] { Repo.SaveCheck(c); },
                                        QStringLiteral("Nieprawidłowy NIP w wyniku sprawdzenia: \"%1\".").arg(c.Nip));
    // Each fault is mended before the next is tried, so that the message can only come from the
    // one that is left.
    c.Nip = Nip;
    c.FileDate = QDate();
    ExpectErrorMessage<EWhiteListError>([&] { Repo.SaveCheck(c); },
                                        QStringLiteral("Brak dnia wykazu w wyniku sprawdzenia."));
    // The saved check now has an Id, and that marks it as stored. Saving it again is refused even
    // though nothing in it has changed, which keeps the log append-only.
    const auto saved = NewCheck(At);
    TWhiteListCheck again = saved;
    ExpectErrorMessage<EWhiteListError>([&] { Repo.SaveCheck(again); },
                                        QStringLiteral("Zapisanego wyniku sprawdzenia białej listy nie można zmieniać."));
    // Only the check from NewCheck is there; the three refused calls wrote no row.
    EXPECT_EQ(Repo.CheckCount(), 1);
}

}  // namespace
