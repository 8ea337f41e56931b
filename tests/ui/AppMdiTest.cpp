// The host of the module windows: one window per key, the tab's look (no
// header, no Cancel, the status in the main window's status bar), closing
// and freeing, undocking and docking back, and the windows that refuse to
// close.
#include "AppSampleForm.h"

#include "base/uException.h"
#include "ui/uAppDialog.h"
#include "ui/uAppMdi.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives the static TAppMdi with real widgets: a test opens windows by key, then clicks, closes,
// undocks or docks them and compares the registered keys, the tabs and the status panel. Nearly
// every test calls ShowMain first, because until the main window is visible Open runs the window
// as a modal dialog instead of adding a tab. TAppMdi and several counters are static, so the
// fixture sets the host up and dismantles it around each test. Windows may go through deferred
// deletion, so tests watch them with QPointer and call FreeDeferred before expecting null.
QString S(const char16_t* s) { return QString::fromUtf16(s); }

// A sample window that can refuse to close and counts the questions.
class TfrmRefusing : public TfrmAppSample {
public:
    using TfrmAppSample::TfrmAppSample;
    bool Refuse = false;
    int Asked = 0;
    // Of every window, also of those freed by the close that asked them.
    inline static int AskedOfAll = 0;

protected:
    // Counts before deciding, so a refused close is counted as well. Refusing means ignoring the
    // event and leaving the base handler out, so the form never starts to close.
    void closeEvent(QCloseEvent* e) override
    {
        ++Asked;
        ++AskedOfAll;
        if (Refuse)
            e->ignore();
        else
            TfrmAppSample::closeEvent(e);
    }
};

// Compares captions after StripAccelerator, so callers pass the plain text. The first match wins,
// and null comes back when no button of the form has the caption.
QPushButton* FooterButton(QWidget* form, const QString& caption)
{
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (StripAccelerator(b->text()) == caption)
            return b;
    return nullptr;
}

// A control placed in the app's layout is hidden through its layout item, so that item decides;
// the widget's own flag counts only when it has no item.
bool ItemShown(QWidget* control)
{
    TAppLayoutItem* item = LayoutItemOf(control);
    return !(item ? item->isHidden() : control->isHidden());
}

// A deleteLater is only a posted event, which processEvents called outside an event loop may leave
// queued. The null receiver delivers the pending deletions of all objects at once.
void FreeDeferred() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class AppMdiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeAppUi();
        SetWindowScale(100, false);
        Main = std::make_unique<QMainWindow>();
        Main->setStatusBar(new QStatusBar(Main.get()));
        Host = TAppMdi::Initialize(Main.get());
        // The main window takes ownership of the host here, so resetting Main also destroys Host.
        Main->setCentralWidget(Host);
        TAppMdi::OnChanged() = [this] { ++Changes; };
        Main->resize(1000, 700);
    }
    void TearDown() override
    {
        // Goes first because the hook refers to the fixture, or to locals of a test that has
        // already returned when the test installed its own. Freeing the windows below must not
        // call into it.
        TAppMdi::OnChanged() = nullptr;
        TAppMdi::FreeAll();
        // Carries out deletions still queued, so that no window outlives Finalize or the main
        // window.
        FreeDeferred();
        TAppMdi::Finalize();
        Main.reset();
    }
    void ShowMain()
    {
        Main->show();
        QCoreApplication::processEvents();
    }
    // The cast is unchecked: asking for a key that is already open needs the same T it was opened
    // with. When made is given, it counts the runs of the factory, which shows whether a window
    // was created or an existing one returned. A null from TAppMdi::Open stays null.
    template <typename T = TfrmRefusing>
    T* Open(const QString& key, int* made = nullptr)
    {
        return static_cast<T*>(TAppMdi::Open(key, [made] {
            if (made)
                ++*made;
            return new T();
        }));
    }

    std::unique_ptr<QMainWindow> Main;
    QTabWidget* Host = nullptr;
    int Changes = 0;
};

