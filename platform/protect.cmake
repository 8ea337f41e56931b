list(APPEND PLATFORM_SOURCES uDataProtection.cpp uDataProtection.h)
