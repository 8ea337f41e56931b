# The routines of a sending around the gateway call.
list(APPEND DECLARATIONS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/uPayerSending.cpp ${CMAKE_CURRENT_LIST_DIR}/uPayerSending.h)
