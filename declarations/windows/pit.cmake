# The PIT-11 printout handed to the taxpayer.
list(APPEND DECLARATIONS_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/uPit11Print.h ${CMAKE_CURRENT_LIST_DIR}/uPit11Print.cpp)
