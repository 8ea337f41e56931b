# The ZUS side of the payer's declarations: the month's contribution data,
# the registrations, the owner's contributions and the KEDU files.
list(APPEND DECLARATIONS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/uKeduWriter.cpp ${CMAKE_CURRENT_LIST_DIR}/uKeduWriter.h
  ${CMAKE_CURRENT_LIST_DIR}/uZusSource.cpp ${CMAKE_CURRENT_LIST_DIR}/uZusSource.h
  ${CMAKE_CURRENT_LIST_DIR}/uZusMonth.cpp ${CMAKE_CURRENT_LIST_DIR}/uZusMonth.h
  ${CMAKE_CURRENT_LIST_DIR}/uZusMonthSteps.cpp ${CMAKE_CURRENT_LIST_DIR}/uZusMonthSteps.h)
# The program's own version goes into the KEDU header.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/uKeduWriter.cpp PROPERTIES
  COMPILE_DEFINITIONS "PELVO_VERSION=\"${PROJECT_VERSION}\"")
list(APPEND DECLARATIONS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/uZusOwner.cpp ${CMAKE_CURRENT_LIST_DIR}/uZusOwner.h
  ${CMAKE_CURRENT_LIST_DIR}/uKeduMonth.cpp ${CMAKE_CURRENT_LIST_DIR}/uKeduMonth.h)
list(APPEND DECLARATIONS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/uZusRegistrations.cpp ${CMAKE_CURRENT_LIST_DIR}/uZusRegistrations.h
  ${CMAKE_CURRENT_LIST_DIR}/uKeduRegistration.cpp ${CMAKE_CURRENT_LIST_DIR}/uKeduRegistration.h)
list(APPEND DECLARATIONS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/uZusStorageSource.cpp ${CMAKE_CURRENT_LIST_DIR}/uZusStorageSource.h)
