#pragma once
// The notices the payroll windows send after their writes, naming what the
// write changed, so that the other windows read again only those rows.

#include "payroll/storage/uPayrollRepository.h"
#include "ui/uAppDataChanges.h"

// A write to the items of these persons (an item saved or deleted, an
// absence, a grant): their items of the lists not yet approved were
// calculated again, and nothing approved changed. The notice names the
// persons, those lists and their months; the kinds are `kinds`. A notice of
// payroll lists alone naming persons is always this one: windows showing
// figures of approved lists only (the absences' pay) may pass it by.
TAppDataChange PersonsItemsChanged(TPayrollRepository* repository, qint32 companyId, const QList<qint32>& persons,
                                   TAppDataKinds kinds = TAppDataKind::adkPayrolls);
// Absences saved or deleted (an edited one as it was and as it is): their
// persons' drafts recalculated, as PersonsItemsChanged names them, and the
// months the absences' days fall in.
TAppDataChange AbsencesChanged(TPayrollRepository* repository, qint32 companyId, const QList<TAbsence>& absences);
// A list approved or its approval withdrawn: the list's items and those of
// every list not approved (recalculated on the new status), of any person.
TAppDataChange PayrollStatusChanged(TPayrollRepository* repository, const TPayroll& payroll);
// The months a list is shown by: its own and its pay day's.
void AddPayrollMonths(QSet<QDate>& months, const TPayroll& payroll);
