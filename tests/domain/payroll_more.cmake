list(APPEND TESTS_DOMAIN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/uSeniorityTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uSchedulePatternTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uScheduleRuleTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uPayrollOpeningTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uPayrollLeaveTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uWorkTimeRecordTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uPayrollBonusTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uPayrollJubileeTest.cpp
)
