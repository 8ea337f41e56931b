# The main window: ribbon, status bar, welcome panel, the tabbed module
# windows, the menu permissions and the module commands; the application
# object with its handler of unexpected errors and the end on a signal.
list(APPEND APP_SOURCES
  uMenuPermissions.h uMenuPermissions.cpp
  uPelvoSessionQueries.cpp
  uPelvoMainForm.h uPelvoMainForm.cpp
  uPelvoMainSession.cpp
  uPelvoMainCommands.cpp
  uPelvoApplication.h uPelvoApplication.cpp
  uProgramTermination.h uProgramTermination.cpp)
