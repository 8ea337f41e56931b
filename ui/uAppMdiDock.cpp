// Undocking a module window into a window of its own (a second screen, say)
// and docking it back as a tab of the main window.
#include "ui/uAppMdi.h"
#include "ui/uAppMdiParts.h"

#include "ui/uAppCodeForm.h"
#include "ui/uAppCommand.h"
#include "ui/uAppIcons.h"
#include "ui/uAppLayout.h"
#include "ui/uAppScale.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

using namespace AppMdiParts;

QString TAppMdi::UndockHint()
{
    // Shared by the button in the corner of the tab row and the tab menu.
    return QStringLiteral("Odepnij okno - pokaż je poza oknem głównym, np. na innym ekranie (powrót: przycisk "
                          "„Przypnij do okna głównego” w oknie)");
}

bool TAppMdi::Undock(QWidget* form)
{
    if (!IsActive() || !IsTab(form))
        return false;
    TAppMdiLink* link = TAppMdiLink::Find(form);
    QTabWidget* host = M().Host;
    // removeTab does not delete the page, it only takes it out of the tab widget.
    host->removeTab(host->indexOf(form));
    Qt::WindowFlags flags = link->OriginalFlags();
    // A window made as a plain child has the type Qt::Widget; with such flags setParent would
    // place it inside the main window instead of giving it a frame of its own. A dialog keeps its
    // original flags.
    if ((flags & Qt::WindowType_Mask) == Qt::Widget)
        flags = Qt::Window;
    // Takes over the main window's scale for the last time: the scale listener passes by windows
    // that are not tabs.
    SyncScaleMarker(form);
    // The main window stays the owner, so it still frees the window. setParent hides the widget,
    // which is why show has to follow.
    form->setParent(M().MainForm, flags);
    PlaceUndocked(form, M().MainForm);
    form->show();
    // Bounds a window remembers for itself must not take it back onto the
    // main window's screen.
    PlaceUndocked(form, M().MainForm);
    form->raise();
    form->activateWindow();
    SetHeaderVisible(form, true);
    link->ShowDockButton(true);
    Changed();
    ShowActiveStatus();
    return true;
}

bool TAppMdi::UndockActive()
{
    QWidget* form = ActiveForm();
    return form && Undock(form);
}

bool TAppMdi::Dock(QWidget* form)
{
    // Also covers a null window and one docked in the meantime, so a second queued click does
    // nothing.
    if (!IsUndocked(form))
        return false;
    TAppMdiLink* link = TAppMdiLink::Find(form);
    // The button and the header go before Embed shows the window as a tab.
    link->ShowDockButton(false);
    SetHeaderVisible(form, false);
    Embed(form);
    if (M().MainForm) {
        M().MainForm->raise();
        M().MainForm->activateWindow();
    }
    Changed();
    ShowActiveStatus();
    return true;
}

void TAppMdi::PlaceUndocked(QWidget* form, QWidget* mainForm)
{
    if (!form)
        return;
    QScreen* reference = mainForm && mainForm->screen() ? mainForm->screen() : QGuiApplication::primaryScreen();
    if (!reference)
        return;
    QScreen* target = reference;
    for (QScreen* s : QGuiApplication::screens())
        if (s != reference) {
            target = s;
            break;
        }
    const QRect wa = target->availableGeometry();
    // A window larger than the screen is cut to its available area. On a second screen with 1920 x
    // 1040 free at (1920, 0), a window of 1000 x 700 goes to 1920 + 460 = 2380 and 170; one 2200
    // wide becomes 1920 and starts at 1920.
    const int w = std::min(form->width(), wa.width());
    const int h = std::min(form->height(), wa.height());
    int left = wa.left() + (wa.width() - w) / 2;
    int top = wa.top() + (wa.height() - h) / 2;
    if (target == reference) {
        left += 40;
        top += 40;
    }
    form->resize(w, h);
    form->move(left, top);
}

bool TAppMdiLink::ShowDockButton(bool visible)
{
    if (!FDockButton) {
        // Hiding a button that was never made builds nothing.
        if (!visible)
            return false;
        auto* footer = qobject_cast<TAppLayoutGroup*>(TAppMdi::FindFooter(FForm));
        if (!footer)
            return false;
        auto* b = new QPushButton(QStringLiteral("Przypnij do okna głównego"), FForm);
        b->setObjectName(QStringLiteral("btnDock"));
        b->setToolTip(QStringLiteral("Przypnij okno z powrotem jako zakładkę okna głównego"));
        // In a dialog a push button is auto-default, and Enter could press it.
        b->setAutoDefault(false);
        LoadAppIcon(b, TAppIcon::aiDock, 16);
        connect(b, &QPushButton::clicked, this, [this] { QueueDock(); });
        // Sized at the design scale, then brought to the window's scale like
        // every control the window was built with.
        const int scale = FormWindowScale(FForm);
        // The font is already scaled, so the width is first taken back to 100: 240 pixels at scale
        // 150 give 160, and the button is 216 wide before ScaleNewWidgets. Without this the text
        // width would be scaled twice.
        const int textWidth = MulDiv(b->fontMetrics().horizontalAdvance(b->text()), 100, scale);
        b->setFixedSize(textWidth + 56, 32);
        auto* item = new TAppLayoutItem(footer, b, QString(), TAppAlignHorz::ahRight, TAppAlignVert::avCenter);
        footer->AddChild(item, TAppAlignHorz::ahRight, TAppAlignVert::avCenter);
        ScaleNewWidgets(item);
        FDockButton = b;
    }
    if (TAppLayoutItem* item = LayoutItemOf(FDockButton))
        item->setVisible(visible);
    FDockButton->setVisible(visible);
    if (auto* code = qobject_cast<TAppCodeForm*>(FForm))
        code->UpdateFooter();
    return true;
}

void TAppMdiLink::QueueDock()
{
    // Dock hides the clicked button and moves its window, so it waits until the click is over. The
    // window may be freed before then, hence the QPointer.
    QPointer<QWidget> form = FForm;
    QMetaObject::invokeMethod(
        qApp,
        [form] {
            if (form)
                RunAppCommand([form] { TAppMdi::Dock(form); });
        },
        Qt::QueuedConnection);
}
