# e-Filing: the authorising data of unsigned sending, the XAdES signature,
# the e-Declarations gateway client and the history of sends.
list(APPEND DECLARATIONS_SOURCES
  uJpkGateway.cpp uJpkGateway.h
  uKsefXades.cpp uKsefXades.h
  uEDeclarationGateway.cpp uEDeclarationGateway.h uEDeclarationSignature.cpp
  uPayerSends.cpp uPayerSends.h)
