list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/DomainContractsBench.cpp)
list(APPEND BENCH_LIBS pelvo_domain)
