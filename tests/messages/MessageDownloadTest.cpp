// The download without the network: signed pages checked against the key and
// the question, paging with its limit, all-or-nothing failures, the apply on
// the store with its summary, and the queued call back that a cancelled
// download never makes.
#include "messages/uAppMessageUpdater.h"
#include "messages/uSignedToken.h"
#include "tests/common/ExpectError.h"
#include "tests/messages/MessageTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimeZone>

namespace {

// The product that the fake server's pages and the questions agree on. Comparison with a page's
// own product ignores case: one test signs a page for "qir_pelvo" and it is accepted, while
// another product name is refused.
const QString Product = QStringLiteral("QIR_PELVO");

// A service in memory; its answers come from a function of the asked revision.
class TFakeServer : public IAppMessageServer {
public:
    using TReply = std::function<QString(qint64 since)>;
    explicit TFakeServer(TReply reply) : FReply(std::move(reply)) {}
    // Records the question first and answers afterwards. The lock ends before FReply runs, because
    // a reply may block on a semaphore or throw: Asked() stays callable meanwhile, and a question
    // whose answer throws is still in the list, which the test of a failing third page relies on.
    QString Messages(const QString& product, const QString& token, qint64 since) override
    {
        {
            QMutexLocker lock(&FMutex);
            FAsked << since;
            FProducts << product;
            FTokens << token;
        }
        return FReply(since);
    }
    QList<qint64> Asked() const
    {
        QMutexLocker lock(&FMutex);
        return FAsked;
    }
    // Filled under the lock but read directly, so read them only after Download has returned.
    QStringList FProducts, FTokens;

private:
    TReply FReply;
    // Mutable so that the const Asked() can lock it too.
    mutable QMutex FMutex;
    QList<qint64> FAsked;
};

QDateTime Utc(const QDate& date, const QTime& time) { return QDateTime(date, time, QTimeZone::utc()); }

// Spins the application's event loop until the condition holds or 10 s pass.
bool WaitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    // A call back queued to this thread is delivered only while its events are processed, so a
    // plain sleep would wait the whole limit for nothing. The short sleep in each round keeps the
    // loop from using a full core.
    while (!condition() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    // Asks once more, so a condition that came true in the last round before the limit still
    // counts.
    return condition();
}

class MessageDownloadTest : public ::testing::Test {
protected:
    // Builds and signs a page that passes the signature and product checks. What a test wants
    // refused, or wants the paging to react to, comes from the since, revision and more it passes
    // in.
    QString Page(qint64 since, qint64 revision, bool more, const QJsonArray& messages = {}) const
    {
        return Signer.Page(PagePayload(Product, since, revision, more, messages));
    }
    // Signs with the fixture's key and checks with the same one, so a refusal can only come from
    // the payload. The default since is 4 because the payloads of the parsing tests are built as
    // answers to revision 4.
    TAppMessagePage Parse(const QJsonObject& payload, qint64 since = 4) const
    {
        return TAppMessageUpdater::ParsePage(Signer.Page(payload), Signer.PublicKey(), Product, since);
    }

    // Google Test builds a new fixture for each test, so a signer is never shared between tests.
    // Another TTestSigner has a different key, which is how the wrong-signature case is made.
    TTestSigner Signer;
};

}  // namespace

