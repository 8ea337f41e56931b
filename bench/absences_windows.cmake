# The absences window of a company of 300 employees (the absences tab and the
# leave cards) and one change in the absence dialog's pay preview.
if(TARGET pelvo_payroll_ui)
  list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/AbsencesWindowsBench.cpp)
  list(APPEND BENCH_LIBS pelvo_payroll_ui pelvo_indicators)
endif()
