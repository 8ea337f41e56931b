# Employee capital plans (PPK): the rules over the PPK records.
list(APPEND DOMAIN_SOURCES
  uPpkRules.cpp uPpkRules.h
)
