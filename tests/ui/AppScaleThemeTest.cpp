/*
 * Checks the window scale, the light and dark theme, the icons, the ribbon buttons that switch
 * scale and theme, and the one-time set-up of the user interface. Scale, theme mode, listeners and
 * the form hooks are global to the process, so a test that changes them has to put them back for
 * the tests that follow. Many tests count calls to a listener or hook, which makes the order of
 * their steps part of what is checked.
 */
#include "base/uException.h"
#include "base/uLog.h"
#include "platform/uSettingsStore.h"
#include "ui/uAppIcons.h"
#include "ui/uAppRibbonSettings.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"
#include "tests/common/TestLog.h"

#include <QApplication>
#include <QProxyStyle>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(AppScale, DefaultScaleFollowsTheLogicalScreenSize)
{
    // Width and height are physical pixels and ppi turns them into logical ones at 96 per inch:
    // 3840x2160 at 144 counts as 2560x1440 and gives 150, while 1920x1080 at 120 counts as
    // 1536x864 and gives 100.
    struct Case { int w, h, ppi, scale; };
    // The pairs around 2400 and 1800 pin the limits: one pixel less in width drops 150 to 125 and
    // 125 to 100, even with height to spare. A ppi of 0 gives the same result as 96.
    const Case cases[] = {
        {2560, 1440, 96, 150}, {1920, 1080, 96, 125}, {3840, 2160, 144, 150}, {1920, 1080, 120, 100},
        {2400, 1350, 96, 150}, {2399, 1440, 96, 125}, {1800, 1050, 96, 125}, {1799, 1200, 96, 100},
        {1920, 1080, 0, 125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "@" << c.ppi);
        EXPECT_EQ(DefaultWindowScaleFor(c.w, c.h, c.ppi), c.scale);
    }
}

TEST(AppScale, ValuesAreNormalised)
{
    // ScaleIndex gives the position in the list 100, 125, 150, and -1 for a value outside it.
    // NormalizeWindowScale turns such a value into 100 and does not pick the nearest step.
    EXPECT_EQ(ScaleIndex(125), 1);
    EXPECT_EQ(ScaleIndex(110), -1);
    EXPECT_EQ(NormalizeWindowScale(110), 100);
    EXPECT_EQ(NormalizeWindowScale(-5), 100);
    EXPECT_EQ(NormalizeWindowScale(150), 150);
    EXPECT_EQ(ScaleCaption(110), QStringLiteral("110%"));
    EXPECT_EQ(ScaleItems(), (QStringList{QStringLiteral("100%"), QStringLiteral("125%"), QStringLiteral("150%")}));

    // An unsupported value is written straight to the settings, then the scale state is reset and
    // the hook installed again, so that the start-up path reads 110 and has to settle on 100.
    auto st = Platform::UserSettings();
    st->setValue(QStringLiteral("SkalaOkien"), 110);
    st->sync();
    ResetScaleForTests();
    InstallScaleHook();
    EXPECT_EQ(CurrentWindowScale(), 100);

    int saved = 0;
    // The callback writes to a local variable, so it must be cleared before the test returns.
    ScaleSaveProc() = [&](int s) { saved = s; };
    // With true the scale is also saved, and what is stored is the normalised value: 175 reaches
    // both the callback and the settings as 100.
    SetWindowScale(175, true);
    EXPECT_EQ(CurrentWindowScale(), 100);
    EXPECT_EQ(saved, 100);
    EXPECT_EQ(Platform::UserSettings()->value(QStringLiteral("SkalaOkien")).toInt(), 100);
    SetWindowScale(125, true);
    EXPECT_EQ(Platform::UserSettings()->value(QStringLiteral("SkalaOkien")).toInt(), 125);
    // Resetting and installing again stands for a restart of the program: 125 can now come only
    // from the settings.
    ResetScaleForTests();
    InstallScaleHook();
    EXPECT_EQ(CurrentWindowScale(), 125);
    ScaleSaveProc() = nullptr;
    SetWindowScale(100, false);
}

