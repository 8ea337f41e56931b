# Money helpers, civil contracts, indicators and their validation.
list(APPEND DOMAIN_SOURCES
  uMoney.cpp uMoney.h
  uIdentifiers.cpp uIdentifiers.h)
