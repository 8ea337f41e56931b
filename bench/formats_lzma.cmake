# Speed of the LZMA/LZMA2 decoder and the 7z reader. liblzma (xz-utils)
# packs the input at run time and decodes it again as the yardstick; without
# its development files these benchmarks are left out.
find_package(LibLZMA QUIET)
if(LibLZMA_FOUND)
  list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormatsLzmaBench.cpp)
  list(APPEND BENCH_LIBS pelvo_formats LibLZMA::LibLZMA ZLIB::ZLIB)
endif()
