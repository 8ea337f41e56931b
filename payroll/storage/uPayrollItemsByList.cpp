/*
 * Counts the items of the wanted lists, loads those lists' own data into memory, then runs one
 * select per list and sorts each list's rows by item id before appending them to the result. The
 * caller's condition, order, columns and row reader shape the statements, while the first four
 * columns of an item row stay fixed.
 */
#include "payroll/storage/uPayrollItemsByList.h"

#include "core/uDataModule.h"
#include "core/uDbRow.h"
#include "payroll/storage/uPayrollItemColumns.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

// Reads by position, so the order here must stay that of the first four columns selected in
// ReadItemsByList.
void ReadItemKeyColumns(const TDbRow& row, TPayrollItem& item)
{
    item.Id = row.IntAt(0);
    item.PayrollId = row.IntAt(1);
    item.ContractId = row.IntAt(2);
    item.PersonId = row.IntAt(3);
}

TPayrollItems ReadItemsByList(TdmDatabase& db, const TItemsByListRead& read)
{
    TPayrollItems items;
    db.RunInReadTransaction([&] {
        // The count joins lista_plac as l because ListCondition is written against that alias and
        // is reused unchanged below.
        items.reserve(qsizetype(ReadInt64(db.GetValue(QStringLiteral("SELECT COUNT(*) FROM lista_plac_pozycja p "
                                                                     "JOIN lista_plac l ON l.id = p.id_lista_plac WHERE ") +
                                                          read.ListCondition,
                                                      read.Params))));
        QList<std::pair<qint32, TItemList>> lists;
        {
            TDbRow row = db.Select(QStringLiteral("SELECT l.id, l.numer, l.rok, l.miesiac, l.data_wyplaty, l.stan, "
                                                  "l.stopa_wypadkowa, l.id_firma FROM lista_plac l WHERE ") +
                                       read.ListCondition + QStringLiteral(" ORDER BY ") + read.ListOrder,
                                   read.Params);
            while (row.Next())
                lists.append({row.IntAt(0), ReadItemListRow(row, 1, 2, 3, 4, 5, 6, 7)});
        }
        const QString itemsOfList = QStringLiteral("SELECT p.id, p.id_lista_plac, p.id_umowa_o_prace, "
                                                   "p.id_umowa_wykonawca, ") +
                                    read.ItemColumns +
                                    QStringLiteral(" FROM lista_plac_pozycja p WHERE p.id_lista_plac = :lista");
        TPayrollItems ofList;
        std::vector<qsizetype> byId;
        for (const auto& [listId, list] : std::as_const(lists)) {
            ofList.clear();
            TDbRow row = db.Select(itemsOfList, {{QStringLiteral("lista"), listId}});
            while (row.Next()) {
                TPayrollItem& i = ofList.emplaceBack();
                ReadItemKeyColumns(row, i);
                read.ReadItem(row, i);
                SetItemList(i, list);
            }
            // Positions are sorted instead of the wide items, so each item is moved just once,
            // into the result: ids 30, 10, 20 give positions 1, 2, 0.
            byId.resize(std::size_t(ofList.size()));
            std::iota(byId.begin(), byId.end(), qsizetype(0));
            std::sort(byId.begin(), byId.end(),
                      [&](qsizetype a, qsizetype b) { return ofList.at(a).Id < ofList.at(b).Id; });
            for (const qsizetype at : byId)
                items.append(std::move(ofList[at]));
        }
    });
    return items;
}
