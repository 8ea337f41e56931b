# The storage kit every repository is built on: values and their rules, rows
# read by column name, table descriptions with their writes, and the data
# module's class functions about providers.
list(APPEND CORE_SOURCES
  uDbValues.h uDbValues.cpp
  uDbRow.h uDbRow.cpp
  uDbTable.h uDbTable.cpp
  uDataModuleProviders.cpp)
