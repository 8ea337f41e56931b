# Program log, connections file, enciphered envelope, SQL Server discovery.
list(APPEND CORE_SOURCES
  uLog.h uLog.cpp
  uFileEncryption.h uFileEncryption.cpp
  uDbConnectionConfig.h uDbConnectionConfig.cpp
  uSqlServerDiscovery.h uSqlServerDiscovery.cpp)
