#pragma once
// Windows size themselves to what their content needs on the current screen
// and at the current window scale: lists get room for three rows, the window
// grows to its content, never beyond the work area, stays resizable, keeps
// its content minimum while the user drags its frame, and refits when its
// content grows later.

#include <QRect>
#include <QSize>

class QWidget;

class TAppFormFit {
public:
    // Installs the procedure run after a window is scaled (header, fit);
    // idempotent.
    static void Initialize();
    static void FitForm(QWidget* form);
    static void QueueFit(QWidget* form);
    // The smallest client size at which the whole content shows.
    static QSize ContentMinimum(QWidget* form);
    static void MakeResizable(QWidget* form);
    static bool IsMessageDialogForm(const QWidget* form);
    static bool IsResizableForm(const QWidget* form);
    static void RefitIfGrown(QWidget* form);
};

// The minimum window size kept for a fitted window (content minimum plus
// frame); empty when the window was never fitted.
QSize FitMinWindowSize(const QWidget* form);
// Whether the window holds a control that can use extra height (lists,
// memos, scroll areas).
bool HasVerticalGrowth(const QWidget* form);
QRect WorkAreaNearest(const QWidget* widget);
