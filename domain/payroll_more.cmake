# Leave entitlement, bonuses, opening balances, seniority and jubilee awards,
# schedule patterns and checks, work records and the monthly time card.
list(APPEND DOMAIN_SOURCES
  uSeniority.cpp uSeniority.h
  uSchedulePattern.cpp uSchedulePattern.h
  uScheduleRule.cpp uScheduleRule.h
  uOpeningBalance.cpp uOpeningBalance.h
  uLeave.cpp uLeave.h
  uWorkRecord.cpp uWorkRecord.h
  uTimeCard.cpp uTimeCard.h
  uBonus.cpp uBonus.h
  uJubilee.cpp uJubilee.h
)
