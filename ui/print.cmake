# Printouts: the document model, the paginator and the report with preview,
# printing and PDF export.
list(APPEND UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/uPrintDocument.cpp ${CMAKE_CURRENT_LIST_DIR}/uPrintDocument.h
  ${CMAKE_CURRENT_LIST_DIR}/uPrintLayout.cpp ${CMAKE_CURRENT_LIST_DIR}/uPrintLayout.h
  ${CMAKE_CURRENT_LIST_DIR}/uPrintReport.cpp ${CMAKE_CURRENT_LIST_DIR}/uPrintReport.h)
