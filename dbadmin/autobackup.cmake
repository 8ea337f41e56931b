# The automatic backup: when it is due, one run with the pruning of old
# automatic copies, and the time of the last backup.
list(APPEND DBADMIN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/uDbAutoBackup.h
  ${CMAKE_CURRENT_LIST_DIR}/uDbAutoBackup.cpp)
