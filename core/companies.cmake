list(APPEND CORE_SOURCES uCompany.cpp uCompany.h)
