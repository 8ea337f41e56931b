# Bank transfers: the window command of the transfers list.
list(APPEND APP_SOURCES uTransfersCommand.h uTransfersCommand.cpp)
list(APPEND APP_DEPS pelvo_transfers pelvo_transfers_ui)
