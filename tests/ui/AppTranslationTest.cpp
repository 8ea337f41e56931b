#include "ui/uAppTheme.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <gtest/gtest.h>

// The print preview, the print dialog and the standard buttons come from Qt:
// after the set-up they must speak Polish, like every window of the program.
TEST(AppTranslation, QtOwnWindowsSpeakPolish)
{
    const QString qm = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_pl.qm");
    ASSERT_TRUE(QFileInfo::exists(qm)) << "Brak pakietu z tłumaczeniami Qt (qt6-translations-l10n; ./test.sh instaluje go sam).";
    InitializeAppUi();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Anuluj"));
    EXPECT_EQ(QCoreApplication::translate("QPrintPreviewDialog", "Print"), QStringLiteral("Wydrukuj"));
    EXPECT_EQ(QLocale().language(), QLocale::Polish);
}
