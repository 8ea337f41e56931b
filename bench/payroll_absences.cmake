# Absences of a person with five years of stored history: saving one (with
# the checks, both day computations and the recalculation of the drafts) and
# the pay preview of the absence dialog. Needs no windows.
list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/PayrollAbsencesBench.cpp)
list(APPEND BENCH_LIBS pelvo_payroll_storage pelvo_indicators)
