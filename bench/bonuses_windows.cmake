# The bonuses and jubilee awards windows opened over a company of 300
# employees.
if(TARGET pelvo_payroll_ui)
  list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/BonusesWindowsBench.cpp)
  list(APPEND BENCH_LIBS pelvo_payroll_ui)
endif()
