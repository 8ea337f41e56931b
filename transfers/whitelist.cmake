list(APPEND TRANSFERS_SOURCES uWhiteList.cpp uWhiteList.h)
