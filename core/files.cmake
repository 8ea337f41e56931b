# Program log, connections file, enciphered envelope, SQL Server discovery.
list(APPEND CORE_SOURCES
  uLog.h uLog.cpp)
