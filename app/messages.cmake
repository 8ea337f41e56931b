# Messages from the maker's server: the registration of their schema module.
list(APPEND APP_DEPS pelvo_messages)
