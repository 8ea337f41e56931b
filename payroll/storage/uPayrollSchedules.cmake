# Working time: night time, schedules and work records.
list(APPEND PAYROLL_STORAGE_SOURCES uPayrollSchedules.cpp)
