// The messages window under the offscreen platform: which message opens,
// the read state recorded on opening and set back, the typing delay of the
// search, links that only the user's own programs open, printing, the page
// file, the empty store and a download that fails.
#include "messages/windows/uAppMessagesForm.h"
#include "tests/messages_windows/MessagesWindowSupport.h"

#include "tests/common/FileFaults.h"
#include "tests/common/FileWriteFaults.h"
#include "tests/common/TestLog.h"
#include "ui/uAppDateRange.h"
#include "ui/uAppGridView.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

namespace {

// Tests that drive a real message form over a fresh store per test and compare what it shows with
// what the repository holds. The fixture fills the store and builds forms whose printing and link
// opening are replaced by a counter and a list. Opening a message writes its read state to the
// store, so the order in which messages are opened decides the unread counts and filtered lists
// expected later. Searches and downloads finish through the event loop, which a test has to run
// before it checks their outcome.
class MessagesWindowTest : public ::testing::Test {
protected:
    TMessagesStore Store;

    void SetUp() override
    {
        // Ids rise with the dates, so 3 is the newest. Only message 2 is important and carries a
        // link, and its title has the Polish letter that the search test types without its accent.
        Store.Apply({SampleMessage(1, QStringLiteral("Stary poradnik"), 1),
                     SampleMessage(2, QStringLiteral("Zmiany w składkach"), 5, true,
                                   QStringLiteral("Zobacz [stronę](https://example.com/Skladki) albo napisz.")),
                     SampleMessage(3, QStringLiteral("Nowy komunikat"), 9)});
    }
    std::unique_ptr<TfrmAppMessages> Open(qint32 focusId = 0)
    {
        // The constructor already opens a message and records it as read, before the hooks below
        // are set. The hooks capture the fixture, so a form must not outlive the test body.
        auto form = std::make_unique<TfrmAppMessages>(nullptr, Store.Settings(), focusId);
        form->PrintPage = [this](QTextBrowser*) { ++Printed; };
        form->OpenExternal = [this](const QUrl& url) { Opened << url.toString(); };
        return form;
    }
    // Returns ids in the form's own order, so comparisons check the sorting as well as the
    // content.
    QList<qint32> Ids(const TfrmAppMessages& form)
    {
        QList<qint32> ids;
        for (const TAppMessage& m : form.Messages())
            ids << m.Id;
        return ids;
    }
    int Printed = 0;
    QStringList Opened;
};

TEST_F(MessagesWindowTest, OpensTheWantedOrTheNewestMessageAndRecordsReading)
{
    int changed = 0;
    auto form = Open(2);
    EXPECT_EQ(form->Current().Id, 2);
    EXPECT_TRUE(form->Current().Read);
    EXPECT_TRUE(form->Html().contains(QStringLiteral("Zmiany w składkach")));
    EXPECT_TRUE(form->Html().contains(QStringLiteral("  ·  Ważna")));
    // Three messages less the one opened by the constructor leaves two unread.
    EXPECT_EQ(Store.Repository->UnreadCount(1), 2);
    EXPECT_EQ(form->UnreadButton()->isEnabled(), true);

    // Attached after the first open, so the count starts from zero with message 1.
    form->OnChanged = [&] { ++changed; };
    form->OpenMessage(1);
    EXPECT_EQ(changed, 1);
    // Column 5 holds the read state. Message 3 in row 0 was never opened, while message 1 in row 2
    // was opened just above.
    EXPECT_EQ(GetGridValue(form->View(), 0 /* newest first: 3, 2, 1 */, 5).toString(), QStringLiteral("Nowa"));
    EXPECT_EQ(GetGridValue(form->View(), 2, 5).toString(), QStringLiteral("Przeczytana"));
    form->OpenMessage(1);  // read already: nothing to tell
    EXPECT_EQ(changed, 1);

    form->MarkUnread();
    EXPECT_EQ(changed, 2);
    EXPECT_FALSE(form->Current().Read);
    EXPECT_EQ(GetGridValue(form->View(), 2, 5).toString(), QStringLiteral("Nowa"));
    EXPECT_FALSE(form->UnreadButton()->isEnabled());
    // Message 2 stays read, 1 was set back and 3 was never opened: two unread again.
    EXPECT_EQ(Store.Repository->UnreadCount(1), 2);

    // A focus id the list does not hold: the newest message opens.
    EXPECT_EQ(Open(999)->Current().Id, 3);
    // Another user reads for himself.
    EXPECT_EQ(Store.Repository->UnreadCount(2), 3);
}

TEST_F(MessagesWindowTest, UnreadOnlyKeepsTheOpenedMessageUntilTheNextReload)
{
    auto form = Open();
    // Opening without a focus id read message 3, so the filter leaves 2 and 1, and the reload
    // opens 2 in turn.
    form->UnreadOnlyCheck()->setChecked(true);  // reloads at once: 3 is read by now
    EXPECT_EQ(Ids(*form), (QList<qint32>{2, 1}));
    EXPECT_EQ(form->Current().Id, 2);
    EXPECT_EQ(Ids(*form), (QList<qint32>{2, 1}));  // opened, still listed
    // Reading 2 did not remove its row; this fresh query does, because 2 is now stored as read.
    form->LoadList(0);
    EXPECT_EQ(Ids(*form), (QList<qint32>{1}));
    EXPECT_EQ(form->Filter().UnreadOnly, true);
}

TEST_F(MessagesWindowTest, SearchWaitsForTheTypingToStopOrForEnter)
{
    auto form = Open();
    form->show();
    QTest::keyClicks(form->SearchEdit(), QStringLiteral("  skladk "));
    EXPECT_TRUE(form->SearchTimer()->isActive());
    EXPECT_EQ(Ids(*form).size(), 3);  // not yet
    // The filter follows the edit at once, with outer spaces trimmed; only the list waits for the
    // timer.
    EXPECT_EQ(form->Filter().Query, QStringLiteral("skladk"));  // found accent-folded
    // The timer can fire only while events are processed. Message 2 is then the single match.
    ASSERT_TRUE(WaitUntil([&] { return Ids(*form).size() == 1; }));
    EXPECT_FALSE(form->SearchTimer()->isActive());

    form->SearchEdit()->clear();
    // The full list is put back by hand, so the Enter case starts from three rows without waiting
    // for the delay.
    form->SearchTimer()->stop();
    form->LoadList(0);
    QTest::keyClicks(form->SearchEdit(), QStringLiteral("komunikat"));
    QTest::keyClick(form->SearchEdit(), Qt::Key_Return);
    // No wait comes before this check: Enter must have searched at once and stopped the timer.
    EXPECT_EQ(Ids(*form), QList<qint32>{3});
    EXPECT_FALSE(form->SearchTimer()->isActive());
    EXPECT_TRUE(form->isVisible());  // Enter does not end the dialog
}

TEST_F(MessagesWindowTest, OnlyWebAndMailLinksLeaveTheWindow)
{
    // The scheme is compared whole and without regard to case: "HTTPS" passes, "httpx" does not,
    // and a bare "#naglowek" has no scheme at all.
    const struct {
        const char* Address;
        bool External;
    } cases[] = {{"http://a.pl", true}, {"HTTPS://Example.com/Skladki", true}, {"MailTo:biuro@qir.pl", true},
                 {"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"#naglowek", false},
                 {"ftp://a.pl", false}, {"httpx://a.pl", false}};
    for (const auto& c : cases)
        EXPECT_EQ(TfrmAppMessages::IsExternalAddress(QString::fromLatin1(c.Address)), c.External) << c.Address;

    auto form = Open(2);
    form->show();
    ASSERT_NE(form->Browser(), nullptr);
    EXPECT_FALSE(form->Browser()->openLinks());
    EXPECT_FALSE(form->Browser()->openExternalLinks());
    const QString before = form->Browser()->toPlainText();
    // Emitting the signal stands in for a click. QUrl lowercases the scheme and host but keeps the
    // case of the path, hence the address expected below.
    emit form->Browser()->anchorClicked(QUrl(QStringLiteral("HTTPS://Example.com/Skladki")));
    emit form->Browser()->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_EQ(Opened, QStringList{QStringLiteral("https://example.com/Skladki")});
    EXPECT_EQ(form->Browser()->toPlainText(), before);
}

TEST_F(MessagesWindowTest, PrintsOnlyAShownPageAndKeepsItsOwnPageFile)
{
    auto form = Open();
    // The form has not been shown yet, so printing is refused with an error in the status line and
    // the hook is not called.
    form->Print();
    EXPECT_EQ(Printed, 0);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wiadomość jeszcze się wczytuje - spróbuj za chwilę."));
    EXPECT_TRUE(form->StatusIsError());

    form->show();
    form->Print();
    EXPECT_EQ(Printed, 1);
    const QString file = form->TempFile();
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("Qir-wiadomosc-{")));
    QFile page(file);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray bytes = page.readAll();
    // The file starts with the UTF-8 byte order mark.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(QString::fromUtf8(bytes).contains(QStringLiteral("Nowy komunikat")));
    // Closed before the form goes, because Windows does not delete a file that is still held open
    // this way.
    page.close();
    // Destroying the form removes its page file.
    form.reset();
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(MessagesWindowTest, APageFileThatCannotBeWrittenKeepsTheLastWholePageAndIsLogged)
{
    auto form = Open(3);
    form->show();
    const QString file = form->TempFile();
    const QByteArray shown = TestFiles::ReadBytes(file);
    ASSERT_TRUE(QString::fromUtf8(shown).contains(QStringLiteral("Nowy komunikat")));
    // The shared temporary folder holds others' files too: only the page's own count.
    const auto pageFiles = [&file] {
        // The wildcards on both sides and the hidden flag also catch a leftover whose name merely
        // contains the page's name.
        return QDir(QFileInfo(file).absolutePath())
            .entryList({QStringLiteral("*") + QFileInfo(file).fileName() + QStringLiteral("*")},
                       QDir::Files | QDir::Hidden);
    };
    {
        // The disk fills up while the next page is written.
        const TestFiles::TWriteFault disk(
            [file](const QString& path) { return path.contains(QFileInfo(file).fileName()); }, 100);
        // Opened inside the block so that the fault covers this write and is gone before the next
        // one.
        form->OpenMessage(2);
    }
    // The window shows the page from memory; the file holds the last whole page.
    EXPECT_TRUE(form->Browser()->toPlainText().contains(QStringLiteral("Zmiany w składkach")));
    EXPECT_EQ(TestFiles::ReadBytes(file), shown);
    // Exactly one name means the failed write left no partial file beside the page.
    EXPECT_EQ(pageFiles(), QStringList{QFileInfo(file).fileName()});
    EXPECT_TRUE(QString::fromUtf8(TestFiles::ReadBytes(TestMainLogFile()))
                    .contains(QStringLiteral("Wiadomości: Nie zapisano strony wiadomości do pliku „%1”: na dysku zabrakło "
                                             "miejsca.")
                                  .arg(QDir::toNativeSeparators(file))));
    // A failed write does not stop later ones: the next message replaces the page in the same
    // file.
    form->OpenMessage(1);
    EXPECT_TRUE(QString::fromUtf8(TestFiles::ReadBytes(file)).contains(QStringLiteral("Stary poradnik")));
}

TEST(MessagesWindowEmptyTest, AnEmptyStoreSaysHowMessagesCome)
{
    TMessagesStore store;
    TfrmAppMessages form(nullptr, store.Settings(), 0);
    // Id 0 stands for no message, which also keeps printing and marking as unread disabled below.
    EXPECT_EQ(form.Current().Id, 0);
    EXPECT_TRUE(form.Html().contains(QStringLiteral("Nie ma jeszcze wiadomości. Program pobiera je z serwera Qir przy "
                                                    "uruchomieniu i co kilka godzin - albo kliknij „Pobierz teraz”.")));
    EXPECT_EQ(form.StatusText(),
              QStringLiteral("Wiadomości: 0, nieprzeczytane: 0. Ostatnie pobieranie z serwera Qir: jeszcze nie pobierano."));
    EXPECT_FALSE(form.PrintButton()->isEnabled());
    EXPECT_FALSE(form.UnreadButton()->isEnabled());
}

// A server that refuses every request.
class TDownServer : public IAppMessageServer {
public:
    QString Messages(const QString&, const QString&, qint64) override
    {
        // Throwing on each call makes the download end in an error whatever it asks for.
        throw EAppMessageError(QStringLiteral("Serwer wiadomości nie odpowiada."));
    }
};

TEST_F(MessagesWindowTest, AFailedDownloadIsReportedAndChangesNothing)
{
    TAppMessageSettings settings = Store.Settings();
    // The store's settings carry no server, so the test supplies one.
    settings.Server = std::make_shared<TDownServer>();
    TfrmAppMessages form(nullptr, settings, 0);
    form.StartDownload();
    // Still true right after the start, as the outcome arrives later through the event loop. The
    // button stays disabled until then.
    EXPECT_TRUE(form.Downloading());
    EXPECT_FALSE(form.DownloadButton()->isEnabled());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Pobieranie wiadomości z serwera Qir..."));
    ASSERT_TRUE(WaitUntil([&] { return !form.Downloading(); }));
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Nie pobrano wiadomości: ")));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_TRUE(form.DownloadButton()->isEnabled());
    // The three messages from the setup are still there.
    EXPECT_EQ(Store.Repository->Count(), 3);
}

TEST(MessagesWindowOpenTest, WithoutADatabaseTheWindowIsNotMade)
{
    // No connection is set, which is the condition under test.
    TAppMessageSettings settings;
    settings.Product = QStringLiteral("QIR_PELVO");
    try {
        // The constructor itself must throw; the next line is reached only if it did not.
        TfrmAppMessages form(nullptr, settings, 0);
        ADD_FAILURE() << "no error";
    } catch (const EAppMessageError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Wiadomości wymagają połączenia z bazą danych programu (SQL Server albo SQLite)."));
    }
}

}  // namespace

namespace {

// For a look at the window on a display (xvfb-run, a screenshot of the
// root window): PELVO_LOOK=1 keeps it open for a few seconds.
TEST_F(MessagesWindowTest, StaysOpenForALook)
{
    // Skipping returns from the test here, so an ordinary run opens no window and does not wait.
    if (qEnvironmentVariable("PELVO_LOOK") != QLatin1String("1"))
        GTEST_SKIP() << "PELVO_LOOK=1";
    // Day 20 makes this the newest message, and its text exercises a heading, bold type, a link
    // and a table.
    Store.Apply({SampleMessage(4, QStringLiteral("Nowe stawki składek od 1 kwietnia"), 20, true,
                               QStringLiteral("# Co się zmienia\n\nOd **1 kwietnia** obowiązują nowe stawki. "
                                              "Szczegóły na [stronie ZUS](https://www.zus.pl).\n\n"
                                              "| Składka | Stawka |\n|---|---:|\n| emerytalna | 19,52% |\n| rentowa | 8,00% |"))},
                20);
    auto form = Open(4);
    form->move(0, 0);
    form->show();
    // Waits while processing events, so the window paints and responds; a plain sleep would leave
    // it frozen.
    QTest::qWait(4000);
}

}  // namespace
