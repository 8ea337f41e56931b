# The ZUS Z-3 certificate: its content and its printout.
list(APPEND DOCUMENTS_SOURCES uZ3Certificate.cpp uZ3Certificate.h uZ3Months.cpp uZ3Bonuses.cpp uZ3Print.cpp uZ3Print.h)
