# Signing certificates on cards and USB tokens through a PKCS#11 module
# loaded at run time; only the module interface's header is needed to build.
find_path(PELVO_PKCS11_INCLUDE_DIR p11-kit/pkcs11.h PATH_SUFFIXES p11-kit-1 REQUIRED)
include_directories(${PELVO_PKCS11_INCLUDE_DIR})
list(APPEND PLATFORM_SOURCES uKsefPkcs11.cpp uKsefPkcs11.h)
