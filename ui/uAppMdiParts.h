#pragma once
// What the parts of the module-window host share among themselves: its
// state and the steps that open, close and free a window. Not for callers
// outside the host.

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QLabel;
class QObject;
class QTabWidget;
class QWidget;

namespace AppMdiParts {

// The scale marker of the window framework: a window that lives inside the
// main window is laid out at the main window's scale, and keeps saying so
// when it becomes a window of its own again.
inline const char* const kScaleMarker = "_appScalePercent";

struct TMdiState {
    QPointer<QWidget> MainForm;
    QPointer<QTabWidget> Host;
    QPointer<QObject> Link;
    QPointer<QLabel> StatusPanel;
    bool MainShown = false;
    struct TEntry {
        QString Key;
        QWidget* Form;
    };
    QList<TEntry> Registry;
    std::function<void()> OnChanged;
};

TMdiState& M();
void SyncScaleMarker(QWidget* form);
// Asks the window to close as the clerk's key or click does: a window with
// unsaved work asks him first.
bool CloseAsked(QWidget* form);
// Takes a window out of the host and frees it once the current event is over
// (it may be the window's own click or close that got here).
void FreeForm(QWidget* form);
// Turns a window into the host's current tab.
void Embed(QWidget* form);

}  // namespace AppMdiParts
