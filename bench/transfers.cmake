# Bank transfers on 10,000 stored transfers: the transfers window loading its
# list, and one export's file rendered and encoded.
list(APPEND BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/TransfersBench.cpp)
list(APPEND BENCH_LIBS pelvo_transfers pelvo_transfers_ui)
