# The employment figures and enforcement titles a civil-contract bill takes from payroll.
list(APPEND PAYROLL_STORAGE_SOURCES uPayrollBillHooks.cpp uPayrollBillHooks.h)
