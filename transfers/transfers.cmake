list(APPEND TRANSFERS_SOURCES uTransfer.cpp uTransfer.h
  uTransferFormat.cpp uTransferFormat.h uTransferTemplate.cpp uTransferModifiers.cpp uTransferCodePages.cpp)
