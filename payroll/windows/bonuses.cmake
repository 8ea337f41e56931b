# The bonuses window with its type and grant dialogs and the statement, and
# the jubilee awards window with its award and seniority dialogs.
list(APPEND PAYROLL_UI_SOURCES
  bonuses/uBonusesForm.h bonuses/uBonusesForm.cpp bonuses/uBonusTypeForm.cpp bonuses/uBonusGrantForm.cpp
  bonuses/uJubileeForm.h bonuses/uJubileeForm.cpp bonuses/uJubileeAwardForm.cpp bonuses/uSeniorityForm.cpp)