TEST(AppScale, ListenersAreHeldOncePerOwner)
{
    QObject owner;
    int calls = 0;
    AddScaleListener(&owner, [&] { ++calls; });
    // A second registration for the same owner does not add a second call, so one change of scale
    // counts 1 and not 2.
    AddScaleListener(&owner, [&] { ++calls; });
    SetWindowScale(100, false);
    EXPECT_EQ(calls, 1);
    RemoveScaleListener(&owner);
    SetWindowScale(100, false);
    EXPECT_EQ(calls, 1);
}

TEST(AppScale, WindowIsScaledOnceAndFollowsChangesLive)
{
    InitializeAppUi();
    SetWindowScale(100, false);
    int showing = 0, scaled = 0;
    QWidget form;
    form.setProperty("_probe", true);
    const TFormProc oldShowing = FormShowingProc();
    const TFormProc oldScaled = FormScaledProc();
    // These hooks replace the installed ones for the whole process, hence the check for this form.
    // They capture locals of the test and are put back at its end.
    FormShowingProc() = [&](QWidget* f) {
        if (f == &form)
            ++showing;
    };
    FormScaledProc() = [&](QWidget* f) {
        if (f == &form)
            ++scaled;
    };
    auto* lay = new QVBoxLayout(&form);
    auto* button = new QPushButton(QStringLiteral("Zapisz"), &form);
    button->setFixedSize(110, 32);
    auto* title = new QLabel(QStringLiteral("Tytuł"), &form);
    QFont tf = title->font();
    tf.setPointSize(18);
    title->setFont(tf);
    lay->addWidget(button);
    lay->addWidget(title);
    // The scale is set before the first show, so the form is laid out at 100 % design sizes and
    // scaled on showing: 110 * 1.5 = 165 pixels and 18 * 1.5 = 27 points.
    SetWindowScale(150, false);
    form.show();
    EXPECT_EQ(FormWindowScale(&form), 150);
    EXPECT_EQ(button->width(), 165);
    EXPECT_DOUBLE_EQ(title->font().pointSizeF(), 27.0);
    // Showing the form again runs both hooks again but must not enlarge the controls a second
    // time; the sizes checked below would expose it.
    form.hide();
    form.show();
    EXPECT_EQ(showing, 2);
    EXPECT_EQ(scaled, 2);
    // A change of scale rescales the open window at once, from the design.
    SetWindowScale(125, false);
    // 110 * 1.25 is 137.5 and rounds up to 138.
    EXPECT_EQ(button->width(), 138);
    EXPECT_DOUBLE_EQ(title->font().pointSizeF(), 22.5);
    SetWindowScale(100, false);
    EXPECT_EQ(button->width(), 110);
    EXPECT_DOUBLE_EQ(title->font().pointSizeF(), 18.0);
    // Two shows and two live changes make 4. The changes do not count as showing the window.
    EXPECT_EQ(scaled, 4);
    // An embedded widget is never scaled by itself.
    QWidget child(&form);
    EXPECT_FALSE(IsScalableForm(&child));
    FormShowingProc() = oldShowing;
    FormScaledProc() = oldScaled;
}

