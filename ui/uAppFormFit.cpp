/*
 * Fits top-level windows to their content inside the work area of their screen. The procedure run
 * after scaling compacts the header, fits the form at once and queues a second fit for when the
 * event loop runs. FitForm records the minimum it set in a dynamic property and puts a shared
 * event filter on the form; later layout requests go from that filter to RefitIfGrown, which comes
 * back to FitForm when the content's minimum no longer fits. Initialize has to run before the
 * forms are scaled, because it hooks into that procedure.
 */
#include "ui/uAppFormFit.h"

#include "ui/uAppFormHeader.h"
#include "ui/uAppGrid.h"
#include "ui/uAppScale.h"

#include <QApplication>
#include <QAbstractScrollArea>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {
// Holds the minimum client size set by the last fit. That it exists at all means the form was
// fitted, which FitForm, RefitIfGrown and FitMinWindowSize test; message dialogs do not get it, so
// for them each fit counts as a first one.
const char* const kFitMarker = "_appFitMinClient";
const char* const kFitQueued = "_appFitQueued";

class TRefitWatcher : public QObject {
public:
    using QObject::QObject;
protected:
    // Merges a burst of layout requests into one refit: the first sets the queued flag and starts
    // a zero timer, the others find the flag set. Returning false lets the widget handle the
    // request itself.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::LayoutRequest && o->isWidgetType()) {
            QPointer<QWidget> w = static_cast<QWidget*>(o);
            if (!w->property(kFitQueued).toBool()) {
                w->setProperty(kFitQueued, true);
                QTimer::singleShot(0, w, [w] {
                    if (!w)
                        return;
                    w->setProperty(kFitQueued, false);
                    TAppFormFit::RefitIfGrown(w);
                });
            }
        }
        return false;
    }
};

// One filter serves all forms. The application owns it, so the QPointer turns null when the
// application goes, and callers must accept null.
TRefitWatcher* Watcher()
{
    static QPointer<TRefitWatcher> w;
    if (!w && qApp)
        w = new TRefitWatcher(qApp);
    return w;
}

QSize FrameOf(const QWidget* form)
{
    const QSize f = form->frameGeometry().size() - form->geometry().size();
    return QSize(std::max(0, f.width()), std::max(0, f.height()));
}
}  // namespace

