# Speed of the white-list checker, and a command-line program that times the
# LZMA2 decoder, the 7z reader and the list conversion as whole processes
# beside xz and 7z (bench/README.md).
list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/WhiteListBench.cpp)
list(APPEND BENCH_LIBS pelvo_transfers)
add_executable(pelvo_whitelist_tool ${CMAKE_CURRENT_LIST_DIR}/WhiteListTool.cpp)
target_link_libraries(pelvo_whitelist_tool PRIVATE pelvo_options pelvo_transfers pelvo_core OpenSSL::Crypto)
