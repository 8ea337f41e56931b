# A PPK settings change recalculating a 200-employee company with three years
# of history in one transaction.
list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/PayrollPpkBench.cpp)
list(APPEND BENCH_LIBS pelvo_payroll_storage pelvo_indicators)
