/*
 * Runs the module windows as tabs of the main window. Open looks a key up in the registry: a
 * window already there is brought forward, otherwise the factory builds one, its TAppMdiLink
 * registers it and Embed makes it a tab. The link is a child of the window, so the key is
 * withdrawn at the latest when the window is destroyed. Everything shared is kept in M(), which
 * Initialize has to fill first; until the main window has been shown, Open falls back on a modal
 * showing. What the user does on the tab row goes through RunAppCommand, and a change of the
 * current tab refreshes the status panel.
 */
#include "ui/uAppMdi.h"
#include "ui/uAppMdiParts.h"

#include "ui/uAppCodeForm.h"
#include "ui/uAppCommand.h"
#include "ui/uAppIcons.h"
#include "ui/uAppKeyboard.h"
#include "ui/uAppLayout.h"
#include "ui/uAppScale.h"
#include "ui/uAppStatusPanel.h"
#include "ui/uAppTheme.h"
#include "ui/uAppWarnings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>

using namespace AppMdiParts;

namespace {

// A window whose grids and layouts were prepared for showing.
const char* const kPreparedProperty = "_appMdiPrepared";

// The host's part in the main window: it learns when the main window is
// first shown, closes tabs on a middle click, gives tabs their hints and a
// menu, and keeps docked windows at the main window's scale.
class THostLink : public QObject {
public:
    explicit THostLink(QTabWidget* host) : QObject(host), FHost(host) {}

