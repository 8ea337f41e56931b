#pragma once
// Reads of stored payroll items' amounts by the position of their columns,
// for the reads of a year of a company's items with columns of their own
// (the ZUS and tax months): the columns are named once, the fields they fill
// are the ones every read of items fills from them.

#include "domain/uPayrollItem.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <initializer_list>

class TDbRow;

// The field of an item's money column (of lista_plac_pozycja); null when
// the column holds none.
Currency TPayrollItem::*ItemMoneyField(QStringView column);

class TItemMoneyColumns {
public:
    // Raises EArgumentException for a column that holds no amount of an item.
    TItemMoneyColumns(std::initializer_list<const char16_t*> columns);
    // The columns for a statement's select list, each after the prefix
    // ("p." for "p.brutto, p.podstawa_emerytalna").
    QString SelectList(const QString& prefix) const;
    int Count() const { return int(FFields.size()); }
    // The amounts from the row's columns first, first + 1, … in the order named.
    void Read(const TDbRow& row, int first, TPayrollItem& item) const;

private:
    QList<QString> FColumns;
    QList<Currency TPayrollItem::*> FFields;
};

// A payroll list's data every item of it carries (TPayrollItem's copies of
// its list), for the reads that take the list's row once for its items.
struct TItemList {
    QString Number;
    int Year = 0;
    int Month = 0;
    QDate PaymentDate;
    TPayrollStatus Status = prsDraft;
    Currency AccidentRate;
    qint32 CompanyId = 0;
};

// The list's data from the row's columns at the positions given.
TItemList ReadItemListRow(const TDbRow& r, int number, int year, int month, int paymentDate, int status,
                          int accidentRate, int companyId);
void SetItemList(TPayrollItem& item, const TItemList& list);
