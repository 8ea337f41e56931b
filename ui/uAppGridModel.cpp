/*
 * Maps Qt's model indexes onto the view's own lists of filtered records and groups, keeping no
 * rows of its own. An index carries in its internal id the number of its parent group plus one, or
 * 0 at the top level; NodeOf turns that id and the row into a record, a group or a footer, and
 * index, data, flags and the child tests rely on it. Because ids are positions in the view's group
 * list, changes to what is displayed belong inside Reset or ColumnsReset.
 */
#include "ui/uAppGridModel.h"

#include "ui/uAppGridView.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QTreeView>

namespace {
enum class NodeType { None, Record, Group, Footer };
struct Node {
    NodeType type = NodeType::None;
    int value = -1;  // record, group, or the group of a footer
};

// Finds what stands at a row under a parent id. Rows that do not exist come back as None, which
// index uses as its bounds check.
Node NodeOf(const TAppGridView* v, quintptr parentId, int row)
{
    const auto& groups = v->Groups();
    if (parentId == 0) {
        if (!v->GroupColumns().isEmpty()) {
            if (row >= 0 && row < int(v->TopGroups().size()))
                return {NodeType::Group, v->TopGroups()[size_t(row)]};
            return {};
        }
        if (row >= 0 && row < int(v->FilteredRecords().size()))
            return {NodeType::Record, v->FilteredRecords()[size_t(row)]};
        return {};
    }
    // Undo the plus one: id 4 means group 3. Zero stays free to mean "no parent group".
    const int g = int(parentId) - 1;
    if (g < 0 || g >= int(groups.size()))
        return {};
    const TAppGridGroup& G = groups[size_t(g)];
    // A group with subgroups lists those instead of its records. The footer takes the row just
    // after the last child: with 3 subgroups, rows 0 to 2 are subgroups and row 3 is the footer,
    // if footers are on. Negative rows are not tested here because index turns them away first.
    if (!G.Groups.empty()) {
        if (row < int(G.Groups.size()))
            return {NodeType::Group, G.Groups[size_t(row)]};
        if (row == int(G.Groups.size()) && v->ShowGroupFooters())
            return {NodeType::Footer, g};
        return {};
    }
    if (row < int(G.Records.size()))
        return {NodeType::Record, G.Records[size_t(row)]};
    if (row == int(G.Records.size()) && v->ShowGroupFooters())
        return {NodeType::Footer, g};
    return {};
}

Node NodeOf(const TAppGridView* v, const QModelIndex& index)
{
    if (!index.isValid())
        return {};
    return NodeOf(v, index.internalId(), index.row());
}
}  // namespace

// The change runs between the begin and end calls, so attached views are told before the lists
// move and drop their old indexes afterwards. Indexes kept from before the reset must not be used
// again.
void TAppGridDisplayModel::Reset(std::function<void()> change)
{
    beginResetModel();
    change();
    endResetModel();
}

void TAppGridDisplayModel::ColumnsReset(std::function<void()> change)
{
    beginResetModel();
    change();
    endResetModel();
}

QModelIndex TAppGridDisplayModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= FView->ColumnCount())
        return QModelIndex();
    quintptr parentId = 0;
    if (parent.isValid()) {
        const Node n = NodeOf(FView, parent);
        // Only groups have children, so a record or footer given as parent yields an invalid
        // index.
        if (n.type != NodeType::Group)
            return QModelIndex();
        parentId = quintptr(n.value + 1);
    }
    if (NodeOf(FView, parentId, row).type == NodeType::None)
        return QModelIndex();
    return createIndex(row, column, parentId);
}

// Works from the id alone: it names the parent group, whose own row and parent are stored in the
// group list. A parent group with Parent -1 gets id 0, which marks it as top-level.
QModelIndex TAppGridDisplayModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return QModelIndex();
    const int g = int(child.internalId()) - 1;
    if (g < 0 || g >= int(FView->Groups().size()))
        return QModelIndex();
    const TAppGridGroup& G = FView->Groups()[size_t(g)];
    // Column 0, since rowCount and hasChildren give children only to the first column; the id must
    // equal the one index would make for this group, or the two indexes would not compare equal.
    return createIndex(G.RowInParent, 0, quintptr(G.Parent + 1));
}

