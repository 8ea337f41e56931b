// Renders a sample list window in the light and the dark theme at 100 % and
// 150 % into PNG files when PELVO_SCREENSHOT_DIR names a folder (run it under
// xvfb-run to see the real fonts); every time it checks that each control is
// laid out inside its window and that the window is drawn.
#include "tests/common/WindowPictureCheck.h"
#include "AppSampleForm.h"
#include "ui/uAppDialog.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QDir>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

TEST(AppScreenshot, SampleWindowInBothThemes)
{
    InitializeAppUi();
    const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR");
    // Scale and theme are set before the form is built, and each of the four combinations gets a
    // new form.
    for (int scale : {100, 150}) {
        SetWindowScale(scale, false);
        for (TAppThemeMode mode : {TAppThemeMode::tmLight, TAppThemeMode::tmDark}) {
            SetAppThemeMode(mode, false);
            TfrmAppSample form;
            // Column 2 is the department, so the picture shows group rows as well as data rows.
            form.View->GroupBy(2);
            form.Search->SetText(QStringLiteral("ka"));
            form.View->ExpandAllGroups();
            form.show();
            QCoreApplication::processEvents();
            // Expanded again after the pending events have run, so that groups rebuilt in the
            // meantime are open in the picture too.
            form.View->ExpandAllGroups();
            QTest::qWait(50);
            // The checks run with or without a target folder; only the saving below depends on it.
            const QPixmap pm = TestPictures::GrabChecked(&form, QStringLiteral("sample %1").arg(scale));
            if (!dir.isEmpty()) {
                // Saving a pixmap does not create folders, so the folder is made first. The files
                // are named like sample_dark_150.png.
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

// Every icon is drawn at the size asked, with ink of its own, and no two
// icons are the same picture.
TEST(AppScreenshot, IconSheet)
{
    const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR");
    // Rounds up to whole rows of twelve: 12 icons need one row and 13 need two.
    const int rows = (kAppIconCount + 11) / 12;
    QImage sheet(12 * 40, rows * 40, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    QHash<QByteArray, int> seen;
    for (int i = 0; i < kAppIconCount; ++i) {
        SCOPED_TRACE(i);
        // One common pixel format, so that equal pictures have equal bytes. At 32 pixels of 4
        // bytes a line has no padding that could differ.
        const QImage icon = CreateAppIconImage(TAppIcon(i), 32).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(icon.size(), QSize(32, 32));
        int inked = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                inked += qAlpha(icon.pixel(x, y)) > 0 ? 1 : 0;
        EXPECT_GE(inked, 20) << "icon " << i << " is (nearly) empty";
        // Copies the 4096 bytes, so the key in the hash stays valid after the icon is gone.
        const QByteArray pixels(reinterpret_cast<const char*>(icon.constBits()), int(icon.sizeInBytes()));
        const auto same = seen.constFind(pixels);
        // The text after the check is built only on failure, when an earlier icon was found and
        // its number can be read.
        EXPECT_TRUE(same == seen.constEnd()) << "icon " << i << " is the same picture as icon " << same.value();
        seen.insert(pixels, i);
        // Cells are 40 pixels wide with a margin of 4, so icon 13 lands in column 1 of row 1, at
        // 44, 44.
        p.drawImage(QPoint((i % 12) * 40 + 4, (i / 12) * 40 + 4), icon);
    }
    // The painter has to let go of the image before it is saved.
    p.end();
    if (!dir.isEmpty())
        sheet.save(dir + QStringLiteral("/icons.png"));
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
        // Replaces the caption of the Yes button alone; No and Cancel keep theirs.
        o.caption(TAppDialogButton::dbYes) = QStringLiteral("Zapisz jako roboczą");
        o.Details = QStringLiteral("Pozycje: Kowalski Jan, Nowak Anna");
        // The options go in first, so that the details text is there when the details are opened,
        // and both happen before the dialog is shown and pictured.
        dlg.Prepare(o);
        dlg.ShowDetails(true);
        dlg.show();
        QTest::qWait(30);
        const QPixmap pm = TestPictures::GrabChecked(&dlg, QStringLiteral("dialog"));
        if (!dir.isEmpty())
            pm.save(dir + QStringLiteral("/dialog_%1.png")
                              .arg(mode == TAppThemeMode::tmDark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
    SetAppThemeMode(TAppThemeMode::tmLight, false);
}
