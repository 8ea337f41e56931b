#pragma once
// Every resizable top-level window reopens where and as large as the user
// left it (on whatever screen and at whatever window scale it opens next).
// Holding Ctrl and Shift while a window opens ignores the stored bounds.

#include <QString>
#include <functional>

class QWidget;

class TAppWindowState {
public:
    // Wraps the after-scaling procedure with the restoring step and starts
    // watching windows being hidden; idempotent.
    static void Initialize();
    static QString WindowStateKey(const QWidget* form);
    static bool IsWindowStateForm(const QWidget* form);
    static bool RestoreWindowState(QWidget* form);
    static void SaveWindowState(QWidget* form);
    static bool SkipRestoreKeysDown();
    // Tests replace the keyboard query.
    static void SetModifiersQuery(std::function<Qt::KeyboardModifiers()> query);
    static bool IsRestored(const QWidget* form);
};
