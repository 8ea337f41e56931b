# Bank transfers on 10,000 stored transfers: the transfers window loading its
# list, and one export's file rendered and encoded. A program of its own:
# the KEDU writer of the declarations library defines a DigitsOnly of its own
# beside the account helper of the transfers library, so the two libraries
# cannot be linked into one program until one of them gives that name up.
add_executable(pelvo_transfers_bench ${CMAKE_CURRENT_LIST_DIR}/BenchMain.cpp ${CMAKE_CURRENT_LIST_DIR}/TransfersBench.cpp)
target_link_libraries(pelvo_transfers_bench PRIVATE pelvo_options benchmark::benchmark Qt6::Widgets
  pelvo_transfers pelvo_transfers_ui)
