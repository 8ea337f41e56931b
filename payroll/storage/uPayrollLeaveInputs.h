#pragma once
// How the leave rules' inputs are made from what payroll storage reads: the
// same for one person's leave year and for the leave years of a company.

#include "domain/uEmploymentContract.h"
#include "domain/uPayrollAbsence.h"
#include "domain/uPayrollItem.h"
#include "domain/uPayrollLeave.h"

#include <QSet>

#include <functional>

class TdmDatabase;

// The contracts as the leave rules see them, the work-time fraction taken at
// each contract's end.
TLeaveContracts LeaveContractsOf(const TEmploymentContracts& contracts,
                                 const std::function<TEmploymentChanges(qint32)>& changes);
// The earliest year the program holds any data of the person; 9999 when none.
int FirstLeaveYear(const TPayrollItems& items, const TAbsenceDays& days, const TLeaveAdjustments& adjustments);
// The same from the earliest list year of the person's items (0: none).
int FirstLeaveYear(int firstItemYear, const TAbsenceDays& days, const TLeaveAdjustments& adjustments);
// The company's employment contracts with any change of terms: a read for
// many persons reads the changes of these alone, the others have none.
QSet<qint32> ContractsWithChanges(TdmDatabase& db, qint32 companyId);
