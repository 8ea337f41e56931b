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

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline QString S(const char16_t* s) { return QString::fromUtf16(s); }

// Answers modal windows in order. Each step names the class of the window it
// expects; a window of another class, or one for which no step is left, is
// a failure and is closed, and so is a window nobody answered within 30 s,
// so that a test never hangs.
class TModalScript : public QObject {
public:
    TModalScript()
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Poll(); });
        FTimer.start();
        FSince.start();
    }
    ~TModalScript() override { FTimer.stop(); }

    template <class TWindow>
    TModalScript& Then(std::function<void(TWindow*)> act, const QString& name = QString())
    {
        FSteps.push_back({[](QWidget* w) { return qobject_cast<TWindow*>(w) != nullptr; },
                          [act](QWidget* w) { act(qobject_cast<TWindow*>(w)); },
                          name.isEmpty() ? QString::fromLatin1(TWindow::staticMetaObject.className()) : name});
        return *this;
    }
    int Pending() const { return int(FSteps.size()); }
    QStringList Failures;

private:
    struct Step {
        std::function<bool(QWidget*)> Match;
        std::function<void(QWidget*)> Act;
        QString Name;
    };
    void Poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        if (w->property("_scriptSeen").toBool()) {
            if (FSince.elapsed() > 30000) {
                Failures << QStringLiteral("okno %1 nie zostało zamknięte").arg(QString::fromLatin1(w->metaObject()->className()));
                FSince.restart();
                w->close();
            }
            return;
        }
        w->setProperty("_scriptSeen", true);
        FSince.restart();
        if (FSteps.empty()) {
            Failures << QStringLiteral("nieoczekiwane okno %1").arg(QString::fromLatin1(w->metaObject()->className()));
            w->close();
            return;
        }
        Step step = FSteps.front();
        FSteps.pop_front();
        if (!step.Match(w)) {
            Failures << QStringLiteral("oczekiwano okna %1, otwarto %2")
                            .arg(step.Name, QString::fromLatin1(w->metaObject()->className()));
            w->close();
            return;
        }
        // Acted on from a timer of its own: an action may open a nested modal
        // window, and Qt does not fire the polling timer again while its own
        // handler still runs.
        QPointer<QWidget> guard(w);
        QTimer::singleShot(0, this, [guard, act = step.Act] {
            if (guard)
                act(guard);
        });
    }

    std::deque<Step> FSteps;
    QTimer FTimer;
    QElapsedTimer FSince;
};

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

// Types the text key by key (any letters, not only those on a US keyboard).
inline void TypeInto(QWidget* edit, const QString& text)
{
    edit->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QApplication::sendEvent(edit, &release);
    }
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
