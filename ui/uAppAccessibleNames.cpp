/*
 * Gives keyboard-focusable controls a name for screen readers, taken from the text the user sees
 * around them. An event filter on the application calls NameAppControls when a window or a stacked
 * page is shown. That pass collects the labels' buddies first, then tries one source after another
 * for each control and stores the first name that isn't empty. AppAccessibleName decides whether a
 * control is named already, so existing names are kept and repeated passes only fill gaps.
 * UnnamedAppControls uses the same test to list what is left.
 */
#include "ui/uAppAccessibleNames.h"

#include "ui/uAppGrid.h"
#include "ui/uAppLayout.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocumentFragment>

namespace {

// A label's text as a name: no mnemonic marks, no colon at the end.
QString LabelName(QString text)
{
    if (Qt::mightBeRichText(text))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    // A doubled ampersand stands for a real one, so it is parked as \x01 while the single mnemonic
    // marks are removed. "Zapisz && &Drukuj:" ends as "Zapisz & Drukuj".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    text = text.simplified();
    while (text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

// What a hint names: its first line up to the explanation that follows
// ("Kalendarz (Alt+Strzałka w dół)" names "Kalendarz").
QString HintName(const QString& hint)
{
    // The first line must be cut out before LabelName, which turns line breaks into spaces.
    QString text = LabelName(hint.section(u'\n', 0, 0));
    // The second mark is looked for in the text the first has already shortened: "Zapisz - plik
    // (Ctrl+S)" becomes "Zapisz - plik", then "Zapisz".
    for (const QString& cut : {QStringLiteral(" ("), QStringLiteral(" - ")}) {
        const qsizetype at = text.indexOf(cut);
        if (at > 0)
            text.truncate(at);
    }
    return text.trimmed();
}

// The caption of the box, group or layout row that holds the control.
QString HolderName(const QWidget* control, const QHash<const QWidget*, QString>& buddies)
{
    // The nearest holder with a caption wins. The climb stops below the window, whose title is
    // only a last resort for lists.
    for (const QWidget* w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (!w->accessibleName().isEmpty())
            return w->accessibleName();
        if (const QString b = buddies.value(w); !b.isEmpty())
            return b;
        if (const auto* item = qobject_cast<const TAppLayoutItem*>(w); item && !LabelName(item->Caption()).isEmpty())
            return LabelName(item->Caption());
        if (const auto* box = qobject_cast<const QGroupBox*>(w); box && !LabelName(box->title()).isEmpty())
            return LabelName(box->title());
        if (const auto* group = qobject_cast<const TAppLayoutGroup*>(w); group && !LabelName(group->Caption()).isEmpty())
            return LabelName(group->Caption());
    }
    return QString();
}

QString WindowName(const QWidget* control)
{
    const QWidget* window = control->window();
    return window ? LabelName(window->windowTitle()) : QString();
}

class TAccessibleNamesFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            // A window, or a page of tabs shown for the first time (pages
            // are often filled as they are first opened).
            if (w->isWindow() || qobject_cast<QStackedWidget*>(w->parentWidget()))
                NameAppControls(w);
        }
        return QObject::eventFilter(o, e);
    }
};

// The filter belongs to the application object, so the pointer turns null when that object is
// destroyed and a later install can work again.
QPointer<TAccessibleNamesFilter>& Filter()
{
    static QPointer<TAccessibleNamesFilter> filter;
    return filter;
}

}  // namespace

QString AppAccessibleName(const QWidget* control)
{
    if (!control)
        return QString();
    // A name set on the widget goes first; otherwise Qt's accessibility interface is asked, which
    // can derive one from the control's own text.
    if (!control->accessibleName().trimmed().isEmpty())
        return control->accessibleName().trimmed();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(control));
    return iface ? iface->text(QAccessible::Name).trimmed() : QString();
}

void NameAppControls(QWidget* window)
{
    if (!window)
        return;
    QList<QWidget*> controls = window->findChildren<QWidget*>();
    // findChildren leaves out the widget itself, which matters when a page of tabs is passed: it
    // is no window and may take focus.
    controls.prepend(window);
    QHash<const QWidget*, QString> buddies;
    // When several labels share a buddy, the last one found gives the name, since insert replaces
    // the earlier entry.
    for (QLabel* label : window->findChildren<QLabel*>())
        if (QWidget* buddy = label->buddy(); buddy && !LabelName(label->text()).isEmpty())
            buddies.insert(buddy, LabelName(label->text()));
    for (QWidget* w : std::as_const(controls)) {
        // Controls reached only by a click are skipped. Nested windows are skipped too, as they
        // get their own pass when shown.
        if (w->isWindow() || (w->focusPolicy() & Qt::TabFocus) == 0 || !AppAccessibleName(w).isEmpty())
            continue;
        QString name = buddies.value(w);
        // The line of an editable box or a date field is read with the box.
        if (name.isEmpty() && (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget())))
            name = AppAccessibleName(w->parentWidget());
        if (name.isEmpty() && !w->toolTip().isEmpty())
            name = HintName(w->toolTip());
        if (name.isEmpty())
            if (const auto* edit = qobject_cast<QLineEdit*>(w))
                name = LabelName(edit->placeholderText());
        // The focus is in the tree, while a label may have the surrounding grid as its buddy.
        if (name.isEmpty())
            if (auto* tree = qobject_cast<TAppGridTree*>(w))
                name = buddies.value(tree->Grid());
        if (name.isEmpty())
            name = HolderName(w, buddies);
        if (name.isEmpty() && qobject_cast<QTabBar*>(w))
            name = QStringLiteral("Zakładki");
        // A list is read by its caption: the box it is in, else the window.
        if (name.isEmpty() && qobject_cast<QAbstractItemView*>(w))
            name = WindowName(w);
        // A control without any source stays unnamed, so that UnnamedAppControls can still report
        // it.
        if (!name.isEmpty())
            w->setAccessibleName(name);
    }
}

void InstallAppAccessibleNames()
{
    // Does nothing when a filter is already installed, or before the application object exists.
    if (Filter() || !qApp)
        return;
    Filter() = new TAccessibleNamesFilter(qApp);
    qApp->installEventFilter(Filter());
}

QList<QWidget*> UnnamedAppControls(QWidget* window)
{
    QList<QWidget*> unnamed;
    if (!window)
        return unnamed;
    QList<QWidget*> controls = window->findChildren<QWidget*>();
    controls.prepend(window);
    for (QWidget* w : std::as_const(controls)) {
        if (w->isWindow() && w != window)
            continue;
        // A control with a focus proxy hands its focus on, so it needs no name. isVisibleTo also
        // works for a window not shown yet.
        if ((w->focusPolicy() & Qt::TabFocus) == 0 || w->focusProxy() || !w->isVisibleTo(window))
            continue;
        // The root is usually just a container; it counts only when it is itself a button.
        if (w == window && !qobject_cast<QAbstractButton*>(w))
            continue;
        if (AppAccessibleName(w).isEmpty())
            unnamed << w;
    }
    return unnamed;
}