TEST(AppTheme, StoredModeAndSystemFollowing)
{
    InitializeAppUi();
    auto st = Platform::UserSettings();
    // 7 is not a known mode, and reading it has to fall back to following the system.
    st->setValue(QStringLiteral("TrybWygladu"), 7);
    st->sync();
    EXPECT_EQ(ReadThemeSetting(), TAppThemeMode::tmSystem);

    bool systemDark = true;
    // The query replaces the real desktop setting and reads the local variable by reference, so
    // the test can turn the desktop dark or light by assigning to it.
    SetSystemDarkThemeQuery([&] { return systemDark; });
    // A known light start, set before the listener is added, so that the calls counted below begin
    // at 0.
    SetAppThemeMode(TAppThemeMode::tmLight, false);
    QWidget openWindow;
    openWindow.show();
    QObject owner;
    int calls = 0;
    AddThemeListener(&owner, [&] { ++calls; });

    SetAppThemeMode(TAppThemeMode::tmSystem, true);
    EXPECT_TRUE(AppThemeIsDark());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ErrorTextColor(), QColor(255, 107, 107));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).lightness() < 128, true);
    // A window that was already open takes the new theme too.
    QCoreApplication::processEvents();
    EXPECT_LT(openWindow.palette().color(QPalette::Window).lightness(), 128);
    EXPECT_EQ(ThemePaletteName(AppThemeIsDark()), QStringLiteral("Darkness"));
    // The true in the call above asked for saving; tmSystem is stored as 0, replacing the 7.
    EXPECT_EQ(Platform::UserSettings()->value(QStringLiteral("TrybWygladu")).toInt(), 0);

    // The desktop turns light: followed in system mode only.
    systemDark = false;
    // Stands for the notice from the desktop. In system mode the query is asked again and the
    // listener told, which makes the second call.
    SystemThemeChanged();
    EXPECT_FALSE(AppThemeIsDark());
    EXPECT_EQ(calls, 2);
    SetAppThemeMode(TAppThemeMode::tmLight, false);
    EXPECT_EQ(calls, 3);  // mode changed, shown theme kept: listeners still hear of it
    // In the fixed light mode the same notice changes neither the theme nor the count.
    systemDark = true;
    SystemThemeChanged();
    EXPECT_FALSE(AppThemeIsDark());
    EXPECT_EQ(calls, 3);
    // Dark to system while the desktop is dark: nothing re-applied, one call.
    SetAppThemeMode(TAppThemeMode::tmDark, false);
    EXPECT_EQ(calls, 4);
    SetAppThemeMode(TAppThemeMode::tmSystem, true);
    EXPECT_EQ(calls, 5);
    // The same mode again calls nobody.
    SetAppThemeMode(TAppThemeMode::tmSystem, true);
    EXPECT_EQ(calls, 5);

    RemoveThemeListener(&owner);
    // The query refers to a local variable, so it has to be removed before the test ends.
    SetSystemDarkThemeQuery(nullptr);
    SetAppThemeMode(TAppThemeMode::tmLight, false);
    EXPECT_EQ(NormalTextColor(), QColor(32, 32, 32));
    // In both themes a disabled control's text is lighter than an enabled
    // one's, so that it does not look as if it took input.
    for (auto mode : {TAppThemeMode::tmLight, TAppThemeMode::tmDark}) {
        SetAppThemeMode(mode, false);
        const QPalette p = QApplication::palette();
        for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            EXPECT_NE(p.color(QPalette::Disabled, role), p.color(QPalette::Active, role)) << int(mode) << ' ' << int(role);
    }
    SetAppThemeMode(TAppThemeMode::tmLight, false);
    EXPECT_EQ(ThemeItems(), (QStringList{QStringLiteral("Jak Windows"), QStringLiteral("Jasny"), QStringLiteral("Ciemny")}));
}

TEST(AppTheme, ListenerDiesWithItsOwner)
{
    // Other listeners may already be registered in this process, so the count is compared with its
    // starting value. Two registrations of one owner add 1, and the destruction of the owner takes
    // it away.
    const int before = ThemeListenerCount();
    {
        QObject owner;
        AddThemeListener(&owner, [] {});
        AddThemeListener(&owner, [] {});
        EXPECT_EQ(ThemeListenerCount(), before + 1);
    }
    EXPECT_EQ(ThemeListenerCount(), before);
    SetAppThemeMode(AppThemeMode(), false);  // no dangling call
}

