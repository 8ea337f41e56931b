#pragma once
// The orders in which a person's payroll items count for one another.
// Year-to-date tax figures follow the payment day; the pension-base limit and
// the first item of a month follow the month the list settles. Among equals
// the list stored first counts first, and an item not stored yet comes last.

#include "domain/uPayrollItem.h"

// a's list, or a itself on the same list, was stored before b's.
bool ItemStoredBefore(const TPayrollItem& a, const TPayrollItem& b);
// By list month, then payment day, then as stored.
bool ItemMonthBefore(const TPayrollItem& a, const TPayrollItem& b);
// By payment day, then list month, then as stored.
bool ItemPaidBefore(const TPayrollItem& a, const TPayrollItem& b);
bool SameMonth(const QDate& a, const QDate& b);
