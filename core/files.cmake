# Connections file, enciphered envelope, SQL Server discovery.
list(APPEND CORE_SOURCES
  uFileEncryption.h uFileEncryption.cpp
  uDbConnectionConfig.h uDbConnectionConfig.cpp
  uSqlServerDiscovery.h uSqlServerDiscovery.cpp)
