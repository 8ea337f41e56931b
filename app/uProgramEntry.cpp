#include "app/uProgramEntry.h"

#include "app/uCompanySelection.h"
#include "app/uModuleRegistry.h"
#include "app/uPelvoSession.h"
#include "app/uStartupReport.h"
#include "app/uStartupWindows.h"
#include "base/uLog.h"
#include "core/uDbMigrator.h"
#include "core/uSessionStart.h"

#include <QApplication>
#include <memory>

TMainWindowFactory& MainWindowFactory()
{
    static TMainWindowFactory factory;
    return factory;
}

TPelvoSession& Session()
{
    static TPelvoSession session;
    return session;
}

int RunProgram()
{
    QApplication::setApplicationName(TPelvoApp::TitleText());
    QApplication::setApplicationDisplayName(TPelvoApp::TitleText());
    QApplication::setOrganizationName(QStringLiteral("Qir Software"));
    QApplication::setApplicationVersion(QStringLiteral(PELVO_VERSION));
    BindStartupDialogs();
    BindCompanySelection();
    BindStartupReport();

    int exitCode = 0;
    bool reported = false;
    try {
        // Every subsystem's schema steps are known before the first connection.
        TModuleRegistry modules;
        RegisterModules(modules);
        modules.RegisterSchemaSteps(TDbMigrator::Global());

        TPelvoApp::ClearSession(Session());
        const bool started = TPelvoApp::StartSession(Session(), modules);
        ReportStart(Session(), started);
        reported = true;
        if (started) {
            // The main window serves a signed-in user only.
            std::unique_ptr<QWidget> mainWindow;
            if (MainWindowFactory() && TPelvoApp::IsLoggedIn(Session()))
                mainWindow.reset(MainWindowFactory()(Session(), modules));
            if (mainWindow) {
                mainWindow->show();
                exitCode = QApplication::exec();
            } else {
                LogInfo(QStringLiteral("Baza danych jest gotowa; program kończy pracę."));
            }
        } else {
            exitCode = 1;
        }
    } catch (const std::exception& e) {
        TAppStartup::ShowException(e);
        exitCode = 1;
    } catch (...) {
        LogError(QStringLiteral("Nieobsłużony błąd (nieznany): przerwano uruchomienie programu."));
        exitCode = 1;
    }
    if (!reported)
        ReportStart(Session(), false);
    TPelvoApp::EndSession(Session());
    TPelvoApp::RestartIfRequested();
    return exitCode;
}
