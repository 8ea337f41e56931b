#pragma once
// The question before a write that would change the figures of a list whose
// money was already sent (its transfers exported to the bank or approved):
// the clerk sees the old and the new gross and amount to pay of each person
// the write changes, and decides. A list not paid, or one the write leaves
// as it is, is written without a question.

#include "contracts/windows/uContractWindowTools.h"
#include "payroll/storage/uPayrollRepository.h"

#include <QString>
#include <functional>

// What the list's money already sent is, as the main window tells it
// (empty when nothing was sent); the same function the withdrawal asks.
using TPaidListSentFunc = std::function<QString(const TPayroll& payroll)>;
// Whether the write given may go on; the item dialog asks it before a save.
using TPaidListWriteCheck = std::function<bool(const std::function<void()>& write)>;

// "…\n\nTa zmiana da inne kwoty niż te, z którymi zatwierdzono listę płac
// LP/13/2025:\n- Nowak Anna: brutto 6 000,00 zł → 0,00 zł, …\n\nZapisać …?"
QString PaidListChangeQuestion(const TPayroll& payroll, const QString& sent, const TPayrollFigureChanges& changes);

// True when `write` may run on the list: nothing was sent, the write changes
// no figure, or the clerk agreed. The write is tried in a transaction rolled
// back (EPayrollError of the try passes on, as the write would raise it).
bool MayChangePaidList(TPayrollRepository& repository, const TPayroll& payroll, const TPaidListSentFunc& sent,
                       const TContractConfirmFunc& confirm, const std::function<void()>& write);

// The status text when the clerk kept the list's figures.
QString PaidListKeptText(const TPayroll& payroll);

// The question before the approval of a list whose items were calculated with
// the last value in force of an indicator the program lacks, naming each such
// value once; empty when no item carries such a note.
QString MissingIndicatorsApprovalQuestion(const TPayroll& payroll, const TPayrollItems& items);

// True when the list may be approved: none of its items (those given, or read
// from storage when none are given) carries such a note, or the clerk agreed.
bool MayApproveWithMissingIndicators(TPayrollRepository& repository, const TPayroll& payroll,
                                     const TContractConfirmFunc& confirm, const TPayrollItems* items = nullptr);
// The status text when the clerk left such a list unapproved.
QString MissingIndicatorsKeptText(const TPayroll& payroll);
