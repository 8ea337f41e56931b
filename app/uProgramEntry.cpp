#include "app/uProgramEntry.h"

#include "app/uCompanySelection.h"
#include "app/uModuleRegistry.h"
#include "app/uPelvoApplication.h"
#include "app/uPelvoMainForm.h"
#include "app/uPelvoMessages.h"
#include "app/uPelvoSession.h"
#include "app/uPitRegistration.h"
#include "app/uProgramTermination.h"
#include "app/uStartupReport.h"
#include "app/uStartupWindows.h"
#include "base/uLog.h"
#include "core/uDbMigrator.h"
#include "core/uSessionStart.h"

#include <QApplication>
#include <memory>

TMainWindowFactory& MainWindowFactory()
{
    static TMainWindowFactory factory = [](TPelvoSession& session, const TModuleRegistry& modules) {
        auto* window = new TfrmPelvoMain(&modules);
        AttachPelvoMessages(window);
        window->Initialize(session);
        return window;
    };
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
    BindDbAdminTools();
    BindCompanySelection();
    BindCompanyTaxOffice(Session());
    BindStartupReport();
    InstallExceptionHandler();
    // The run ends when the main window closes or the program is told to end,
    // never because the last window of the moment went away (the sign-in
    // window of a change of user closes while the main window is hidden).
    QGuiApplication::setQuitOnLastWindowClosed(false);
    TProgramTermination termination;

    int exitCode = 0;
    bool reported = false;
    std::exception_ptr failure;
    try {
        // Every subsystem's schema steps are known before the first connection.
        TModuleRegistry modules;
        RegisterModules(modules);
        modules.RegisterSchemaSteps(TDbMigrator::Global());

        TPelvoApp::ClearSession(Session());
        // A signal during the start ends it as a refusal would.
        const bool started = TPelvoApp::StartSession(Session(), modules) && !termination.Requested();
        ReportStart(Session(), started);
        reported = true;
        if (started) {
            // The main window serves a signed-in user in a selected company only.
            if (TPelvoApp::IsLoggedIn(Session()) && TPelvoApp::HasCompany(Session()) && MainWindowFactory()) {
                std::unique_ptr<QWidget> mainWindow(MainWindowFactory()(Session(), modules));
                termination.SetMainWindow(qobject_cast<TfrmPelvoMain*>(mainWindow.get()));
                mainWindow->showMaximized();
                exitCode = QApplication::exec();
                termination.SetMainWindow(nullptr);
            } else {
                LogInfo(QStringLiteral("Baza danych jest gotowa; program kończy pracę."));
            }
        } else {
            exitCode = 1;
        }
    } catch (...) {
        failure = std::current_exception();
        exitCode = 1;
    }
    if (!reported)
        ReportStart(Session(), false);
    TPelvoApp::EndSession(Session());
    TPelvoApp::RestartIfRequested();
    // An error that broke the start is reported once the session has ended.
    HandleUnexpectedException(failure);
    return exitCode;
}
