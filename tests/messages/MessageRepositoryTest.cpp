// Message storage on a real SQLite file: a page applied in one transaction,
// read state per user that survives updates, deletion of withdrawn messages,
// accent-folded multi-word search, date ranges and the per-product state.
#include "messages/uAppMessageRepository.h"
#include "tests/common/ExpectError.h"
#include "tests/messages/MessageTestSupport.h"

namespace {

// Runs TAppMessageRepository against a SQLite file that each test gets new, reading results back
// through the repository and, where the raw columns matter, through SQL. The helpers build
// messages, Apply writes them as one page together with the page's revision, and lists are then
// compared as id sequences, so order counts as well as membership. The fixture sets the
// repository's clock to this fixed moment, which lets check, download and read times be compared
// exactly; tests that need time to pass install a later clock. Its 100 ms part makes storage that
// drops fractions of a second fail.
const QDateTime CheckTime(QDate(2024, 5, 6), QTime(7, 8, 9, 100));

// Every message gets the same publication time unless the test gives one, so tests about order
// must pass their own. The revision is ten times the id, which keeps it apart from the page
// revision: message 1 carries 10 while its page may carry 5.
TAppMessage Msg(qint32 id, const QString& title, const QDateTime& published = QDateTime(QDate(2024, 3, 1), QTime(9, 0)),
                bool important = false, const QString& category = QStringLiteral("Poradnik"),
                const QString& content = QStringLiteral("Treść"))
{
    TAppMessage m;
    m.Id = id;
    m.Revision = id * 10;
    m.Title = title;
    m.Category = category;
    m.Important = important;
    m.PublishedAt = published;
    m.Content = content;
    return m;
}

// A withdrawal carries just the id and the flag. Its title stays empty, so Apply has to recognise
// a withdrawal before it demands a title.
TAppMessage Withdrawn(qint32 id)
{
    TAppMessage m;
    m.Id = id;
    m.Withdrawn = true;
    return m;
}

// Keeps the order of the list, so comparing with a literal list also checks the sorting.
QList<qint32> Ids(const TAppMessages& list)
{
    QList<qint32> ids;
    for (const TAppMessage& m : list)
        ids << m.Id;
    return ids;
}

class MessageRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // NewRepository also creates the schema, so the tables exist before the test body starts.
        Repo = Store.NewRepository();
        Repo->SetClock([] { return CheckTime; });
    }
    // Counts the records of all users for one message number. The query has no product condition,
    // because the read table is addressed by number alone.
    int ReadRecords(qint32 id)
    {
        return ReadInt(Store.Db->GetValue(QStringLiteral("SELECT COUNT(*) FROM wiadomosc_przeczytana WHERE id_wiadomosci = :id"),
                                          {{QStringLiteral("id"), id}}));
    }
    // Leaves the other filter fields at their defaults and lists as user 1, so the query text
    // alone decides what comes back.
    TAppMessages Search(const QString& query)
    {
        TAppMessageFilter f;
        f.Query = query;
        return Repo->List(f, 1);
    }

    // Declared before the repository, which was given a raw pointer to this database. Members are
    // destroyed in reverse order, so the repository goes first and the file's folder last.
    TMessagesDatabase Store;
    std::unique_ptr<TAppMessageRepository> Repo;
};

}  // namespace

TEST_F(MessageRepositoryTest, AnEmptyDatabaseHasNothing)
{
    EXPECT_EQ(Repo->Revision(), 0);
    EXPECT_FALSE(Repo->LastCheck().isValid());
    EXPECT_EQ(Repo->Count(), 0);
    EXPECT_EQ(Repo->UnreadCount(1), 0);
    EXPECT_TRUE(Repo->List({}, 1).isEmpty());
    EXPECT_TRUE(Repo->UnreadImportant(1).isEmpty());
    TAppMessage m;
    // A number set beforehand shows that a failed Find resets the caller's message: the id must
    // come back as 0, not 5.
    m.Id = 5;
    EXPECT_FALSE(Repo->Find(1, 1, m));
    EXPECT_EQ(m.Id, 0);
    // A second run of the schema finds nothing left to do.
    EXPECT_NO_THROW(Repo->CreateSchema());
}

