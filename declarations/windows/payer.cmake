# The payer's declarations window.
list(APPEND DECLARATIONS_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/uPayerDeclarationsForm.h ${CMAKE_CURRENT_LIST_DIR}/uPayerDeclarationsForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uPayerDeclarationsTabs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uPayerRegistrationsTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uPayerPitTabs.cpp)
