# The absences window (absences, leave cards, leave adjustments) with its
# e-ZLA import and Z-3 certificate commands, and the opening-data window of
# the employment contracts window.
list(APPEND APP_SOURCES uAbsencesWindows.h uAbsencesWindows.cpp)
list(APPEND APP_DEPS pelvo_payroll_ui pelvo_documents pelvo_ezla_ui)
