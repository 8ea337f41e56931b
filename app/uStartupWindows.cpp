#include "app/uStartupWindows.h"

#include "core/uSessionStart.h"
#include "ui/uAppDialog.h"

#include <QGuiApplication>

TStartupWindows& StartupWindows()
{
    static TStartupWindows windows{[](const QString&, bool) { return TDatabaseChoice::Local; }, {}};
    return windows;
}

bool HasScreen()
{
    return QGuiApplication::platformName() != QStringLiteral("offscreen") &&
           QGuiApplication::platformName() != QStringLiteral("minimal");
}

void BindStartupDialogs()
{
    if (!HasScreen())
        return;
    StartupUi().ShowError = [](const QString& message, const QString& title) { ShowError(message, title); };
    StartupUi().ShowException = [](const QString& message, const QString& details) {
        ShowError(message, QString(), details);
    };
}
