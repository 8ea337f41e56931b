#pragma once
// Lookups shared by the list helpers of every record kept with an Id
// (contracts, bills, payroll items, absences, deductions, bonuses).

#include "domain/uMoney.h"

#include <QHash>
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

// The position of each Id's first record: looking records of one list up in
// another goes by key, where IndexOfRecordId would walk the list each time.
template <typename List>
QHash<qint32, qsizetype> RecordIndexById(const List& list)
{
    QHash<qint32, qsizetype> index;
    index.reserve(list.size());
    // From the back, so that the first record of an Id is the one kept.
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        index.insert(list[i].Id, i);
    return index;
}

// The records grouped by a person (or any other Id) they belong to, each
// group in the list's order.
template <typename List, typename KeyOf>
QHash<qint32, List> RecordsGroupedBy(const List& list, KeyOf keyOf)
{
    QHash<qint32, List> groups;
    for (const auto& record : list)
        groups[keyOf(record)].append(record);
    return groups;
}

// Removes the record at the index; ERangeError when the list has none there.
template <typename List>
void DeleteRecordAt(List& list, qsizetype index)
{
    CheckArrayIndex(index, list.size() - 1);
    list.removeAt(index);
}
