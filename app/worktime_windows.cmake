# The working-time window, opened by the main window's command.
list(APPEND APP_SOURCES uWorkTimeWindows.h uWorkTimeWindows.cpp)
