# ZIP reader with traditional and WinZip AES decryption of entries.
list(APPEND FORMATS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/uZipReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uZipReader.h
  ${CMAKE_CURRENT_LIST_DIR}/uZipCrypto.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uZipCrypto.h
  ${CMAKE_CURRENT_LIST_DIR}/uZipNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uZipNames.h)
list(APPEND FORMATS_DEPS OpenSSL::Crypto)
