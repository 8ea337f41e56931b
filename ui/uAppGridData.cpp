/*
 * Keeps the grid's cells column by column, coerced to each column's value type, and answers
 * display, search and sort requests from them. Three lists run in parallel, indexed by column
 * number: the column descriptions, the values and the caches. Search texts and sort keys are built
 * on first use and then kept in step by single-cell writes and appended records, while bulk
 * changes drop them until they are next needed. Searching and sorting work on record numbers, so
 * the stored rows themselves do not move.
 */
#include "ui/uAppGridData.h"

#include "base/uDateTexts.h"
#include "base/uPolishText.h"

#include <QDate>
#include <QHash>
#include <algorithm>

// The one collator makes the sort keys and serves the value comparisons; keys compare meaningfully
// only when they come from the same collator.
TAppGridData::TAppGridData() : FCollator(GridCollator()) {}

TAppGridData::~TAppGridData() = default;

// Columns ---------------------------------------------------------------------

TAppGridColumn* TAppGridData::AddColumn(const QString& caption, TAppValueType type)
{
    auto col = std::make_unique<TAppGridColumn>();
    // The id is the position the column is about to take, so it must be read before the push: the
    // third column added gets id 2.
    col->Id = int(FColumns.size());
    col->Caption = caption;
    col->ValueType = type;
    col->Weight = type == TAppValueType::String ? 150 : 90;
    if (col->IsNumeric())
        col->Alignment = Qt::AlignRight | Qt::AlignVCenter;
    if (type == TAppValueType::Boolean)
        col->Kind = TAppColumnKind::Check;
    else if (type == TAppValueType::Date)
        col->Kind = TAppColumnKind::Date;
    else if (type == TAppValueType::DateTime)
        col->Kind = TAppColumnKind::DateTime;
    FColumns.push_back(std::move(col));
    // A column added to a filled store gets one empty cell per existing record, so that record
    // numbers are valid in it at once.
    FValues.emplace_back(FRecordCount);
    FCaches.emplace_back();
    return FColumns.back().get();
}

void TAppGridData::ClearColumns()
{
    // The record count stays as it was, so columns added afterwards start with that many empty
    // cells.
    FColumns.clear();
    FValues.clear();
    FCaches.clear();
}

TAppGridColumn* TAppGridData::Column(int number) const
{
    if (number < 0 || number >= int(FColumns.size()))
        return nullptr;
    return FColumns[size_t(number)].get();
}

