# ZIP reader: a 100 MB Deflate entry, an AES-256 entry, a large directory.
list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormatsZipBench.cpp)
list(APPEND BENCH_LIBS pelvo_formats)
# The reader as a whole process, to time beside unzip -p and 7z x (bench/README.md).
add_executable(pelvo_zip_tool ${CMAKE_CURRENT_LIST_DIR}/ZipExtractTool.cpp)
target_link_libraries(pelvo_zip_tool PRIVATE pelvo_options pelvo_formats)
