# Employees' ZUS registrations recorded as filed.
list(APPEND PAYROLL_STORAGE_SOURCES uPayrollZusRegistrations.cpp)
