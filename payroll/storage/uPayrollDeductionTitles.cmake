# Deduction titles, their totals and history, and a contractor's free amount.
list(APPEND PAYROLL_STORAGE_SOURCES uPayrollDeductionTitles.cpp)
