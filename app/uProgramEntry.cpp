#include "app/uProgramEntry.h"

#include "app/uModuleRegistry.h"
#include "base/uLog.h"
#include "core/uPelvoSession.h"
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

    int exitCode = 0;
    try {
        RegisterModules();
        TPelvoApp::ClearSession(Session());
        if (TPelvoApp::StartSession(Session())) {
            if (MainWindowFactory()) {
                std::unique_ptr<QWidget> mainWindow(MainWindowFactory()(Session()));
                if (mainWindow) {
                    mainWindow->show();
                    exitCode = QApplication::exec();
                }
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
    TPelvoApp::EndSession(Session());
    TPelvoApp::RestartIfRequested();
    return exitCode;
}
