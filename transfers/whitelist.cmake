list(APPEND TRANSFERS_SOURCES uWhiteList.cpp uWhiteList.h
  uWhiteListStore.cpp uWhiteListStore.h
  uWhiteListFlatFile.cpp uWhiteListFlatFile.h
  uWhiteListClient.h
  uWhiteListRepository.cpp uWhiteListRepository.h
  uWhiteListService.cpp uWhiteListService.h uWhiteListDownload.cpp)
