/*
 * Turns whatever exception is being handled into one warning line, rethrowing it here to learn its
 * type.
 */
#include "ui/uAppWarnings.h"

#include "base/uException.h"
#include "base/uLog.h"

#include <exception>

void LogCaughtWarning(const QString& what) noexcept
{
    const std::exception_ptr caught = std::current_exception();
    if (!caught) {
        // Outside a catch block no exception is current, so only the text goes out.
        LogWarning(what);
        return;
    }
    QString reason;
    try {
        std::rethrow_exception(caught);
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        reason = ExceptionMessage(e);
    } catch (...) {
        reason = QStringLiteral("nieznany błąd");
    }
    LogWarning(what + QStringLiteral(": ") + reason);
}
