/*
 * Decides which records of the data store a tree shows, in which order and in which groups, and
 * keeps the sums for footers and groups. Changes to data usually only mark the display as out of
 * date, and one later Rebuild filters, sorts, groups and sums in that order, inside a reset of the
 * display model. Rebuild then restores expanded groups, focus and scroll position in the tree.
 * Records are known by their number in the store and groups by their position in FGroups, which
 * holds only until the next rebuild. Column order, width and visibility live in the tree's header,
 * whose logical section numbers are the column numbers.
 */
#include "ui/uAppGridView.h"

#include "base/uPolishText.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridModel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

// The grid is the QObject parent, so the view is deleted with it; the display model belongs to the
// view through the unique_ptr.
TAppGridView::TAppGridView(TAppGrid* grid)
    : QObject(grid), FGrid(grid), FModel(std::make_unique<TAppGridDisplayModel>(this))
{
}

// Defined here because the unique_ptr needs the complete model type to delete it.
TAppGridView::~TAppGridView() = default;

QTreeView* TAppGridView::Tree() const { return FGrid ? FGrid->Tree() : nullptr; }

// Columns ---------------------------------------------------------------------

TAppGridColumn* TAppGridView::AddColumn(const QString& caption, TAppValueType type)
{
    TAppGridColumn* col = nullptr;
    // The column is added inside the callback, not before it, because Qt views must be told of a
    // model reset around the change itself.
    FModel->ColumnsReset([&] { col = FData.AddColumn(caption, type); });
    col->View = this;
    if (FGrid)
        FGrid->SyncHeader();
    emit ColumnsChanged();
    return col;
}

void TAppGridView::ClearColumns()
{
    // Grouping, sorting and summary items refer to columns by number, so they are dropped together
    // with the columns. The row lists are emptied in the same reset, and the rebuild requested
    // below fills them again.
    FModel->ColumnsReset([&] {
        FData.ClearColumns();
        FGroupColumns.clear();
        FSortColumn = -1;
        FFooterItems.clear();
        FGroupItems.clear();
        FFiltered.clear();
        FGroups.clear();
        FTopGroups.clear();
    });
    // A header that lost all its sections starts afresh.
    if (FGrid) {
        QHeaderView* h = FGrid->Tree()->header();
        for (int i = 0; i < h->count(); ++i)
            h->setSectionHidden(i, false);
    }
    emit ColumnsChanged();
    RequestRebuild();
}

// Moving a column changes its visual index but not its number. The result is -1 for an unknown
// column or when there is no grid.
int TAppGridView::ColumnVisualIndex(int number) const
{
    if (!Column(number) || !FGrid)
        return -1;
    return FGrid->Tree()->header()->visualIndex(number);
}

int TAppGridView::ColumnAtVisual(int visualIndex) const
{
    if (!FGrid)
        return visualIndex;
    return FGrid->Tree()->header()->logicalIndex(visualIndex);
}

bool TAppGridView::IsColumnVisible(int number) const
{
    if (!Column(number) || !FGrid)
        return false;
    return !FGrid->Tree()->header()->isSectionHidden(number);
}

void TAppGridView::SetColumnVisibleRaw(int number, bool visible)
{
    if (!Column(number) || !FGrid)
        return;
    QHeaderView* h = FGrid->Tree()->header();
    // Nothing is refitted or signalled when the column already has the wanted state.
    if (h->isSectionHidden(number) == !visible)
        return;
    h->setSectionHidden(number, !visible);
    // A column that comes back too narrow to use gets its design width, but at least 60 pixels: a
    // DesignWidth of 40 gives 60, one of 120 gives 120.
    if (visible && h->sectionSize(number) < 20)
        h->resizeSection(number, std::max(60, Column(number)->DesignWidth));
    FGrid->SyncHeader();
    FGrid->FitColumnsToWidth();
    // The search looks only in visible columns, so showing or hiding one can change which records
    // match.
    if (!FFindText.isEmpty())
        RequestRebuild();
    emit LayoutChanged();
}

int TAppGridView::ColumnWidth(int number) const
{
    if (!Column(number) || !FGrid)
        return 0;
    return FGrid->Tree()->header()->sectionSize(number);
}

void TAppGridView::SetColumnWidth(int number, int width)
{
    if (!Column(number) || !FGrid || width <= 0)
        return;
    FGrid->Tree()->header()->resizeSection(number, width);
}

