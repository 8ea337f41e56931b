#pragma once
// The logical view of a list grid: it shows one data store (columns and
// records, uAppGridData) filtered by a find text, sorted by a column and
// grouped by columns, with footer and group-footer sums, and keeps the
// display state the grid control draws (rows shown, groups, sums). Column
// order, widths and visibility belong to the grid control's header, so the
// view asks its grid for them; the data store underneath knows no widget.

#include "ui/uAppGridData.h"
#include "ui/uAppGridSummary.h"

#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

class QTreeView;
class TAppGrid;
class TAppGridDisplayModel;

// One displayed group (grouped views only).
struct TAppGridGroup {
    int Parent = -1;            // index of the parent group, -1 at the top
    int Level = 0;
    int ColumnId = -1;
    QVariant Value;
    QString Text;               // "Caption: value"
    QString Key;                // path of values that names the group across rebuilds
    std::vector<int> Groups;    // child groups (not the deepest level)
    std::vector<int> Records;   // records (deepest level only)
    int RecordCount = 0;
    int RowInParent = 0;
    QVector<QVariant> Sums;     // per group summary item
};

class TAppGridView : public QObject {
    Q_OBJECT
public:
    explicit TAppGridView(TAppGrid* grid);
    ~TAppGridView() override;

    TAppGrid* Grid() const { return FGrid; }
    QTreeView* Tree() const;
    // The records and columns shown; changed only through the view, so that
    // the display follows.
    const TAppGridData& Data() const { return FData; }

    // Columns ------------------------------------------------------------
    TAppGridColumn* AddColumn(const QString& caption, TAppValueType type);
    void ClearColumns();
    int ColumnCount() const { return FData.ColumnCount(); }
    // By creation number (the logical number the routines use).
    TAppGridColumn* Column(int number) const { return FData.Column(number); }
    TAppGridColumn* ColumnByCaption(const QString& caption) const { return FData.ColumnByCaption(caption); }
    TAppGridColumn* ColumnByField(const QString& fieldName) const { return FData.ColumnByField(fieldName); }
    // Display position of a column (visual index), -1 when unknown.
    int ColumnVisualIndex(int number) const;
    int ColumnAtVisual(int visualIndex) const;
    bool IsColumnVisible(int number) const;
    void SetColumnVisibleRaw(int number, bool visible);
    int ColumnWidth(int number) const;
    void SetColumnWidth(int number, int width);
    void MoveColumn(int number, int visualIndex);
    void ColumnChanged(int number);
    void BestFitColumns();

    // Records ------------------------------------------------------------
    void SetRecordCount(int count);
    int RecordCount() const { return FData.RecordCount(); }
    void SetValue(int record, int column, const QVariant& value);
    QVariant Value(int record, int column) const { return FData.Value(record, column); }
    QString DisplayText(int record, int column) const { return FData.DisplayText(record, column); }
    // Appends a whole record (fast filling, e.g. benchmarks and imports).
    int AppendRecord(const QVector<QVariant>& values);
    // Replaces all records at once: `count` records, each cell from `cell`.
    void LoadRecords(int count, const TAppGridCellFunc& cell);

    // Batches changes; the display is rebuilt once at the outermost end.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }

    // Options -------------------------------------------------------------
    bool ReadOnly = true;
    QString EmptyText = QStringLiteral("<Brak danych>");
    bool GroupingAllowed = true;
    bool ColumnMovingAllowed = true;
    bool CellAutoHeight = false;
    void SetShowGroupPanel(bool show);
    bool ShowGroupPanel() const { return FShowGroupPanel; }
    void SetShowHeaders(bool show);

    // Find text (rows whose visible searchable columns contain it) -----
    void SetFindText(const QString& text);
    QString FindText() const { return FFindText; }
    // Columns taken out of the find (check and Boolean columns).
    void ExcludeCheckColumns();

