# Messages from the maker's server: the registration of their schema module,
# and the notifier on the main window's ribbon.
list(APPEND APP_DEPS pelvo_messages pelvo_messages_ui)
list(APPEND APP_SOURCES uPelvoMessages.h uPelvoMessages.cpp uPelvoMessagesNotifier.cpp)
