# Signing with the user's certificates: the hashes and encodings of the XML
# signature, the certificates the user registered (PKCS#12 files) and the
# signer over their private keys.
list(APPEND PLATFORM_SOURCES uKsefCrypto.cpp uKsefCrypto.h uKsefCertificate.cpp uKsefCertificate.h)
