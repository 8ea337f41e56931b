# Operations on SQL Server databases: existence, creation, backups with their
# check, the server's backup history and folder, restore with a safety backup.
list(APPEND DBADMIN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/uDbMaintenance.h
  ${CMAKE_CURRENT_LIST_DIR}/uDbMaintenance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uDbMaintenanceRestore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uDbMasterConnection.h
  ${CMAKE_CURRENT_LIST_DIR}/uDbMasterConnection.cpp)
