list(APPEND USERS_SOURCES
  uUser.cpp uUser.h
  uPasswordHash.cpp uPasswordHash.h
  uUserCrypto.cpp uUserCrypto.h)
