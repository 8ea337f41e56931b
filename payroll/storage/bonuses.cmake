# Bonus types and grants, seniority and jubilee awards, their pay components
# and the jubilee forecast.
list(APPEND PAYROLL_STORAGE_SOURCES
  uPayrollBonusRepository.h uPayrollBonuses.cpp
  uPayrollJubilee.cpp uPayrollJubileeForecast.cpp)
