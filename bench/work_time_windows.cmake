# The working-time window: loading an employee's three-month period with its
# time card, and a pattern fill with the labour-code check of the period.
if(TARGET pelvo_payroll_ui)
  list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/WorkTimeWindowsBench.cpp)
  list(APPEND BENCH_LIBS pelvo_payroll_ui pelvo_indicators)
endif()