TAppGridColumn* TAppGridData::ColumnByCaption(const QString& caption) const
{
    for (const auto& c : FColumns)
        if (c->Caption.compare(caption, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

TAppGridColumn* TAppGridData::ColumnByField(const QString& fieldName) const
{
    // Without this check an empty name would match the first column that has no field name.
    if (fieldName.isEmpty())
        return nullptr;
    for (const auto& c : FColumns)
        if (c->FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

void TAppGridData::ColumnChanged(int number)
{
    // Display texts depend on the column's kind and format, so the caches go when these change.
    // The stored values are left as they are and not coerced again.
    if (Column(number))
        ForgetCaches(number);
}

void TAppGridData::ForgetCaches(int column)
{
    TColumnCache& cache = FCaches[size_t(column)];
    cache.SearchValid = false;
    cache.SearchTexts.clear();
    cache.SortValid = false;
    cache.SortKeys.clear();
}

// Records ---------------------------------------------------------------------

void TAppGridData::SetRecordCount(int count)
{
    count = std::max(0, count);
    if (count == FRecordCount)
        return;
    FRecordCount = count;
    for (int c = 0; c < ColumnCount(); ++c) {
        // Shrinking cuts the last records off; growing adds empty cells at the end.
        FValues[size_t(c)].resize(count);
        ForgetCaches(c);
    }
}

void TAppGridData::SetValue(int record, int column, const QVariant& value)
{
    const TAppGridColumn* col = Column(column);
    if (!col || record < 0 || record >= FRecordCount)
        return;
    const QVariant& stored = FValues[size_t(column)][record] = CoerceGridValue(value, col->ValueType);
    // A cell changed one by one keeps the column's search texts and sort keys
    // up to date instead of having them rebuilt for every record.
    TColumnCache& cache = FCaches[size_t(column)];
    // The value must be stored before this point, because DisplayText reads it back from the
    // store. A cache not yet built is left alone, as its first use will read the new value anyway.
    if (cache.SearchValid)
        cache.SearchTexts[record] = FoldForSearch(DisplayText(record, column));
    if (cache.SortValid)
        cache.SortKeys[size_t(record)] = FCollator.sortKey(stored.toString());
}

QVariant TAppGridData::Value(int record, int column) const
{
    if (!Column(column) || record < 0 || record >= FRecordCount)
        return QVariant();
    return FValues[size_t(column)][record];
}

const QVector<QVariant>& TAppGridData::Values(int column) const
{
    static const QVector<QVariant> none;
    return Column(column) ? FValues[size_t(column)] : none;
}

int TAppGridData::AppendRecord(const QVector<QVariant>& values)
{
    // The count grows first because DisplayText, called below for the search text, refuses record
    // numbers at or above it.
    const int r = FRecordCount++;
    for (int c = 0; c < ColumnCount(); ++c) {
        QVector<QVariant>& column = FValues[size_t(c)];
        // A short list leaves the remaining columns empty, and surplus values are ignored: two
        // values for three columns give an empty third cell.
        column.append(c < values.size() ? CoerceGridValue(values[c], FColumns[size_t(c)]->ValueType) : QVariant());
        TColumnCache& cache = FCaches[size_t(c)];
        if (cache.SearchValid)
            cache.SearchTexts.append(FoldForSearch(DisplayText(r, c)));
        if (cache.SortValid)
            cache.SortKeys.push_back(FCollator.sortKey(column[r].toString()));
    }
    return r;
}

void TAppGridData::Load(int count, const TAppGridCellFunc& cell)
{
    count = std::max(0, count);
    FRecordCount = count;
    for (int c = 0; c < ColumnCount(); ++c) {
        const TAppValueType type = FColumns[size_t(c)]->ValueType;
        // The cells are fetched one whole column after another, not record by record, so the
        // callback has to cope with that order.
        QVector<QVariant> column(count);
        for (int r = 0; r < count; ++r)
            column[r] = CoerceGridValue(cell(r, c), type);
        FValues[size_t(c)] = std::move(column);
        ForgetCaches(c);
    }
}

QString TAppGridData::DisplayText(int record, int column) const
{
    const TAppGridColumn* col = Column(column);
    if (!col || record < 0 || record >= FRecordCount)
        return QString();
    const QVariant& v = FValues[size_t(column)][record];
    // A month column shows its date in the common month format and ignores its own DisplayFormat;
    // empty values take the general path below.
    if (col->Kind == TAppColumnKind::Month && !IsEmptyGridValue(v))
        return v.toDate().toString(AppMonthYearFormat());
    return FormatGridValue(v, col->Kind, col->DisplayFormat);
}

// Searching and sorting -------------------------------------------------------

const QString& TAppGridData::SearchText(int record, int column) const
{
    static const QString none;
    if (!Column(column) || record < 0 || record >= FRecordCount)
        return none;
    // The cache is filled from a const method, for the whole column at once. The returned
    // reference points into it and holds only until the column's data or caches change.
    TColumnCache& cache = FCaches[size_t(column)];
    if (!cache.SearchValid) {
        BuildSearchTexts(column, cache.SearchTexts);
        cache.SearchValid = true;
    }
    return cache.SearchTexts[record];
}

// The first keystroke of a search builds the texts of every column it
// searches, for all records at once: the same texts as folding DisplayText of
// each cell, made the quick way where the type allows. A date is formatted
// once for all records that hold it (lists repeat their dates); numbers go
// through their display format read once; texts without letters (numbers,
// numeric dates) need no folding.
void TAppGridData::BuildSearchTexts(int column, QVector<QString>& texts) const
{
    const TAppGridColumn* col = Column(column);
    const QVector<QVariant>& values = FValues[size_t(column)];
    texts.resize(FRecordCount);
    const auto each = [&](const auto& text) {
        for (int r = 0; r < FRecordCount; ++r)
            texts[r] = IsEmptyGridValue(values[r]) ? QString() : text(values[r]);
    };
    // A month column is displayed as a date whatever its value type, so the number shortcuts would
    // yield texts that differ from what the cell shows.
    const bool plainNumbers = col->Kind != TAppColumnKind::Month;
    if (col->ValueType == TAppValueType::Currency && plainNumbers) {
        const TDisplayNumberFormat format(col->DisplayFormat.isEmpty() ? QStringLiteral(",0.00") : col->DisplayFormat);
        each([&](const QVariant& v) {
            const QString text = format.Format(v.value<Currency>());
            return format.HasLetters() ? FoldForSearch(text) : text;
        });
        return;
    }
    if (col->ValueType == TAppValueType::Integer && plainNumbers) {
        const TDisplayNumberFormat format(col->DisplayFormat);
        const bool plain = col->DisplayFormat.isEmpty();
        each([&](const QVariant& v) {
            const qint64 n = v.toLongLong();
            if (plain)
                return QString::number(n);
            const QString text = format.Format(n);
            return format.HasLetters() ? FoldForSearch(text) : text;
        });
        return;
    }
    if (col->ValueType == TAppValueType::Date) {
        // Keyed by Julian day: 1000 records spread over 20 days need only 20 formattings.
        // Date-times do not come this way, since two times on one day may show different texts.
        QHash<qint64, QString> byDay;
        for (int r = 0; r < FRecordCount; ++r) {
            const QVariant& v = values[r];
            if (IsEmptyGridValue(v)) {
                texts[r] = QString();
                continue;
            }
            const qint64 day = v.toDate().toJulianDay();
            auto it = byDay.constFind(day);
            if (it == byDay.constEnd())
                it = byDay.insert(day, FoldForSearch(DisplayText(r, column)));
            texts[r] = *it;
        }
        return;
    }
    for (int r = 0; r < FRecordCount; ++r)
        texts[r] = FoldForSearch(DisplayText(r, column));
}

std::vector<int> TAppGridData::FindRecords(const QString& foldedFragment, const QList<int>& columns) const
{
    std::vector<int> found;
    found.reserve(size_t(FRecordCount));
    // An empty fragment finds all records, even when no columns are given; a non-empty one with no
    // known column finds none.
    if (foldedFragment.isEmpty()) {
        for (int r = 0; r < FRecordCount; ++r)
            found.push_back(r);
        return found;
    }
    QList<int> known;
    for (int c : columns)
        if (Column(c))
            known << c;
    // The fragment must arrive already folded, as it is compared with folded texts. Each cell is
    // searched by itself, so a match cannot span two columns. Leaving the inner loop at the first
    // hit lists a record once, and the result stays in ascending record order.
    for (int r = 0; r < FRecordCount; ++r)
        for (int c : known)
            if (SearchText(r, c).contains(foldedFragment)) {
                found.push_back(r);
                break;
            }
    return found;
}

const std::vector<QCollatorSortKey>& TAppGridData::SortKeys(int column) const
{
    // The column number is not checked here; callers must pass an existing one. Keys come from the
    // stored value's text, not from the display text, so a display format does not affect the
    // order.
    TColumnCache& cache = FCaches[size_t(column)];
    if (!cache.SortValid) {
        const QVector<QVariant>& values = FValues[size_t(column)];
        cache.SortKeys.clear();
        cache.SortKeys.reserve(size_t(FRecordCount));
        for (int r = 0; r < FRecordCount; ++r)
            cache.SortKeys.push_back(FCollator.sortKey(values[r].toString()));
        cache.SortValid = true;
    }
    return cache.SortKeys;
}

void TAppGridData::SortRecords(std::vector<int>& records, int column, Qt::SortOrder order) const
{
    const TAppGridColumn* col = Column(column);
    if (!col)
        return;
    const bool desc = order == Qt::DescendingOrder;
    if (col->ValueType == TAppValueType::String) {
        // Texts compare through their collation keys, made once per column.
        const std::vector<QCollatorSortKey>& keys = SortKeys(column);
        // The stable sort keeps equal records in their incoming order, so sorting by a minor
        // column first and a major one afterwards gives a combined order. Descending turns the
        // comparison round instead of reversing the result: equal records 4 and 7 stay 4, 7 in
        // both directions.
        std::stable_sort(records.begin(), records.end(), [&](int a, int b) {
            const int c = keys[size_t(a)].compare(keys[size_t(b)]);
            return desc ? c > 0 : c < 0;
        });
        return;
    }
    const QVector<QVariant>& values = FValues[size_t(column)];
    // Other types compare by value, so 9 comes before 10, which text order would not ensure.
    std::stable_sort(records.begin(), records.end(), [&](int a, int b) {
        const int c = CompareGridValues(values[a], values[b], col->ValueType, FCollator);
        return desc ? c > 0 : c < 0;
    });
}

int TAppGridData::CompareRecords(int a, int b, int column) const
{
    const TAppGridColumn* col = Column(column);
    // An unknown column or record counts as equal. The result is always in ascending sense; a
    // caller wanting descending order has to turn the sign itself.
    if (!col || a < 0 || b < 0 || a >= FRecordCount || b >= FRecordCount)
        return 0;
    const QVector<QVariant>& values = FValues[size_t(column)];
    return CompareGridValues(values[a], values[b], col->ValueType, FCollator);
}
