list(APPEND TESTS_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CompanyTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CompanyRepositoryTest.cpp)
