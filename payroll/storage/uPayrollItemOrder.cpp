/*
 * Puts payroll items in order by month, by payment date or by ids, and tells whether two dates
 * share a month. The month and payment orders use the same keys in a different sequence, and both
 * fall back on the ids to settle ties.
 */
#include "payroll/storage/uPayrollItemOrder.h"

#include <limits>

namespace {

// An id not given yet (an item not stored) sorts after every stored one.
qint64 StoredKey(qint32 id) { return id == 0 ? std::numeric_limits<qint64>::max() : qint64(id); }

}  // namespace

bool ItemStoredBefore(const TPayrollItem& a, const TPayrollItem& b)
{
    if (StoredKey(a.PayrollId) != StoredKey(b.PayrollId))
        return StoredKey(a.PayrollId) < StoredKey(b.PayrollId);
    // Two items not stored yet on the same list are equal: neither comes before the other.
    return StoredKey(a.Id) < StoredKey(b.Id);
}

bool ItemMonthBefore(const TPayrollItem& a, const TPayrollItem& b)
{
    const int ka = TPayrollItemHelper::YearMonth(a), kb = TPayrollItemHelper::YearMonth(b);
    if (ka != kb)
        return ka < kb;
    if (a.PaymentDate != b.PaymentDate)
        return a.PaymentDate < b.PaymentDate;
    return ItemStoredBefore(a, b);
}

bool ItemPaidBefore(const TPayrollItem& a, const TPayrollItem& b)
{
    if (a.PaymentDate != b.PaymentDate)
        return a.PaymentDate < b.PaymentDate;
    const int ka = TPayrollItemHelper::YearMonth(a), kb = TPayrollItemHelper::YearMonth(b);
    if (ka != kb)
        return ka < kb;
    return ItemStoredBefore(a, b);
}

bool SameMonth(const QDate& a, const QDate& b)
{
    // Two invalid dates do not count as the same month.
    return a.isValid() && b.isValid() && a.year() == b.year() && a.month() == b.month();
}
