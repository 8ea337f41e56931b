# The payer's payments of a month and the tax micro-account.
list(APPEND DECLARATIONS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/uTaxMicroAccount.cpp ${CMAKE_CURRENT_LIST_DIR}/uTaxMicroAccount.h
  ${CMAKE_CURRENT_LIST_DIR}/uPayerPayments.cpp ${CMAKE_CURRENT_LIST_DIR}/uPayerPayments.h)
