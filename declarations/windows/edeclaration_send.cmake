# The window that sends one form to the e-Declarations gateway.
list(APPEND DECLARATIONS_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/uEDeclarationSendControls.h ${CMAKE_CURRENT_LIST_DIR}/uEDeclarationSendControls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uPelvoEDeclarationSendForm.h ${CMAKE_CURRENT_LIST_DIR}/uPelvoEDeclarationSendForm.cpp)
# The missing-right message of the send right.
list(APPEND DECLARATIONS_UI_DEPS pelvo_users)
