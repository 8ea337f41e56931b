# Civil-law contracts and the payroll repository that owns them.
list(APPEND APP_DEPS pelvo_payroll_storage)
