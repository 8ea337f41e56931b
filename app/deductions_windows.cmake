# The deductions window with the letters to the bailiff, opened by the main
# window's command.
list(APPEND APP_SOURCES uDeductionsWindows.h uDeductionsWindows.cpp)
list(APPEND APP_DEPS pelvo_payroll_ui)
