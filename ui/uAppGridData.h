#pragma once
// The data store of a list grid: its columns and its records, held column by
// column, with what searching and sorting need of them kept at hand (the
// folded display texts a search compares, the collation keys a text column
// sorts by). It knows nothing of widgets: the grid view shows a store, and
// the same store can be filled, searched, sorted and summed without a screen.

#include "ui/uAppGridValues.h"

#include <QCollator>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class TAppGridView;

class TAppGridColumn {
public:
    int Id = 0;                  // creation number, never changes
    QString Caption;
    QString FieldName;           // the name a window finds the column by; may be empty
    TAppValueType ValueType = TAppValueType::String;
    TAppColumnKind Kind = TAppColumnKind::Text;
    bool Offered = true;         // offered for customisation (hidden key columns are not)
    bool SummaryExcluded = false;
    QString DisplayFormat;       // ",0.00" style; empty: the type's default
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int DesignWidth = 0;
    double Weight = 100;         // share of the width when columns fill the list
    // A text the column always shows whole when columns fill the list (a
    // full name, an 11-digit PESEL): the column is never narrower.
    QString WidthSample;
    QString Hint;
    // The view that shows the column (set by the view, null in a bare store);
    // the store itself never uses it.
    TAppGridView* View = nullptr;

    bool IsNumeric() const
    {
        return ValueType == TAppValueType::Integer || ValueType == TAppValueType::Currency
               || ValueType == TAppValueType::Float;
    }
};

// Gives the value of one cell while records are loaded.
using TAppGridCellFunc = std::function<QVariant(int record, int column)>;

class TAppGridData {
public:
    TAppGridData();
    ~TAppGridData();
    TAppGridData(const TAppGridData&) = delete;
    TAppGridData& operator=(const TAppGridData&) = delete;

    // Columns ------------------------------------------------------------
    // A new column after the others, numbered by creation; its cells are
    // empty in every record.
    TAppGridColumn* AddColumn(const QString& caption, TAppValueType type);
    // Removes all columns and their values (the records stay, empty).
    void ClearColumns();
    int ColumnCount() const { return int(FColumns.size()); }
    TAppGridColumn* Column(int number) const;
    TAppGridColumn* ColumnByCaption(const QString& caption) const;  // ignoring case
    TAppGridColumn* ColumnByField(const QString& fieldName) const;  // ignoring case
    // The column's display changed (format, kind): its cached texts go.
    void ColumnChanged(int number);

    // Records ------------------------------------------------------------
    int RecordCount() const { return FRecordCount; }
    // New records are empty; records past the count are dropped.
    void SetRecordCount(int count);
    // The value is turned into the column's type; out-of-range cells are ignored.
    void SetValue(int record, int column, const QVariant& value);
    QVariant Value(int record, int column) const;
    // The values of one column by record (empty for an unknown column).
    const QVector<QVariant>& Values(int column) const;
    // Appends a whole record; missing values are empty. Returns its number.
    int AppendRecord(const QVector<QVariant>& values);
    // Replaces all records by `count` new ones, each cell from `cell`, filled
    // column by column.
    void Load(int count, const TAppGridCellFunc& cell);
    QString DisplayText(int record, int column) const;

    // Searching and sorting ---------------------------------------------------
    // The display text with its letter case folded (FoldForSearch); the texts
    // of a column are built at its first search and kept up to date while
    // cells change, until the column's display or all its records change.
    const QString& SearchText(int record, int column) const;
    // The records, in order, whose text in one of the columns contains the
    // fragment (already folded with FoldForSearch); all when it is empty.
    std::vector<int> FindRecords(const QString& foldedFragment, const QList<int>& columns) const;
    // Stable sort of the records by the column (texts in Polish order ignoring
    // letter case, empty cells first); nothing for an unknown column.
    void SortRecords(std::vector<int>& records, int column, Qt::SortOrder order) const;
    // Order of the values of two records in a column (as SortRecords ascending).
    int CompareRecords(int a, int b, int column) const;

private:
    // What searching and sorting keep of one column, built when first needed.
    struct TColumnCache {
        QVector<QString> SearchTexts;
        bool SearchValid = false;
        std::vector<QCollatorSortKey> SortKeys;  // text columns only
        bool SortValid = false;
    };
    void ForgetCaches(int column);
    void BuildSearchTexts(int column, QVector<QString>& texts) const;
    const std::vector<QCollatorSortKey>& SortKeys(int column) const;

    std::vector<std::unique_ptr<TAppGridColumn>> FColumns;
    std::vector<QVector<QVariant>> FValues;  // per column: values by record
    mutable std::vector<TColumnCache> FCaches;  // per column
    int FRecordCount = 0;
    QCollator FCollator;
};
