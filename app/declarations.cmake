# The payer declarations and their e-filing.
list(APPEND APP_DEPS pelvo_declarations)
