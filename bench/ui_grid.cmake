# List grid of 100,000 rows: search keystroke, grouping, sums.
list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiGridBench.cpp)
list(APPEND BENCH_LIBS pelvo_ui Qt6::Widgets)
