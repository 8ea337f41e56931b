// The ribbon from the keyboard: the letters given to tabs and commands, Alt
// and F10 that show them, the letters that run a command, Escape that goes
// back, and the hints that name the keys.
#include "ui/uAppCommand.h"
#include "ui/uAppRibbon.h"
#include "ui/uAppRibbonKeyTips.h"
#include "ui/uAppTheme.h"

#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

QString S(const char16_t* s) { return QString::fromUtf16(s); }

TEST(AppRibbonKeyTips, EachCaptionGetsALetterOfItsOwnInOrder)
{
    struct Row {
        const char* Name;
        QStringList Captions;
        QStringList Tips;
    };
    const Row rows[] = {
        {"first letters", {S(u"Start"), S(u"Administracja"), S(u"Pomoc")}, {QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("P")}},
        // A taken first letter gives way to the first letter of the next word,
        // then to the caption's other letters.
        {"next word, then other letters",
         {S(u"Osoby"), S(u"Umowy o pracę"), S(u"Umowy"), S(u"Potrącenia"), S(u"PPK")},
         {QStringLiteral("O"), QStringLiteral("U"), QStringLiteral("M"), QStringLiteral("P"), QStringLiteral("K")}},
        // Polish letters count as their plain keys.
        {"Polish letters", {S(u"Łączność"), S(u"Źródła"), S(u"Lista")}, {QStringLiteral("L"), QStringLiteral("Z"), QStringLiteral("I")}},
        {"digits when letters run out", {S(u"A"), S(u"A"), S(u"A")}, {QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2")}},
        {"accelerator marks ignored", {S(u"&Drukuj"), S(u"Dane")}, {QStringLiteral("D"), QStringLiteral("A")}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(TAppRibbonKeyTips::AssignKeyTips(r.Captions), r.Tips) << r.Name;
}

class AppRibbonKeyTipsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeAppUi();
        Ribbon = new TAppRibbon(&Window);
        Window.setMenuWidget(Ribbon);
        Window.setCentralWidget(Edit = new QLineEdit(&Window));
        Home = Ribbon->AddTab(QStringLiteral("Start"));
        Admin = Ribbon->AddTab(QStringLiteral("Administracja"));
        TAppRibbonGroup* pelvo = Home->AddGroup(QStringLiteral("Pelvo"));
        Persons = pelvo->AddButton(QStringLiteral("Osoby"), QStringLiteral("Pracownicy i wykonawcy"),
                                   TAppIcon::aiContractor, [this] { Ran << QStringLiteral("Osoby"); });
        Payrolls = pelvo->AddButton(QStringLiteral("Listy płac"), QStringLiteral("Listy płac za miesiąc"),
                                    TAppIcon::aiBilling, [this] { Ran << QStringLiteral("Listy"); });
        Hidden = pelvo->AddButton(QStringLiteral("Premie"), QString(), TAppIcon::aiAdd, [this] { Ran << QStringLiteral("Premie"); });
        Hidden->hide();  // a command the user may not see
        Admin->AddGroup(QStringLiteral("Administracja"))
            ->AddButton(QStringLiteral("Użytkownicy"), QString(), TAppIcon::aiUsers, [this] { Ran << QStringLiteral("Users"); });
        Window.resize(900, 400);
        Window.show();
        Window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
        Edit->setFocus();
        Tips = Ribbon->KeyTips();
    }
    void TapAlt()
    {
        QTest::keyPress(Edit, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(Edit, Qt::Key_Alt, Qt::NoModifier);
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (QLabel* l : Tips->ShownTips())
            if (l->isVisible())
                texts << l->text();
        return texts;
    }
    QMainWindow Window;
    TAppRibbon* Ribbon = nullptr;
    QLineEdit* Edit = nullptr;
    TAppRibbonTab* Home = nullptr;
    TAppRibbonTab* Admin = nullptr;
    TAppRibbonButton* Persons = nullptr;
    TAppRibbonButton* Payrolls = nullptr;
    TAppRibbonButton* Hidden = nullptr;
    TAppRibbonKeyTips* Tips = nullptr;
    QStringList Ran;
};

}  // namespace

TEST_F(AppRibbonKeyTipsTest, AltShowsTheTabsThenTheCommandsAndALetterRunsOne)
{
    TapAlt();
    EXPECT_EQ(Tips->Level(), TAppRibbonKeyTips::TLevel::Tabs);
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("S"), QStringLiteral("A")}));
    // Typed letters do not reach the field while the letters show.
    QTest::keyClick(Edit, Qt::Key_S);
    EXPECT_TRUE(Edit->text().isEmpty());
    EXPECT_EQ(Tips->Level(), TAppRibbonKeyTips::TLevel::Commands);
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("O"), QStringLiteral("L")}));  // the hidden "Premie" shows none
    // Escape goes back to the tabs; another tab's letter shows its commands.
    QTest::keyClick(Edit, Qt::Key_Escape);
    EXPECT_EQ(Tips->Level(), TAppRibbonKeyTips::TLevel::Tabs);
    QTest::keyClick(Edit, Qt::Key_A);
    EXPECT_EQ(Ribbon->ActiveTab(), Admin);
    QTest::keyClick(Edit, Qt::Key_Escape);
    QTest::keyClick(Edit, Qt::Key_S);
    // The letter of a hidden command runs nothing; that of a shown one runs it.
    QTest::keyClick(Edit, Qt::Key(Qt::Key_A + (Tips->CommandTip(Hidden).front().unicode() - u'A')));
    EXPECT_TRUE(Ran.isEmpty());
    QTest::keyClick(Edit, Qt::Key_L);
    EXPECT_EQ(Ran, QStringList{QStringLiteral("Listy")});
    EXPECT_EQ(Tips->Level(), TAppRibbonKeyTips::TLevel::Off);
    EXPECT_TRUE(Shown().isEmpty());
    // The field takes its letters again.
    QTest::keyClick(Edit, Qt::Key_L);
    EXPECT_EQ(Edit->text(), QStringLiteral("l"));
}

