# The contract windows on a company of 10,000 persons: the person register
# opened and reloaded, and one keystroke in the bill editor's amount (the live
# breakdown recalculated through the repository).
if(TARGET pelvo_contracts_ui)
  list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/ContractsWindowsBench.cpp)
  list(APPEND BENCH_LIBS pelvo_contracts_ui)
endif()
