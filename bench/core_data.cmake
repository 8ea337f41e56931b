# Start of the program up to a prepared database.
list(APPEND BENCH_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CoreDataBench.cpp
  ${PROJECT_SOURCE_DIR}/app/uModuleRegistry.cpp)
list(APPEND BENCH_LIBS pelvo_core pelvo_users pelvo_domain pelvo_indicators pelvo_ui)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/CoreDataBench.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS "PELVO_EXECUTABLE=\"$<TARGET_FILE:pelvo>\"")
