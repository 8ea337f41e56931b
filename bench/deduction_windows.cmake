# The deductions window over 600 titles and a year of deductions, and the
# reply to an attachment built from the repository.
if(TARGET pelvo_payroll_ui)
  list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeductionWindowsBench.cpp)
  list(APPEND BENCH_LIBS pelvo_payroll_ui pelvo_indicators)
endif()
