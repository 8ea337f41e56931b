# Employee capital plans (PPK): settings and participation entries, the rates
# of a person on a day, the obligation date, the notices, the month's
# contributions and the employer contributions that become income.
list(APPEND DOMAIN_SOURCES
  uPpkRules.cpp uPpkRules.h
  uPpkMonth.cpp uPpkMonth.h
)