    // One filter serves two objects, the main window and the tab bar, so watched decides what an
    // event means. The Show event is only noted and passed on; a tab event that was acted on
    // returns true, which keeps it from the tab bar.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        if (type == QEvent::Show && watched == M().MainForm)
            M().MainShown = true;
        // Only events a user makes: the tab bar is touched while it is
        // alive and whole, never during the destruction of the host.
        if (type != QEvent::MouseButtonRelease && type != QEvent::ToolTip && type != QEvent::ContextMenu)
            return QObject::eventFilter(watched, e);
        QTabBar* bar = FHost->tabBar();
        if (watched != bar)
            return QObject::eventFilter(watched, e);
        if (type == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(e);
            // tabAt gives -1 beside the tabs, so a middle click on the empty part of the row falls
            // through to the normal handling.
            const int index = bar->tabAt(me->position().toPoint());
            if (me->button() == Qt::MiddleButton && index >= 0) {
                RunAppCommand([index] { TAppMdi::CloseTab(index); });
                return true;
            }
        } else if (type == QEvent::ToolTip) {
            auto* he = static_cast<QHelpEvent*>(e);
            const int index = bar->tabAt(he->pos());
            // The text comes from the window's title and subtitle labels, not from the tab, whose
            // text may be elided. An empty caption leaves the event to the tab bar.
            const QString hint = index >= 0 ? TAppMdi::WindowCaption(FHost->widget(index)) : QString();
            if (!hint.isEmpty()) {
                QToolTip::showText(he->globalPos(), hint, bar);
                return true;
            }
        } else {
            auto* ce = static_cast<QContextMenuEvent*>(e);
            const int index = bar->tabAt(ce->pos());
            if (index >= 0) {
                ShowTabMenu(index, ce->globalPos());
                return true;
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    void ShowTabMenu(int index, const QPoint& at)
    {
        // The menu runs an event loop of its own in which the window may be destroyed. The
        // QPointer turns null then, and it is tested after exec together with a menu dismissed
        // without a choice.
        QPointer<QWidget> form = FHost->widget(index);
        QMenu menu(FHost);
        QAction* undock = menu.addAction(AppIcon(TAppIcon::aiUndock), QStringLiteral("Odepnij okno"));
        undock->setToolTip(TAppMdi::UndockHint());
        QAction* close = menu.addAction(AppIcon(TAppIcon::aiCancel), QStringLiteral("Zamknij okno"));
        QAction* chosen = menu.exec(at);
        if (!form || !chosen)
            return;
        if (chosen == undock)
            RunAppCommand([form] { TAppMdi::Undock(form); });
        else if (chosen == close)
            RunAppCommand([form] {
                // The index is looked up anew because tabs can move or go while the menu is open:
                // a window at index 2 stands at 1 once the tab at 0 is gone, and the old index
                // would close its neighbour.
                const int i = TAppMdi::Host() ? TAppMdi::Host()->indexOf(form) : -1;
                if (i >= 0)
                    TAppMdi::CloseTab(i);
            });
    }

    // The link is the host's child: it never outlives it.
    QTabWidget* FHost;
};


// Shows a window modally when there is no host to put it in.
void ShowModally(QWidget* form)
{
    // A dialog brings its own modal loop with exec. Any other widget gets a local loop here, so
    // that the call returns only when the showing is over, as it does for a dialog.
    if (auto* dialog = qobject_cast<QDialog*>(form)) {
        dialog->exec();
        return;
    }
    QEventLoop loop;
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    struct TCloseWatch : QObject {
        QEventLoop* Loop;
        explicit TCloseWatch(QEventLoop* loop) : Loop(loop) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Closing a widget hides it, so Hide covers both a close and a plain hide(). The
            // filter returns false, so the window still handles the event itself.
            if (e->type() == QEvent::Hide)
                Loop->quit();
            return false;
        }
    } watch(&loop);
    form->installEventFilter(&watch);
    // Modality has to be set before show; Qt does not apply it to a window that is already visible
    // until it is hidden and shown again.
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    loop.exec();
    form->removeEventFilter(&watch);
}

}  // namespace

namespace AppMdiParts {

TMdiState& M()
{
    // A local static is built on the first call, so the state does not depend on the order in
    // which the program's global objects are initialised.
    static TMdiState state;
    return state;
}

void SyncScaleMarker(QWidget* form)
{
    // Only a marker the window already has is brought up to date; a window without one does not
    // get it here.
    if (form && HasScaleMarker(form) && M().MainForm)
        form->setProperty(kScaleMarker, FormWindowScale(M().MainForm));
}

// Used for a new window by Open and for a returning one by Dock. Both hand it over as a window of
// its own, so both pass through ScaleForm; addTab then makes it a child of the host.
void Embed(QWidget* form)
{
    QTabWidget* host = M().Host;
    if (form->isWindow()) {
        // The property is set before the call, so the preparation is tried once per window even
        // when it throws. A window that was undocked and comes back skips it.
        if (!form->property(kPreparedProperty).toBool()) {
            form->setProperty(kPreparedProperty, true);
            try {
                if (FormShowingProc())
                    FormShowingProc()(form);
            } catch (...) {
                // The exception ends here on purpose: passed on, it would reach the catch in Open,
                // which deletes the window.
                LogCaughtWarning(QStringLiteral("Okna: nie udało się przygotować list okna %1 do pokazania w "
                                                "zakładce; okno pokazano mimo to")
                                     .arg(form->windowTitle()));
            }
        }
        // Laid out at the program's scale while it is still a window of its own.
        ScaleForm(form);
    }
    SyncScaleMarker(form);
    const int index = host->addTab(form, form->windowTitle());
    host->setCurrentIndex(index);
    form->show();
    AssignButtonMnemonics(form);
    FocusWindowContent(form);
}

}  // namespace AppMdiParts

// --------------------------------------------------------------------- host

QTabWidget* TAppMdi::Initialize(QWidget* mainForm)
{
    // A repeated call must not build a second set of shortcuts, listeners and filters, hence the
    // early return.
    if (M().Host && M().MainForm == mainForm)
        return M().Host;
    M().MainForm = mainForm;
    // A main window that is already visible sends no further Show event for the filter to catch,
    // so its state is read here; otherwise IsActive would stay false.
    M().MainShown = mainForm && mainForm->isVisible();
    M().Host = nullptr;
    M().StatusPanel = nullptr;
    if (!mainForm)
        return nullptr;
    auto* host = new QTabWidget(mainForm);
    host->setObjectName(QStringLiteral("AppMdiHost"));
    host->setDocumentMode(true);
    host->setTabsClosable(true);
    host->setMovable(true);
    host->setUsesScrollButtons(true);
    host->setElideMode(Qt::ElideRight);
    host->tabBar()->setChangeCurrentOnDrag(true);
    // Tabs switch by Ctrl+Tab; the focus stays in the windows' content.
    host->tabBar()->setFocusPolicy(Qt::NoFocus);
    host->setFocusPolicy(Qt::NoFocus);
    // Ctrl+W and Ctrl+F4 close the current module window as its tab's
    // close button does.
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_F4)}) {
        auto* shortcut = new QShortcut(key, mainForm);
        shortcut->setContext(Qt::WindowShortcut);
        // The host is the context object of the connection, so the lambda is disconnected when the
        // host is destroyed and does not use a dead pointer. With no tabs currentIndex is -1 and
        // the shortcut does nothing.
        QObject::connect(shortcut, &QShortcut::activated, host, [host] {
            const int index = host->currentIndex();
            if (index >= 0)
                RunAppCommand([index] { CloseTab(index); });
        });
    }

    auto* undock = new QToolButton(host);
    undock->setObjectName(QStringLiteral("AppMdiUndock"));
    undock->setAutoRaise(true);
    undock->setToolTip(UndockHint());
    undock->setAccessibleName(QStringLiteral("Odepnij okno"));
    LoadAppIcon(undock, TAppIcon::aiUndock, 16);
    QObject::connect(undock, &QToolButton::clicked, host, [] { RunAppCommand([] { UndockActive(); }); });
    host->setCornerWidget(undock, Qt::TopRightCorner);

    auto* link = new THostLink(host);
    mainForm->installEventFilter(link);
    host->tabBar()->installEventFilter(link);
    QObject::connect(host, &QTabWidget::tabCloseRequested, host,
                     [](int index) { RunAppCommand([index] { CloseTab(index); }); });
    // This also fires when the last tab goes. ActiveForm is null then, and ShowActiveStatus
    // empties and hides the panel.
    QObject::connect(host, &QTabWidget::currentChanged, host, [host] {
        ShowActiveStatus();
        // A caption the window changed meanwhile gets its letter anew.
        AssignButtonMnemonics(host->currentWidget());
    });
    // Only tabs follow the main window's scale here; an undocked window keeps the marker it has.
    AddScaleListener(host, [] {
        for (const TMdiState::TEntry& e : M().Registry)
            if (IsTab(e.Form))
                SyncScaleMarker(e.Form);
    });
    // The error colour is copied into the panel's palette, so after a change of theme it has to be
    // fetched again.
    AddThemeListener(host, [] { ShowActiveStatus(); });
    M().Host = host;
    M().Link = link;
    // A window in the background may change its status at any time without touching the panel; its
    // text is read when its tab becomes current.
    StatusChangedProc() = [](TAppCodeForm* form) {
        if (form && form == ActiveForm())
            ShowActiveStatus();
    };
    return host;
}

