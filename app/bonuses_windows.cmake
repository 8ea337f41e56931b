# The bonuses and jubilee awards windows, opened by the main window's commands.
list(APPEND APP_SOURCES uBonusesWindows.h uBonusesWindows.cpp)
list(APPEND APP_DEPS pelvo_payroll_ui)