// Must agree with NodeOf row for row: a group of 5 records has 6 rows with footers on, row 5 being
// the footer, and 5 with them off.
int TAppGridDisplayModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) {
        if (!FView->GroupColumns().isEmpty())
            return int(FView->TopGroups().size());
        return int(FView->FilteredRecords().size());
    }
    if (parent.column() != 0)
        return 0;
    const Node n = NodeOf(FView, parent);
    if (n.type != NodeType::Group)
        return 0;
    const TAppGridGroup& G = FView->Groups()[size_t(n.value)];
    const int footer = FView->ShowGroupFooters() ? 1 : 0;
    return (G.Groups.empty() ? int(G.Records.size()) : int(G.Groups.size())) + footer;
}

int TAppGridDisplayModel::columnCount(const QModelIndex&) const { return FView->ColumnCount(); }

// For a real index the node type is enough, so nothing is counted.
bool TAppGridDisplayModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return rowCount(parent) > 0;
    return parent.column() == 0 && NodeOf(FView, parent).type == NodeType::Group;
}

QVariant TAppGridDisplayModel::data(const QModelIndex& index, int role) const
{
    const Node n = NodeOf(FView, index);
    const int col = index.column();
    const TAppGridColumn* c = FView->Column(col);
    if (!c)
        return QVariant();
    switch (n.type) {
    case NodeType::Record: {
        // A record number at or past the view's record count gives an empty value.
        if (n.value >= FView->RecordCount())
            return QVariant();
        if (role == RecordRole)
            return n.value;
        if (role == Qt::DisplayRole) {
            // A check column shows its box through CheckStateRole, so its text is left out here.
            // As flags never sets ItemIsUserCheckable, the standard delegate does not toggle that
            // box on a click.
            if (c->Kind == TAppColumnKind::Check)
                return QVariant();
            return FView->DisplayText(n.value, col);
        }
        if (role == Qt::CheckStateRole && c->Kind == TAppColumnKind::Check)
            return FView->Value(n.value, col).toBool() ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::TextAlignmentRole)
            return int(c->Alignment);
        if (role == Qt::ToolTipRole && c->Kind == TAppColumnKind::Memo)
            return FView->DisplayText(n.value, col);
        return QVariant();
    }
    // The group caption is returned for whichever column asks, as the group's text with its record
    // count, such as "Open (12)".
    case NodeType::Group: {
        if (role == GroupRowRole)
            return n.value;
        if (role == Qt::DisplayRole) {
            const TAppGridGroup& G = FView->Groups()[size_t(n.value)];
            return QStringLiteral("%1 (%2)").arg(G.Text).arg(G.RecordCount);
        }
        return QVariant();
    }
    case NodeType::Footer: {
        if (role == FooterRowRole)
            return n.value;
        if (role == Qt::DisplayRole) {
            const auto& items = FView->GroupItems();
            // The first item of this column meant for the group footer wins; further ones are not
            // shown. GroupSummaryText takes the item's position in GroupItems, so i has to count
            // the skipped items too.
            for (int i = 0; i < items.size(); ++i)
                if (items[i].ColumnId == col && items[i].InGroupFooter)
                    return FView->GroupSummaryText(n.value, i);
            return QVariant();
        }
        if (role == Qt::TextAlignmentRole)
            return int(c->Alignment);
        if (role == Qt::FontRole) {
            // Start from the tree's font so that the footer differs from the other rows only by
            // being bold; the default font serves while there is no tree.
            QFont f = FView->Tree() ? FView->Tree()->font() : QFont();
            f.setBold(true);
            return f;
        }
        if (role == Qt::BackgroundRole)
            return QApplication::palette().alternateBase();
        return QVariant();
    }
    case NodeType::None: break;
    }
    return QVariant();
}

QVariant TAppGridDisplayModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    const TAppGridColumn* c = FView->Column(section);
    if (!c)
        return QVariant();
    if (role == Qt::DisplayRole)
        return c->Caption;
    // Keeps the column's horizontal alignment but replaces the vertical one, so right and top
    // becomes right and centred.
    if (role == Qt::TextAlignmentRole)
        return int((c->Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    // The whole caption, for a column too narrow to show it.
    if (role == Qt::ToolTipRole)
        return c->Hint.isEmpty() ? c->Caption : c->Caption + QStringLiteral(": ") + c->Hint;
    return QVariant();
}

Qt::ItemFlags TAppGridDisplayModel::flags(const QModelIndex& index) const
{
    const Node n = NodeOf(FView, index);
    // A footer is enabled but cannot be selected, so a selection holds only records and groups.
    if (n.type == NodeType::Footer)
        return Qt::ItemIsEnabled;
    if (n.type == NodeType::None)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

