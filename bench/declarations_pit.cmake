# The yearly PIT forms of a company of 10,000 persons from stored data.
list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeclarationsPitBench.cpp)
list(APPEND BENCH_LIBS pelvo_declarations)
