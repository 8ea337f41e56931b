#pragma once
// A window shown and driven the way a clerk drives it: made the active
// window, clicked with the mouse, its footer buttons found by caption.

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>

inline void ShowActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    (void)QTest::qWaitForWindowActive(window, 2000);
}

// A click in the middle of the widget, and the time a field takes to select
// what it holds once the click gave it the focus.
inline void ClickInto(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    QTest::qWait(20);
}

inline QPushButton* FooterButton(QWidget* window, const QString& caption)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}
