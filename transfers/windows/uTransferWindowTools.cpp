/*
 * Gives the transfer windows a status line coloured by its content, lists that stay ungrouped, and
 * one place to attach list gestures. The status colour is worked out from the stored text and
 * error flag on each repaint, so a theme change only has to repaint. Lists passed to KeepUngrouped
 * are remembered and set again whenever the window is shown. Gestures are wired with Qt
 * connections and a key filter, both tied to the lifetime of the view.
 */
#include "transfers/windows/uTransferWindowTools.h"

#include "ui/uAppGridView.h"
#include "ui/uAppTheme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTreeView>

namespace {

class TKeyFilter : public QObject {
public:
    TKeyFilter(QObject* owner, std::function<bool(int)> handler) : QObject(owner), FHandler(std::move(handler)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Ctrl, Alt and Shift combinations bypass the handler and go to the list. The keypad
            // modifier is not in the mask, so keypad Enter gets through and is reported as
            // Key_Return.
            if ((k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) == 0 &&
                FHandler(k->key() == Qt::Key_Enter ? int(Qt::Key_Return) : k->key()))
                return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<bool(int)> FHandler;
};

}  // namespace

void PaintLabel(QWidget* label, const QColor& color)
{
    if (!label)
        return;
    // Works on a copy of the label's own palette, so its other colours are kept.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    label->update();
}

TTransferCodeForm::TTransferCodeForm(QWidget* owner, const QString& title, const QString& subtitle)
    : TAppCodeForm(owner, title, subtitle)
{
    AddThemeListener(this, [this] { RepaintStatus(); });
}

void TTransferCodeForm::SetStatus(const QString& text, bool isError)
{
    // The base call goes first, because RepaintStatus reads the text and the error flag back from
    // the form.
    TAppCodeForm::SetStatus(text, isError);
    RepaintStatus();
}

void TTransferCodeForm::RepaintStatus()
{
    // Empty text takes the normal colour whatever the error flag says.
    const QString text = StatusText();
    PaintLabel(StatusLabel(), text.isEmpty() ? NormalTextColor()
                              : StatusIsError() ? ErrorTextColor()
                                                : SuccessTextColor());
}

void TTransferCodeForm::KeepUngrouped(TAppGridView* view)
{
    // The pointers are kept but not owned, so a view must live as long as the form can be shown.
    // Registering one twice has no effect.
    if (!view || FUngrouped.contains(view))
        return;
    FUngrouped << view;
    view->GroupingAllowed = false;
    view->SetShowGroupPanel(false);
}

void TTransferCodeForm::showEvent(QShowEvent* e)
{
    // The settings are applied again after the base handler, which may have changed them.
    TAppCodeForm::showEvent(e);
    for (TAppGridView* view : FUngrouped) {
        view->GroupingAllowed = false;
        view->SetShowGroupPanel(false);
    }
}

void AttachTransferListGestures(TAppGridView* view, const TTransferListGestures& gestures)
{
    // Call this once the tree has its model: the connections go to the selection model that exists
    // at this moment.
    if (!view || !view->Tree())
        return;
    QTreeView* tree = view->Tree();
    if (gestures.FocusChanged) {
        auto handler = gestures.FocusChanged;
        QObject::connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, view,
                         [handler](const QModelIndex&, const QModelIndex&) { handler(); });
        // A reload can put other records under an unchanged current index, so the focus handler
        // runs after each refresh as well.
        QObject::connect(view, &TAppGridView::DataRefreshed, view, [handler] { handler(); });
    }
    if (gestures.SelectionChanged) {
        auto handler = gestures.SelectionChanged;
        QObject::connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                         [handler](const QItemSelection&, const QItemSelection&) { handler(); });
    }
    if (gestures.DoubleClick) {
        auto handler = gestures.DoubleClick;
        QObject::connect(tree, &QAbstractItemView::doubleClicked, view, [view, handler](const QModelIndex& index) {
            // A row that stands for no record gives a negative number and is ignored.
            if (view->RecordOfIndex(index) >= 0)
                handler();
        });
    }
    if (gestures.Key)
        tree->installEventFilter(new TKeyFilter(view, gestures.Key));
}
