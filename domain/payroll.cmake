# Payroll records and calculations: calendar, schedules, employment contracts,
# payroll items, absences, sickness base, preparation, validation, deductions,
# and gross to net.
list(APPEND DOMAIN_SOURCES
  uPayrollError.h
  uPayrollCalendar.cpp uPayrollCalendar.h
  uWorkSchedule.cpp uWorkSchedule.h
  uEmploymentContract.cpp uEmploymentContract.h
  uPayrollItem.cpp uPayrollItem.h
  uPayrollAbsence.cpp uPayrollAbsence.h
  uPayrollAccess.cpp uPayrollAccess.h
  uSicknessBase.cpp uSicknessBase.h
  uPayrollPrepare.cpp uPayrollPrepare.h
  uPayrollValidation.cpp uPayrollValidation.h
  uPayrollDeductions.cpp uPayrollDeductions.h
  uPpkRates.h
  uPayrollCalc.cpp uPayrollCalc.h
)
