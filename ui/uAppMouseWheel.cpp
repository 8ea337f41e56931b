/*
 * Turns vertical wheel movement over a TAppGridTree into moves of its current row.
 * InstallMouseWheelEvents hangs one filter on the application, which passes a purely vertical
 * wheel event on a tree's viewport to ScrollGridByWheel. That function gathers the deltas, walks
 * the rows and selects the row it reaches. The gathered part of a notch is shared by all lists and
 * starts from zero when the wheel comes to another viewport.
 */
#include "ui/uAppMouseWheel.h"

#include "ui/uAppGrid.h"

#include <QApplication>
#include <QPointer>
#include <QWheelEvent>

namespace {
QPointer<QWidget> gLastSite;
int gRemainder = 0;

TAppGridTree* TreeOfViewport(QWidget* w)
{
    if (!w)
        return nullptr;
    auto* tree = qobject_cast<TAppGridTree*>(w->parentWidget());
    return tree && tree->viewport() == w ? tree : nullptr;
}

class TAppMouseWheelEvents : public QObject {
public:
    using QObject::QObject;
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Wheel || !o->isWidgetType())
            return false;
        auto* we = static_cast<QWheelEvent*>(e);
        const int dy = we->angleDelta().y();
        if (dy == 0 || we->angleDelta().x() != 0)
            return false;  // horizontal wheel scrolls as usual
        if (!TreeOfViewport(static_cast<QWidget*>(o)))
            return false;
        return ScrollGridByWheel(static_cast<QWidget*>(o), dy);
    }
};

QPointer<TAppMouseWheelEvents> gEvents;
}  // namespace

void InstallMouseWheelEvents()
{
    if (gEvents || !qApp)
        return;
    gEvents = new TAppMouseWheelEvents(qApp);
    qApp->installEventFilter(gEvents);
}

bool ScrollGridByWheel(QWidget* viewport, int delta)
{
    TAppGridTree* tree = TreeOfViewport(viewport);
    if (!tree || !tree->isEnabled())
        return false;
    if (gLastSite != viewport) {
        gLastSite = viewport;
        gRemainder = 0;
    }
    // Division cuts towards zero, so the remainder keeps its sign: 80 left over plus 50 makes 130,
    // one step up with 10 kept, and -130 gives one step down with -10 kept.
    const int total = gRemainder + delta;
    const int steps = total / 120;
    gRemainder = total - steps * 120;
    // The event still counts as taken, or the view would scroll by itself between notches.
    if (steps == 0)
        return true;
    const bool up = steps > 0;  // wheel away from the user: previous record
    QModelIndex current = tree->currentIndex();
    for (int i = 0; i < std::abs(steps); ++i) {
        QModelIndex next;
        // With no current row the first step lands on the top row, whichever way the wheel turns.
        if (!current.isValid())
            next = tree->model()->index(0, 0);
        else
            next = up ? tree->indexAbove(current) : tree->indexBelow(current);
        if (!next.isValid())
            break;
        current = next;
    }
    if (current.isValid()) {
        tree->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        tree->scrollTo(current);
    }
    return true;
}
