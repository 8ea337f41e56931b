# Byte streams, the LZMA/LZMA2 decoder and the 7z archive reader.
list(APPEND FORMATS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/uStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uStream.h
  ${CMAKE_CURRENT_LIST_DIR}/uLzmaDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uLzmaDecoder.h
  ${CMAKE_CURRENT_LIST_DIR}/uSevenZipReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uSevenZipHeader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uSevenZipReader.h)
