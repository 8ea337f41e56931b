# The records shared by the backups, and the backups of SQLite files.
list(APPEND DBADMIN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/uDbBackupTypes.h
  ${CMAKE_CURRENT_LIST_DIR}/uDbFileBackup.h
  ${CMAKE_CURRENT_LIST_DIR}/uDbFileBackup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uDbFileLock.h
  ${CMAKE_CURRENT_LIST_DIR}/uDbFileLock.cpp)
