# The window of the certificates the user signs with (files, cards, tokens).
list(APPEND UI_SOURCES uKsefCertificatesForm.cpp uKsefCertificatesForm.h)
