list(APPEND TESTS_DOMAIN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/uMoneyTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uIdentifiersTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uCivilContractTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uCivilContractValidationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uContractCalcTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uIndicatorCatalogTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uIndicatorRepositoryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uIndicatorServiceTest.cpp)