TEST_F(AppMdiTest, BeforeTheMainWindowIsShownAWindowOpensModally)
{
    EXPECT_FALSE(TAppMdi::IsActive());
    bool wasModal = false;
    // Has to be queued before Open, which does not return until the modal dialog ends. The timer
    // fires inside the dialog's own event loop and rejects it; without that the test would hang.
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            wasModal = true;
            d->reject();
        }
    });
    EXPECT_EQ(Open(QStringLiteral("A")), nullptr);
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(TAppMdi::RegisteredCount(), 0);
}

TEST_F(AppMdiTest, OneWindowPerKeyShownAsATab)
{
    ShowMain();
    ASSERT_TRUE(TAppMdi::IsActive());
    int made = 0;
    TfrmRefusing* a = Open(QStringLiteral("LISTA"), &made);
    ASSERT_TRUE(a);
    EXPECT_EQ(Open(QStringLiteral("LISTA"), &made), a);
    // Still 1 after two calls to Open: the second found the key and never ran the factory.
    EXPECT_EQ(made, 1);
    TfrmRefusing* b = Open(QStringLiteral("INNA"), &made);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(TAppMdi::Keys(), (QStringList{QStringLiteral("LISTA"), QStringLiteral("INNA")}));
    EXPECT_EQ(TAppMdi::ChildCount(), 2);
    EXPECT_EQ(TAppMdi::ActiveForm(), b);
    // The second opening of an open key brings its window forward.
    Open(QStringLiteral("LISTA"));
    EXPECT_EQ(TAppMdi::ActiveForm(), a);

    // As a tab: no header, no logo, no Cancel; the OK button stays.
    EXPECT_TRUE(a->Header()->isHidden());
    EXPECT_TRUE(TAppMdi::IsTab(a));
    EXPECT_FALSE(ItemShown(FooterButton(a, QStringLiteral("Zamknij"))));
    EXPECT_TRUE(ItemShown(FooterButton(a, QStringLiteral("Zapisz"))));
    // The tab carries the title alone, while WindowCaption adds the subtitle after a dash.
    EXPECT_EQ(Host->tabText(Host->indexOf(a)), S(u"Rachunki do umów"));
    EXPECT_EQ(TAppMdi::WindowCaption(a), S(u"Rachunki do umów - Lista płac - styczeń 2025"));
}

TEST_F(AppMdiTest, ClosingATabFreesItsWindowAndKey)
{
    ShowMain();
    QPointer<TfrmRefusing> a = Open(QStringLiteral("A"));
    QPointer<TfrmRefusing> b = Open(QStringLiteral("B"));
    // Taken after both windows are open, so only a change reported by the closing can raise the
    // count.
    const int before = Changes;
    // The button that would end a dialog closes the tab.
    QTest::mouseClick(FooterButton(a, QStringLiteral("Zapisz")), Qt::LeftButton);
    // The key must be free as soon as the click returns, before the deferred deletion of the
    // window has run.
    EXPECT_EQ(TAppMdi::Find(QStringLiteral("A")), nullptr);
    EXPECT_GT(Changes, before);
    FreeDeferred();
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(TAppMdi::ChildCount(), 1);

    // The tab's close button asks the window: a refusal keeps it.
    b->Refuse = true;
    EXPECT_FALSE(TAppMdi::CloseTab(Host->indexOf(b)));
    EXPECT_EQ(b->Asked, 1);
    EXPECT_EQ(TAppMdi::Find(QStringLiteral("B")), b.data());
    // Escape asks as the close button does.
    QTest::keyClick(b->Body(), Qt::Key_Escape);
    EXPECT_EQ(b->Asked, 2);
    EXPECT_TRUE(TAppMdi::IsTab(b));
    b->Refuse = false;
    EXPECT_TRUE(TAppMdi::CloseTab(Host->indexOf(b)));
    FreeDeferred();
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(TAppMdi::ChildCount(), 0);
    EXPECT_EQ(TAppMdi::RegisteredCount(), 0);
}

