#pragma once
// The list grid of the program: an unbound table filled from code, shown in
// a tree view that can group rows by columns (group rows with counts, group
// footers and a footer with sums), sort by a header click, filter by a find
// text, and hide, move and size columns. TAppGridView is the logical view
// (columns, records, grouping, summaries); TAppGrid is the control that
// shows it (grouping panel, rows, footer).

#include "base/uCurrency.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTreeView>
#include <QVariant>
#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

Q_DECLARE_METATYPE(Currency)

class QLabel;
class QHBoxLayout;
class TAppGrid;
class TAppGridView;
class TAppGridDisplayModel;

enum class TAppValueType { String, Integer, Currency, Float, Boolean, Date, DateTime };

// How a column's cells are shown.
enum class TAppColumnKind { Text, Date, DateTime, Month, Memo, Check };

enum class TAppSummaryKind { skSum, skCount, skMin, skMax, skAverage };

struct TAppSummaryItem {
    int ColumnId = -1;
    TAppSummaryKind Kind = TAppSummaryKind::skSum;
    QString Format;
    int Tag = 0;
    bool InGroupFooter = true;  // group items only: shown in the group footer
};

class TAppGridColumn {
public:
    int Id = 0;                  // creation number, never changes
    QString Caption;
    TAppValueType ValueType = TAppValueType::String;
    TAppColumnKind Kind = TAppColumnKind::Text;
    bool Offered = true;         // offered for customisation (hidden key columns are not)
    bool SummaryExcluded = false;
    QString DisplayFormat;       // ",0.00" style; empty: the type's default
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int DesignWidth = 0;
    double Weight = 100;         // share of the width when columns fill the list
    QString Hint;
    TAppGridView* View = nullptr;

    bool IsNumeric() const
    {
        return ValueType == TAppValueType::Integer || ValueType == TAppValueType::Currency
               || ValueType == TAppValueType::Float;
    }
};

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

    // Columns ------------------------------------------------------------
    TAppGridColumn* AddColumn(const QString& caption, TAppValueType type);
    void ClearColumns();
    int ColumnCount() const { return int(FColumns.size()); }
    // By creation number (the logical number the routines use).
    TAppGridColumn* Column(int number) const;
    TAppGridColumn* ColumnByCaption(const QString& caption) const;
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
    int RecordCount() const { return FRecordCount; }
    void SetValue(int record, int column, const QVariant& value);
    QVariant Value(int record, int column) const;
    QString DisplayText(int record, int column) const;
    // Appends a whole record (fast filling, e.g. benchmarks and imports).
    int AppendRecord(const QVector<QVariant>& values);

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
    friend class TAppGridDisplayModel;
    friend class TAppGrid;
    void Rebuild();
    void RequestRebuild();
    bool MatchesFind(int record, const QList<int>& searchColumns, const QString& folded) const;
    QString FoldedText(int record, int column) const;
    void Aggregate(const std::vector<int>& records, const QList<TAppSummaryItem>& items, QVector<QVariant>& out) const;
    void SortRecords(std::vector<int>& records) const;
    void BuildGroups(int parent, int level, const std::vector<int>& records, const QString& keyPrefix);
    void ReexpandGroups();

    TAppGrid* FGrid;
    std::unique_ptr<TAppGridDisplayModel> FModel;
    std::vector<std::unique_ptr<TAppGridColumn>> FColumns;
    std::vector<QVector<QVariant>> FData;  // per column: values by record
    mutable std::vector<QVector<QString>> FFolded;  // per column: folded texts (lazy)
    mutable std::vector<bool> FFoldedValid;
    int FRecordCount = 0;
    int FUpdateCount = 0;
    bool FDirty = false;
    bool FShowGroupPanel = true;
    bool FShowFooter = false;
    bool FShowGroupFooters = false;
    QString FFindText;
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

// The item model the tree shows; built from the view's display state.
class TAppGridDisplayModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TAppGridDisplayModel(TAppGridView* view) : FView(view) {}
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    void Reset(std::function<void()> change);
    void ColumnsReset(std::function<void()> change);

    static constexpr int GroupRowRole = Qt::UserRole + 1;
    static constexpr int FooterRowRole = Qt::UserRole + 2;
    static constexpr int RecordRole = Qt::UserRole + 3;

private:
    TAppGridView* FView;
};

class TAppGridTree : public QTreeView {
    Q_OBJECT
public:
    explicit TAppGridTree(TAppGrid* grid);
    TAppGrid* Grid() const { return FGrid; }
protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paintEvent(QPaintEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
private:
    TAppGrid* FGrid;
};

// The panel above the rows: the grouped columns, or the hint to drag one here.
class TAppGroupPanel : public QWidget {
    Q_OBJECT
public:
    explicit TAppGroupPanel(TAppGrid* grid);
    void Sync();
    QLabel* HintLabel() const { return FHint; }
private:
    TAppGrid* FGrid;
    QLabel* FHint;
    QHBoxLayout* FLayout;
};

// The footer under the rows: sums under their columns.
class TAppGridFooter : public QWidget {
    Q_OBJECT
public:
    explicit TAppGridFooter(TAppGrid* grid);
    QSize sizeHint() const override;
protected:
    void paintEvent(QPaintEvent* e) override;
private:
    TAppGrid* FGrid;
};

class TAppGrid : public QWidget {
    Q_OBJECT
public:
    explicit TAppGrid(QWidget* parent = nullptr);
    ~TAppGrid() override;
    TAppGridView* View() const { return FView; }
    TAppGridTree* Tree() const { return FTree; }
    TAppGroupPanel* GroupPanel() const { return FGroupPanel; }
    TAppGridFooter* Footer() const { return FFooter; }
    // Height of the header, three rows and the frame: the least a list shows.
    int ThreeRowsHeight() const;
    // Spreads the visible columns over the width of the rows (proportionally).
    void FitColumnsToWidth();
    // Runs before the grid is destroyed (layout saving).
    std::function<void(TAppGrid*)> BeforeDestroy;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void SyncHeader();
    void UpdateRowHeight();
    TAppGridView* FView;
    TAppGridTree* FTree;
    TAppGroupPanel* FGroupPanel;
    TAppGridFooter* FFooter;
    int FPressedSection = -1;
    bool FSyncing = false;
    bool FFitting = false;
    friend class TAppGridView;
};

// Display text of numbers in the program's display formats (",0.00",
// ",0.##", "0.##", ",0", with an optional ";"-separated negative section):
// a leading "," groups thousands with a space, zeros after the point are
// required decimals and "#" optional ones; the decimal separator is a comma.
QString FormatDisplayNumber(Currency value, const QString& format);
QString FormatDisplayNumber(double value, const QString& format);
QString FormatDisplayNumber(qint64 value, const QString& format);
