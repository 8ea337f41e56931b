#pragma once
// The program ends in order on SIGTERM and SIGINT: the signal is written to
// a pipe by the signal handler (nothing else is safe there) and read on the
// user-interface thread, which logs it, answers every open and every later
// start-up question with its refusing button and closes the main window
// (its module windows are freed without asking); the session then ends as
// after any other close. A second signal ends the program at once (the
// handlers the program had before are back).

#include <QObject>
#include <QPointer>

class QSocketNotifier;
class TfrmPelvoMain;

class TProgramTermination : public QObject {
    Q_OBJECT
public:
    // Watches SIGTERM and SIGINT until destroyed (then the previous handlers
    // are put back).
    explicit TProgramTermination(QObject* parent = nullptr);
    ~TProgramTermination() override;

    // The main window to close; none before it exists.
    void SetMainWindow(TfrmPelvoMain* window);
    // What a signal starts (also called directly, e.g. by tests).
    void Request(int signal);
    bool Requested() const { return FRequested; }

    // "SIGTERM", "SIGINT" or the number.
    static QString SignalName(int signal);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ReadSignal();
    QPointer<TfrmPelvoMain> FMainWindow;
    QSocketNotifier* FNotifier = nullptr;
    bool FRequested = false;
};