TEST(AppIcons, EveryIconIsValidSvgInTheFiveColours)
{
    // The head is all that stands before the first path. Had no path been found, left(-1) would
    // return the whole text and the equality below would fail.
    const QString head = AppIconSvg(TAppIcon::aiMinus).left(AppIconSvg(TAppIcon::aiMinus).indexOf(QStringLiteral("<path")));
    EXPECT_TRUE(head.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    EXPECT_TRUE(head.contains(QStringLiteral("viewBox=\"0 0 32 32\"")));
    EXPECT_EQ(AppIconSvg(TAppIcon::aiMinus), head + QStringLiteral("<path class=\"Red\" d=\"M4 14h24v4H4z\"/></svg>"));
    // The cast from a number needs the values of TAppIcon to run from 0 to kAppIconCount - 1
    // without gaps.
    for (int i = 0; i < kAppIconCount; ++i) {
        SCOPED_TRACE(i);
        const QString svg = AppIconSvg(TAppIcon(i));
        EXPECT_TRUE(svg.startsWith(head));
        EXPECT_TRUE(svg.endsWith(QStringLiteral("</svg>")));
        EXPECT_FALSE(svg.mid(head.size()).contains(QStringLiteral("fill=")));  // colours only through classes
        QSvgRenderer r(svg.toUtf8());
        EXPECT_TRUE(r.isValid());
        const QImage img = CreateAppIconImage(TAppIcon(i), 32);
        int painted = 0;
        // Each pixel that is not fully transparent adds 1; more than 20 of the 1024 must be
        // painted, which catches an icon that parses but draws nothing.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                painted += qAlpha(img.pixel(x, y)) > 0;
        EXPECT_GT(painted, 20);
    }
    // Icons with holes keep their colour (the renderer must not fall back to black).
    const QRgb info = CreateAppIconImage(TAppIcon::aiInfo, 32).pixel(4, 16);
    EXPECT_EQ(QColor(info).name(), QStringLiteral("#1177d7"));
    const QRgb shield = CreateAppIconImage(TAppIcon::aiVerify, 32).pixel(16, 5);
    EXPECT_EQ(QColor(shield).name(), QStringLiteral("#039c23"));
    QPushButton b;
    LoadAppIcon(&b, TAppIcon::aiSave, 16);
    EXPECT_EQ(b.iconSize(), QSize(16, 16));
    EXPECT_FALSE(b.icon().isNull());
    const QImage logo = CreateAppLogoImage();
    EXPECT_EQ(logo.size(), QSize(128, 128));
    EXPECT_TRUE(logo.hasAlphaChannel());
}

TEST(AppRibbonSettings, ButtonsSwitchAndFollowThemeAndScale)
{
    InitializeAppUi();
    SetAppThemeMode(TAppThemeMode::tmLight, false);
    SetWindowScale(100, false);
    QObject manager;
    QWidget tab;
    // A missing manager is refused with an exception.
    EXPECT_THROW(TAppRibbonSettings::Attach(nullptr, &tab), Exception);
    TAppRibbonSettings* s = TAppRibbonSettings::Attach(&manager, &tab);
    QStringList told;
    s->OnChanged = [&](const QString& t) { told << t; };
    EXPECT_EQ(s->ScaleButtonCount(), 3);
    EXPECT_TRUE(s->ThemeButton(TAppThemeMode::tmLight)->isChecked());
    EXPECT_TRUE(s->ScaleButton(0)->isChecked());

    // An unsupported scale returns false. The current scale returns true but reports no change, so
    // OnChanged stays silent in both cases.
    EXPECT_FALSE(s->SelectScale(110));
    EXPECT_TRUE(s->SelectScale(100));
    EXPECT_TRUE(told.isEmpty());
    EXPECT_TRUE(s->ScaleButton(0)->isChecked());

    QTest::mouseClick(s->ThemeButton(TAppThemeMode::tmDark), Qt::LeftButton);
    EXPECT_EQ(AppThemeMode(), TAppThemeMode::tmDark);
    EXPECT_EQ(told, QStringList{QStringLiteral("Wygląd: Ciemny")});
    // Clicking the current mode keeps its button down.
    QTest::mouseClick(s->ThemeButton(TAppThemeMode::tmDark), Qt::LeftButton);
    EXPECT_TRUE(s->ThemeButton(TAppThemeMode::tmDark)->isChecked());

    // Changes made elsewhere move the down state.
    SetWindowScale(150, false);
    EXPECT_TRUE(s->ScaleButton(2)->isChecked());
    EXPECT_FALSE(s->ScaleButton(0)->isChecked());
    SetAppThemeMode(TAppThemeMode::tmLight, false);
    EXPECT_TRUE(s->ThemeButton(TAppThemeMode::tmLight)->isChecked());
    EXPECT_FALSE(s->ThemeButton(TAppThemeMode::tmDark)->isChecked());
    SetWindowScale(100, false);
}

TEST(AppUi, SetUpRunsOnce)
{
    InitializeAppUi();
    // The style pointer is kept for comparison, because a repeated set-up that built a new style
    // would replace it.
    QStyle* style = QApplication::style();
    QObject owner;
    int calls = 0;
    AddThemeListener(&owner, [&] { ++calls; });
    InitializeAppUi();
    InitializeAppUi();
    EXPECT_EQ(QApplication::style(), style);
    EXPECT_EQ(calls, 0);  // the theme is not applied again
    EXPECT_TRUE(ScaleHookInstalled());
    EXPECT_TRUE(AppUiInitialized());
    EXPECT_TRUE(bool(FormShowingProc()));
    EXPECT_TRUE(bool(FormScaledProc()));
    // Fusion under the program's own marking of the focus.
    auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
    // An assertion that ends the test, since the pointer is used on the next line.
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->baseStyle()->name().toLower(), QStringLiteral("fusion"));
}

