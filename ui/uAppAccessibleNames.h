#pragma once
// Names for assistive technology: a screen reader reads a control by its
// accessible name, and a control without one is read as "edit" or "button"
// alone. Qt names a control from its own text and from a label beside it
// that has it as its buddy; this pass names the rest of a window's controls
// from what the clerk sees: the label that has the control as its buddy
// anywhere in the window, the caption of its form row, its hint (an icon-only
// button), the box it sits in (a search line, a list), or the window.

#include <QList>
#include <QString>

class QWidget;

// The name a screen reader reads for the control.
QString AppAccessibleName(const QWidget* control);

// Gives a name to every control of the window that has none.
void NameAppControls(QWidget* window);

// Runs NameAppControls on every window and every page of the tabbed host
// when it is shown, so that each window is named without code of its own.
void InstallAppAccessibleNames();

// The visible controls that take the keyboard's focus and still have no
// name (what a check of a window lists).
QList<QWidget*> UnnamedAppControls(QWidget* window);
