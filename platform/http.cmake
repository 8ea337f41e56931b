# The blocking HTTPS client of the services the program calls.
list(APPEND PLATFORM_SOURCES uHttpClient.cpp uHttpClient.h)
list(APPEND PLATFORM_DEPS Qt6::Network)
