/*
 * Turns a grid view into a list with a check box in column 0 and a text in column 1. Configure has
 * to come first: it builds the columns and stores a handler among the view's helpers, which both
 * marks the view as configured and holds the change callback. The handler filters the tree's mouse
 * and key events and passes the row to Toggle, which flips the cell and calls the callback. The
 * ticks live only in the grid's cells; SetItems and SetChecked write them without calling the
 * callback.
 */
#include "ui/uAppCheckList.h"

#include "base/uException.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridGrouping.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace {
const QString kHandlerKey = QStringLiteral("checkList");

// Owned by the view and so deleted with it. Returning true from the filter keeps an event from the
// tree; false lets the tree handle it as usual.
class TAppCheckListHandler : public QObject {
public:
    explicit TAppCheckListHandler(TAppGridView* view)
        : QObject(view), FView(view), FTree(view->Tree()), FViewport(view->Tree()->viewport())
    {
        // Mouse events arrive at the viewport and key events at the tree, so both are watched.
        FViewport->installEventFilter(this);
        FTree->installEventFilter(this);
    }
    TAppCheckListChange OnChange;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Only input events are looked at: the grid may be half destroyed
        // while it hides its children.
        const bool mouse = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
        const bool key = e->type() == QEvent::KeyPress;
        if (!mouse && !key)
            return false;
        QTreeView* tree = FTree;
        if (mouse && o == FViewport) {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() != Qt::LeftButton)
                return false;
            const QModelIndex idx = tree->indexAt(me->position().toPoint());
            const int record = FView->RecordOfIndex(idx);
            // No record under the pointer, for example below the last row: the tree gets the
            // event.
            if (record < 0)
                return false;
            // On the text column the first press passes through and the double click toggles once.
            // On the check box the press has already toggled, so the double click toggles back.
            if (e->type() == QEvent::MouseButtonDblClick) {
                TAppCheckList::Toggle(FView, record);
                return true;
            }
            // The press is not passed on to the tree here, so the row has to be made current by
            // hand before the toggle.
            if (idx.column() == ColumnByNumber(FView, 0)->Id) {
                tree->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect
                                                                 | QItemSelectionModel::Rows);
                TAppCheckList::Toggle(FView, record);
                return true;
            }
            return false;
        }
        if (key && o == FTree) {
            auto* ke = static_cast<QKeyEvent*>(e);
            // Space with Ctrl, Shift or Alt is left to the tree, and so is plain Space when no
            // record is focused.
            if (ke->key() == Qt::Key_Space && ke->modifiers() == Qt::NoModifier) {
                const int record = FView->FocusedRecord();
                if (record >= 0) {
                    TAppCheckList::Toggle(FView, record);
                    return true;
                }
            }
        }
        return false;
    }

private:
    TAppGridView* FView;
    QTreeView* FTree;
    QWidget* FViewport;
};

TAppCheckListHandler* Handler(TAppGridView* view)
{
    if (!view)
        return nullptr;
    // The cast is unchecked, so nothing but this handler may be stored under the key.
    return static_cast<TAppCheckListHandler*>(view->Helpers.value(kHandlerKey, nullptr));
}
}  // namespace

bool TAppCheckList::IsConfigured(TAppGridView* view) { return Handler(view) != nullptr; }

void TAppCheckList::Configure(TAppGridView* view, const QString& caption)
{
    // A second call changes nothing, not even the caption.
    if (!view || IsConfigured(view))
        return;
    view->BeginUpdate();
    view->ClearColumns();
    PrepareGridView(view);
    view->SetShowHeaders(true);
    view->EmptyText = QStringLiteral("<Brak pozycji>");
    // The order of the two AddColumn calls matters: the other methods address the check box as
    // column 0 and the text as column 1.
    TAppGridColumn* check = view->AddColumn(QString(), TAppValueType::Boolean);
    check->Kind = TAppColumnKind::Check;
    check->Hint = QStringLiteral("Zaznaczenie (kliknięcie, dwuklik wiersza albo Spacja)");
    check->DesignWidth = 28;
    QHeaderView* h = view->Tree()->header();
    // The header would widen the section to its minimum size, so that is lowered first: 40 becomes
    // 28, while 20 stays.
    h->setMinimumSectionSize(std::min(h->minimumSectionSize(), 28));
    h->resizeSection(check->Id, 28);
    h->setSectionResizeMode(check->Id, QHeaderView::Fixed);
    view->AddColumn(caption, TAppValueType::String);
    RebuildGridSummaries(view);
    view->EndUpdate();
    view->Helpers.insert(kHandlerKey, new TAppCheckListHandler(view));
}

void TAppCheckList::SetItems(TAppGridView* view, const QStringList& items)
{
    if (!view)
        return;
    view->BeginUpdate();
    // Replaces the whole list, and each row starts unchecked, so earlier ticks are lost.
    view->SetRecordCount(int(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        view->SetValue(i, 0, false);
        view->SetValue(i, 1, items[i]);
    }
    view->EndUpdate();
}

bool TAppCheckList::IsChecked(TAppGridView* view, int row)
{
    if (!view)
        return false;
    const QVariant v = view->Value(row, 0);
    // A cell without a value counts as unchecked.
    return v.isValid() && !v.isNull() && v.toBool();
}

void TAppCheckList::SetChecked(TAppGridView* view, int row, bool checked)
{
    if (!view)
        return;
    // Works on a disabled list too, unlike Toggle, so code can set ticks the user may not change.
    view->SetValue(row, 0, checked);
    if (view->Tree())
        view->Tree()->viewport()->update();
}

void TAppCheckList::SetOnChange(TAppGridView* view, TAppCheckListChange handler)
{
    TAppCheckListHandler* h = Handler(view);
    // Also throws for a null view. A new callback replaces the previous one, and an empty one
    // turns the notice off.
    if (!h)
        throw EInvalidOperation(QStringLiteral("Lista do zaznaczania bez TAppCheckList.Configure."));
    h->OnChange = std::move(handler);
}

void TAppCheckList::SetEnabled(TAppGridView* view, bool enabled)
{
    if (view && view->Grid())
        view->Grid()->setEnabled(enabled);
}

int TAppCheckList::RowCount(TAppGridView* view) { return view ? view->RecordCount() : 0; }

void TAppCheckList::Toggle(TAppGridView* view, int row)
{
    if (!view || row < 0 || row >= view->RecordCount())
        return;
    // Checked here as well as by the disabled widget, so a call from code cannot toggle a disabled
    // list either.
    if (view->Grid() && !view->Grid()->isEnabled())
        return;
    const bool now = !IsChecked(view, row);
    // Stored before the callback runs, so a callback that reads IsChecked sees the new state:
    // ticking row 2 gives OnChange(2, true).
    SetChecked(view, row, now);
    if (TAppCheckListHandler* h = Handler(view))
        if (h->OnChange)
            h->OnChange(row, now);
}
