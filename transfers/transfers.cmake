list(APPEND TRANSFERS_SOURCES uTransfer.cpp uTransfer.h
  uTransferFormat.cpp uTransferFormat.h uTransferTemplate.cpp uTransferModifiers.cpp uTransferCodePages.cpp
  uTransferRepository.cpp uTransferRepository.h uTransferRepositoryFormats.cpp uTransferSchema.cpp
  uTransferService.cpp uTransferService.h uTransferExport.cpp)
