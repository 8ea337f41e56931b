list(APPEND TESTS_DOMAIN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/uSeniorityTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uSchedulePatternTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uScheduleRuleTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uOpeningBalanceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uLeaveTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uTimeCardTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uBonusTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uJubileeTest.cpp
)
