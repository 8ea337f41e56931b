/*
 * Puts a window back to its stored bounds once, after it is scaled, and stores them again when it
 * is hidden or closed. Initialize chains the restoring step behind the existing FormScaledProc and
 * sets an event filter on the application, so a window needs no code of its own. Both halves share
 * a dynamic property on the window: SaveWindowState refuses to write until a restore has been
 * tried.
 */
#include "ui/uAppWindowState.h"

#include "ui/uAppFormFit.h"
#include "ui/uAppFormState.h"
#include "ui/uAppScale.h"
#include "ui/uAppWarnings.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {
const char* const kRestored = "_appWindowRestored";

std::function<Qt::KeyboardModifiers()>& ModifiersQuery()
{
    static std::function<Qt::KeyboardModifiers()> q;
    return q;
}

class TWindowStateHook : public QObject {
public:
    using QObject::QObject;
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The filter sits on the application and sees the events of other objects too, so the type
        // is checked before the cast.
        if ((e->type() == QEvent::Hide || e->type() == QEvent::Close) && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow()) {
                try {
                    TAppWindowState::SaveWindowState(w);
                } catch (...) {
                    LogCaughtWarning(QStringLiteral("Okna: nie zapisano położenia i wielkości okna %1")
                                         .arg(TAppFormState::FormClassName(w)));
                }
            }
        }
        return false;
    }
};
}  // namespace

void TAppWindowState::Initialize()
{
    static bool done = false;
    // Without an application object nothing is marked done, so a later call can still install the
    // hook.
    if (done || !qApp)
        return;
    done = true;
    // Copied before the assignment below, as calling through FormScaledProc() inside the lambda
    // would call the lambda itself.
    TFormProc previous = FormScaledProc();
    FormScaledProc() = [previous](QWidget* form) {
        if (previous)
            previous(form);
        TAppWindowState::RestoreWindowState(form);
    };
    qApp->installEventFilter(new TWindowStateHook(qApp));
}

void TAppWindowState::SetModifiersQuery(std::function<Qt::KeyboardModifiers()> query)
{
    ModifiersQuery() = std::move(query);
}

QString TAppWindowState::WindowStateKey(const QWidget* form)
{
    return QStringLiteral("Okna/") + TAppFormState::ProgramName() + u'/' + TAppFormState::FormClassName(form);
}

bool TAppWindowState::IsWindowStateForm(const QWidget* form)
{
    if (!form || !IsScalableForm(form))
        return false;
    if (TAppFormFit::IsMessageDialogForm(form))
        return false;
    return TAppFormFit::IsResizableForm(form);
}

bool TAppWindowState::SkipRestoreKeysDown()
{
    const Qt::KeyboardModifiers m =
        ModifiersQuery() ? ModifiersQuery()() : QGuiApplication::queryKeyboardModifiers();
    return (m & Qt::ControlModifier) && (m & Qt::ShiftModifier);
}

bool TAppWindowState::IsRestored(const QWidget* form)
{
    return form && form->property(kRestored).toBool();
}

bool TAppWindowState::RestoreWindowState(QWidget* form)
{
    if (!IsWindowStateForm(form) || IsRestored(form))
        return false;
    // Set before the outcome is known: a window with no stored bounds, or opened with the keys
    // held, must still count as restored, or its bounds would not be saved on closing.
    form->setProperty(kRestored, true);
    if (SkipRestoreKeysDown())
        return false;
    QRect rect;
    bool maximized = false;
    if (!TAppFormState::LoadBounds(form, WindowStateKey(form), rect, maximized))
        return false;
    if (form->isMinimized())
        return false;
    const QSize minimum = form->minimumSize();
    const QPoint middle(rect.x() + rect.width() / 2, rect.y() + rect.height() / 2);
    const QRect wa = WorkAreaAt(middle).isEmpty() ? WorkAreaNearest(form) : WorkAreaAt(middle);
    // The work area is applied last, so a stored width of 1600 on an area 1280 wide gives 1280.
    int w = std::min(std::max(minimum.width(), rect.width()), wa.width());
    int h = std::min(std::max(minimum.height(), rect.height()), wa.height());
    if (!HasVerticalGrowth(form))
        h = form->height();  // a window without growing content keeps its fitted height
    const QPoint centre(rect.x() + rect.width() / 2, rect.y() + rect.height() / 2);
    // QRect::right() is the last pixel inside, hence the + 1. On an area from 0 to 1279, a window
    // 800 wide centred at 1200 would start at 800; the limit 1280 - 800 moves it to 480.
    const int left = std::max(wa.left(), std::min(centre.x() - w / 2, wa.right() + 1 - w));
    const int top = std::max(wa.top(), std::min(centre.y() - h / 2, wa.bottom() + 1 - h));
    form->setGeometry(left, top, w, h);
    if (maximized) {
        QPointer<QWidget> guard(form);
        // Runs from the event loop after the present code returns, on top of the normal bounds set
        // above.
        QTimer::singleShot(0, form, [guard] {
            if (guard)
                guard->showMaximized();
        });
    }
    return true;
}

void TAppWindowState::SaveWindowState(QWidget* form)
{
    if (!form || !form->isWindow() || form->isMinimized() || !IsRestored(form) || !IsWindowStateForm(form))
        return;
    TAppFormState::SaveBounds(form, WindowStateKey(form));
}
