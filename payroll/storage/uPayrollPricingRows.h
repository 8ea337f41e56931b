// The rows absence pay is priced from, as the absences of many persons read
// them: an item's own columns and a component's, read by position.
#pragma once

#include "core/uDbRow.h"
#include "core/uDbValues.h"
#include "domain/uPayrollItem.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace PricingRows {

// "SELECT <the item's own columns> " of lista_plac_pozycja p.
const QString& ItemOwnColumns();
constexpr int ItemListColumn = 1;
constexpr int ItemPersonColumn = 3;
void ReadItemOwnRow(const TDbRow& r, TPayrollItem& i);

// "SELECT <the item's id, the component's columns> FROM lista_plac_skladnik s ".
const QString& ComponentColumns();
constexpr int ComponentPeriodColumn = 9;
constexpr int ComponentForToColumn = 11;
void ReadComponentRow(const TDbRow& r, TPayComponent& c, TDbTextPool& names);

// Each item's components take their order on the item.
void SortComponents(TPayrollItem& item);

// The approved lists items are priced from, each found once for a run of
// its items (the rows of a list come together).
struct TApprovedList {
    qint32 Year = 0;
    qint32 Month = 0;
    int Index = 0;  // months since the year 0
};
class TApprovedLists {
public:
    void Insert(qint32 id, qint32 year, qint32 month) { FLists.insert(id, {year, month, year * 12 + month - 1}); }
    // Every row of "SELECT id, rok, miesiac, id_firma FROM lista_plac …";
    // how many of them are the company's.
    qsizetype InsertRows(TDbRow& r, qint32 companyId)
    {
        qsizetype ofCompany = 0;
        while (r.Next()) {
            Insert(r.IntAt(0), r.IntAt(1), r.IntAt(2));
            if (r.IntAt(3) == companyId)
                ++ofCompany;
        }
        return ofCompany;
    }
    // The approved list of the id, or null.
    const TApprovedList* Find(qint32 id)
    {
        if (id != FLast || !FFound) {
            const auto found = FLists.constFind(id);
            FFound = found == FLists.cend() ? nullptr : &*found;
            FLast = id;
        }
        return FFound;
    }

private:
    QHash<qint32, TApprovedList> FLists;
    qint32 FLast = 0;
    const TApprovedList* FFound = nullptr;
};

// The row's item (ItemOwnColumns) appended to `items` as an item of the
// approved list; room for `room` items made first, so that a person's list
// does not grow item by item.
TPayrollItem& AppendApprovedItem(const TDbRow& r, TPayrollItems& items, const TApprovedList& list, qsizetype room);

// A hundred persons a statement: " IN (:o0, …, :o99)", and `read` for each
// hundred of the persons, with the company (:id_firma) first in its
// parameters and the persons after it.
constexpr int Chunk = 100;
const QString& PersonsIn();
void ForChunks(qint32 companyId, const QList<qint32>& ids, const std::function<void(const TSqlParams&)>& read);

}  // namespace PricingRows