QRect WorkAreaNearest(const QWidget* widget)
{
    QScreen* s = nullptr;
    if (widget) {
        s = QGuiApplication::screenAt(widget->frameGeometry().center());
        if (!s)
            s = widget->screen();
    }
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void TAppFormFit::Initialize()
{
    // A second run would take this hook as its own previous procedure and fit each form twice.
    static bool done = false;
    if (done)
        return;
    done = true;
    TFormProc previous = FormScaledProc();
    FormScaledProc() = [previous](QWidget* form) {
        if (previous)
            previous(form);
        ApplyFormHeader(form);
        TAppFormFit::FitForm(form);
        TAppFormFit::QueueFit(form);
    };
}

bool TAppFormFit::IsMessageDialogForm(const QWidget* form)
{
    return form && form->inherits("TfrmAppDialog");
}

bool TAppFormFit::IsResizableForm(const QWidget* form)
{
    if (!form || !form->isWindow())
        return false;
    if (form->layout() && form->layout()->sizeConstraint() == QLayout::SetFixedSize)
        return false;
    return form->minimumSize() != form->maximumSize();
}

void TAppFormFit::MakeResizable(QWidget* form)
{
    if (!form || !form->isWindow())
        return;
    if (form->layout() && form->layout()->sizeConstraint() == QLayout::SetFixedSize)
        form->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const Qt::WindowFlags flags = form->windowFlags();
    const Qt::WindowFlags wanted = flags | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint;
    // Changing the flags of a visible window hides it in Qt, so a window already on screen keeps
    // the ones it has.
    if (wanted != flags && !form->isVisible())
        form->setWindowFlags(wanted);
}

bool HasVerticalGrowth(const QWidget* form)
{
    if (!form)
        return false;
    for (const QAbstractScrollArea* a : form->findChildren<QAbstractScrollArea*>()) {
        // findChildren also descends into dialogs owned by the form; their lists say nothing about
        // this window. isHidden reports an explicit hide, so the test works before the window is
        // shown.
        if (a->window() != form || a->isHidden())
            continue;
        if (a->minimumHeight() == a->maximumHeight())
            continue;  // a fixed-height memo does not grow
        return true;
    }
    return false;
}

QSize TAppFormFit::ContentMinimum(QWidget* form)
{
    if (!form || !form->layout())
        return QSize();
    QLayout* l = form->layout();
    l->activate();
    QSize m = l->totalMinimumSize();
    return m.isValid() ? m : QSize();
}

QSize FitMinWindowSize(const QWidget* form)
{
    if (!form)
        return QSize();
    if (!form->property(kFitMarker).isValid())
        return QSize();
    return form->minimumSize() + FrameOf(form);
}

void TAppFormFit::FitForm(QWidget* form)
{
    if (!form)
        return;
    // Lists show at least three rows.
    for (TAppGrid* g : form->findChildren<TAppGrid*>()) {
        if (g->window() != form)
            continue;
        const int h = g->ThreeRowsHeight();
        if (h > 0 && g->minimumHeight() < h)
            g->setMinimumHeight(h);
    }
    if (!form->isWindow())
        return;
    const QRect wa = WorkAreaNearest(form);
    const QSize frame = FrameOf(form);
    const QSize largest = wa.size() - frame;
    // Just the minimum is capped here; size, position, marker and filter stay as they are until a
    // fit in the normal state.
    if (form->isMaximized() || form->isFullScreen()) {
        form->setMinimumSize(std::min(form->minimumWidth(), largest.width()),
                             std::min(form->minimumHeight(), largest.height()));
        return;
    }
    if (form->isMinimized())
        return;
    const bool messageDialog = IsMessageDialogForm(form);
    if (!messageDialog)
        MakeResizable(form);
    QLayout* l = form->layout();
    if (!l)
        return;
    // The window keeps its own minimum (capped by the work area) instead of
    // the layout's, so content larger than the screen never makes the
    // window larger than the screen.
    if (!messageDialog)
        l->setSizeConstraint(QLayout::SetNoConstraint);
    l->activate();
    const QSize hint = l->totalSizeHint();
    QSize minimum = l->totalMinimumSize();
    const bool growth = HasVerticalGrowth(form);
    // The first fit opens the window at the size its content likes; later
    // fits (after the bounds were restored, or when content grew) only make
    // sure the content's minimum is visible.
    const bool first = !form->property(kFitMarker).isValid();
    const QSize wanted = first ? hint : minimum;
    int w = std::max(form->width(), wanted.width());
    int h = std::max(form->height(), wanted.height());
    // Without a list or memo to use extra height, the first fit sets the height to what the
    // content asks for even if the form is now taller; the width can grow but not shrink.
    if (first && !growth && !messageDialog && minimum.height() > 0)
        h = std::max(minimum.height(), hint.height());
    // With a work area of 1920 by 1040 and a frame of 2 by 32, the client area is held to 1918 by
    // 1008.
    w = std::min(w, largest.width());
    h = std::min(h, largest.height());
    if (!messageDialog) {
        form->setMinimumSize(std::min(minimum.width(), largest.width()), std::min(minimum.height(), largest.height()));
        form->setProperty(kFitMarker, form->minimumSize());
    }
    QPoint centre = form->frameGeometry().center();
    const QSize outer = QSize(w, h) + frame;
    // An unchanged dimension keeps its edge, a changed one grows around the old centre.
    int left = w == form->width() ? form->frameGeometry().left() : centre.x() - outer.width() / 2;
    int top = h == form->height() ? form->frameGeometry().top() : centre.y() - outer.height() / 2;
    if (first && !form->testAttribute(Qt::WA_Moved)) {
        // A window the code placed nowhere opens centred on the window it
        // was opened from (a dialog on its parent, else on the window the
        // clerk works in), the first one on the screen: never at the edge.
        const QWidget* over = form->parentWidget() ? form->parentWidget()->window() : QApplication::activeWindow();
        if (over == form || (over && !over->isVisible()))
            over = nullptr;
        centre = over ? over->frameGeometry().center() : wa.center();
        left = centre.x() - outer.width() / 2;
        top = centre.y() - outer.height() / 2;
    }
    // QRect::right is left + width - 1, hence the + 1: on an area from 0 to 1919 an 800 wide
    // window starts at 1120 at most. The outer max is applied last, so a window that is too large
    // still shows its left and top edge.
    left = std::max(wa.left(), std::min(left, wa.right() + 1 - outer.width()));
    top = std::max(wa.top(), std::min(top, wa.bottom() + 1 - outer.height()));
    if (QSize(w, h) != form->size())
        form->resize(w, h);
    if (QPoint(left, top) != form->frameGeometry().topLeft())
        form->move(left, top);
    if (TRefitWatcher* watcher = Watcher()) {
        form->removeEventFilter(watcher);
        form->installEventFilter(watcher);
    }
}

void TAppFormFit::QueueFit(QWidget* form)
{
    QPointer<QWidget> guard(form);
    QTimer::singleShot(0, form, [guard] {
        if (guard && guard->isVisible())
            FitForm(guard);
    });
}

void TAppFormFit::RefitIfGrown(QWidget* form)
{
    if (!form || !form->isWindow() || !form->isVisible() || form->isMaximized() || form->isMinimized()
        || IsMessageDialogForm(form) || !form->property(kFitMarker).isValid() || !form->layout())
        return;
    const QSize hint = form->layout()->totalMinimumSize();
    const QRect wa = WorkAreaNearest(form);
    const QSize largest = wa.size() - FrameOf(form);
    // A side that already fills the work area counts as fitting; otherwise content larger than the
    // screen would refit on every layout request.
    const bool fitsW = hint.width() <= form->width() || form->width() >= largest.width();
    const bool fitsH = hint.height() <= form->height() || form->height() >= largest.height();
    if (fitsW && fitsH)
        return;
    FitForm(form);
}