TEST_F(MessageRepositoryTest, CreationChecksConnectionProviderAndProduct)
{
    ExpectErrorMessage<EArgumentNullException>([] { TAppMessageRepository(nullptr, QStringLiteral("X")); },
                                               QStringLiteral("Wiadomości wymagają połączenia z bazą danych."));
    // A product code made of blanks and a tab counts as missing, since the code is trimmed before
    // it is used.
    ExpectErrorMessage<EArgumentException>([&] { TAppMessageRepository(Store.Db.get(), QStringLiteral(" \t")); },
                                           QStringLiteral("Wiadomości wymagają kodu programu."));
    for (const QString& provider : {QStringLiteral("SQL Server Compact"), QStringLiteral("PostgreSQL")}) {
        TdmDatabase other;
        TDbConnectionParams params;
        params.Provider = provider;
        params.Database = Store.Dir.filePath(QStringLiteral("inna.sdf"));
        // The connection fails, yet the expected text still names the provider, so the refusal
        // depends on the provider's name and needs no open database.
        EXPECT_FALSE(other.Connect(params));
        ExpectErrorMessage<EAppMessageError>(
            [&] { TAppMessageRepository(&other, QStringLiteral("X")); },
            QStringLiteral("Wiadomości są obsługiwane w bazach SQL Server i SQLite (wybrano: %1).").arg(provider));
    }
    EXPECT_TRUE(TAppMessageRepository::IsSupportedProvider(QStringLiteral("sql server")));
    EXPECT_TRUE(TAppMessageRepository::IsSupportedProvider(QStringLiteral("SQLITE")));
    // This name begins with a supported one, so a comparison of the beginning alone would wrongly
    // accept it.
    EXPECT_FALSE(TAppMessageRepository::IsSupportedProvider(QStringLiteral("SQL Server Compact")));
    EXPECT_FALSE(TAppMessageRepository::IsSupportedProvider(QString()));

    // The product code is kept trimmed and in upper case: both see one store.
    TAppMessageRepository lower(Store.Db.get(), QStringLiteral("  qir_pelvo "));
    EXPECT_EQ(lower.Product(), QStringLiteral("QIR_PELVO"));
    // Written through one repository and read through the other; a code stored as typed would
    // leave the second one empty.
    lower.Apply({Msg(1, QStringLiteral("A"))}, 3);
    EXPECT_EQ(Repo->Count(), 1);
    EXPECT_EQ(Repo->Revision(), 3);
    EXPECT_EQ(ReadString(Store.Db->GetValue(QStringLiteral("SELECT produkt FROM wiadomosc"))), QStringLiteral("QIR_PELVO"));
}

