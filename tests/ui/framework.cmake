list(APPEND TESTS_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AppSampleForm.h
  ${CMAKE_CURRENT_LIST_DIR}/AppScreenshotTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppTranslationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppDialogTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppGridTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppGridLayoutTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppCheckListTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppDateRangeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppScaleThemeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppCodeFormTest.cpp)
