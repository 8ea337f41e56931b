#pragma once
// Lookups shared by the list helpers of every record kept with an Id
// (contracts, bills, payroll items, absences, deductions, bonuses).

#include "domain/uMoney.h"

#include <QtGlobal>

// Position of the first record whose Id is id, -1 when none has it.
template <typename List>
qsizetype IndexOfRecordId(const List& list, qint32 id)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].Id == id)
            return i;
    }
    return -1;
}

// Removes the record at the index; ERangeError when the list has none there.
template <typename List>
void DeleteRecordAt(List& list, qsizetype index)
{
    CheckArrayIndex(index, list.size() - 1);
    list.removeAt(index);
}