void TAppMdi::Finalize()
{
    // The callback and the filter are taken off while the pointers are still set, since removing
    // the filter needs both. The registry is left alone: its entries go as their windows do.
    StatusChangedProc() = nullptr;
    if (M().Link && M().MainForm)
        M().MainForm->removeEventFilter(M().Link);
    M().MainForm = nullptr;
    M().Host = nullptr;
    M().Link = nullptr;
    M().StatusPanel = nullptr;
    M().MainShown = false;
}

QTabWidget* TAppMdi::Host() { return M().Host; }
QWidget* TAppMdi::MainForm() { return M().MainForm; }

bool TAppMdi::IsActive() { return M().MainForm && M().Host && M().MainShown; }

QWidget* TAppMdi::Open(const QString& key, const TAppFormFactory& factory)
{
    // The factory is not called for a key that has a window, so whatever the user has entered
    // there stays.
    if (QWidget* open = Find(key)) {
        if (IsTab(open)) {
            M().Host->setCurrentWidget(open);
            if (M().MainForm)
                M().MainForm->activateWindow();
        } else {
            // A minimised window has to be restored first, because show and raise leave it
            // minimised.
            if (open->isMinimized())
                open->showNormal();
            open->show();
            open->raise();
            open->activateWindow();
        }
        return open;
    }
    QWidget* form = factory ? factory() : nullptr;
    if (!form)
        return nullptr;
    // The modal way registers no key, so Find does not know the window while it is shown. The
    // caller gets null because the window no longer exists on return.
    if (!IsActive()) {
        std::unique_ptr<QWidget> owned(form);
        ShowModally(form);
        return nullptr;
    }
    try {
        // The order matters. TAppMdiLink::Find notes the window flags while the window is still on
        // its own, and Undock needs them later. Attach registers before Embed, so the change
        // callback runs twice: for a first window ChildCount gives 0 during the call from Register
        // and 1 during the call after Embed.
        HideModalButtons(form);
        TAppMdiLink::Find(form)->Attach(key);
        HideLogo(form);
        SetHeaderVisible(form, false);
        Embed(form);
        Changed();
        ShowActiveStatus();
    } catch (...) {
        // Deleting the window undoes every step at once: it leaves the tab widget, and its link, a
        // child, withdraws the key.
        delete form;
        throw;
    }
    return form;
}

