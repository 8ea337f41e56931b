# Notice periods and the length of service.
list(APPEND DOCUMENTS_SOURCES uEmploymentDocuments.cpp uEmploymentDocuments.h)
