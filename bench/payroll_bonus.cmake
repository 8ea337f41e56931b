# The jubilee reminder of the main window for a company of 300 employees.
list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/PayrollJubileeBench.cpp)
list(APPEND BENCH_LIBS pelvo_payroll_storage)
