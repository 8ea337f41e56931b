#pragma once
// The fixture of the users' window tests: a log file, a data-protection key
// and the smallest password-hash cost of their own, a sample catalogue of
// program functions, and the theme and window scale put back afterwards. And
// a script that answers modal windows as they open, so that a test can drive
// a window shown with exec() the way a user would.

#include "WindowTestDatabase.h"

#include "base/uLog.h"
#include "ui/uAppDialog.h"
#include "ui/uAppGrid.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"
#include "tests/common/SmallEnvelopeCost.h"
#include "tests/common/TestLog.h"
#include "users/uPasswordHash.h"
#include "users/uWindowsDataProtection.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

#include "tests/common/ModalScript.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline QString S(const char16_t* s) { return QString::fromUtf16(s); }

// Saves a picture of the window when PELVO_SCREENSHOT_DIR names a folder
// (run under xvfb-run to see the real fonts).
inline void Snap(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR");
    if (dir.isEmpty() || !window)
        return;
    QDir().mkpath(dir);
    QTest::qWait(150);  // the window settles (refits to its content)
    window->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

// The texts of a grid's column by record.
inline QStringList ColumnTexts(TAppGridView* view, int column)
{
    QStringList texts;
    for (int r = 0; r < view->RecordCount(); ++r)
        texts << view->DisplayText(r, column);
    return texts;
}

class TWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPasswordHashIterations(MinPasswordHashIterations);
        SetLogFileName(Scratch.filePath(QStringLiteral("Pelvo.log")));
        SetDataProtectionKeyFileForTests(Scratch.filePath(QStringLiteral("klucz/dane")));
        InitializeAppUi();
        FTheme = AppThemeMode();
        FScale = CurrentWindowScale();
        ClearAppFunctions();
        RegisterAppFunction(QStringLiteral("CIVIL_CONTRACTS"), QStringLiteral("Umowy cywilnoprawne"),
                            QStringLiteral("Pelvo i płace"), DefaultAppFunctionPermissions);
        RegisterAppFunction(QStringLiteral("PAYROLLS"), QStringLiteral("Listy płac"), QStringLiteral("Pelvo i płace"),
                            DefaultAppFunctionPermissions);
        RegisterAppFunction(QStringLiteral("INDICATORS"), QStringLiteral("Wskaźniki"), QStringLiteral("Pelvo i płace"),
                            {upView});
    }
    void TearDown() override
    {
        while (QWidget* w = QApplication::activeModalWidget())
            w->close();
        ClearAppFunctions();
        SetAppThemeMode(FTheme, false);
        SetWindowScale(FScale, false);
        SetDataProtectionKeyFileForTests(QString());
        SetLogFileName(TestMainLogFile());
        SetPasswordHashIterations(DefaultPasswordHashIterations);
    }
    QString LogText()
    {
        QFile f(LogFileName());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir Scratch;

private:
    TAppThemeMode FTheme = TAppThemeMode::tmSystem;
    int FScale = 100;
};
