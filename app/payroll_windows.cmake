# The payroll windows (employment contracts, payroll lists), opened by the
# main window's commands.
list(APPEND APP_SOURCES uPayrollWindows.h uPayrollWindows.cpp)
list(APPEND APP_DEPS pelvo_payroll_ui pelvo_documents_ui)
