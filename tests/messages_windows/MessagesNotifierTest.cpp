// The ribbon notifier with an injected clock and download: the 4-hour rule
// against the last stored check and the last attempt of the run, important
// messages one at a time and only while no modal window is open, the shown
// list per user, and the caption with the unread count.
#include "messages/windows/uAppMessagesNotifier.h"
#include "tests/messages_windows/MessagesWindowSupport.h"

#include "ui/uAppRibbon.h"

#include "ui/uAppProgress.h"

#include <QDialog>
#include <QThreadPool>
#include <QTimer>

namespace {

const QDateTime T0(QDate(2024, 3, 10), QTime(8, 0));

class MessagesNotifierTest : public ::testing::Test {
protected:
    TMessagesStore Store;
    TAppRibbon Ribbon;
    TAppMessagesNotifier* Notifier = nullptr;
    QDateTime Now = T0;
    QList<qint64> Downloads;            // the "since" of each download started
    TAppMessageDownloadDoneProc Pending;
    QList<qint32> Windows;              // focus ids of the windows opened
    bool Modal = false;

    void SetUp() override
    {
        Notifier = TAppMessagesNotifier::Attach(Ribbon.AddTab(QStringLiteral("Pomoc"))->AddGroup(QStringLiteral("Pomoc")));
        Notifier->Clock = [this] { return Now; };
        Notifier->DownloadStarter = [this](IAppMessageServerPtr, const QByteArray&, const QString&, const QString&,
                                           qint64 since, IAppMessageCancelPtr, TAppMessageDownloadDoneProc done) {
            Downloads << since;
            Pending = done;
        };
        Notifier->OpenWindow = [this](const TAppMessageSettings& s, qint32 focus, const std::function<void()>&) {
            Windows << focus;
            // The window records the reading of the message it opens.
            if (focus != 0)
                TAppMessageRepository(s.Database(), s.Product).SetRead(focus, s.UserId, true);
        };
        Notifier->ModalWindowOpen = [this] { return Modal; };
    }
    // Finishes the running download with these messages (or an error).
    void Finish(const TAppMessages& messages, const QString& error = QString())
    {
        ASSERT_TRUE(Pending);
        TAppMessageDownload d;
        d.Since = Downloads.last();
        d.Revision = error.isEmpty() ? d.Since + 1 : d.Since;
        d.Messages = error.isEmpty() ? messages : TAppMessages();
        d.Error = error;
        auto done = std::move(Pending);
        Pending = nullptr;
        done(d);
    }
    // A store checked `hoursAgo` hours before T0.
    void CheckedBefore(int hoursAgo, const TAppMessages& messages = {SampleMessage(1, QStringLiteral("Poradnik"), 1)},
                       qint64 revision = 5)
    {
        Store.Repository->SetClock([hoursAgo] { return T0.addSecs(-3600 * hoursAgo); });
        Store.Apply(messages, revision);
        Store.Repository->SetClock(nullptr);
    }
};

TEST_F(MessagesNotifierTest, InertUntilStartedThenCaptionCountsUnread)
{
    EXPECT_EQ(Notifier->Button()->Caption(), QStringLiteral("Wiadomości"));
    Notifier->Button()->click();
    Notifier->CheckInBackground(true);
    EXPECT_TRUE(Windows.isEmpty());
    EXPECT_TRUE(Downloads.isEmpty());

    Store.Apply({SampleMessage(1, QStringLiteral("a"), 1), SampleMessage(2, QStringLiteral("b"), 2),
                 SampleMessage(3, QStringLiteral("c"), 3)});
    Notifier->Start(Store.Settings());
    EXPECT_EQ(Notifier->Unread(), 3);
    EXPECT_EQ(Notifier->Button()->Caption(), QStringLiteral("Wiadomości (3)"));
    EXPECT_TRUE(Notifier->CheckTimer()->isActive());
    EXPECT_EQ(Notifier->CheckTimer()->interval(), 3600000);
    Notifier->Button()->click();
    EXPECT_EQ(Windows, QList<qint32>{0});
}

TEST_F(MessagesNotifierTest, DownloadsOnlyFourHoursAfterTheLastCheck)
{
    CheckedBefore(3);
    Notifier->Start(Store.Settings());
    EXPECT_TRUE(Downloads.isEmpty());
    Now = T0.addSecs(59 * 60);
    Notifier->CheckTimer()->timeout({});
    EXPECT_TRUE(Downloads.isEmpty());
    Now = T0.addSecs(60 * 60);  // 4 hours after the check
    Notifier->CheckTimer()->timeout({});
    ASSERT_EQ(Downloads, QList<qint64>{5});
    EXPECT_TRUE(Notifier->Checking());
    Notifier->CheckTimer()->timeout({});  // one at a time
    EXPECT_EQ(Downloads.size(), 1);
    Finish({SampleMessage(2, QStringLiteral("Nowa"), 2)});
    EXPECT_FALSE(Notifier->Checking());
    EXPECT_EQ(Notifier->Unread(), 2);
}

TEST_F(MessagesNotifierTest, AnUnreachableServerIsAskedAgainOnlyAfterFourHours)
{
    Notifier->Start(Store.Settings());  // never checked: due at once
    ASSERT_EQ(Downloads.size(), 1);
    Finish({}, QStringLiteral("Brak połączenia."));
    EXPECT_EQ(Notifier->LastResult().Error, QStringLiteral("Brak połączenia."));
    for (int hour = 1; hour <= 3; ++hour) {
        Now = T0.addSecs(3600 * hour);
        Notifier->CheckTimer()->timeout({});
    }
    EXPECT_EQ(Downloads.size(), 1);
    Now = T0.addSecs(4 * 3600);
    Notifier->CheckTimer()->timeout({});
    EXPECT_EQ(Downloads.size(), 2);
}

TEST_F(MessagesNotifierTest, ImportantMessagesOpenOneAtATimeWhenNoModalWindowIsOpen)
{
    CheckedBefore(1, {SampleMessage(7, QStringLiteral("Pilne starsze"), 2, true),
                      SampleMessage(8, QStringLiteral("Pilne nowsze"), 3, true)});
    Modal = true;
    Notifier->Start(Store.Settings());
    EXPECT_EQ(Notifier->PendingImportant(), 7);
    EXPECT_TRUE(Notifier->ImportantTimer()->isActive());
    EXPECT_EQ(Notifier->ImportantTimer()->interval(), 2000);
    EXPECT_FALSE(Notifier->ShowImportantIfIdle());  // a dialog is open: it waits
    EXPECT_TRUE(Windows.isEmpty());

    Modal = false;
    EXPECT_TRUE(Notifier->ShowImportantIfIdle());
    EXPECT_EQ(Windows, QList<qint32>{7});
    EXPECT_EQ(Notifier->PendingImportant(), 0);
    EXPECT_FALSE(Notifier->ImportantTimer()->isActive());
    EXPECT_FALSE(Notifier->ShowImportantIfIdle());  // the younger one waits for the next check

    Now = T0.addSecs(5 * 3600);
    Notifier->CheckInBackground(false);
    Finish({});
    EXPECT_EQ(Notifier->PendingImportant(), 8);
    EXPECT_TRUE(Notifier->ShowImportantIfIdle());
    EXPECT_EQ(Windows, (QList<qint32>{7, 8}));
}

TEST_F(MessagesNotifierTest, TheShownListBelongsToTheUser)
{
    CheckedBefore(1, {SampleMessage(7, QStringLiteral("Pilne"), 2, true)});
    Notifier->Start(Store.Settings(1));
    ASSERT_TRUE(Notifier->ShowImportantIfIdle());
    Store.Repository->SetRead(7, 1, false);  // set back to unread

    Notifier->Start(Store.Settings(1));  // the same user again: not shown again
    EXPECT_EQ(Notifier->PendingImportant(), 0);
    Notifier->Start(Store.Settings(2));  // another user sees it
    EXPECT_EQ(Notifier->PendingImportant(), 7);
    Notifier->Start(Store.Settings(1));  // and after a switch back the list is new
    EXPECT_EQ(Notifier->PendingImportant(), 7);
}

TEST(MessagesNotifierAttachTest, NeedsARibbonGroup)
{
    try {
        TAppMessagesNotifier::Attach(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const EArgumentNullException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Wiadomości wymagają menedżera pasków i grupy wstążki."));
    }
}

// The check's result posted to the window thread while a long write lets
// events through (an approval with its progress window): stored then, it
// would join the write's transaction and be lost with "Przerwij". It waits
// for the end of the write, whichever way it was posted.
TEST_F(MessagesNotifierTest, AResultPostedDuringALongWriteIsStoredOnlyAfterIt)
{
    using TPost = std::function<void(std::function<void()>)>;
    const struct {
        const char* Name;
        TPost Post;
    } kinds[] = {
        {"zero-time single shot", [](std::function<void()> call) { QTimer::singleShot(0, qApp, call); }},
        {"queued call", [](std::function<void()> call) { QMetaObject::invokeMethod(qApp, call, Qt::QueuedConnection); }},
        {"queued call from a pool thread",
         [](std::function<void()> call) {
             QThreadPool::globalInstance()->start(
                 [call] { QMetaObject::invokeMethod(qApp, call, Qt::QueuedConnection); });
             QThreadPool::globalInstance()->waitForDone();
         }},
    };
    CheckedBefore(5);
    Notifier->Start(Store.Settings());
    ASSERT_EQ(Downloads.size(), 1);
    Finish({});
    const auto stored = [&] {
        return ReadInt(Store.Db->GetValue(QStringLiteral("SELECT COUNT(*) FROM wiadomosc")));
    };
    int id = 20;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.Name);
        const int before = stored();
        Now = Now.addSecs(5 * 3600);
        ++id;
        const TAppMessages arrived{SampleMessage(id, QStringLiteral("Nowa"), id - 10)};
        Notifier->DownloadStarter = [&](IAppMessageServerPtr, const QByteArray&, const QString&, const QString&,
                                        qint64 since, IAppMessageCancelPtr, TAppMessageDownloadDoneProc done) {
            TAppMessageDownload d;
            d.Since = since;
            d.Revision = since + 1;
            d.Messages = arrived;
            kind.Post([done, d] { done(d); });
        };
        {
            TAppProgress progress(nullptr, QStringLiteral("Zatwierdzanie listy płac LP/1/2025"), true);
            Store.Db->StartTransaction();
            Notifier->CheckInBackground(true);
            progress.Step(4, 4);  // the last person: events pass
            EXPECT_TRUE(Notifier->Checking());
            EXPECT_EQ(stored(), before);
            // "Przerwij": the write is rolled back.
            Store.Db->Rollback();
        }
        ASSERT_TRUE(WaitUntil([&] { return !Notifier->Checking(); }));
        EXPECT_EQ(stored(), before + 1);
        EXPECT_TRUE(Notifier->LastResult().Error.isEmpty());
        EXPECT_EQ(Notifier->LastResult().Applied.Added, 1);
    }
}

}  // namespace
