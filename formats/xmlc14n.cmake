# Exclusive XML canonicalisation of the forms the program signs.
list(APPEND FORMATS_SOURCES uXmlCanonical.cpp uXmlCanonical.h)
list(APPEND FORMATS_DEPS LibXml2::LibXml2)
