# The absences window with the leave cards and adjustments, the absence and
# leave adjustment dialogs, and the window of the opening data.
list(APPEND PAYROLL_UI_SOURCES
  uAbsencesForm.h uAbsencesForm.cpp uAbsenceForm.cpp uAbsenceTexts.cpp uLeaveAdjustmentForm.cpp
  uPayrollOpeningForm.h uPayrollOpeningForm.cpp)
