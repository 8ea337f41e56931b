/*
 * Turns an exception that would leave Qt's event delivery, or a command, into a log entry and a
 * dialog. The error travels as an exception pointer and is rethrown in one place to find its type.
 */
#include "app/uPelvoApplication.h"

#include "base/uException.h"
#include "base/uLog.h"
#include "core/uSessionStart.h"
#include "ui/uAppCommand.h"

TPelvoApplication::TPelvoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TPelvoApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleUnexpectedException(std::current_exception(), receiver);
    }
    // After a receiver has thrown, Qt is told that the event was not handled.
    return false;
}

void HandleUnexpectedException(const std::exception_ptr& error, const QObject* sender) noexcept
{
    if (!error)
        return;
    try {
        // The inner try sorts the error by type; the outer one catches a failure of the report
        // itself, since an exception leaving a noexcept function ends the program.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            TAppStartup::HandleException(sender, e);
        } catch (...) {
            // Not one of ours and not of the standard library: nothing to say
            // but that it happened.
            LogError(QStringLiteral("Nieobsłużony błąd (nieznany): "));
            if (StartupUi().ShowException)
                StartupUi().ShowException(QStringLiteral("Wystąpił nieoczekiwany błąd."),
                                          QStringLiteral("Rodzaj błędu: nieznany\r\nBłąd zapisano w dzienniku "
                                                         "programu."));
        }
    } catch (const std::exception& e) {
        // The report itself failed (a dialog that could not be shown).
        LogError(QStringLiteral("Nie udało się pokazać nieobsłużonego błędu: ") + ExceptionMessage(e));
    } catch (...) {
        LogError(QStringLiteral("Nie udało się pokazać nieobsłużonego błędu."));
    }
}

void InstallExceptionHandler()
{
    // No sender is known on this path, so the handler gets its default null.
    AppExceptionProc() = [](const std::exception_ptr& error) { HandleUnexpectedException(error); };
}