QWidget* TAppMdi::Find(const QString& key)
{
    for (const TMdiState::TEntry& e : M().Registry)
        if (e.Key == key)
            return e.Form;
    return nullptr;
}

void TAppMdi::Register(const QString& key, QWidget* form)
{
    bool found = false;
    // A known key is pointed to the new window instead of being added again, which keeps one entry
    // per key.
    for (TMdiState::TEntry& e : M().Registry)
        if (e.Key == key) {
            e.Form = form;
            found = true;
        }
    if (!found)
        M().Registry.append({key, form});
    Changed();
}

void TAppMdi::Unregister(const QString& key, QWidget* form)
{
    for (qsizetype i = 0; i < M().Registry.size(); ++i)
        if (M().Registry[i].Key == key) {
            // The key may belong to a newer window by now. If K was registered for A and then for
            // B, the late call for A finds B and changes nothing. FreeForm withdraws the key and
            // the link's destructor tries again later; this test keeps that second call from
            // removing a window opened meanwhile.
            if (M().Registry[i].Form != form)
                return;
            M().Registry.removeAt(i);
            Changed();
            return;
        }
}

int TAppMdi::RegisteredCount() { return int(M().Registry.size()); }

int TAppMdi::ChildCount()
{
    if (!IsActive())
        return RegisteredCount();
    int count = 0;
    for (const TMdiState::TEntry& e : M().Registry)
        if (IsTab(e.Form))
            ++count;
    return count;
}

QStringList TAppMdi::Keys()
{
    // Returns a copy, so CloseAll and FreeAll can walk it while closing windows shortens the
    // registry.
    QStringList keys;
    for (const TMdiState::TEntry& e : M().Registry)
        keys << e.Key;
    return keys;
}

bool TAppMdi::IsTab(const QWidget* form)
{
    return form && M().Host && M().Host->indexOf(const_cast<QWidget*>(form)) >= 0;
}

bool TAppMdi::IsUndocked(const QWidget* form)
{
    // Not simply the opposite of IsTab: a window missing from the registry is neither, and Dock
    // refuses it.
    if (!IsActive() || !form)
        return false;
    for (const TMdiState::TEntry& e : M().Registry)
        if (e.Form == form)
            return !IsTab(form);
    return false;
}

// This is the current tab even while an undocked window has the focus.
QWidget* TAppMdi::ActiveForm() { return M().Host ? M().Host->currentWidget() : nullptr; }

// ------------------------------------------------------------ window parts

