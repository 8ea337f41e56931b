# The PPK month, files and notices of a company gathered through a narrow
# reader of the stored records, and the file actions with their atomic writer.
list(APPEND PPK_SOURCES
  uPpkService.cpp uPpkService.h
  uPpkFileActions.cpp uPpkFileActions.h
  uPpkStore.h
)
