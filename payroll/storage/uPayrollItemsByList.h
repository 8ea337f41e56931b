#pragma once
// A company's payroll items read a list at a time: first the count (so that
// the result is not moved again as it grows), then the lists in the order
// asked, then each list's items put in the order of their ids. One statement
// sorting a large employer's year of wide item rows cost more than the year
// grew; a list's sort does not.
//
// The 2 + N statements read one state of the database (one read
// transaction, joined when the caller holds one): a commit of another
// workstation between them would give a list's data from before it and its
// items from after it.

#include "core/uDbValues.h"
#include "domain/uPayrollItem.h"

#include <QString>
#include <functional>

class TDbRow;
class TdmDatabase;

struct TItemsByListRead {
    // A condition on the lists "lista_plac l" with its parameters.
    QString ListCondition;
    TSqlParams Params;
    // The lists' ORDER BY (without the words).
    QString ListOrder;
    // The columns of an item's row from "lista_plac_pozycja p" after its
    // keys (id, list, contract, person), which the read fills.
    QString ItemColumns;
    // Fills the rest of the item from its row, those columns starting at
    // position ItemKeyColumns; the list's data (number, year, month,
    // payment date, status, accident rate, company) are set after it.
    std::function<void(const TDbRow& row, TPayrollItem& item)> ReadItem;
    static constexpr int ItemKeyColumns = 4;
};

TPayrollItems ReadItemsByList(TdmDatabase& db, const TItemsByListRead& read);

// The keys of an item from the first ItemKeyColumns columns of its row.
void ReadItemKeyColumns(const TDbRow& row, TPayrollItem& item);
