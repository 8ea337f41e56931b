# The installation of SQL Server Express: it exists only on Windows; here the
# rules of its names and password and the files it would write.
list(APPEND DBADMIN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/uSqlServerSetup.h
  ${CMAKE_CURRENT_LIST_DIR}/uSqlServerSetup.cpp)
