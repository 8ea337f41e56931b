#pragma once
// The bank transfers in the program: the session's repository and service,
// the recipients offered from the company's person register, and the window
// command that opens the transfers list as a tab.

#include "app/uModuleRegistry.h"
#include "transfers/uTransfer.h"

struct TPelvoSession;

// Creates the transfer repository and service (without a white-list checker)
// and brings the built-in bank file formats into their table.
void CreateTransferServices(TPelvoSession& session);
// The persons of the company's register that have a bank account, as
// recipients of transfers, in the register's order.
TTransferRecipients TransferRecipientsOf(const TPelvoSession& session, qint32 companyId);
TWindowCommand TransfersWindowCommand();
