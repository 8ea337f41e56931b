# From the program's start to its sign-in window (needs the program itself).
if(PELVO_GUI)
  list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppStartBench.cpp)
  list(APPEND BENCH_LIBS pelvo_app)
endif()