void TAppGridView::MoveColumn(int number, int visualIndex)
{
    if (!Column(number) || !FGrid)
        return;
    QHeaderView* h = FGrid->Tree()->header();
    // moveSection takes two visual positions, so the column number is translated first. The target
    // is clamped: position 99 among five columns means the last one, 4.
    h->moveSection(h->visualIndex(number), std::clamp(visualIndex, 0, h->count() - 1));
    FGrid->SyncHeader();
}

void TAppGridView::ColumnChanged(int number)
{
    if (!Column(number))
        return;
    FData.ColumnChanged(number);
    if (FGrid)
        FGrid->SyncHeader();
    RequestRebuild();
}

void TAppGridView::BestFitColumns()
{
    if (!FGrid)
        return;
    QHeaderView* h = FGrid->Tree()->header();
    const QFontMetrics fm(FGrid->Tree()->font());
    // Measures at most the first 2000 shown rows, to bound the time on long lists; a wider text
    // further down does not count.
    const int rows = std::min<int>(int(FFiltered.size()), 2000);
    for (int c = 0; c < ColumnCount(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        int w = QFontMetrics(h->font()).horizontalAdvance(Column(c)->Caption) + 24;
        // The width is that of the widest text plus padding, limited to 600 pixels. A caption 50
        // wide and a widest cell of 90 give max(74, 106) = 106.
        for (int i = 0; i < rows; ++i)
            w = std::max(w, fm.horizontalAdvance(DisplayText(FFiltered[size_t(i)], c)) + 16);
        h->resizeSection(c, std::min(w, 600));
    }
}

// Records ---------------------------------------------------------------------

void TAppGridView::ForgetDisplay()
{
    // The rows shown are recomputed at once so the model never names a
    // record that no longer exists.
    FFiltered.clear();
    FGroups.clear();
    FTopGroups.clear();
    // Both lists have one entry per record, and -1 means the record is not shown. The sizes come
    // from RecordCount(), so the store must be changed before ForgetDisplay is called.
    FRecordGroup.assign(size_t(RecordCount()), -1);
    FRecordRow.assign(size_t(RecordCount()), -1);
}

void TAppGridView::SetRecordCount(int count)
{
    count = std::max(0, count);
    if (count == RecordCount())
        return;
    // The store and the row lists change within one reset, so the tree cannot ask for a removed
    // record in between.
    FModel->Reset([&] {
        FData.SetRecordCount(count);
        ForgetDisplay();
    });
    RequestRebuild();
}

void TAppGridView::SetValue(int record, int column, const QVariant& value)
{
    if (!Column(column) || record < 0 || record >= RecordCount())
        return;
    // The rows shown stay as they are until the rebuild, as a new value may change the match, the
    // order, the group and the sums.
    FData.SetValue(record, column, value);
    RequestRebuild();
}

int TAppGridView::AppendRecord(const QVector<QVariant>& values)
{
    const int r = FData.AppendRecord(values);
    // Keeps the two lists at one entry per record. The new record belongs to no row until the
    // rebuild, so the model needs no reset here.
    FRecordGroup.push_back(-1);
    FRecordRow.push_back(-1);
    RequestRebuild();
    return r;
}

void TAppGridView::LoadRecords(int count, const TAppGridCellFunc& cell)
{
    FModel->Reset([&] {
        FData.Load(count, cell);
        ForgetDisplay();
    });
    RequestRebuild();
}

QString TAppGridView::FormatValue(const QVariant& v, const TAppGridColumn* column, const QString& format) const
{
    return FormatGridValue(v, column ? column->Kind : TAppColumnKind::Text, format);
}

// Updates and options ---------------------------------------------------------

void TAppGridView::BeginUpdate() { ++FUpdateCount; }

void TAppGridView::EndUpdate()
{
    // Only the outermost EndUpdate rebuilds, and only if something asked for it. A call without a
    // matching BeginUpdate does nothing.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FDirty)
        Rebuild();
}

// Gathers many changes into one rebuild: a thousand SetValue calls in a row set FDirty once and
// start one timer. During an update no timer is started, and EndUpdate does the work.
void TAppGridView::RequestRebuild()
{
    if (FDirty)
        return;
    FDirty = true;
    if (FUpdateCount > 0)
        return;
    // The state is checked again when the timer fires, because a direct rebuild may have run or a
    // new update may have begun meanwhile. With this as context object, Qt drops the call if the
    // view is deleted first.
    QTimer::singleShot(0, this, [this] {
        if (FDirty && FUpdateCount == 0)
            Rebuild();
    });
}

// Rebuilds at once, even between BeginUpdate and EndUpdate, so callers can use the new rows right
// after it.
void TAppGridView::Refresh()
{
    FDirty = true;
    Rebuild();
}

void TAppGridView::SetShowGroupPanel(bool show)
{
    FShowGroupPanel = show;
    if (FGrid)
        FGrid->GroupPanel()->setVisible(show);
}

void TAppGridView::SetShowHeaders(bool show)
{
    if (FGrid)
        FGrid->Tree()->setHeaderHidden(!show);
}

void TAppGridView::SetFindText(const QString& text)
{
    if (text == FFindText)
        return;
    FFindText = text;
    Refresh();
}

void TAppGridView::ExcludeCheckColumns()
{
    for (int c = 0; c < ColumnCount(); ++c)
        if (Column(c)->ValueType == TAppValueType::Boolean || Column(c)->Kind == TAppColumnKind::Check)
            FFindExcluded.insert(c);
}

// Grouping and sorting --------------------------------------------------------

void TAppGridView::SetGroupColumns(const QList<int>& numbers)
{
    // Unknown columns and repeats are dropped and the first mention keeps its place: 2, 5, 2
    // becomes 2, 5.
    QList<int> valid;
    for (int n : numbers)
        if (Column(n) && !valid.contains(n))
            valid << n;
    if (valid == FGroupColumns)
        return;
    FGroupColumns = valid;
    // Group keys hold values but no column numbers, so a key kept from the old grouping could open
    // an unrelated group of the new one.
    FExpanded.clear();
    if (FGrid)
        FGrid->GroupPanel()->Sync();
    Refresh();
    emit LayoutChanged();
}

void TAppGridView::GroupBy(int number, int position)
{
    if (!Column(number) || FGroupColumns.contains(number))
        return;
    QList<int> cols = FGroupColumns;
    // A position outside the list appends the column as the innermost group level.
    if (position < 0 || position > cols.size())
        cols.append(number);
    else
        cols.insert(position, number);
    SetGroupColumns(cols);
}

void TAppGridView::Ungroup(int number)
{
    QList<int> cols = FGroupColumns;
    cols.removeAll(number);
    SetGroupColumns(cols);
}

void TAppGridView::SetSort(int number, Qt::SortOrder order)
{
    // An unknown column means no sorting, stored as -1.
    if (!Column(number))
        number = -1;
    if (number == FSortColumn && order == FSortOrder)
        return;
    // The fields are set before the header is touched, because setSortIndicator emits a signal; a
    // handler that calls SetSort with the same pair then returns at the check above.
    FSortColumn = number;
    FSortOrder = order;
    if (FGrid) {
        QHeaderView* h = FGrid->Tree()->header();
        h->setSortIndicatorShown(number >= 0);
        if (number >= 0)
            h->setSortIndicator(number, order);
    }
    Refresh();
    emit LayoutChanged();
}

// Builds the index from the top down by first asking for the parent's index, as a row number in
// the model counts only within its parent. The group number must be valid; it is not checked here.
QModelIndex TAppGridView::GroupIndex(int group) const
{
    const TAppGridGroup& g = FGroups[size_t(group)];
    return FModel->index(g.RowInParent, 0, g.Parent < 0 ? QModelIndex() : GroupIndex(g.Parent));
}

bool TAppGridView::IsGroupExpanded(int group) const
{
    if (group < 0 || group >= int(FGroups.size()) || !FGrid)
        return false;
    return FGroups[size_t(group)].Key.isEmpty() ? false : FExpanded.contains(FGroups[size_t(group)].Key);
}

void TAppGridView::SetGroupExpanded(int group, bool expanded)
{
    if (group < 0 || group >= int(FGroups.size()) || !FGrid)
        return;
    FGrid->Tree()->setExpanded(GroupIndex(group), expanded);
}

void TAppGridView::ExpandAllGroups()
{
    if (FGrid)
        FGrid->Tree()->expandAll();
}

// A model reset makes the tree forget what was expanded. Group numbers change with each rebuild
// but keys do not, so the keys find the same groups again.
void TAppGridView::ReexpandGroups()
{
    if (!FGrid || FGroups.empty() || FExpanded.isEmpty())
        return;
    QTreeView* tree = FGrid->Tree();
    for (size_t g = 0; g < FGroups.size(); ++g)
        if (FExpanded.contains(FGroups[g].Key))
            tree->setExpanded(GroupIndex(int(g)), true);
}

// Divides the records into one bucket per distinct value of this level's column, orders the
// buckets, and adds a group for each, going one level deeper while group columns remain. A parent
// of -1 means the top level. Records keep their incoming order within a bucket: records 4, 7 and 9
// with the values A, B, A give {4, 9} and {7}.
void TAppGridView::BuildGroups(int parent, int level, const std::vector<int>& records, const QString& keyPrefix)
{
    const int colId = FGroupColumns[level];
    const TAppGridColumn* col = Column(colId);
    const QVector<QVariant>& data = FData.Values(colId);
    QHash<QString, int> bucketOf;
    std::vector<std::vector<int>> buckets;
    std::vector<int> firstRecord;
    bucketOf.reserve(64);
    for (int r : records) {
        const QString key = GridGroupKey(data[r], col->ValueType);
        auto it = bucketOf.find(key);
        int b;
        if (it == bucketOf.end()) {
            b = int(buckets.size());
            bucketOf.insert(key, b);
            buckets.emplace_back();
            firstRecord.push_back(r);
        } else
            b = it.value();
        buckets[size_t(b)].push_back(r);
    }
    std::vector<int> order(buckets.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // The descending order applies only to the level whose column is the sort column; other levels
    // go up. A sort by another column still orders the records inside the groups.
    const bool desc = FSortColumn == colId && FSortOrder == Qt::DescendingOrder;
    // All records of a bucket share a key, so its first record stands for it. The stable sort
    // leaves buckets that compare equal in the order they were first met.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = FData.CompareRecords(firstRecord[size_t(a)], firstRecord[size_t(b)], colId);
        return desc ? c > 0 : c < 0;
    });
    const std::vector<int>& siblings = parent < 0 ? FTopGroups : FGroups[size_t(parent)].Groups;
    for (int b : order) {
        const int r0 = firstRecord[size_t(b)];
        TAppGridGroup g;
        g.Parent = parent;
        g.Level = level;
        g.ColumnId = colId;
        g.Value = data[r0];
        QString valueText = DisplayText(r0, colId);
        if (valueText.isEmpty())
            valueText = QStringLiteral("(brak)");
        g.Text = col->Caption + QStringLiteral(": ") + valueText;
        // The key is the whole path of values, joined by a control character, so the same value
        // under two different parents gives two keys.
        g.Key = keyPrefix + QChar(0x1F) + GridGroupKey(data[r0], col->ValueType);
        g.RecordCount = int(buckets[size_t(b)].size());
        g.RowInParent = int(siblings.size());
        const int gi = int(FGroups.size());
        // The sums cover the whole bucket, subgroups included, and are taken before the bucket is
        // moved or divided further.
        AggregateGridSummaries(FData, buckets[size_t(b)], FGroupItems, g.Sums);
        FGroups.push_back(std::move(g));
        // siblings may have been invalidated by the push_back when it is the
        // child list of a group; look it up again.
        (parent < 0 ? FTopGroups : FGroups[size_t(parent)].Groups).push_back(gi);
        if (level + 1 < FGroupColumns.size())
            BuildGroups(gi, level + 1, buckets[size_t(b)], FGroups[size_t(gi)].Key);
        else {
            // Only groups of the deepest level hold records; those above hold just their
            // subgroups.
            FGroups[size_t(gi)].Records = std::move(buckets[size_t(b)]);
            const auto& recs = FGroups[size_t(gi)].Records;
            // Notes for each record its group and its row within it, the way back that RecordIndex
            // uses.
            for (size_t i = 0; i < recs.size(); ++i) {
                FRecordGroup[size_t(recs[i])] = gi;
                FRecordRow[size_t(recs[i])] = int(i);
            }
        }
    }
}

