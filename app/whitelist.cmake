# The white-list checker: the registration of its schema module.
list(APPEND APP_DEPS pelvo_transfers)