TEST_F(MessageRepositoryTest, ApplyAddsUpdatesAndRemovesAndKeepsReadState)
{
    // Covers the awkward values in one message: blanks around the title, milliseconds in the time,
    // and null strings for category and body.
    TAppMessage first = Msg(1, QStringLiteral("  Pierwsza "), QDateTime(QDate(2024, 3, 1), QTime(9, 0, 1, 250)), true,
                            QString(), QString());
    auto r = Repo->Apply({first, Msg(2, QStringLiteral("Druga")), Msg(3, QStringLiteral("Trzecia"))}, 5);
    EXPECT_EQ((QList<int>{r.Added, r.Updated, r.Removed}), (QList<int>{3, 0, 0}));
    EXPECT_TRUE(r.Changed());
    EXPECT_EQ(Repo->Revision(), 5);
    EXPECT_EQ(Repo->LastCheck(), CheckTime);

    // Stored as sent: the title untrimmed, an empty category and body as
    // empty texts (the columns are NOT NULL), the search text folded.
    TAppMessage stored;
    ASSERT_TRUE(Repo->Find(1, 7, stored));
    EXPECT_EQ(stored.Title, QStringLiteral("  Pierwsza "));
    EXPECT_EQ(stored.Category, QString());
    EXPECT_EQ(stored.Content, QString());
    EXPECT_EQ(stored.PublishedAt, first.PublishedAt);
    // This is the message's own revision, 1 * 10, and not the 5 of the page that brought it.
    EXPECT_EQ(stored.Revision, 10);
    EXPECT_TRUE(stored.Important);
    EXPECT_FALSE(stored.Read);
    EXPECT_FALSE(stored.Withdrawn);
    TDbRow row = Store.Db->Select(QStringLiteral("SELECT kategoria, szukaj, pobrano FROM wiadomosc WHERE id_wiadomosci = 1"));
    ASSERT_TRUE(row.Next());
    EXPECT_FALSE(row.IsNull(u"kategoria"));
    // Title, category and body are joined by single blanks before folding. The title gives two
    // blanks in front and one behind, and the two separators beside the empty texts follow, which
    // makes three at the end.
    EXPECT_EQ(row.Text(u"szukaj"), QStringLiteral("  pierwsza   "));
    EXPECT_EQ(row.DateTime(u"pobrano"), CheckTime);
    row.Finish();

    Repo->SetRead(2, 7, true);
    TAppMessage changed = Msg(2, QStringLiteral("Druga poprawiona"));
    changed.Revision = 60;
    // Message 2 exists and is updated, 3 is removed, 4 is added, and 99 was not stored, so it
    // moves no count: one of each.
    r = Repo->Apply({changed, Withdrawn(3), Withdrawn(99), Msg(4, QStringLiteral("Czwarta"))}, 6);
    EXPECT_EQ((QList<int>{r.Added, r.Updated, r.Removed}), (QList<int>{1, 1, 1}));
    ASSERT_TRUE(Repo->Find(2, 7, stored));
    EXPECT_EQ(stored.Title, QStringLiteral("Druga poprawiona"));
    EXPECT_EQ(stored.Revision, 60);
    EXPECT_TRUE(stored.Read);  // a changed message keeps its read records
    EXPECT_FALSE(Repo->Find(3, 7, stored));
    // Three stored, one removed and one added leaves messages 1, 2 and 4.
    EXPECT_EQ(Repo->Count(), 3);

    // Nothing but withdrawals of messages never stored: no count moves, the
    // revision still does.
    r = Repo->Apply({Withdrawn(98)}, 8);
    EXPECT_FALSE(r.Changed());
    EXPECT_EQ(Repo->Revision(), 8);
}

TEST_F(MessageRepositoryTest, AnEmptyPageStillStoresTheRevisionAndTheCheck)
{
    const auto r = Repo->Apply({}, 12);
    EXPECT_FALSE(r.Changed());
    EXPECT_EQ(Repo->Revision(), 12);
    EXPECT_EQ(Repo->LastCheck(), CheckTime);

    const QDateTime later = CheckTime.addSecs(3600);
    Repo->SetClock([later] { return later; });
    // MarkChecked records a check that brought no page: the time moves to the new clock while the
    // revision stays at 12, so the next request can still start from there.
    Repo->MarkChecked();
    EXPECT_EQ(Repo->Revision(), 12);
    EXPECT_EQ(Repo->LastCheck(), later);
}

TEST_F(MessageRepositoryTest, AMessageWithoutTitleRollsTheWholePageBack)
{
    Repo->Apply({Msg(1, QStringLiteral("Stara"))}, 5);
    ExpectErrorMessage<EAppMessageError>(
        [&] {
            // The faulty message stands last on purpose. By then message 2 has been inserted and
            // message 1 changed, so the rollback has both an insert and an update to undo.
            Repo->Apply({Msg(2, QStringLiteral("A")), Msg(1, QStringLiteral("Zmieniona")), Msg(12, QStringLiteral(" \t"))}, 9);
        },
        QStringLiteral("Wiadomość 12 z serwera nie ma tytułu."));
    EXPECT_EQ(Repo->Revision(), 5);
    EXPECT_EQ(Repo->Count(), 1);
    TAppMessage m;
    ASSERT_TRUE(Repo->Find(1, 1, m));
    EXPECT_EQ(m.Title, QStringLiteral("Stara"));
    // Apply must close the transaction it opened even when it throws, or the StartTransaction
    // below would meet one still open.
    EXPECT_FALSE(Store.Db->InTransaction());

    // Inside a transaction of the caller the apply joins it and goes with it.
    Store.Db->StartTransaction();
    Repo->Apply({Msg(3, QStringLiteral("W transakcji"))}, 20);
    // Apply may commit only a transaction it started itself. Were it to commit here, the caller's
    // Rollback could no longer take message 3 and revision 20 back.
    EXPECT_TRUE(Store.Db->InTransaction());
    Store.Db->Rollback();
    EXPECT_EQ(Repo->Count(), 1);
    EXPECT_EQ(Repo->Revision(), 5);
}

