list(APPEND PPK_UI_SOURCES
  uPpkForm.cpp uPpkForm.h
  uPpkFormMonth.cpp
  uPpkDialogs.cpp uPpkDialogs.h
)
