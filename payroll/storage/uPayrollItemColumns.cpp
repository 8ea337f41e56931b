/*
 * Turns a list of column names into two parallel lists, the names and the member pointers they
 * fill, and copies a payroll list's row into the items that belong to it. Rows are read by
 * position, so the SELECT must put the columns in the order named, starting where the read starts.
 */
#include "payroll/storage/uPayrollItemColumns.h"

#include "base/uException.h"
#include "core/uDbRow.h"

#include <QStringList>

TItemMoneyColumns::TItemMoneyColumns(std::initializer_list<const char16_t*> columns)
{
    for (const char16_t* c : columns) {
        const QString name = QString::fromUtf16(c);
        Currency TPayrollItem::*field = ItemMoneyField(name);
        // An unknown name raises before it is appended, so Read has no null member pointer to
        // follow and both lists keep the same length.
        if (!field)
            throw EArgumentException(QStringLiteral("Kolumna %1 nie jest kwotą pozycji listy płac.").arg(name));
        FColumns.append(name);
        FFields.append(field);
    }
}

QString TItemMoneyColumns::SelectList(const QString& prefix) const
{
    QStringList list;
    for (const QString& c : FColumns)
        list << prefix + c;
    return list.join(QStringLiteral(", "));
}

void TItemMoneyColumns::Read(const TDbRow& row, int first, TPayrollItem& item) const
{
    // With first = 3 and two names, the fields are filled from columns 3 and 4.
    int column = first;
    for (Currency TPayrollItem::*field : FFields)
        item.*field = row.MoneyAt(column++);
}

TItemList ReadItemListRow(const TDbRow& r, int number, int year, int month, int paymentDate, int status,
                          int accidentRate, int companyId)
{
    return {r.TextAt(number),
            r.IntAt(year),
            r.IntAt(month),
            r.DateAt(paymentDate),
            TPayrollStatusHelper::FromCode(r.IntAt(status)),
            r.MoneyAt(accidentRate),
            r.IntAt(companyId)};
}

void SetItemList(TPayrollItem& item, const TItemList& list)
{
    item.PayrollNumber = list.Number;
    item.Year = list.Year;
    item.Month = list.Month;
    item.PaymentDate = list.PaymentDate;
    item.PayrollStatus = list.Status;
    item.AccidentRate = list.AccidentRate;
    item.CompanyId = list.CompanyId;
}