TEST_F(MessageRepositoryTest, WithdrawalRemovesReadRecordsUnlessAnotherProductHoldsTheNumber)
{
    // A second product in the same database file. It needs no schema call, as the fixture's
    // repository has already created the shared tables.
    TAppMessageRepository other(Store.Db.get(), QStringLiteral("QIR_MEROLT"));
    Repo->Apply({Msg(7, QStringLiteral("Wspólny numer")), Msg(8, QStringLiteral("Tylko tu"))}, 1);
    other.Apply({Msg(7, QStringLiteral("Inny program"))}, 1);
    Repo->SetRead(7, 1, true);
    Repo->SetRead(7, 2, true);
    Repo->SetRead(8, 1, true);

    Repo->Apply({Withdrawn(7), Withdrawn(8)}, 2);
    // Users 1 and 2 both read number 7, and their records stay while the other product still holds
    // it. Number 8 has no other holder, so its record goes with the message.
    EXPECT_EQ(ReadRecords(7), 2);
    EXPECT_EQ(ReadRecords(8), 0);
    // A read record belongs to the message number: the other product's
    // message 7 counts as read for the same users.
    TAppMessage m;
    ASSERT_TRUE(other.Find(7, 2, m));
    EXPECT_TRUE(m.Read);

    other.Apply({Withdrawn(7)}, 2);
    // The last product holding number 7 has withdrawn it, so both users' records are removed now.
    EXPECT_EQ(ReadRecords(7), 0);
    EXPECT_EQ(other.Count(), 0);
    EXPECT_EQ(Repo->Revision(), 2);
}

