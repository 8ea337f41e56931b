# Payroll storage on stored history: one item of a person with five years of
# monthly items, approving a 200-employee list with three years of history,
# and recalculating a company of 1,000 employees. Needs no windows.
list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/PayrollStorageBench.cpp)
list(APPEND BENCH_LIBS pelvo_payroll_storage pelvo_indicators)
