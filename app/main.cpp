// The program's entry: the application object, then the session start, the
// main window when the start succeeded and the session end (uProgramEntry).
#include "app/uPelvoApplication.h"
#include "app/uProgramEntry.h"
#include "app/uStartupReport.h"

int main(int argc, char* argv[])
{
    // Qt's notices go to the log; the terminal shows the program's own
    // Polish report of the start.
    qInstallMessageHandler(LogQtMessage);
    // Without a display (a server, a container) the start still prepares the
    // database; windows then go to Qt's offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TPelvoApplication app(argc, argv);
    return RunProgram();
}
