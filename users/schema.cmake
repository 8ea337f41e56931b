# The schema steps of the users' tables.
list(APPEND USERS_SOURCES uUserSchema.cpp uUserSchema.h)
