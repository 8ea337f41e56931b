list(APPEND TRANSFERS_UI_SOURCES uTransferWindowTools.cpp uTransferWindowTools.h
  uTransfersForm.cpp uTransfersForm.h uTransfersCommands.cpp
  uTransferForm.cpp uTransferForm.h uTransferRecipientSelectForm.cpp uTransferRecipientSelectForm.h
  uCompanyAccountsForm.cpp uCompanyAccountsForm.h uCompanyAccountForm.cpp uCompanyAccountForm.h
  uTransferFormatsForm.cpp uTransferFormatsForm.h uTransferFormatForm.cpp uTransferFormatForm.h)
