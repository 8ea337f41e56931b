# The kinds of ZUS registration documents and an employee's filing.
list(APPEND DOMAIN_SOURCES uZusFiling.h uZusFiling.cpp)
