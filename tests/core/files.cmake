list(APPEND TESTS_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/LogTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileEncryptionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DbConnectionConfigTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SqlServerDiscoveryTest.cpp)
