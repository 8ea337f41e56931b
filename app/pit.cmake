# The yearly PIT forms: the schema module "Schematy" and the tax-office dictionary.
list(APPEND APP_SOURCES uPitRegistration.h uPitRegistration.cpp)
list(APPEND APP_DEPS pelvo_declarations)
