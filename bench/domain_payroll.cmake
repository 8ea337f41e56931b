# Payroll item preparation and gross to net on records in memory.
list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/DomainPayrollBench.cpp)
list(APPEND BENCH_LIBS pelvo_domain)
