# Money helpers, civil contracts and their validation.
list(APPEND DOMAIN_SOURCES
  uMoney.cpp uMoney.h
  uRecordLists.h
  uIdentifiers.cpp uIdentifiers.h
  uCivilContract.cpp uCivilContract.h
  uCivilContractHelpers.cpp uCivilContractHelpers.h
  uCivilContractAccess.cpp uCivilContractAccess.h
  uCivilContractValidation.cpp uCivilContractValidation.h
  uContractCalc.cpp uContractCalc.h)

