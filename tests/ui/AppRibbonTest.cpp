// The ribbon: captions of large buttons, groups that give way to a narrow
// window (small buttons, then folded groups), hidden tabs, the collapsed
// ribbon, commands that fail, and the window scale.
#include "base/uException.h"
#include "ui/uAppCommand.h"
#include "ui/uAppRibbon.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

QString S(const char16_t* s) { return QString::fromUtf16(s); }

// A one-letter word is kept with the word after it. "Umowy o pracę" has 7 letters on its longer
// line with either break, so only that rule picks "Umowy" / "o pracę". "ZUS i PIT płatnika" may
// break into 3 and 14 characters or 9 and 8, and takes the evener pair. In "a b c d e f" every
// break would follow a one-letter word, so the caption stays on one line.
TEST(AppRibbon, LargeCaptionsBreakAtTheMiddleButNeverAfterAOneLetterWord)
{
    struct Row {
        const char16_t* Caption;
        QStringList Lines;
    };
    const Row rows[] = {
        {u"Osoby", {S(u"Osoby")}},
        {u"PPK", {S(u"PPK")}},
        {u"Zmień hasło", {S(u"Zmień"), S(u"hasło")}},
        {u"Umowy o pracę", {S(u"Umowy"), S(u"o pracę")}},
        {u"ZUS i PIT płatnika", {S(u"ZUS i PIT"), S(u"płatnika")}},
        {u"Połączenia z bazą", {S(u"Połączenia"), S(u"z bazą")}},
        {u"Nagrody jubileuszowe", {S(u"Nagrody"), S(u"jubileuszowe")}},
        {u"Nieobecności", {S(u"Nieobecności")}},
        {u"a b c d e f", {S(u"a b c d e f")}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(TAppRibbonButton::LargeCaptionLines(S(r.Caption)), r.Lines) << S(r.Caption).toStdString();
}

// Each test gets a new window with six commands in the left group and four in the right. The
// commands only append their captions to Clicked, so a test sees which ones ran, in what order and
// how often.
class AppRibbonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeAppUi();
        SetWindowScale(100, false);
        Window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(Window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        Ribbon = new TAppRibbon(Window.get());
        layout->addWidget(Ribbon);
        // The stretch takes the spare height below the ribbon, which leaves bare window for the
        // test that clicks outside it.
        layout->addStretch(1);
        Home = Ribbon->AddTab(QStringLiteral("Start"));
        Other = Ribbon->AddTab(QStringLiteral("Inne"));
        Left = Home->AddGroup(QStringLiteral("Kadry"));
        // The lambda copies the pointer c, not the text. That holds after the loop because string
        // literals live as long as the program.
        for (const char16_t* c : {u"Osoby", u"Umowy o pracę", u"Nieobecności", u"Listy płac", u"Czas pracy", u"PPK"})
            Left->AddButton(S(c), S(c), TAppIcon::aiUsers, [this, c] { Clicked << S(c); });
        Right = Home->AddGroup(QStringLiteral("Sesja"));
        for (const char16_t* c : {u"Firma", u"Zmień hasło", u"Wyloguj", u"Zakończ"})
            Right->AddButton(S(c), S(c), TAppIcon::aiExit, [this, c] { Clicked << S(c); });
        Other->AddGroup(QStringLiteral("Pomoc"))->AddButton(QStringLiteral("O programie"), QString(), TAppIcon::aiInfo, {});
        Window->resize(1200, 300);
        Window->show();
        // The layout has to give the ribbon its real width before a test measures or compares
        // anything.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // Deleting the window deletes the ribbon too, as its child, so the raw pointers of the
        // fixture must not be used after this.
        Window.reset();
        SetWindowScale(100, false);
        // The handler set by the failing command test refers to a local variable of that test, so
        // it must not outlive it.
        AppExceptionProc() = nullptr;
    }
    // The width at which the tab needs exactly what its groups take.
    void FitTo(int width)
    {
        // The layout has no margins, so the window's width is also the ribbon's. Refit is called
        // directly so that the groups are settled when this returns.
        Window->resize(width, 300);
        QCoreApplication::processEvents();
        Ribbon->Refit();
    }

    std::unique_ptr<QWidget> Window;
    TAppRibbon* Ribbon = nullptr;
    TAppRibbonTab* Home = nullptr;
    TAppRibbonTab* Other = nullptr;
    TAppRibbonGroup* Left = nullptr;
    TAppRibbonGroup* Right = nullptr;
    QStringList Clicked;
};

TEST_F(AppRibbonTest, GroupsGiveWayFromTheRightToANarrowWindow)
{
    EXPECT_FALSE(Left->IsCompact() || Right->IsCompact() || Left->IsFolded() || Right->IsFolded());
    for (TAppRibbonButton* b : Left->Buttons())
        EXPECT_TRUE(b->IsLarge());
    // NeededWidth answers for the groups as they stand now, so this is the width with everything
    // large. The later widths are derived from such measurements because text widths depend on the
    // font.
    const int wide = Home->NeededWidth();
    ASSERT_LE(wide, Ribbon->width());

    // A little too narrow: the rightmost group turns small, the other stays.
    FitTo(wide - 10);
    EXPECT_TRUE(Right->IsCompact());
    EXPECT_FALSE(Left->IsCompact());
    EXPECT_FALSE(Right->Buttons().first()->IsLarge());
    EXPECT_LE(Home->NeededWidth(), wide - 10);
    // Small buttons stand three to a column: four make two columns.
    EXPECT_EQ(Right->Buttons()[0]->x(), Right->Buttons()[2]->x());
    EXPECT_LT(Right->Buttons()[0]->y(), Right->Buttons()[1]->y());
    EXPECT_GT(Right->Buttons()[3]->x(), Right->Buttons()[0]->x());

    // Where the right group alone would not make room but the left one does,
    // the right one takes its room back.
    Right->SetCompact(false);
    Left->SetCompact(true);
    const int leftSmall = Home->NeededWidth();
    Left->SetCompact(false);
    Right->SetCompact(true);
    const int rightSmall = Home->NeededWidth();
    // At exactly leftSmall, making only the right group small would still overflow, while making
    // only the left one small fits with nothing to spare. Without this difference the next fit
    // would not tell the two outcomes apart.
    ASSERT_LT(leftSmall, rightSmall);
    FitTo(leftSmall);
    EXPECT_TRUE(Left->IsCompact());
    EXPECT_FALSE(Right->IsCompact());

    // Much narrower: both small, then the rightmost folds into one button
    // whose menu offers its commands.
    FitTo(Home->NeededWidth() - 1);
    // The argument was measured with only the left group small, so one pixel less forces the right
    // one small as well. The next call measures that state, and one pixel less again leaves
    // folding as the only way to save room.
    EXPECT_TRUE(Left->IsCompact());
    FitTo(Home->NeededWidth() - 1);
    EXPECT_TRUE(Right->IsFolded());
    EXPECT_FALSE(Left->IsFolded());
    EXPECT_TRUE(Right->FoldButton()->isVisible());
    // One command is disabled and one hidden before the menu is asked for: the first must stay in
    // it greyed, the second must be left out.
    Right->Buttons()[1]->setEnabled(false);
    Right->Buttons()[2]->hide();
    QMenu* menu = Right->FoldMenu();
    QStringList offered;
    for (QAction* a : menu->actions())
        offered << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (wyłączone)"));
    EXPECT_EQ(offered, (QStringList{S(u"Firma"), S(u"Zmień hasło (wyłączone)"), S(u"Zakończ")}));
    menu->actions().last()->trigger();
    EXPECT_EQ(Clicked, QStringList{S(u"Zakończ")});

    // Wide again: everything large, the hidden button stays hidden.
    FitTo(1600);
    EXPECT_FALSE(Left->IsCompact() || Right->IsCompact() || Right->IsFolded());
    // isHidden tells a button hidden on its own account from one that is merely inside something
    // invisible. Unfolding must not bring such a button back.
    EXPECT_TRUE(Right->Buttons()[2]->isHidden());
    EXPECT_TRUE(Right->Buttons()[0]->isVisible());
}

TEST_F(AppRibbonTest, HiddenTabsLeaveTheRowAndTheActiveTabMoves)
{
    EXPECT_EQ(Ribbon->ActiveTab(), Home);
    Ribbon->SetTabVisible(Home, false);
    EXPECT_FALSE(Ribbon->IsTabVisible(Home));
    EXPECT_EQ(Ribbon->ActiveTab(), Other);
    Ribbon->SetActiveTab(Home);  // a hidden tab cannot be chosen
    EXPECT_EQ(Ribbon->ActiveTab(), Other);
    Ribbon->SetTabVisible(Home, true);
    Ribbon->SetActiveTab(Home);
    EXPECT_EQ(Ribbon->ActiveTab(), Home);
    EXPECT_EQ(Ribbon->FindTab(QStringLiteral("Inne")), Other);
}

TEST_F(AppRibbonTest, ACollapsedRibbonShowsItsCommandsUntilOneIsChosen)
{
    const int fullHeight = Ribbon->sizeHint().height();
    // The menu is asked for again at each use because its first entry changes with the state: it
    // collapses a pinned ribbon and pins a collapsed one.
    EXPECT_EQ(Ribbon->ContextMenu()->actions().first()->text(), S(u"Zwiń wstążkę"));
    Ribbon->ContextMenu()->actions().first()->trigger();
    EXPECT_TRUE(Ribbon->IsCollapsed());
    EXPECT_LT(Ribbon->sizeHint().height(), fullHeight);
    EXPECT_TRUE(Ribbon->ShowTabsOnlyAction()->isChecked());
    EXPECT_EQ(Ribbon->ShowTabsOnlyAction()->toolTip(),
              S(u"Pokazuje tylko karty wstążki. Kliknij kartę, aby pokazać polecenia."));
    EXPECT_FALSE(Left->isVisible());

    // A click on a tab shows the commands; choosing one hides them again.
    QTabBar* bar = Ribbon->TabBar();
    // Tab 0 is "Start", which is already active, so the click itself has to bring out the
    // commands, not a change of tab.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_TRUE(Ribbon->IsShownTemporarily());
    EXPECT_TRUE(Left->isVisible());
    QTest::mouseClick(Left->Buttons().first(), Qt::LeftButton);
    EXPECT_EQ(Clicked, QStringList{S(u"Osoby")});
    EXPECT_FALSE(Ribbon->IsShownTemporarily());
    EXPECT_FALSE(Left->isVisible());

    // A click elsewhere hides them too.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    ASSERT_TRUE(Ribbon->IsShownTemporarily());
    QTest::mouseClick(Window.get(), Qt::LeftButton, {}, QPoint(5, 290));
    EXPECT_FALSE(Ribbon->IsShownTemporarily());

    // Pinned again from the context menu, or by a double click on a tab.
    EXPECT_EQ(Ribbon->ContextMenu()->actions().first()->text(), S(u"Przypnij wstążkę"));
    Ribbon->ContextMenu()->actions().first()->trigger();
    EXPECT_FALSE(Ribbon->IsCollapsed());
    EXPECT_TRUE(Left->isVisible());
    // The ribbon is pinned at this point, so the double click collapses it.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_TRUE(Ribbon->IsCollapsed());
}

TEST_F(AppRibbonTest, AFailingCommandReachesTheProgramsHandlerAndTheRibbonGoesOn)
{
    QStringList reported;
    // Qt does not support exceptions passing through its event handling, so the error arrives here
    // as a pointer and is rethrown only to read its text.
    AppExceptionProc() = [&](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            reported << QString::fromUtf8(e.what());
        }
    };
    TAppRibbonButton* failing = Left->AddButton(QStringLiteral("Błąd"), QString(), TAppIcon::aiError, [] {
        throw Exception(QStringLiteral("Nie można otworzyć okna."));
    });
    QTest::mouseClick(failing, Qt::LeftButton);
    EXPECT_EQ(reported, QStringList{S(u"Nie można otworzyć okna.")});
    // The second click shows that the failure left the other commands working.
    QTest::mouseClick(Left->Buttons().first(), Qt::LeftButton);
    EXPECT_EQ(Clicked, QStringList{S(u"Osoby")});
}