// Display ---------------------------------------------------------------------

QList<int> TAppGridView::SearchColumns() const
{
    // Check columns are left out because they hold no text worth searching, whatever FFindExcluded
    // says.
    QList<int> columns;
    for (int c = 0; c < ColumnCount(); ++c) {
        const TAppGridColumn* col = Column(c);
        if (IsColumnVisible(c) && !FFindExcluded.contains(c) && col->ValueType != TAppValueType::Boolean
            && col->Kind != TAppColumnKind::Check)
            columns << c;
    }
    return columns;
}

void TAppGridView::Rebuild()
{
    // Cleared first, because RecordIndex below starts a rebuild itself while the flag is set and
    // would enter this method again.
    FDirty = false;
    // The focus is remembered as a record number, since the reset makes every model index invalid.
    const int focused = FGrid ? RecordOfIndex(FGrid->Tree()->currentIndex()) : -1;
    // A refreshed list stays where the user scrolled it.
    const int scrollY = FGrid ? FGrid->Tree()->verticalScrollBar()->value() : 0;
    FModel->Reset([&] {
        ForgetDisplay();
        FFiltered = FData.FindRecords(FoldForSearch(FFindText.trimmed()), SearchColumns());
        // Sorting comes before grouping, so the buckets take over the sorted order.
        FData.SortRecords(FFiltered, FSortColumn, FSortOrder);
        if (!FGroupColumns.isEmpty()) {
            FGroups.reserve(64);
            BuildGroups(-1, 0, FFiltered, QString());
        } else {
            for (size_t i = 0; i < FFiltered.size(); ++i)
                FRecordRow[size_t(FFiltered[i])] = int(i);
        }
        // The footer sums cover the records that passed the search, not the whole store.
        AggregateGridSummaries(FData, FFiltered, FFooterItems, FFooterValues);
    });
    // Groups are opened before the scroll position is restored, because the scroll range depends
    // on the expanded rows.
    ReexpandGroups();
    if (FGrid) {
        if (focused >= 0) {
            const QModelIndex idx = RecordIndex(focused);
            // A focused record that the search has filtered out has no index, and then no row is
            // focused.
            if (idx.isValid())
                FGrid->Tree()->selectionModel()->setCurrentIndex(
                    idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        // Comes after the focus, since setting the current index may itself scroll the tree.
        FGrid->Tree()->verticalScrollBar()->setValue(scrollY);
        // Rows loaded after the list was first shown (a window that reads
        // its data once open, a row saved in a card) and new sums may need
        // other widths; a search being typed only filters what was fitted.
        if (FFindText == FFittedFindText || !FFooterItems.empty())
            FGrid->FitColumnsToWidth();
        // While the text changes and there are no footer items, the widths stay; the next rebuild
        // with the same text fits them again.
        FFittedFindText = FFindText;
        FGrid->Footer()->update();
        FGrid->Tree()->viewport()->update();
    }
    emit DataRefreshed();
}

int TAppGridView::FocusedRecord() const
{
    if (!FGrid)
        return -1;
    return RecordOfIndex(FGrid->Tree()->currentIndex());
}

QList<int> TAppGridView::SelectedRecords() const
{
    QList<int> out;
    if (!FGrid)
        return out;
    const QModelIndexList rows = FGrid->Tree()->selectionModel()->selectedRows(0);
    for (const QModelIndex& i : rows) {
        // Rows that stand for no record, such as group rows, give -1 and are left out.
        const int r = RecordOfIndex(i);
        if (r >= 0)
            out << r;
    }
    return out;
}

QModelIndex TAppGridView::RecordIndex(int record) const
{
    // A pending rebuild is run first, so that the index matches the current data. During an update
    // the rows of the last rebuild are used, and a record added since then gives an invalid index.
    if (FDirty && FUpdateCount == 0)
        const_cast<TAppGridView*>(this)->Rebuild();
    if (record < 0 || record >= RecordCount() || size_t(record) >= FRecordRow.size()
        || FRecordRow[size_t(record)] < 0)
        return QModelIndex();
    const int g = FRecordGroup[size_t(record)];
    // Without grouping the row is the position in the whole list, otherwise the position within
    // the group.
    if (g < 0)
        return FModel->index(FRecordRow[size_t(record)], 0);
    return FModel->index(FRecordRow[size_t(record)], 0, GroupIndex(g));
}

bool TAppGridView::FocusRecord(int record)
{
    const QModelIndex idx = RecordIndex(record);
    if (!idx.isValid() || !FGrid)
        return false;
    QTreeView* tree = FGrid->Tree();
    // The groups around the record are opened first, as a row inside a collapsed group cannot be
    // scrolled into view.
    for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
        tree->setExpanded(p, true);
    tree->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tree->scrollTo(idx);
    return true;
}

int TAppGridView::RecordOfIndex(const QModelIndex& index) const
{
    // Row numbers of another model would mean nothing here, so its indexes count as no record.
    if (!index.isValid() || index.model() != FModel.get())
        return -1;
    const QVariant v = FModel->data(index, TAppGridDisplayModel::RecordRole);
    return v.isValid() ? v.toInt() : -1;
}

int TAppGridView::GroupOfIndex(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != FModel.get())
        return -1;
    const QVariant v = FModel->data(index, TAppGridDisplayModel::GroupRowRole);
    return v.isValid() ? v.toInt() : -1;
}

bool TAppGridView::IsGroupFooterIndex(const QModelIndex& index) const
{
    return index.isValid() && FModel->data(index, TAppGridDisplayModel::FooterRowRole).isValid();
}

// Summaries -------------------------------------------------------------------

void TAppGridView::SetShowFooter(bool show)
{
    FShowFooter = show;
    if (FGrid)
        FGrid->Footer()->setVisible(show);
}

void TAppGridView::SetShowGroupFooters(bool show)
{
    if (FShowGroupFooters == show)
        return;
    FShowGroupFooters = show;
    // Group footers are rows of the model, so switching them needs new rows; without grouping
    // there are none to show.
    if (!FGroupColumns.isEmpty())
        Refresh();
}

// Computes the sums anew over the rows already shown, without filtering, sorting or resetting the
// model, so focus and expanded groups stay as they are.
void TAppGridView::RecalculateSummaries()
{
    AggregateGridSummaries(FData, FFiltered, FFooterItems, FFooterValues);
    for (TAppGridGroup& g : FGroups) {
        std::vector<int> recs;
        // Records hang only on the deepest groups, so a stack of group numbers, starting with this
        // group, is used to collect them. A group with subgroups of 3 and 2 records is summed over
        // all 5.
        std::vector<int> stack{int(&g - FGroups.data())};
        while (!stack.empty()) {
            const TAppGridGroup& cur = FGroups[size_t(stack.back())];
            stack.pop_back();
            recs.insert(recs.end(), cur.Records.begin(), cur.Records.end());
            stack.insert(stack.end(), cur.Groups.begin(), cur.Groups.end());
        }
        AggregateGridSummaries(FData, recs, FGroupItems, g.Sums);
    }
    if (FGrid) {
        FGrid->Footer()->update();
        FGrid->Tree()->viewport()->update();
    }
}

QVariant TAppGridView::FooterValue(int item) const
{
    // Reading a sum brings a pending rebuild forward, unless an update is open.
    if (FDirty && FUpdateCount == 0)
        const_cast<TAppGridView*>(this)->Rebuild();
    // The values are filled only when sums are computed, so an item without one yet gives an empty
    // value.
    return item >= 0 && item < FFooterValues.size() ? FFooterValues[item] : QVariant();
}

QString TAppGridView::FooterText(int item) const
{
    if (item < 0 || item >= FFooterItems.size())
        return QString();
    const QVariant v = FooterValue(item);
    return FormatValue(v, Column(FFooterItems[item].ColumnId), FFooterItems[item].Format);
}

QString TAppGridView::FooterTextForColumn(int number) const
{
    // If a column has several footer items, the first one is shown.
    for (int i = 0; i < FFooterItems.size(); ++i)
        if (FFooterItems[i].ColumnId == number)
            return FooterText(i);
    return QString();
}

QString TAppGridView::GroupSummaryText(int group, int item) const
{
    if (group < 0 || group >= int(FGroups.size()) || item < 0 || item >= FGroupItems.size())
        return QString();
    const TAppGridGroup& g = FGroups[size_t(group)];
    // A summary item added after the groups were built has no sum in them yet and shows as an
    // empty text.
    if (item >= g.Sums.size())
        return QString();
    return FormatValue(g.Sums[item], Column(FGroupItems[item].ColumnId), FGroupItems[item].Format);
}
