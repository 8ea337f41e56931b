list(APPEND TESTS_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DataModuleTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DbMigratorTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramParametersTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SessionStartTest.cpp)
