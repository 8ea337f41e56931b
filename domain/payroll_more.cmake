# Leave entitlement, bonuses, opening balances, seniority and jubilee awards,
# schedule patterns and checks, work records and the monthly time card.
list(APPEND DOMAIN_SOURCES
  uSeniority.cpp uSeniority.h
  uSchedulePattern.cpp uSchedulePattern.h
  uScheduleRule.cpp uScheduleRule.h
  uPayrollOpening.cpp uPayrollOpening.h
  uPayrollLeave.cpp uPayrollLeave.h
  uWorkRecord.cpp uWorkRecord.h
  uWorkTimeRecord.cpp uWorkTimeRecord.h
  uPayrollBonus.cpp uPayrollBonus.h
  uPayrollJubilee.cpp uPayrollJubilee.h
)