int TAppMdi::HideModalButtons(QWidget* form)
{
    if (!form)
        return 0;
    int count = 0;
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
        const QVariant result = b->property(kModalResultProperty);
        // A button with a click handler does work of its own and stays visible, even when its
        // result is mrCancel.
        if (!result.isValid() || b->property(kHasClickHandlerProperty).toBool())
            continue;
        if (result.toInt() != mrCancel)
            continue;
        if (TAppLayoutItem* item = LayoutItemOf(b))
            item->setVisible(false);
        else
            b->setVisible(false);
        ++count;
    }
    // The footer is refreshed once after the loop, and only when a button was really hidden.
    if (count > 0)
        if (auto* code = qobject_cast<TAppCodeForm*>(form))
            code->UpdateFooter();
    return count;
}

bool TAppMdi::HideLogo(QWidget* form)
{
    if (!form)
        return false;
    // True means that the window has a logo, even one hidden before. Undock does not show it
    // again.
    if (auto* logo = form->findChild<TAppLayoutItem*>(QStringLiteral("liLogo"))) {
        logo->setVisible(false);
        return true;
    }
    return false;
}

QWidget* TAppMdi::FindHeader(QWidget* form)
{
    if (auto* code = qobject_cast<TAppCodeForm*>(form))
        return code->Header();
    return form ? form->findChild<QWidget*>(QStringLiteral("grpHeader")) : nullptr;
}

QWidget* TAppMdi::FindFooter(QWidget* form)
{
    if (!form)
        return nullptr;
    // The group named grpFooter comes first here, before the form's own Footer(), while FindHeader
    // asks the code form first.
    if (auto* footer = form->findChild<TAppLayoutGroup*>(QStringLiteral("grpFooter")))
        return footer;
    if (auto* code = qobject_cast<TAppCodeForm*>(form))
        return code->Footer();
    return nullptr;
}

bool TAppMdi::SetHeaderVisible(QWidget* form, bool visible)
{
    QWidget* header = FindHeader(form);
    // isHidden tells the header's own state. isVisible would be false for any header of a window
    // not yet shown, which is how Open calls this, and the header would seem hidden already. A
    // shown header with visible true gives false != true, so nothing is done.
    if (!header || header->isHidden() != visible)
        return false;
    header->setVisible(visible);
    if (auto* code = qobject_cast<TAppCodeForm*>(form))
        code->CompactFooter(!visible);
    return true;
}

QString TAppMdi::WindowCaption(const QWidget* form)
{
    if (!form)
        return QString();
    QString title;
    QString subtitle;
    if (auto* code = qobject_cast<const TAppCodeForm*>(form)) {
        title = code->TitleLabel()->text();
        subtitle = code->SubtitleLabel()->text();
    } else {
        if (auto* l = form->findChild<QLabel*>(QStringLiteral("lblTitle")))
            title = l->text();
        if (auto* l = form->findChild<QLabel*>(QStringLiteral("lblSubtitle")))
            subtitle = l->text();
    }
    // "Orders" and "May" give "Orders - May"; when one of them is empty the other stands alone
    // without the dash, and two empty ones give an empty text.
    if (subtitle.isEmpty())
        return title;
    return title.isEmpty() ? subtitle : title + QStringLiteral(" - ") + subtitle;
}

// ------------------------------------------------------------------- status

QLabel* TAppMdi::StatusPanel()
{
    // The search is repeated on each call until a status bar is found, so one added to the main
    // window later is still used.
    if (!M().StatusPanel && M().MainForm) {
        if (auto* bar = M().MainForm->findChild<QStatusBar*>()) {
            // A long status ends in "więcej" and opens whole on a click; it
            // never widens the window.
            auto* panel = new TAppStatusPanel(bar);
            panel->setObjectName(QStringLiteral("AppMdiStatus"));
            bar->addWidget(panel, 3);
            M().StatusPanel = panel;
        }
    }
    return M().StatusPanel;
}

