# PPK settings, members, rates, the month and the notices.
list(APPEND PAYROLL_STORAGE_SOURCES uPayrollPpk.cpp uPayrollPpkMonth.cpp)
