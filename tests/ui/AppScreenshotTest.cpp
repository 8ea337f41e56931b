// Renders a sample list window in the light and the dark theme at 100 % and
// 150 % into PNG files when PELVO_SCREENSHOT_DIR names a folder (run it under
// xvfb-run to see the real fonts); without it the test only checks that the
// window renders.
#include "AppSampleForm.h"
#include "ui/uAppDialog.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

TEST(AppScreenshot, SampleWindowInBothThemes)
{
    InitializeAppUi();
    const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR");
    for (int scale : {100, 150}) {
        SetWindowScale(scale, false);
        for (TAppThemeMode mode : {TAppThemeMode::tmLight, TAppThemeMode::tmDark}) {
            SetAppThemeMode(mode, false);
            TfrmAppSample form;
            form.View->GroupBy(2);
            form.Search->SetText(QStringLiteral("ka"));
            form.View->ExpandAllGroups();
            form.show();
            QCoreApplication::processEvents();
            form.View->ExpandAllGroups();
            QTest::qWait(50);
            const QPixmap pm = form.grab();
            EXPECT_FALSE(pm.isNull());
            if (!dir.isEmpty()) {
                QDir().mkpath(dir);
                pm.save(dir + QStringLiteral("/sample_%1_%2.png")
                                  .arg(mode == TAppThemeMode::tmDark ? QStringLiteral("dark") : QStringLiteral("light"))
                                  .arg(scale));
            }
            form.close();
        }
    }
    SetAppThemeMode(TAppThemeMode::tmLight, false);
    SetWindowScale(100, false);
}

TEST(AppScreenshot, IconSheet)
{
    const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR");
    QImage sheet(12 * 40, 4 * 40, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (int i = 0; i < kAppIconCount; ++i)
        p.drawImage(QPoint((i % 12) * 40 + 4, (i / 12) * 40 + 4), CreateAppIconImage(TAppIcon(i), 32));
    p.end();
    if (!dir.isEmpty())
        sheet.save(dir + QStringLiteral("/icons.png"));
    SUCCEED();
}

TEST(AppScreenshot, MessageDialog)
{
    InitializeAppUi();
    const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR");
    for (TAppThemeMode mode : {TAppThemeMode::tmLight, TAppThemeMode::tmDark}) {
        SetAppThemeMode(mode, false);
        TfrmAppDialog dlg;
        TAppDialogOptions o = DefaultDialogOptions(
            TAppDialogKind::dkWarning,
            QStringLiteral("Lista płac za styczeń 2025 ma niezatwierdzone pozycje. Zatwierdź je w oknie listy płac "
                           "albo zapisz listę jako roboczą."),
            QStringLiteral("Niezatwierdzone pozycje"));
        o.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbNo, TAppDialogButton::dbCancel};
        o.caption(TAppDialogButton::dbYes) = QStringLiteral("Zapisz jako roboczą");
        o.Details = QStringLiteral("Pozycje: Kowalski Jan, Nowak Anna");
        dlg.Prepare(o);
        dlg.ShowDetails(true);
        dlg.show();
        QTest::qWait(30);
        const QPixmap pm = dlg.grab();
        EXPECT_FALSE(pm.isNull());
        if (!dir.isEmpty())
            pm.save(dir + QStringLiteral("/dialog_%1.png")
                              .arg(mode == TAppThemeMode::tmDark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
    SetAppThemeMode(TAppThemeMode::tmLight, false);
}
