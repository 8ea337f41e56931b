list(APPEND TESTS_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PrintDocumentTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrintReportTest.cpp)
