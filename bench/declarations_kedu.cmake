# The month's KEDU file (DRA, RCA, RSA) of a payer with 10,000 insured
# persons, read from a SQLite file. Needs no windows.
list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeclarationsKeduBench.cpp)
list(APPEND BENCH_LIBS pelvo_declarations)
