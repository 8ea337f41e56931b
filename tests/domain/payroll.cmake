list(APPEND TESTS_DOMAIN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/uPayrollCalendarTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uWorkScheduleTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uEmploymentContractTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uPayrollItemTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uPayrollAbsenceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uPayrollAccessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uSicknessBaseTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uPayrollPrepareTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uPayrollValidationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uPayrollDeductionsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uPayrollCalcTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uPayrollRatesTest.cpp
)
