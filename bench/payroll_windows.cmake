# The payroll windows: the lists window with 1,000 lists, and one change in
# the item dialog's live preview (the item calculated through the repository).
if(TARGET pelvo_payroll_ui)
  list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/PayrollWindowsBench.cpp)
  list(APPEND BENCH_LIBS pelvo_payroll_ui pelvo_indicators)
endif()
