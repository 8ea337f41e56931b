list(APPEND TRANSFERS_SOURCES uWhiteList.cpp uWhiteList.h
  uWhiteListStore.cpp uWhiteListStore.h)
