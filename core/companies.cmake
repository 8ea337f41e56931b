list(APPEND CORE_SOURCES uCompany.cpp uCompany.h)
list(APPEND CORE_SOURCES uCompanyRepository.cpp uCompanyRepository.h)
