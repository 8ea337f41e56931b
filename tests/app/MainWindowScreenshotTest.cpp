// Renders the main window with its ribbon in the light and the dark theme at
// 100 % and 150 % into PNG files when PELVO_SCREENSHOT_DIR names a folder (run
// it under xvfb-run to see the real fonts); without it the test only checks
// that the window renders and that the ribbon fits the window's width.
#include "tests/common/WindowPictureCheck.h"
#include "MainWindowTestSupport.h"

#include "AppSampleFormForMain.h"

#include <QDir>
#include <QScreen>
#include <QPixmap>

namespace {

TEST_F(MainWindowTest, ScreenshotsOfTheRibbonInBothThemesAtTwoScales)
{
    const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR");
    OpenMainWindow();
    for (int scale : {100, 150}) {
        for (TAppThemeMode mode : {TAppThemeMode::tmLight, TAppThemeMode::tmDark}) {
            SetAppThemeMode(mode, false);
            SetWindowScale(scale, false);
            // The screen's whole work area, as a maximised window has it (the
            // test's X server has no window manager to maximise it).
            Main->setGeometry(Main->screen()->availableGeometry());
            QTest::qWait(80);
            TAppRibbonTab* tab = Main->Ribbon()->ActiveTab();
            ASSERT_TRUE(tab);
            EXPECT_LE(tab->NeededWidth(), Main->Ribbon()->width()) << scale;
            const QString name = QStringLiteral("%1/main_%2_%3.png")
                                     .arg(dir, mode == TAppThemeMode::tmDark ? QStringLiteral("dark")
                                                                             : QStringLiteral("light"))
                                     .arg(scale);
            const QPixmap pm = TestPictures::GrabChecked(Main.get(), QStringLiteral("main_%1").arg(scale));
            if (!dir.isEmpty()) {
                QDir().mkpath(dir);
                pm.save(name);
            }
        }
    }
    // A module window as a tab, and the help tab with the appearance buttons.
    SetAppThemeMode(TAppThemeMode::tmLight, false);
    SetWindowScale(100, false);
    Main->setGeometry(Main->screen()->availableGeometry());
    QWidget* form = TAppMdi::Open(QStringLiteral("PROBA"), [] { return new TfrmMainSample(); });
    // A long message of the tab in the status bar: cut, with "więcej" to open it whole.
    static_cast<TAppCodeForm*>(form)->SetStatus(
        QStringLiteral("Nie utworzono przelewu (Wynagrodzenie, Anna Nowak): Wybierz aktywny rachunek bankowy firmy "
                       "albo dodaj go w oknie „Rachunki firmy”, a potem utwórz przelewy jeszcze raz. Pozostałe "
                       "przelewy utworzono."),
        true);
    QTest::qWait(80);
    const QPixmap status = TestPictures::GrabChecked(Main.get(), QStringLiteral("main_status_long"));
    if (!dir.isEmpty())
        status.save(dir + QStringLiteral("/main_status_long.png"));
    Main->Ribbon()->SetActiveTab(Main->HelpTab());
    QTest::qWait(80);
    const QPixmap help = TestPictures::GrabChecked(Main.get(), QStringLiteral("main_tab_help"));
    if (!dir.isEmpty())
        help.save(dir + QStringLiteral("/main_tab_help.png"));
    // Undocked: its own header again, and the button that docks it back.
    ASSERT_TRUE(TAppMdi::Undock(form));
    QTest::qWait(80);
    const QPixmap undocked = TestPictures::GrabChecked(form, QStringLiteral("main_undocked"));
    if (!dir.isEmpty())
        undocked.save(dir + QStringLiteral("/main_undocked.png"));
}

}  // namespace
