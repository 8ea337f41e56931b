# The PPK store of the window over the payroll repository.
list(APPEND PPK_SOURCES uPpkPayrollStore.cpp uPpkPayrollStore.h)
list(APPEND PPK_DEPS pelvo_payroll_storage)
