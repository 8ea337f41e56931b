# The payer's declarations window opened by the main window's command.
list(APPEND APP_SOURCES uDeclarationsWindows.h uDeclarationsWindows.cpp
  uDeclarationsPitReads.h uDeclarationsPitReads.cpp)
list(APPEND APP_DEPS pelvo_declarations_ui)
