# Absences and their pay, sickness inputs, leave year and adjustments, opening
# data, and the e-ZLA store.
list(APPEND PAYROLL_STORAGE_SOURCES
  uPayrollAbsences.cpp uPayrollAbsencesPay.cpp uPayrollSickness.cpp
  uPayrollLeave.cpp uPayrollOpening.cpp
  uPayrollAbsencesEzlaStore.cpp uPayrollAbsencesEzlaStore.h
  uPayrollAbsencesDocumentSource.cpp uPayrollAbsencesDocumentSource.h)
