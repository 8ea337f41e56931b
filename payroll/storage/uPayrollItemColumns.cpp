#include "payroll/storage/uPayrollItemColumns.h"

#include "base/uException.h"
#include "core/uDbRow.h"

#include <QStringList>

TItemMoneyColumns::TItemMoneyColumns(std::initializer_list<const char16_t*> columns)
{
    for (const char16_t* c : columns) {
        const QString name = QString::fromUtf16(c);
        Currency TPayrollItem::*field = ItemMoneyField(name);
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
    int column = first;
    for (Currency TPayrollItem::*field : FFields)
        item.*field = row.MoneyAt(column++);
}