TEST_F(MessageRepositoryTest, SearchMatchesEveryWordFoldedInAnyOrder)
{
    // The messages lie one day apart, so an unfiltered list is 3, 2, 1. The first title spells its
    // word without the accent, which makes the accented query match through folding alone.
    Repo->Apply({Msg(1, QStringLiteral("Stawki SKLADEK w zus"), QDateTime(QDate(2024, 1, 1), QTime(8, 0)), false,
                     QStringLiteral("Komunikat"), QStringLiteral("Od stycznia.")),
                 Msg(2, QStringLiteral("Płace minimalne, 2024"), QDateTime(QDate(2024, 1, 2), QTime(8, 0)), false,
                     QStringLiteral("Poradnik"), QStringLiteral("Kwota 4242 zł brutto; 100% wymiaru")),
                 Msg(3, QStringLiteral("Inne sprawy"), QDateTime(QDate(2024, 1, 3), QTime(8, 0)), false,
                     QStringLiteral("Łódź"), QStringLiteral("nic"))},
                1);
    // A query is folded and split into words, and each word must occur somewhere in title,
    // category or body, parts of words included. Commas are kept, so "minimalne," matches message
    // 2 while "stawki," finds nothing. Wildcard characters are dropped: "100%" searches for 100,
    // and "%" leaves no word at all, which means no filter. "zus inne" fails because its words
    // stand in different messages.
    const struct {
        const char* query;
        QList<qint32> ids;
    } cases[] = {
        {"ZUS składek", {1}},
        {"składek zus", {1}},
        {"skł ZU", {1}},
        {"komunikat", {1}},
        {"STYCZNIA", {1}},
        {"minimalne,", {2}},
        {"stawki,", {}},
        {"zł BRUTTO", {2}},
        {"lodz", {3}},
        {"ŁÓDŹ", {3}},
        {"100%", {2}},
        {"%", {3, 2, 1}},
        {"_", {3, 2, 1}},
        {"[ZUS]", {1}},
        {"  ", {3, 2, 1}},
        {"zus inne", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ids(Search(QString::fromUtf8(c.query))), c.ids) << c.query;
    // Lists carry no bodies.
    EXPECT_TRUE(Search(QString()).first().Content.isEmpty());
}

TEST_F(MessageRepositoryTest, DateRangeIncludesWholeDaysAndListsNewestFirst)
{
    const QDate day(2024, 3, 1);
    // Messages 1 and 5 lie just outside the day, at one millisecond before it and at the next
    // midnight, while 2 and 3 sit on its inner edges. Message 4 repeats the time of 3 to test the
    // order of equal times.
    Repo->Apply({Msg(1, QStringLiteral("Przed"), QDateTime(day.addDays(-1), QTime(23, 59, 59, 999))),
                 Msg(2, QStringLiteral("Północ"), QDateTime(day, QTime(0, 0))),
                 Msg(3, QStringLiteral("Wieczór"), QDateTime(day, QTime(23, 59, 59, 999))),
                 Msg(4, QStringLiteral("Ta sama chwila"), QDateTime(day, QTime(23, 59, 59, 999))),
                 Msg(5, QStringLiteral("Po"), QDateTime(day.addDays(1), QTime(0, 0)))},
                1);
    const auto list = [&](QDate from, QDate to) {
        TAppMessageFilter f;
        f.DateFrom = from;
        f.DateTo = to;
        return Ids(Repo->List(f, 1));
    };
    // The upper bound takes in 23:59:59.999 but not the next midnight. Equal times are ordered by
    // descending id, so 4 comes before 3.
    EXPECT_EQ(list(day, day), (QList<qint32>{4, 3, 2}));
    // An invalid QDate leaves that end of the range open.
    EXPECT_EQ(list(day, QDate()), (QList<qint32>{5, 4, 3, 2}));
    EXPECT_EQ(list(QDate(), day), (QList<qint32>{4, 3, 2, 1}));
    EXPECT_EQ(list(QDate(), QDate()), (QList<qint32>{5, 4, 3, 2, 1}));
}

TEST_F(MessageRepositoryTest, ReadStateIsPerUser)
{
    const QDate day(2024, 3, 1);
    Repo->Apply({Msg(1, QStringLiteral("Ważna stara"), QDateTime(day, QTime(8, 0)), true),
                 Msg(2, QStringLiteral("Zwykła"), QDateTime(day, QTime(9, 0))),
                 Msg(3, QStringLiteral("Ważna nowa"), QDateTime(day, QTime(10, 0)), true),
                 Msg(4, QStringLiteral("Ważna równa"), QDateTime(day, QTime(10, 0)), true)},
                1);
    EXPECT_EQ(Ids(Repo->UnreadImportant(1)), (QList<qint32>{1, 3, 4}));  // oldest first
    // Message 2 is not important but still counts as unread, so the count is one higher than the
    // list above.
    EXPECT_EQ(Repo->UnreadCount(1), 4);

    Repo->SetRead(1, 1, true);
    Repo->SetRead(2, 1, true);
    EXPECT_EQ(Ids(Repo->UnreadImportant(1)), (QList<qint32>{3, 4}));
    EXPECT_EQ(Repo->UnreadCount(1), 2);
    EXPECT_EQ(Repo->UnreadCount(2), 4);
    TAppMessageFilter unread;
    unread.UnreadOnly = true;
    EXPECT_EQ(Ids(Repo->List(unread, 1)), (QList<qint32>{4, 3}));
    EXPECT_EQ(Ids(Repo->List(unread, 2)), (QList<qint32>{4, 3, 2, 1}));
    const TAppMessages all = Repo->List({}, 1);
    ASSERT_EQ(all.size(), 4);
    // The list runs 4, 3, 2, 1, so the flags of the two messages that were read come last.
    EXPECT_EQ((QList<bool>{all[0].Read, all[1].Read, all[2].Read, all[3].Read}),
              (QList<bool>{false, false, true, true}));

    // Reading again renews the time and keeps one record; unread removes it;
    // unread of a message never read changes nothing.
    const QDateTime later = CheckTime.addDays(1);
    Repo->SetClock([later] { return later; });
    Repo->SetRead(1, 1, true);
    EXPECT_EQ(ReadRecords(1), 1);
    EXPECT_EQ(ReadDateTime(Store.Db->GetValue(QStringLiteral("SELECT przeczytano FROM wiadomosc_przeczytana WHERE "
                                                             "id_wiadomosci = 1"))),
              later);
    Repo->SetRead(1, 1, false);
    Repo->SetRead(3, 1, false);
    EXPECT_EQ(ReadRecords(1), 0);
    // Message 1 is unread again and 3 was not touched, so 1, 3 and 4 remain unread; message 2
    // keeps its record.
    EXPECT_EQ(Repo->UnreadCount(1), 3);
}
