# Start of the program up to a prepared database (needs the program itself).
if(PELVO_GUI)
  list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/CoreDataBench.cpp)
  list(APPEND BENCH_LIBS pelvo_app)
  set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/CoreDataBench.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS "PELVO_EXECUTABLE=\"$<TARGET_FILE:pelvo>\"")
endif()
