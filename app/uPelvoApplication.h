#pragma once
// The application object of the program and its handler of unexpected
// errors. Qt's event loop cannot carry an exception: one that escapes an
// event handler is caught where Qt delivers the event (notify), one that
// escapes a command the loop started is caught where the command was entered
// (RunAppCommand, RunWindowCommand), and both reach the same handler, which
// logs "Nieobsłużony błąd (<rodzaj>): <treść>" and shows the program dialog
// "Wystąpił błąd"; the program goes on.

#include <QApplication>
#include <exception>

class TPelvoApplication : public QApplication {
    Q_OBJECT
public:
    TPelvoApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The handler of unexpected errors for an exception of any kind (`sender`
// may be null). An abort is silent. Never raises.
void HandleUnexpectedException(const std::exception_ptr& error, const QObject* sender = nullptr) noexcept;
// Routes the commands the event loop starts to HandleUnexpectedException.
// (The dialog "Wystąpił błąd" is one of the start's dialogs, bound with them
// where there is a screen; without one the error is only logged.)
void InstallExceptionHandler();