TEST_F(AppMdiTest, CloseAllAsksEveryWindowAndKeepsTheOnesThatRefuse)
{
    ShowMain();
    QPointer<TfrmRefusing> a = Open(QStringLiteral("A"));
    QPointer<TfrmRefusing> b = Open(QStringLiteral("B"));
    QPointer<TfrmRefusing> c = Open(QStringLiteral("C"));
    ASSERT_TRUE(TAppMdi::Undock(c));
    b->Refuse = true;
    // The counter is static and keeps what earlier tests added.
    TfrmRefusing::AskedOfAll = 0;
    EXPECT_FALSE(TAppMdi::CloseAll());
    // A, B and C make 3: the refusal of B does not stop the round before C is asked.
    EXPECT_EQ(TfrmRefusing::AskedOfAll, 3);
    FreeDeferred();
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(c.isNull());  // undocked windows are asked too
    EXPECT_EQ(TAppMdi::Keys(), QStringList{QStringLiteral("B")});

    // Freeing asks nobody.
    TAppMdi::FreeAll();
    FreeDeferred();
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(TAppMdi::RegisteredCount(), 0);
    // With no window left there is nobody to refuse, so the answer is true.
    EXPECT_TRUE(TAppMdi::CloseAll());
}

// What the clerk sees while "Zakończ" closes the windows: each window is
// asked under the plain cursor (a question is read, not waited for), the
// hourglass stays while the windows that agreed let go of their data (their
// deletion, where lists store their layouts), and it is gone afterwards,
// also when a window refused.
class TfrmNotingCursor : public TfrmRefusing {
public:
    using TfrmRefusing::TfrmRefusing;
    // overrideCursor is null while no override is set, so the shape is read only after that check.
    static bool Waiting() { return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor; }
    // Static so that the entries written by destructors survive their windows.
    inline static QStringList Seen;
    // The title can still be read here, because the QWidget part is destroyed only after this
    // body.
    ~TfrmNotingCursor() override { Seen << windowTitle() + (Waiting() ? QStringLiteral(" freed waiting") : QStringLiteral(" freed")); }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        Seen << windowTitle() + (Waiting() ? QStringLiteral(" asked waiting") : QStringLiteral(" asked"));
        TfrmRefusing::closeEvent(e);
    }
};

TEST_F(AppMdiTest, CloseAllShowsTheWaitWhileTheWindowsGo)
{
    ShowMain();
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "one refuses" : "all agree");
        TfrmNotingCursor::Seen.clear();
        QPointer<TfrmNotingCursor> a = Open<TfrmNotingCursor>(QStringLiteral("A"));
        QPointer<TfrmNotingCursor> b = Open<TfrmNotingCursor>(QStringLiteral("B"));
        a->setWindowTitle(QStringLiteral("A"));
        b->setWindowTitle(QStringLiteral("B"));
        b->Refuse = refuse;
        EXPECT_EQ(TAppMdi::CloseAll(), !refuse);
        FreeDeferred();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The order shows that all windows are asked before the first is freed. "A freed waiting"
        // also shows that the deletion happens inside CloseAll: left to FreeDeferred, it would run
        // with the cursor already restored and read "A freed".
        const QString expected = refuse ? QStringLiteral("A asked, B asked, A freed waiting")
                                        : QStringLiteral("A asked, B asked, A freed waiting, B freed waiting");
        EXPECT_EQ(TfrmNotingCursor::Seen.join(QStringLiteral(", ")).toStdString(), expected.toStdString());
        EXPECT_EQ(a.isNull(), true);
        EXPECT_EQ(b.isNull(), !refuse);
        // After a refusal B is still open under its key, and it would be found again instead of a
        // new window being made.
        TAppMdi::FreeAll();
        FreeDeferred();
    }
}

