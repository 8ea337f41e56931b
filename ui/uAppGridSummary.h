#pragma once
// The sums of a list: footer and group-footer items, and their values over a
// set of records of the grid's data store. Money adds up exactly in
// ten-thousandths; whole numbers as integers.

#include "ui/uAppGridData.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <vector>

enum class TAppSummaryKind { skSum, skCount, skMin, skMax, skAverage };

struct TAppSummaryItem {
    int ColumnId = -1;
    TAppSummaryKind Kind = TAppSummaryKind::skSum;
    QString Format;
    int Tag = 0;
    bool InGroupFooter = true;  // group items only: shown in the group footer
};

// The value of one item over the records: the count of non-empty cells, or
// the sum, minimum, maximum or average of the column's non-empty values
// (Currency for money, qint64 for whole-number sums and extremes, double
// otherwise). Without values only the sum and the count have one (zero).
// Text, date and Boolean columns give an empty value except for the count.
QVariant SummarizeGridColumn(const TAppGridData& data, const std::vector<int>& records, const TAppSummaryItem& item);

// The values of every item, in item order.
void AggregateGridSummaries(const TAppGridData& data, const std::vector<int>& records,
                            const QList<TAppSummaryItem>& items, QVector<QVariant>& out);
