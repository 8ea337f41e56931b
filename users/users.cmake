list(APPEND USERS_SOURCES
  uUser.cpp uUser.h
  uPasswordHash.cpp uPasswordHash.h
  uUserCrypto.cpp uUserCrypto.h)
list(APPEND USERS_SOURCES
  uUserRepository.cpp uUserRepository.h uUserSignIn.cpp uUserTables.cpp uUserTables.h
  uUserSessionLock.cpp uUserSessionLock.h)
list(APPEND USERS_SOURCES
  uWindowsDataProtection.cpp uWindowsDataProtection.h
  uRememberedLogin.cpp uRememberedLogin.h)
list(APPEND USERS_SOURCES uSessionQueries.cpp uSessionQueries.h)