TEST_F(MessageDownloadTest, DatesAreIsoTextsInUtcUnlessTheyNameAZone)
{
    // A text without a zone is read as UTC, and a date alone as midnight UTC. An offset is taken
    // off: 10:15:30+02:00 is 08:15:30 UTC, and 00:30-01:00 is 01:30 UTC. Blanks around the text
    // are ignored.
    const struct {
        const char* text;
        QDateTime utc;
    } cases[] = {
        {"2024-03-01", Utc(QDate(2024, 3, 1), QTime(0, 0))},
        {" 2024-03-01T10:15:30 ", Utc(QDate(2024, 3, 1), QTime(10, 15, 30))},
        {"2024-03-01T10:15:30Z", Utc(QDate(2024, 3, 1), QTime(10, 15, 30))},
        {"2024-03-01T10:15:30.250Z", Utc(QDate(2024, 3, 1), QTime(10, 15, 30, 250))},
        {"2024-03-01T10:15:30+02:00", Utc(QDate(2024, 3, 1), QTime(8, 15, 30))},
        {"2024-07-01T00:30:00-01:00", Utc(QDate(2024, 7, 1), QTime(1, 30))},
    };
    for (const auto& c : cases) {
        const QDateTime t = TAppMessageUpdater::ParseDate(QString::fromLatin1(c.text));
        // Comparing two QDateTime values compares the instants, so the next check would pass for a
        // UTC result as well. The conversion to local time therefore needs its own check.
        EXPECT_EQ(t.timeSpec(), Qt::LocalTime) << c.text;
        EXPECT_EQ(t, c.utc) << c.text;
    }
    // Empty and blank texts raise the error too instead of giving an invalid date, and so does a
    // well-formed day that does not exist, such as 30 February. The message quotes the text
    // exactly as it came, with its blanks.
    for (const char* bad : {"", "  ", "2024-13-01", "2024-02-30", "01.03.2024", "jutro", "2024-03-01T25:00:00Z"})
        ExpectErrorMessage<EAppMessageError>(
            [&] { TAppMessageUpdater::ParseDate(QString::fromLatin1(bad)); },
            QStringLiteral("Nieprawidłowa data w wiadomości z serwera: %1.").arg(QString::fromLatin1(bad)));
}

TEST_F(MessageDownloadTest, APageIsReadFromItsSignedPayload)
{
    // Title and category arrive with blanks around them and are trimmed, while the content must
    // keep its leading blanks and final newline. The offset in the date makes 10:00+01:00 into
    // 09:00 UTC.
    QJsonObject full = MessageJson(5, 9, QStringLiteral("  Nowe stawki  "), QStringLiteral("2024-03-01T10:00:00+01:00"));
    full[QStringLiteral("category")] = QStringLiteral(" Komunikat ");
    full[QStringLiteral("important")] = true;
    full[QStringLiteral("content")] = QStringLiteral("  # Treść\n");
    // Null and missing members must give defaults rather than errors: an empty category, not
    // important, and revision 0, since the 10 passed here is removed again below.
    QJsonObject nulls = MessageJson(6, 10, QStringLiteral("Bez dodatków"), QStringLiteral("2024-03-02"));
    nulls[QStringLiteral("category")] = QJsonValue::Null;
    nulls[QStringLiteral("important")] = QJsonValue::Null;
    nulls.remove(QStringLiteral("content"));
    nulls.remove(QStringLiteral("revision"));
    // A withdrawal needs no title or date; the id alone says which message goes.
    const QJsonObject withdrawn{{QStringLiteral("id"), 7}, {QStringLiteral("withdrawn"), true}};
    // The product is in lower case on purpose. The list mixes three objects with a number, a text
    // and an array, so three messages of six elements remain, in their order.
    QJsonObject payload = PagePayload(QStringLiteral("qir_pelvo"), 4, 11, true,
                                      {full, 42, QStringLiteral("tekst"), nulls, withdrawn, QJsonArray{}});

    const TAppMessagePage page = Parse(payload);
    EXPECT_EQ(page.Revision, 11);
    EXPECT_TRUE(page.More);
    ASSERT_EQ(page.Messages.size(), 3);  // elements that are not objects are skipped
    const TAppMessage& m = page.Messages[0];
    EXPECT_EQ(m.Id, 5);
    EXPECT_EQ(m.Revision, 9);
    EXPECT_EQ(m.Title, QStringLiteral("Nowe stawki"));
    EXPECT_EQ(m.Category, QStringLiteral("Komunikat"));
    EXPECT_TRUE(m.Important);
    EXPECT_EQ(m.PublishedAt, Utc(QDate(2024, 3, 1), QTime(9, 0)));
    EXPECT_EQ(m.Content, QStringLiteral("  # Treść\n"));
    EXPECT_FALSE(m.Read);
    EXPECT_FALSE(m.Withdrawn);
    EXPECT_EQ(page.Messages[1].Category, QString());
    EXPECT_FALSE(page.Messages[1].Important);
    EXPECT_EQ(page.Messages[1].Revision, 0);
    EXPECT_EQ(page.Messages[1].PublishedAt, Utc(QDate(2024, 3, 2), QTime(0, 0)));
    EXPECT_TRUE(page.Messages[2].Withdrawn);
    EXPECT_EQ(page.Messages[2].Id, 7);

    // Missing "revision" and "more" take since and false.
    payload.remove(QStringLiteral("revision"));
    payload.remove(QStringLiteral("more"));
    // With both members gone the revision falls back to the asked 4. A page like this reports no
    // progress and no more pages, so a download would end after it.
    const TAppMessagePage plain = Parse(payload);
    EXPECT_EQ(plain.Revision, 4);
    EXPECT_FALSE(plain.More);
}