TEST_F(AppMdiTest, AnUndockedWindowGoesBackAsATabWithItsButton)
{
    ShowMain();
    TfrmRefusing* a = Open(QStringLiteral("A"));
    // Set while the window is a tab and read again at the end, so the status has to survive
    // undocking and docking.
    a->SetStatus(QStringLiteral("Wczytano listę."));
    EXPECT_FALSE(TAppMdi::Dock(a));  // a tab already
    ASSERT_TRUE(TAppMdi::UndockActive());
    EXPECT_TRUE(a->isWindow());
    EXPECT_TRUE(TAppMdi::IsUndocked(a));
    EXPECT_EQ(TAppMdi::ChildCount(), 0);
    EXPECT_EQ(TAppMdi::RegisteredCount(), 1);
    EXPECT_FALSE(TAppMdi::Undock(a));
    EXPECT_FALSE(a->Header()->isHidden());
    TAppMdiLink* link = TAppMdiLink::Find(a);
    ASSERT_TRUE(link->DockButton());
    EXPECT_TRUE(ItemShown(link->DockButton()));
    EXPECT_EQ(link->DockButton()->text(), S(u"Przypnij do okna głównego"));
    EXPECT_TRUE(a->Footer()->isVisibleTo(a));
    // One screen: centred on the main window's screen, 40 pixels right and down.
    const QRect wa = Main->screen()->availableGeometry();
    // For example, with an available area 1920 wide starting at 0 and a window 800 wide, x is 0 +
    // 560 + 40 = 600.
    EXPECT_EQ(a->x(), wa.left() + (wa.width() - a->width()) / 2 + 40);

    // Opening its key again brings it forward without docking it.
    EXPECT_EQ(Open(QStringLiteral("A")), a);
    EXPECT_TRUE(TAppMdi::IsUndocked(a));

    // The dock button docks it once the click has been handled.
    QTest::mouseClick(link->DockButton(), Qt::LeftButton);
    EXPECT_TRUE(TAppMdi::IsUndocked(a));
    // The click only queued the docking, so the window is still undocked until the events are
    // processed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(TAppMdi::IsTab(a));
    EXPECT_TRUE(a->Header()->isHidden());
    EXPECT_FALSE(ItemShown(link->DockButton()));
    EXPECT_EQ(TAppMdi::ChildCount(), 1);
    EXPECT_EQ(TAppMdi::StatusPanel()->text(), S(u"Wczytano listę."));
}

TEST_F(AppMdiTest, TheActiveTabsStatusShowsInTheMainWindowsStatusBar)
{
    ShowMain();
    TfrmRefusing* a = Open(QStringLiteral("A"));
    a->SetStatus(QStringLiteral("Nie zapisano listy."), true);
    QLabel* panel = TAppMdi::StatusPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->text(), S(u"Nie zapisano listy."));
    EXPECT_EQ(panel->palette().color(QPalette::WindowText), ErrorTextColor());
    // A window that is not code-built shows no status.
    TAppMdi::Open(QStringLiteral("ZWYKLE"), [] { return new QDialog(); });
    EXPECT_TRUE(panel->text().isEmpty());
    // Switching tabs through the host itself is enough to bring back the status of the window,
    // which kept it meanwhile.
    Host->setCurrentWidget(a);
    EXPECT_EQ(panel->text(), S(u"Nie zapisano listy."));
    a->SetStatus(QStringLiteral("Zapisano."), false);
    EXPECT_EQ(panel->text(), S(u"Zapisano."));
    EXPECT_NE(panel->palette().color(QPalette::WindowText), ErrorTextColor());
}

