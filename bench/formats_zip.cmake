# ZIP reader: a 100 MB Deflate entry, an AES-256 entry, a large directory.
list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormatsZipBench.cpp)
list(APPEND BENCH_LIBS pelvo_formats)
