# The PPK window, opened by the main window's command.
list(APPEND APP_SOURCES uPpkWindows.h uPpkWindows.cpp)
list(APPEND APP_DEPS pelvo_ppk pelvo_ppk_ui)
