# ZIP archives on disk, streamed block by block: the writer of the database
# backups and the reader that checks and unpacks them without holding an
# archive in memory.
list(APPEND FORMATS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/uZipFileWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uZipFileWriter.h
  ${CMAKE_CURRENT_LIST_DIR}/uZipFileReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uZipFileReader.h)
