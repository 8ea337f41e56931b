# Contract storage on 10,000 persons and 50,000 bills: the register with each
# person's statement, a month's draft bills recalculated. Needs no windows.
list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/ContractsStorageBench.cpp)
list(APPEND BENCH_LIBS pelvo_contracts)