TEST(AppScale, AFailedPreparationIsLoggedAndTheWindowShowsAnyway)
{
    QTemporaryDir dir;
    // The log goes to a temporary folder for this test, so each case can read just the lines it
    // caused.
    SetLogFileName(dir.filePath(QStringLiteral("pelvo.log")));
    InstallScaleHook();
    const TFormProc previous = FormShowingProc();
    // A file that does not exist reads as an empty text, which is the expected result of the abort
    // case.
    auto logText = [&] {
        QFile f(dir.filePath(QStringLiteral("pelvo.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const QString what = QStringLiteral("[OSTRZEŻENIE] Okna: nie udało się w pełni przygotować okna QWidget do "
                                        "pokazania (listy, skala, położenie); okno pokazano mimo to: ");
    // An exception of the program is logged with its message, one of an unknown type with a
    // general text, and EAbort leaves no entry at all.
    struct Case { const char* name; std::function<void()> fail; QString logged; };
    const Case cases[] = {
        {"ours", [] { throw EInvalidOperation(QStringLiteral("Lista bez kolumn.")); },
         what + QStringLiteral("Lista bez kolumn.")},
        {"foreign", [] { throw 42; }, what + QStringLiteral("nieznany błąd")},
        {"abort", [] { throw EAbort(QString()); }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the entry of the case before, which would otherwise be read again.
        QFile::remove(dir.filePath(QStringLiteral("pelvo.log")));
        FormShowingProc() = [&c](QWidget*) { c.fail(); };
        QWidget form;
        form.show();
        EXPECT_TRUE(form.isVisible());
        const QString log = logText();
        if (c.logged.isEmpty())
            EXPECT_TRUE(log.isEmpty()) << log.toStdString();
        else
            EXPECT_TRUE(log.contains(c.logged + QStringLiteral("\r\n"))) << log.toStdString();
    }
    // The last hook refers to a case of this test and the log to a folder about to be deleted, so
    // both are put back here.
    FormShowingProc() = previous;
    SetLogFileName(TestMainLogFile());
}
