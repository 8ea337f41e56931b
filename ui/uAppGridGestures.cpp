/*
 * Passes focus changes, double clicks and plain Enter or Space presses of a list grid on to
 * handlers the window supplies. Focus and mouse gestures are signal connections, while keys go
 * through an event filter on the tree that the view owns. Attach once per list: a second call adds
 * a second set of handlers.
 */
#include "ui/uAppGridGestures.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTreeView>

namespace {

class TGridGestureFilter : public QObject {
public:
    TGridGestureFilter(TAppGridView* view, TGridGestures gestures) : QObject(view), FGestures(std::move(gestures)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        // KeypadModifier is left out of the mask, so Enter on the numeric keypad, which carries
        // it, still counts as a plain key.
        const Qt::KeyboardModifiers mods =
            ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (mods != Qt::NoModifier)
            return false;
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && FGestures.Enter) {
            FGestures.Enter();
            return true;
        }
        if (ke->key() == Qt::Key_Space && FGestures.Space) {
            FGestures.Space();
            return true;
        }
        return false;
    }

private:
    TGridGestures FGestures;
};

}  // namespace

void AttachGridGestures(TAppGridView* view, const TGridGestures& gestures)
{
    if (!view || !view->Tree())
        return;
    QTreeView* tree = view->Tree();
    if (gestures.FocusChanged) {
        auto handler = gestures.FocusChanged;
        QObject::connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, view,
                         [handler](const QModelIndex&, const QModelIndex&) { handler(); });
        // A model reset clears the current index without sending currentChanged, so a refresh runs
        // the handler too.
        QObject::connect(view, &TAppGridView::DataRefreshed, view, [handler] { handler(); });
    }
    if (gestures.DoubleClick) {
        auto handler = gestures.DoubleClick;
        QObject::connect(tree, &QAbstractItemView::doubleClicked, view, [view, handler](const QModelIndex& index) {
            if (view->RecordOfIndex(index) >= 0)
                handler();
        });
    }
    if (gestures.Enter || gestures.Space)
        tree->installEventFilter(new TGridGestureFilter(view, gestures));
}