    // Grouping and sorting ------------------------------------------------
    QList<int> GroupColumns() const { return FGroupColumns; }
    void SetGroupColumns(const QList<int>& numbers);
    void GroupBy(int number, int position = -1);
    void Ungroup(int number);
    int SortColumn() const { return FSortColumn; }
    Qt::SortOrder SortOrder() const { return FSortOrder; }
    void SetSort(int number, Qt::SortOrder order);
    bool IsGroupExpanded(int group) const;
    void SetGroupExpanded(int group, bool expanded);
    void ExpandAllGroups();

    // Summaries -----------------------------------------------------------
    QList<TAppSummaryItem>& FooterItems() { return FFooterItems; }
    QList<TAppSummaryItem>& GroupItems() { return FGroupItems; }
    const QList<TAppSummaryItem>& FooterItems() const { return FFooterItems; }
    const QList<TAppSummaryItem>& GroupItems() const { return FGroupItems; }
    void SetShowFooter(bool show);
    bool ShowFooter() const { return FShowFooter; }
    void SetShowGroupFooters(bool show);
    bool ShowGroupFooters() const { return FShowGroupFooters; }
    // Value of a footer item over the filtered records.
    QVariant FooterValue(int item) const;
    QString FooterText(int item) const;
    // Footer text under a column ("" when the column has no footer item).
    QString FooterTextForColumn(int number) const;
    QString GroupSummaryText(int group, int item) const;
    QString FormatValue(const QVariant& v, const TAppGridColumn* column, const QString& format) const;
    // Recomputes the sums only (filtered records), without regrouping.
    void RecalculateSummaries();

    // Display -----------------------------------------------------------------
    // Records shown (filtered), in display order when not grouped.
    const std::vector<int>& FilteredRecords() const { return FFiltered; }
    const std::vector<TAppGridGroup>& Groups() const { return FGroups; }
    const std::vector<int>& TopGroups() const { return FTopGroups; }
    int FocusedRecord() const;
    QList<int> SelectedRecords() const;
    bool FocusRecord(int record);
    // Index of the record in the display; invalid when filtered out.
    QModelIndex RecordIndex(int record) const;
    // -1 for group and footer rows.
    int RecordOfIndex(const QModelIndex& index) const;
    int GroupOfIndex(const QModelIndex& index) const;
    bool IsGroupFooterIndex(const QModelIndex& index) const;
    TAppGridDisplayModel* DisplayModel() const { return FModel.get(); }

    // Rebuilds filtering, grouping, sorting and sums now.
    void Refresh();

    // A stored marker for a one-time set-up (check list, header menu...).
    QHash<QString, QObject*> Helpers;

signals:
    void LayoutChanged();     // columns, grouping or sorting changed
    void DataRefreshed();     // the displayed rows were rebuilt
    void ColumnsChanged();

private:
    friend class TAppGrid;
    void Rebuild();
    void RequestRebuild();
    // The rows shown: nothing until the next rebuild (records changed under them).
    void ForgetDisplay();
    QList<int> SearchColumns() const;
    void BuildGroups(int parent, int level, const std::vector<int>& records, const QString& keyPrefix);
    void ReexpandGroups();
    QModelIndex GroupIndex(int group) const;

    TAppGrid* FGrid;
    std::unique_ptr<TAppGridDisplayModel> FModel;
    TAppGridData FData;
    int FUpdateCount = 0;
    bool FDirty = false;
    bool FShowGroupPanel = true;
    bool FShowFooter = false;
    bool FShowGroupFooters = false;
    QString FFindText;
    // The search the columns were last fitted for: typing a search keeps
    // the columns where they are.
    QString FFittedFindText;
    QSet<int> FFindExcluded;
    QList<int> FGroupColumns;
    int FSortColumn = -1;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
    QList<TAppSummaryItem> FFooterItems;
    QList<TAppSummaryItem> FGroupItems;
    std::vector<int> FFiltered;
    std::vector<TAppGridGroup> FGroups;
    std::vector<int> FTopGroups;
    std::vector<int> FRecordGroup;  // record -> group (-1: top level / filtered out)
    std::vector<int> FRecordRow;    // record -> row in its parent (-1: filtered out)
    QVector<QVariant> FFooterValues;
    QSet<QString> FExpanded;
};
