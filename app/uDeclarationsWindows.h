#pragma once
// The main window's command of the payer's declarations window, and what the
// payroll lists tell of the money of a list already sent to the bank.

#include "app/uModuleRegistry.h"

#include <QString>

struct TPayroll;
struct TPelvoSession;

QList<TWindowCommand> DeclarationsWindowCommands();

// The sentences the question before a withdrawal of the list's approval
// adds when transfers of the list's payments are already exported to the bank
// or approved for it: their number and sum. The list's payments are the net
// pay of its items and the month's contributions, taxes, PPK and deductions
// of the month it is paid in, which its figures feed. Empty when there are
// none or the program has no transfers; a failed read is logged and said.
QString PayrollSentTransfersText(const TPelvoSession& session, const TPayroll& payroll);
