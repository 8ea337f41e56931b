# The working-time window with its day dialogs and its two printouts.
list(APPEND PAYROLL_UI_SOURCES
  uWorkSchedulesForm.h uWorkSchedulesForm.cpp uWorkScheduleCard.cpp uWorkScheduleDayForms.cpp
  uWorkTimePrint.h uWorkTimePrint.cpp)
