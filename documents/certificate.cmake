# The employment certificate: its content, its printout and the data it reads.
list(APPEND DOCUMENTS_SOURCES
  uZ3Period.cpp uZ3Period.h
  uEmploymentDocumentSource.h
  uEmploymentCertificate.cpp uEmploymentCertificate.h uEmploymentCertificateTexts.cpp
  uEmploymentCertificatePrint.cpp uEmploymentCertificatePrint.h)
list(APPEND DOCUMENTS_DEPS pelvo_core)
