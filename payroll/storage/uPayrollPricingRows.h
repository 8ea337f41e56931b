// The rows absence pay is priced from, as the absences of many persons read
// them: an item's own columns and a component's, read by position.
#pragma once

#include "core/uDbRow.h"
#include "core/uDbValues.h"
#include "domain/uPayrollItem.h"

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

// A hundred persons a statement: " IN (:o0, …, :o99)", and `read` for each
// hundred of the persons, with the company (:id_firma) first in its
// parameters and the persons after it.
constexpr int Chunk = 100;
const QString& PersonsIn();
void ForChunks(qint32 companyId, const QList<qint32>& ids, const std::function<void(const TSqlParams&)>& read);

}  // namespace PricingRows
