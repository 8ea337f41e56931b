#pragma once
// The keys of a clerk who never touches the mouse, for the tests that drive
// the whole program by the keyboard: where the keys go, typing, Alt tapped
// alone for the ribbon's letters, Tab until a control has the focus.

#include "ui/uAppDialog.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

namespace keys {

inline QWidget* Focus() { return QApplication::focusWidget(); }

// With PELVO_SCREENSHOT_DIR set (and under xvfb-run) the main window leaves a
// picture of the ribbon's letters.
inline void Snap(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    window->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

inline QWidget* KeyTarget();

inline bool FocusIn(const QWidget* control)
{
    KeyTarget();
    QWidget* f = Focus();
    return control && f && (f == control || control->isAncestorOf(f));
}

inline std::string Where()
{
    QWidget* f = Focus();
    if (!f)
        return "no focus";
    return QStringLiteral("%1 „%2” in %3")
        .arg(QString::fromLatin1(f->metaObject()->className()), f->objectName(), f->window()->windowTitle())
        .toStdString();
}

// The key goes where the keyboard's keys go: an open list of a search box,
// else the focused control, else the active window.
inline QWidget* KeyTarget()
{
    // The window the program opened last takes the keys, as the desktop
    // makes it active (the offscreen platform does not by itself).
    QWidget* shown = QApplication::activeModalWidget();
    if (!shown && !QApplication::activeWindow())
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!shown && w->isVisible() && qobject_cast<QMainWindow*>(w))
                shown = w;
    if (shown && QApplication::activeWindow() != shown) {
        shown->activateWindow();
        QApplication::setActiveWindow(shown);
        QCoreApplication::processEvents();
    }
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget* f = Focus())
        return f;
    return QApplication::activeWindow();
}

inline void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* target = KeyTarget();
    ASSERT_TRUE(target) << "no window takes keys";
    QTest::keyClick(target, Qt::Key(key), mods);
    QCoreApplication::processEvents();
}

inline void Type(const QString& text)
{
    for (const QChar c : text) {
        QWidget* target = KeyTarget();
        ASSERT_TRUE(target) << "no window takes keys";
        // A plain letter or digit goes as its key does; a Polish letter as its text.
        if (c.unicode() < 128) {
            QTest::keyClick(target, char(c.unicode()));
            QCoreApplication::processEvents();
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
        QCoreApplication::processEvents();
    }
}

// Alt pressed and let go alone, as the clerk asks for the ribbon's letters.
inline void TapAlt()
{
    QWidget* target = KeyTarget();
    ASSERT_TRUE(target);
    QTest::keyPress(target, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(target, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::processEvents();
}

inline bool ButtonEnabled(QWidget* window, const QString& caption)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (StripAccelerator(b->text()) == caption)
            return b->isEnabled() && b->isVisibleTo(window);
    return false;
}

// Tab until the control has the focus; a field on another page of the card
// is reached with Ctrl+Tab to that page first.
inline void TabTo(QWidget* control)
{
    for (int page = 0; page < 6; ++page) {
        for (int i = 0; i < 60 && !FocusIn(control); ++i)
            Press(Qt::Key_Tab);
        if (FocusIn(control))
            return;
        Press(Qt::Key_Tab, Qt::ControlModifier);
    }
    FAIL() << "Tab never reached " << control->objectName().toStdString() << "; the focus is on " << Where();
}

}  // namespace keys
