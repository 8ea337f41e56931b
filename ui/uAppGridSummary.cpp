/*
 * Computes footer values for a given set of records. SummarizeGridColumn picks the number type
 * from the column's value type and hands Summarize the functions that read, total and average it;
 * AggregateGridSummaries repeats this for a list of items. Empty cells are skipped throughout.
 * Record numbers index the column's values directly, so they must be valid for the data passed in.
 */
#include "ui/uAppGridSummary.h"

#include <algorithm>

namespace {

// Sum, minimum, maximum or average of the records' non-empty values, each read
// as T. Total turns the accumulated T into the shown value, Mean the
// accumulated T and the count of values. Without values only the sum has one
// (zero).
template <typename T, typename Read, typename Total, typename Mean>
QVariant Summarize(const QVector<QVariant>& data, const std::vector<int>& records, TAppSummaryKind kind,
                   Read read, Total total, Mean mean)
{
    T acc{};
    qint64 count = 0;
    for (int r : records) {
        const QVariant& v = data[r];
        if (IsEmptyGridValue(v))
            continue;
        const T x = read(v);
        // The first value seeds the accumulator; starting from zero would make the minimum of 5
        // and 8 come out as 0.
        if (count == 0)
            acc = x;
        else if (kind == TAppSummaryKind::skMin)
            acc = std::min(acc, x);
        else if (kind == TAppSummaryKind::skMax)
            acc = std::max(acc, x);
        else
            acc += x;
        ++count;
    }
    if (count == 0 && kind != TAppSummaryKind::skSum)
        return QVariant();
    // The mean divides by the non-empty values only: 10, empty and 20 average to 15, not 10. The
    // early return above keeps the count from being zero here.
    return kind == TAppSummaryKind::skAverage ? mean(acc, count) : total(acc);
}

}  // namespace

QVariant SummarizeGridColumn(const TAppGridData& data, const std::vector<int>& records, const TAppSummaryItem& item)
{
    const TAppGridColumn* col = data.Column(item.ColumnId);
    if (!col)
        return QVariant();
    const QVector<QVariant>& values = data.Values(item.ColumnId);
    // Counting needs no arithmetic, so it is settled before the switch on value type and also
    // works for text and dates.
    if (item.Kind == TAppSummaryKind::skCount) {
        qint64 n = 0;
        for (int r : records)
            if (!IsEmptyGridValue(values[r]))
                ++n;
        return QVariant(n);
    }
    const TAppSummaryKind kind = item.Kind;
    switch (col->ValueType) {
    // Amounts are added as raw integers and wrapped back into Currency at the end, which avoids
    // binary rounding in the sum.
    case TAppValueType::Currency:
        return Summarize<qint64>(
            values, records, kind, [](const QVariant& v) { return v.value<Currency>().raw(); },
            [](qint64 acc) { return QVariant::fromValue(Currency::fromRaw(acc)); },
            [](qint64 acc, qint64 count) { return QVariant::fromValue(Currency::fromRaw(acc) / count); });
    // The average leaves integers: 1 and 2 give 1.5, where integer division would give 1.
    case TAppValueType::Integer:
        return Summarize<qint64>(
            values, records, kind, [](const QVariant& v) { return v.toLongLong(); },
            [](qint64 acc) { return QVariant(acc); },
            [](qint64 acc, qint64 count) { return QVariant(double(acc) / double(count)); });
    case TAppValueType::Float:
        return Summarize<double>(
            values, records, kind, [](const QVariant& v) { return v.toDouble(); },
            [](double acc) { return QVariant(acc); },
            [](double acc, qint64 count) { return QVariant(acc / double(count)); });
    default: return QVariant();
    }
}

// The output is resized to the items, so out[i] always belongs to items[i] and earlier contents
// are overwritten. The records are walked once per item.
void AggregateGridSummaries(const TAppGridData& data, const std::vector<int>& records,
                            const QList<TAppSummaryItem>& items, QVector<QVariant>& out)
{
    out.resize(items.size());
    for (int i = 0; i < items.size(); ++i)
        out[i] = SummarizeGridColumn(data, records, items[i]);
}
