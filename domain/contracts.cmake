# Money helpers, civil contracts, indicators and their validation.
list(APPEND DOMAIN_SOURCES
  uMoney.cpp uMoney.h
  uRecordLists.h
  uIdentifiers.cpp uIdentifiers.h
  uCivilContract.cpp uCivilContract.h
  uCivilContractHelpers.cpp uCivilContractHelpers.h
  uCivilContractAccess.cpp uCivilContractAccess.h
  uCivilContractValidation.cpp uCivilContractValidation.h
  uContractCalc.cpp uContractCalc.h
  uContractRates.cpp uContractRates.h
  uIndicatorCatalog.cpp uIndicatorCatalog.h
  uIndicatorCatalogValues.cpp uIndicatorCatalogValues.h
  uIndicatorRepository.cpp uIndicatorRepository.h
  uIndicatorService.cpp uIndicatorService.h)
