# The PPK files: records, the contribution file, the registration and
# declaration builders, and the XML and CSV writers.
list(APPEND PPK_SOURCES
  uPpkFile.cpp uPpkFile.h
  uPpkXml.cpp uPpkXml.h
  uPpkCsv.cpp uPpkCsv.h
  uPpkFileBuilder.cpp uPpkFileBuilder.h
)
