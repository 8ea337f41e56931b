#pragma once
// Long work done on the user-interface thread (the program does all its
// database work there): the hourglass cursor for its length and, for work
// that goes person by person, a small window with the count done and the
// total that repaints while the work runs. The clerk's input waits until the
// work ends; only the window's own "Przerwij" button takes a click, where the
// work can be stopped. The program's timers (the session watch, the message
// check) and the notices to other windows wait until the work has ended too:
// the work is a write, and nothing may write, or read what the write may
// still roll back, in the middle of it. Calls posted to the thread meanwhile
// (a background task's result) are still delivered while events pass: the
// ones that write go through AfterLongWork (base/uLongWork.h), which the
// progress holds the same way.

#include <QElapsedTimer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

// The hourglass over every window of the program for the length of a scope.
class TAppWaitCursor {
public:
    TAppWaitCursor();
    ~TAppWaitCursor();
    TAppWaitCursor(const TAppWaitCursor&) = delete;
    TAppWaitCursor& operator=(const TAppWaitCursor&) = delete;
};

// Raised from the progress when the clerk stopped the work.
class EAppStopped : public std::exception {
public:
    const char* what() const noexcept override { return "the work was stopped by the user"; }
};

using TAppProgressFunc = std::function<void(int done, int total)>;

class TAppProgress {
public:
    // `text` says what is being done ("Zatwierdzanie listy płac LP/1/2025");
    // with canStop the window offers "Przerwij".
    TAppProgress(QWidget* parent, const QString& text, bool canStop);
    ~TAppProgress();
    TAppProgress(const TAppProgress&) = delete;
    TAppProgress& operator=(const TAppProgress&) = delete;

    // The count done of the total; the window shows once the work has taken
    // a moment, and repaints. Raises EAppStopped once "Przerwij" was pressed.
    void Step(int done, int total);
    TAppProgressFunc Func();
    QDialog* Window() const;
    // How long the work runs before the window shows (tests show it at once).
    static void SetShowAfter(int milliseconds);
    // True while long work runs (its timers held back).
    static bool IsRunning();
    // Called at every pass of events while the work runs, with the window
    // once it shows: tests look at the window, and press its buttons, there
    // (their timers wait with the others).
    static void SetPumpHook(std::function<void(QDialog* window)> hook);

private:
    void Show();
    void Pump();

    TAppWaitCursor FWait;
    QWidget* FParent = nullptr;
    QString FText;
    bool FCanStop = false;
    bool FStopped = false;
    std::unique_ptr<QDialog> FWindow;
    QLabel* FCount = nullptr;
    QProgressBar* FBar = nullptr;
    QPushButton* FStop = nullptr;
    QElapsedTimer FSince;
    QElapsedTimer FPumped;
};

// Runs `work` with the progress window: `tell` hands the window's progress
// to whatever the work reports through, and an empty one when it ends
// (also when it fails or is stopped). Exceptions of the work pass on.
void RunWithAppProgress(QWidget* parent, const QString& text, bool canStop,
                        const std::function<void(TAppProgressFunc)>& tell, const std::function<void()>& work);
