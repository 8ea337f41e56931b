# The database the storage and window benchmarks fill.
list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/BenchDatabase.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchDatabase.h)
list(APPEND BENCH_LIBS pelvo_contracts pelvo_indicators)
