// Closing the module windows: a window asks about unsaved work, one whose
// call still waits refuses and says why, and a window that agreed is freed
// once the event that closed it is over.
#include "ui/uAppMdi.h"
#include "ui/uAppMdiParts.h"

#include "ui/uAppBusyCall.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppKeyboard.h"
#include "ui/uAppProgress.h"

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>

using namespace AppMdiParts;

namespace {

// A window the host has freed (it may still wait for its deletion).
const char* const kFreedProperty = "_appMdiFreed";

// The focus goes into the content of the window that is current now, never
// onto the tab row (where the next Escape would do nothing).
void FocusCurrentContent()
{
    QTabWidget* host = M().Host;
    if (!host || !host->isVisible())
        return;
    if (QWidget* current = host->currentWidget())
        FocusWindowContent(current);
}

}  // namespace

namespace AppMdiParts {

bool CloseAsked(QWidget* form)
{
    // Its close refuses, and says why, before any question is asked.
    if (TAppBusyCall::IsBusy(form))
        return form->close();
    if (auto* code = qobject_cast<TAppCodeForm*>(form); code && !code->MayDiscardChanges())
        return false;
    return form->close();
}

void FreeForm(QWidget* form)
{
    if (!form || form->property(kFreedProperty).toBool())
        return;
    form->setProperty(kFreedProperty, true);
    if (QTabWidget* host = M().Host) {
        const int index = host->indexOf(form);
        if (index >= 0) {
            const bool hadFocus = form->isAncestorOf(QApplication::focusWidget()) ||
                                  host->tabBar()->hasFocus();
            host->removeTab(index);
            if (hadFocus)
                FocusCurrentContent();
        }
    }
    form->hide();
    if (TAppMdiLink* link = form->findChild<TAppMdiLink*>(QString(), Qt::FindDirectChildrenOnly))
        TAppMdi::Unregister(link->Key(), form);
    // A window whose call waits goes once the call has returned into it.
    if (TAppBusyCall::FreeWhenDone(form))
        return;
    form->deleteLater();
}

}  // namespace AppMdiParts

bool TAppMdi::CloseTab(int index)
{
    QWidget* form = M().Host ? M().Host->widget(index) : nullptr;
    if (!form)
        return false;
    QPointer<QWidget> guard = form;
    if (!CloseAsked(form))
        return false;
    if (guard)
        FreeForm(guard);
    return true;
}

bool TAppMdi::CloseAll()
{
    bool all = true;
    QList<QPointer<QWidget>> freed;
    // Each window is asked under the plain cursor: a question is there to
    // be read.
    for (const QString& key : Keys()) {
        QPointer<QWidget> form = Find(key);
        if (!form)
            continue;
        if (!CloseAsked(form)) {
            all = false;
            continue;
        }
        if (form) {
            FreeForm(form);
            freed << form;
        }
    }
    // A window lets go of its data and stores its lists' layouts as it is
    // deleted, which takes a moment for each: it goes now, under the
    // hourglass, rather than unseen after the command. The windows asked
    // were the main window's to close, none of their own code runs now.
    if (!freed.isEmpty()) {
        const TAppWaitCursor wait;
        for (const QPointer<QWidget>& form : freed)
            if (form)
                QCoreApplication::sendPostedEvents(form, QEvent::DeferredDelete);
    }
    return all;
}

void TAppMdi::FreeAll()
{
    const TAppWaitCursor wait;
    for (const QString& key : Keys())
        if (QWidget* form = Find(key))
            FreeForm(form);
}
