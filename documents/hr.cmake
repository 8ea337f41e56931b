# The HR documents of an employment contract.
list(APPEND DOCUMENTS_SOURCES uEmploymentDocumentBuilder.cpp uEmploymentDocumentBuilder.h uHrContractDocuments.cpp
  uHrTerminationDocuments.cpp)
