/*
 * Runs a command behind a catch-all and passes what escapes to the installed handler, or to the
 * log without one.
 */
#include "ui/uAppCommand.h"

#include "base/uException.h"
#include "base/uLog.h"

TAppExceptionProc& AppExceptionProc()
{
    static TAppExceptionProc proc;
    return proc;
}

void HandleAppException() noexcept
{
    const std::exception_ptr error = std::current_exception();
    // The catch clauses sort the error rethrown below and also stop whatever the handler itself
    // throws; EAbort ends without a log entry.
    try {
        if (AppExceptionProc()) {
            AppExceptionProc()(error);
            return;
        }
        if (error)
            std::rethrow_exception(error);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Nieobsłużony błąd: ") + ExceptionMessage(e));
    } catch (...) {
        LogError(QStringLiteral("Nieobsłużony błąd nieznanego rodzaju."));
    }
}

void RunAppCommand(const std::function<void()>& command) noexcept
{
    if (!command)
        return;
    try {
        command();
    } catch (...) {
        HandleAppException();
    }
}
