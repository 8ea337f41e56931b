# The yearly PIT forms: the built-in schema catalogue with the tax-office
# dictionary, the declaration XML writer, PIT-11, PIT-4R and PIT-8AR and the
# yearly figures they are made of.
set(_pit_files uSchemaCatalog uTaxOffices uDeclarationXml uPitRecords uPitForms uPitContractBills uPitPayroll
  uPitYear uPitStoredData)
foreach(_f IN LISTS _pit_files)
  list(APPEND DECLARATIONS_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${_f}.h ${CMAKE_CURRENT_LIST_DIR}/${_f}.cpp)
endforeach()
list(APPEND DECLARATIONS_SOURCES ${PROJECT_SOURCE_DIR}/resources/schemas/pelvo_schemas.qrc)
# DigitsOnly of the identifier checks of the transfers.
list(APPEND DECLARATIONS_DEPS pelvo_transfers)
