# Database data module, SQL dialect, schema steps, program settings, the
# session record and the start-up steps.
list(APPEND CORE_SOURCES
  uSqlCompactRuntime.h uSqlCompactRuntime.cpp
  uSqlDialect.h uSqlDialect.cpp
  uDataModule.h uDataModule.cpp
  uDbMigrator.h uDbMigrator.cpp
  uProgramParameters.h uProgramParameters.cpp
  uSessionStart.h uSessionStart.cpp
  uPelvoSession.h uPelvoSession.cpp)
