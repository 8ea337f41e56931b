# Database data module, SQL dialect, schema steps, program settings and the
# start-up steps that do not depend on this program.
list(APPEND CORE_SOURCES
  uSqlCompactRuntime.h uSqlCompactRuntime.cpp
  uSqlDialect.h uSqlDialect.cpp
  uDataModule.h uDataModule.cpp
  uDatabaseErrors.h uDatabaseErrors.cpp
  uDbMigrator.h uDbMigrator.cpp
  uProgramParameters.h uProgramParameters.cpp
  uSessionStart.h uSessionStart.cpp)