TEST_F(AppMdiTest, ALongStatusInTheStatusBarOpensWholeOnAClick)
{
    Main->resize(1280, 800);
    ShowMain();
    TfrmRefusing* a = Open(QStringLiteral("A"));
    const QString whole = QStringLiteral(
        "Nie utworzono przelewu (Wynagrodzenie, Anna Nowak): Wybierz aktywny rachunek bankowy firmy w oknie "
        "„Rachunki firmy” (zakładka Firma) albo dodaj go tam, a potem utwórz przelewy jeszcze raz. Rachunek "
        "dłużnika, wierzyciela i urzędu skarbowego nie zmienia się.");
    QStringList shown;
    // Stands in for the user: it records the message and ends the dialog at once, so the click on
    // the panel can return.
    SetAppDialogShownHook([&](TfrmAppDialog* d) {
        shown << d->MessageLabel()->text();
        d->done(mrOk);
    });
    // The whole text must open for an error and for an ordinary status alike.
    for (const bool error : {true, false}) {
        shown.clear();
        a->SetStatus(whole, error);
        QCoreApplication::processEvents();
        QLabel* panel = TAppMdi::StatusPanel();
        ASSERT_TRUE(panel);
        // Measured in the panel's own font. If the text fitted, the click would rightly open
        // nothing and the next check would fail for the wrong reason.
        ASSERT_GT(panel->fontMetrics().horizontalAdvance(whole), panel->width()) << "the test needs a cut text";
        QTest::mouseClick(panel, Qt::LeftButton);
        EXPECT_EQ(shown, QStringList{whole});
        // A status that fits opens nothing.
        shown.clear();
        a->SetStatus(QStringLiteral("Zapisano."), false);
        QCoreApplication::processEvents();
        QTest::mouseClick(panel, Qt::LeftButton);
        EXPECT_TRUE(shown.isEmpty());
    }
    // The hook holds a reference to the local list, which ends with this test.
    SetAppDialogShownHook(nullptr);
}

TEST_F(AppMdiTest, TabHintsJoinTitleAndSubtitle)
{
    struct Row {
        const char16_t* Title;
        const char16_t* Subtitle;
        const char16_t* Hint;
    };
    // The dash appears only when both parts are present; a single part stands alone and two empty
    // ones give an empty caption.
    const Row rows[] = {
        {u"Listy płac", u"Alfa", u"Listy płac - Alfa"},
        {u"", u"Alfa", u"Alfa"},
        {u"Listy płac", u"", u"Listy płac"},
        {u"", u"", u""},
    };
    for (const Row& r : rows) {
        // The form is never opened or registered: the caption is read from its labels alone.
        TfrmAppSample form;
        form.TitleLabel()->setText(S(r.Title));
        form.SubtitleLabel()->setText(S(r.Subtitle));
        EXPECT_EQ(TAppMdi::WindowCaption(&form), S(r.Hint));
    }
    EXPECT_TRUE(TAppMdi::WindowCaption(nullptr).isEmpty());
}

TEST_F(AppMdiTest, FailuresOfTheFactoryAndOfTheTabLeaveNothingRegistered)
{
    ShowMain();
    EXPECT_THROW(TAppMdi::Open(QStringLiteral("A"), []() -> QWidget* { throw Exception(QStringLiteral("Błąd.")); }),
                 Exception);
    // Uses key A again, so it also shows that the exception above left nothing behind under that
    // key.
    EXPECT_EQ(TAppMdi::Open(QStringLiteral("A"), [] { return nullptr; }), nullptr);
    EXPECT_EQ(TAppMdi::RegisteredCount(), 0);

    // A failure while the window becomes a tab frees the window.
    bool fail = true;
    TAppMdi::OnChanged() = [&] {
        if (fail) {
            fail = false;
            throw Exception(QStringLiteral("Błąd zakładki."));
        }
    };
    QPointer<QWidget> made;
    EXPECT_THROW(TAppMdi::Open(QStringLiteral("B"),
                               [&] {
                                   made = new TfrmAppSample();
                                   return made.data();
                               }),
                 Exception);
    // No FreeDeferred comes before this check: the window must be gone by the time the exception
    // leaves Open.
    EXPECT_TRUE(made.isNull());
    EXPECT_EQ(TAppMdi::RegisteredCount(), 0);

    // An older window cannot remove a newer one's key.
    TfrmAppSample older;
    TfrmAppSample newer;
    TAppMdi::Register(QStringLiteral("K"), &older);
    TAppMdi::Register(QStringLiteral("K"), &newer);
    // K belongs to the newer window since the second Register, so this call must change nothing.
    TAppMdi::Unregister(QStringLiteral("K"), &older);
    EXPECT_EQ(TAppMdi::Find(QStringLiteral("K")), &newer);
    // Both forms live on the stack, so the key has to be released before TearDown calls FreeAll.
    TAppMdi::Unregister(QStringLiteral("K"), &newer);
    EXPECT_EQ(TAppMdi::RegisteredCount(), 0);
}

}  // namespace
