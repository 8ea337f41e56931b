list(APPEND TESTS_USERS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/UserRightsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PasswordHashTest.cpp)
list(APPEND TESTS_USERS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/UserTestSupport.h
  ${CMAKE_CURRENT_LIST_DIR}/UserRepositoryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UserSessionLockTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RememberedLoginTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SessionQueriesTest.cpp)
