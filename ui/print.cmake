# Printouts: the paginator and the report with preview, printing and PDF
# export (the document model itself is in base/).
list(APPEND UI_SOURCES
  uPrintLayout.cpp uPrintLayout.h
  uPrintReport.cpp uPrintReport.h)