TEST_F(AppRibbonKeyTipsTest, F10AndAltWithALetterAndWhatHidesTheLetters)
{
    QTest::keyClick(Edit, Qt::Key_F10);
    EXPECT_EQ(Tips->Level(), TAppRibbonKeyTips::TLevel::Tabs);
    QTest::keyClick(Edit, Qt::Key_F10);
    EXPECT_EQ(Tips->Level(), TAppRibbonKeyTips::TLevel::Off);
    // Alt+S goes straight to the commands of "Start".
    QTest::keyClick(Edit, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(Tips->Level(), TAppRibbonKeyTips::TLevel::Commands);
    QTest::keyClick(Edit, Qt::Key_O);
    EXPECT_EQ(Ran, QStringList{QStringLiteral("Osoby")});
    // Alt used with another key (Alt+Tab, say) shows nothing; a click hides
    // the letters.
    QTest::keyPress(Edit, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyClick(Edit, Qt::Key_Tab, Qt::AltModifier);
    QTest::keyRelease(Edit, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(Tips->Level(), TAppRibbonKeyTips::TLevel::Off);
    TapAlt();
    ASSERT_EQ(Tips->Level(), TAppRibbonKeyTips::TLevel::Tabs);
    QTest::mouseClick(Edit, Qt::LeftButton);
    EXPECT_EQ(Tips->Level(), TAppRibbonKeyTips::TLevel::Off);
    // Every command's hint names its keys.
    EXPECT_EQ(Tips->CommandKeys(Payrolls), QStringLiteral("Alt, S, L"));
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), Payrolls->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(Payrolls, &help);
    EXPECT_EQ(QToolTip::text(), S(u"Listy płac za miesiąc\nKlawisze: Alt, S, L"));
}