TEST_F(AppRibbonTest, IconsFollowTheWindowScaleForLargeAndSmallButtons)
{
    ScaleForm(Window.get());
    // Ten pixels too few turn only the right group small, so both icon sizes are present in the
    // checks below.
    FitTo(Home->NeededWidth() - 10);
    ASSERT_TRUE(Right->IsCompact());
    SetWindowScale(150, false);
    QCoreApplication::processEvents();
    Ribbon->Refit();
    // At 150 the icons of 32 and 16 become 48 and 24. The expected size follows each button's own
    // state, since the groups may give way differently at the new scale.
    for (TAppRibbonGroup* g : {Left, Right})
        for (TAppRibbonButton* b : g->Buttons())
            EXPECT_EQ(b->iconSize().width(), b->IsLarge() ? 48 : 24) << b->Caption().toStdString();
    // Three small buttons stacked in a column must fill exactly the height of a large one.
    EXPECT_EQ(TAppRibbonButton::LargeHeight(Left->Buttons().first()),
              3 * TAppRibbonButton::SmallHeight(Left->Buttons().first()));
    // No events are processed and Refit is not called before the check, so the icons must follow
    // within this call and return to exactly 32 and 16.
    SetWindowScale(100, false);
    for (TAppRibbonGroup* g : {Left, Right})
        for (TAppRibbonButton* b : g->Buttons())
            EXPECT_EQ(b->iconSize().width(), b->IsLarge() ? 32 : 16) << b->Caption().toStdString();
}

}  // namespace