TEST_F(MessageDownloadTest, APageThatIsNotTheAnswerIsRefusedAsAWhole)
{
    const QJsonArray none;
    // Starts from a payload that would be accepted and changes one member, so each case fails for
    // a single reason. An undefined value removes the member; a null one, as in with({}, {}), is
    // set like any other.
    const auto with = [&](const QString& member, const QJsonValue& value) {
        QJsonObject p = PagePayload(Product, 4, 6, false, none);
        if (value.isUndefined())
            p.remove(member);
        else
            p[member] = value;
        return p;
    };
    // The envelope is valid here, so the refusal must come from the one message inside. A single
    // bad message refuses the whole page.
    const auto page = [&](const QJsonObject& message) { return PagePayload(Product, 4, 6, false, {message}); };
    // A title of blanks only is empty after trimming and counts as missing.
    QJsonObject noTitle = MessageJson(5, 1, QStringLiteral(" "));
    QJsonObject noDate = MessageJson(5, 1, QStringLiteral("Tytuł"));
    noDate.remove(QStringLiteral("publishedAt"));
    const QString otherQuestion = QStringLiteral("Wiadomości z serwera dotyczą innego zapytania - pominięto je.");
    const QString badNumber = QStringLiteral("Nieprawidłowy numer wiadomości z serwera.");
    // The texts are compared whole. A missing date goes through the same error as a bad one, which
    // is why its text quotes nothing between the colon and the full stop. The id 4294967296 is
    // 2^32: cut to 32 bits it would become 0, so the range has to be checked before the
    // conversion.
    const struct {
        const char* name;
        QJsonObject payload;
        QString error;
    } cases[] = {
        {"other product", with(QStringLiteral("product"), QStringLiteral("QIR_MEROLT")), otherQuestion},
        {"other since", with(QStringLiteral("since"), 3), otherQuestion},
        {"since missing", with(QStringLiteral("since"), QJsonValue::Undefined), otherQuestion},
        {"revision before since", with(QStringLiteral("revision"), 3), QStringLiteral("Nieprawidłowa rewizja wiadomości z serwera.")},
        {"no list", with(QStringLiteral("messages"), QJsonValue::Undefined), QStringLiteral("Dane z serwera nie zawierają listy wiadomości.")},
        {"list an object", with(QStringLiteral("messages"), QJsonObject{}), QStringLiteral("Dane z serwera nie zawierają listy wiadomości.")},
        {"id missing", page(QJsonObject{{QStringLiteral("title"), QStringLiteral("x")}}), badNumber},
        {"id zero", page(QJsonObject{{QStringLiteral("id"), 0}, {QStringLiteral("withdrawn"), true}}), badNumber},
        {"id negative", page(QJsonObject{{QStringLiteral("id"), -3}, {QStringLiteral("withdrawn"), true}}), badNumber},
        {"id beyond 32 bits", page(QJsonObject{{QStringLiteral("id"), 4294967296.0}, {QStringLiteral("withdrawn"), true}}), badNumber},
        {"blank title", page(noTitle), QStringLiteral("Wiadomość 5 z serwera nie ma tytułu.")},
        {"no date", page(noDate), QStringLiteral("Nieprawidłowa data w wiadomości z serwera: .")},
        {"bad date", page(MessageJson(5, 1, QStringLiteral("T"), QStringLiteral("1.03.2024"))),
         QStringLiteral("Nieprawidłowa data w wiadomości z serwera: 1.03.2024.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectErrorMessage<EAppMessageError>([&] { Parse(c.payload); }, c.error);
    }

    const QByteArray key = Signer.PublicKey();
    // The signature holds here, but the payload is a JSON array and not an object, so the refusal
    // comes from the step after the signature check.
    ExpectErrorMessage<EAppMessageError>(
        [&] { TAppMessageUpdater::ParsePage(Signer.Token("[1]"), key, Product, 4); },
        QStringLiteral("Nieprawidłowe dane wiadomości z serwera."));
    ExpectErrorMessage<EAppMessageError>(
        [&] { TAppMessageUpdater::ParsePage(TTestSigner().Page(with({}, {})), key, Product, 4); },
        QStringLiteral("Wiadomości z serwera mają nieprawidłowy podpis - pominięto je."));
    // A fault of the key is the key's error, not the page's.
    EXPECT_THROW(TAppMessageUpdater::ParsePage(Signer.Page(with({}, {})), '\x04' + key, Product, 4), ESignedTokenError);
}

TEST_F(MessageDownloadTest, PagesFollowEachOtherUntilNoMoreOrNoProgress)
{
    // The answers lead from 0 to 3, then to 5, then from 5 to 5 again. The last page still says
    // there is more, so a loop that trusted that flag alone would ask for revision 5 until it
    // reached the page limit.
    TFakeServer server([&](qint64 since) {
        if (since == 0)
            return Page(0, 3, true, {MessageJson(1, 1, QStringLiteral("A")), MessageJson(2, 3, QStringLiteral("B"))});
        if (since == 3)
            return Page(3, 5, true, {MessageJson(3, 5, QStringLiteral("C"))});
        // Claims more, but did not move on: the download stops without an error.
        return Page(5, 5, true, {MessageJson(4, 5, QStringLiteral("D"))});
    });
    const TAppMessageDownload d = TAppMessageUpdater::Download(server, Signer.PublicKey(), Product, QStringLiteral("tok"), 0);
    EXPECT_EQ(d.Error, QString());
    // Since keeps the revision the whole download started from, not that of the last question;
    // Revision is the one the last page reached.
    EXPECT_EQ(d.Since, 0);
    EXPECT_EQ(d.Revision, 5);
    EXPECT_EQ(server.Asked(), (QList<qint64>{0, 3, 5}));
    QList<qint32> ids;
    for (const TAppMessage& m : d.Messages)
        ids << m.Id;
    // Message 4 is on the page that made no progress and is still kept. The order is that of the
    // pages, which matters when a later page changes or withdraws an earlier message.
    EXPECT_EQ(ids, (QList<qint32>{1, 2, 3, 4}));
    EXPECT_EQ(server.FProducts, QStringList(3, Product));
    EXPECT_EQ(server.FTokens, QStringList(3, QStringLiteral("tok")));
}

TEST_F(MessageDownloadTest, FiftyPagesAtMostAndTheNextDownloadGoesOn)
{
    TFakeServer server([&](qint64 since) {
        // Each page moves on by one revision and carries one message. More stays true up to the
        // question 49, as 50 < 51, and turns false at 50, so the service has 51 pages and only the
        // limit can end the first download.
        return Page(since, since + 1, since + 1 < 51, {MessageJson(int(since) + 1, since + 1, QStringLiteral("M"))});
    });
    const TAppMessageDownload first = TAppMessageUpdater::Download(server, Signer.PublicKey(), Product, {}, 0);
    EXPECT_EQ(first.Error, QString());
    // Reaching the limit is a success: the questions 0 to 49 bring 50 messages and revision 50,
    // and starting again from 50 fetches the one that is left.
    EXPECT_EQ(first.Revision, 50);
    EXPECT_EQ(first.Messages.size(), 50);
    EXPECT_EQ(server.Asked().size(), 50);
    EXPECT_EQ(server.Asked().last(), 49);

    const TAppMessageDownload next = TAppMessageUpdater::Download(server, Signer.PublicKey(), Product, {}, 50);
    EXPECT_EQ(next.Revision, 51);
    ASSERT_EQ(next.Messages.size(), 1);
    EXPECT_EQ(next.Messages[0].Id, 51);
}

TEST_F(MessageDownloadTest, AnErrorOnALaterPageDropsTheEarlierOnes)
{
    TFakeServer server([&](qint64 since) -> QString {
        if (since == 12)
            throw EAppMessageError(QStringLiteral("Serwer Qir odrzucił żądanie (kod HTTP 500)."));
        // The pages for 10 and 11 succeed and the question for 12 throws, so two messages have
        // already been collected when the error comes.
        return Page(since, since + 1, true, {MessageJson(int(since), since + 1, QStringLiteral("M"))});
    });
    const TAppMessageDownload d = TAppMessageUpdater::Download(server, Signer.PublicKey(), Product, {}, 10);
    EXPECT_EQ(d.Error, QStringLiteral("Serwer Qir odrzucił żądanie (kod HTTP 500)."));
    EXPECT_EQ(d.Since, 10);
    // Revision is back at the starting 10 and not at 12. Had it stayed at 12 with the messages
    // dropped, the next download would skip them.
    EXPECT_EQ(d.Revision, 10);
    EXPECT_TRUE(d.Messages.isEmpty());
    EXPECT_EQ(server.Asked(), (QList<qint64>{10, 11, 12}));

    // Any exception ends it the same way, a wrong key included.
    TFakeServer library([](qint64) -> QString { throw std::runtime_error("bad_alloc"); });
    // Download reports failures in Error instead of throwing, and a standard exception gives its
    // what() text unchanged.
    EXPECT_EQ(TAppMessageUpdater::Download(library, Signer.PublicKey(), Product, {}, 0).Error, QStringLiteral("bad_alloc"));
    TFakeServer good([&](qint64 since) { return Page(since, since, false); });
    // ParsePage lets a key error through as an exception, but Download turns it into a text like
    // any other. The key is one byte too long, 65 instead of 64.
    EXPECT_EQ(TAppMessageUpdater::Download(good, QByteArray(65, 4), Product, {}, 0).Error,
              QStringLiteral("Nieprawidłowa długość klucza publicznego: 65 (oczekiwano 64 bajtów)."));
}

TEST_F(MessageDownloadTest, ApplyStoresASuccessAndSummarisesIt)
{
    TMessagesDatabase store;
    auto repo = store.NewRepository();
    TAppMessageDownload d;
    d.Since = 0;
    d.Revision = 4;
    TAppMessage a, b;
    a.Id = 1;
    a.Title = QStringLiteral("A");
    a.PublishedAt = QDateTime::currentDateTime();
    b = a;
    b.Id = 2;
    d.Messages = {a, b};
    // Both messages are new to an empty store, so the summary counts 2 and the store moves on to
    // revision 4.
    auto result = TAppMessageUpdater::ApplyDownload(*repo, d);
    EXPECT_EQ(result.Error, QString());
    EXPECT_EQ(result.Summary(), QStringLiteral("Wiadomości z serwera Qir: nowych 2, zmienionych 0, wycofanych 0."));
    EXPECT_EQ(repo->Revision(), 4);

    // A failed download stores nothing and does not move the check time.
    const QDateTime checked = repo->LastCheck();
    // The clock jumps to 2030, so a check time written by mistake for the failed download would
    // differ from the one remembered above.
    repo->SetClock([] { return QDateTime(QDate(2030, 1, 1), QTime(12, 0)); });
    TAppMessageDownload failed;
    failed.Since = failed.Revision = 4;
    failed.Error = QStringLiteral("Brak połączenia z serwerem Qir: Connection refused");
    result = TAppMessageUpdater::ApplyDownload(*repo, failed);
    EXPECT_EQ(result.Summary(), QStringLiteral("Wiadomości z serwera Qir: Brak połączenia z serwerem Qir: Connection refused"));
    EXPECT_EQ(repo->LastCheck(), checked);

    // A download that started before a later page was applied elsewhere only
    // marks the check.
    d.Since = 2;
    // The page leads from 2 to 3 while the store is already at 4. Its old title must not overwrite
    // the newer one and the revision must not go back, but the server was reached, so the check
    // time does move to the 2030 clock.
    d.Revision = 3;
    d.Messages = {b};
    d.Messages[0].Title = QStringLiteral("Spóźniona zmiana");
    result = TAppMessageUpdater::ApplyDownload(*repo, d);
    EXPECT_EQ(result.Error, QString());
    EXPECT_FALSE(result.Applied.Changed());
    EXPECT_EQ(repo->Revision(), 4);
    EXPECT_EQ(repo->LastCheck(), QDateTime(QDate(2030, 1, 1), QTime(12, 0)));
    TAppMessage stored;
    ASSERT_TRUE(repo->Find(2, 1, stored));
    EXPECT_EQ(stored.Title, QStringLiteral("A"));

    // A store that refuses the page keeps its revision, so the pages come again.
    d.Since = 4;
    d.Revision = 9;
    d.Messages = {a};
    // A message without a title makes the store refuse the page. ApplyDownload does not let the
    // exception out: it returns the text in Error with its own prefix, and the revision stays 4
    // instead of 9.
    d.Messages[0].Title = QString();
    result = TAppMessageUpdater::ApplyDownload(*repo, d);
    EXPECT_EQ(result.Error, QStringLiteral("Nie zapisano wiadomości w bazie: Wiadomość 1 z serwera nie ma tytułu."));
    EXPECT_EQ(result.Summary(), QStringLiteral("Wiadomości z serwera Qir: Nie zapisano wiadomości w bazie: Wiadomość 1 z "
                                               "serwera nie ma tytułu."));
    EXPECT_EQ(repo->Revision(), 4);
}

TEST_F(MessageDownloadTest, TheResultComesBackQueuedToTheApplicationThreadUnlessCancelled)
{
    // The server is held by a shared pointer because the background task needs it after
    // StartDownload has returned.
    const auto server = std::make_shared<TFakeServer>([&](qint64 since) { return Page(since, since + 2, false); });
    QThread* calledOn = nullptr;
    TAppMessageDownload got;
    bool called = false;
    TAppMessageUpdater::StartDownload(server, Signer.PublicKey(), Product, QStringLiteral("t"), 7,
                                      TAppMessageUpdater::NewCancel(), [&](const TAppMessageDownload& d) {
                                          called = true;
                                          calledOn = QThread::currentThread();
                                          got = d;
                                      });
    EXPECT_FALSE(called);  // it returns at once; the call back is queued
    ASSERT_TRUE(WaitFor([&] { return called; }));
    // The call back may touch objects of the application thread, such as windows, because it does
    // not run on the pool thread that did the download.
    EXPECT_EQ(calledOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(got.Since, 7);
    EXPECT_EQ(got.Revision, 9);
    EXPECT_EQ(got.Error, QString());

    // A window that closes while its download runs cancels the token: the
    // download finishes, and nobody is called.
    QSemaphore proceed;
    // Watches the server without owning it, which shows when the last owner lets go.
    std::weak_ptr<TFakeServer> alive;
    bool cancelledCalled = false;
    {
        const auto slow = std::make_shared<TFakeServer>([&](qint64 since) {
            proceed.acquire();
            return Page(since, since + 1, false);
        });
        alive = slow;
        const IAppMessageCancelPtr cancel = TAppMessageUpdater::NewCancel();
        TAppMessageUpdater::StartDownload(slow, Signer.PublicKey(), Product, {}, 0, cancel,
                                          [&](const TAppMessageDownload&) { cancelledCalled = true; });
        // The task is still blocked or not yet started at this point, so no result can have been
        // queued before the cancel.
        cancel->Cancel();
        EXPECT_TRUE(cancel->Cancelled());
    }
    // The task keeps the server alive after the starter let it go.
    EXPECT_FALSE(alive.expired());
    proceed.release();
    // Once the pool is idle, any call back would already be posted. The two calls after this
    // deliver it, so a flag that is still false proves that nobody was called, not merely that the
    // event was pending.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(cancelledCalled);
    // Neither the finished task nor a pending event may keep the server alive once the events are
    // processed.
    EXPECT_TRUE(alive.expired());
}
