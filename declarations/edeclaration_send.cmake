# Sending one form to the e-Declarations gateway and refreshing its status.
list(APPEND DECLARATIONS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/uEDeclarationSending.cpp ${CMAKE_CURRENT_LIST_DIR}/uEDeclarationSending.h)
