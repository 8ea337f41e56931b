# Database backups: a SQLite database of about 1 GB (made at start) backed up
# into a checked ZIP archive, with the peak memory of the process.
list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/DbAdminBench.cpp)
list(APPEND BENCH_LIBS pelvo_dbadmin SQLite::SQLite3)