void TAppMdi::ShowActiveStatus()
{
    QLabel* panel = StatusPanel();
    if (!panel)
        return;
    auto* code = qobject_cast<TAppCodeForm*>(ActiveForm());
    QString text;
    bool error = false;
    if (code && IsTab(code)) {
        text = code->StatusText();
        error = code->StatusIsError();
    }
    if (auto* message = qobject_cast<TAppStatusPanel*>(panel))
        message->SetMessage(text, error);
    else
        panel->setText(text);
    // Without a status the other panels take the room.
    panel->setVisible(!text.isEmpty());
    // Starts from the parent's palette, not the panel's own, so the error colour of the previous
    // tab does not stay on.
    QPalette p = panel->parentWidget() ? panel->parentWidget()->palette() : panel->palette();
    if (error)
        p.setColor(QPalette::WindowText, ErrorTextColor());
    panel->setPalette(p);
}

void TAppMdi::Changed()
{
    if (M().OnChanged)
        M().OnChanged();
}

std::function<void()>& TAppMdi::OnChanged() { return M().OnChanged; }

// --------------------------------------------------------------------- link

TAppMdiLink::TAppMdiLink(QWidget* form) : QObject(form), FForm(form), FFlags(form->windowFlags())
{
    setObjectName(QStringLiteral("AppMdiLink"));
}

TAppMdiLink::~TAppMdiLink()
{
    // The window is already being destroyed here; Unregister only compares its address. This also
    // covers a window deleted without FreeForm.
    if (FRegistered)
        TAppMdi::Unregister(FKey, FForm);
}

TAppMdiLink* TAppMdiLink::Find(QWidget* form)
{
    if (!form)
        return nullptr;
    // Only direct children count, so a link deeper inside the window is not taken for its own.
    if (auto* link = form->findChild<TAppMdiLink*>(QString(), Qt::FindDirectChildrenOnly))
        return link;
    return new TAppMdiLink(form);
}

void TAppMdiLink::Attach(const QString& key)
{
    // To be called once per window, as a second call would connect the signals again. A closing
    // dialog reaches FreeForm through finished; when CloseTab then calls FreeForm too, the mark
    // set on the window makes the second call do nothing.
    FKey = key;
    FForm->installEventFilter(this);
    // A button that would end a dialog closes the tab: the dialog ends, and
    // the host frees it.
    if (auto* dialog = qobject_cast<QDialog*>(FForm))
        connect(dialog, &QDialog::finished, this, [form = QPointer<QWidget>(FForm)] {
            if (form)
                FreeForm(form);
        });
    else
        FForm->setAttribute(Qt::WA_DeleteOnClose);
    connect(FForm, &QWidget::windowTitleChanged, this, [this](const QString& title) {
        if (QTabWidget* host = TAppMdi::Host()) {
            // An undocked window gives -1 and has no tab to rename; Embed reads the title afresh
            // when it is docked.
            const int index = host->indexOf(FForm);
            if (index >= 0)
                host->setTabText(index, title);
        }
    });
    // Set first: a failing change notification must not leave the key behind
    // when the window is freed.
    FRegistered = true;
    TAppMdi::Register(key, FForm);
}

bool TAppMdiLink::eventFilter(QObject* watched, QEvent* e)
{
    // Escape in a tab asks the window to close, as its close button does,
    // instead of ending it as a dialog without a question.
    if (watched == FForm && e->type() == QEvent::KeyPress && TAppMdi::IsTab(FForm)) {
        auto* ke = static_cast<QKeyEvent*>(e);
        // Key presses reach the window after the focused control has ignored them, so a control
        // that uses Escape itself keeps it. Escape with a modifier passes on as usual.
        if (ke->key() == Qt::Key_Escape && ke->modifiers() == Qt::NoModifier) {
            QPointer<QWidget> form = FForm;
            RunAppCommand([form] {
                // The window is tested twice: it may be gone before the command runs, and asking
                // it to close may destroy it.
                if (form && CloseAsked(form) && form)
                    FreeForm(form);
            });
            return true;
        }
    }
    return QObject::eventFilter(watched, e);
}
