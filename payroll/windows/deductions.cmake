# The deductions windows: the company's deduction titles with their history,
# the dialog of one title and the letters to the bailiff.
list(APPEND PAYROLL_UI_SOURCES
  deductions/uDeductionLetters.h deductions/uDeductionLetters.cpp
  deductions/uDeductionsForm.h deductions/uDeductionsForm.cpp deductions/uDeductionForm.cpp
  deductions/uDeductionLettersForm.h deductions/uDeductionLettersForm.cpp)
