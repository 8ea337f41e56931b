#include "ui/uAppKeyboard.h"

#include "ui/uAppEditors.h"
#include "ui/uAppGridView.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QHash>
#include <QSet>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {

const char* const kListKeysProperty = "_appListKeys";

bool IsReadOnly(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->isReadOnly();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(w))
        return m->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return t->isReadOnly();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return s->isReadOnly();
    return false;
}

bool TakesTyping(const QWidget* w, const QWidget* root)
{
    if (!w || w == root || !root->isAncestorOf(w) || !w->isEnabled() || !w->isVisibleTo(root->window()))
        return false;
    if (!(w->focusPolicy() & Qt::TabFocus))
        return false;
    // A page control passes its focus on to its row of tabs.
    if (qobject_cast<const QTabWidget*>(w) || w->focusProxy())
        return false;
    if (qobject_cast<const QTabBar*>(w) || qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w))
        return false;
    return !IsReadOnly(w);
}

void SelectText(QWidget* control)
{
    if (auto* e = qobject_cast<QLineEdit*>(control))
        e->selectAll();
    else if (auto* c = qobject_cast<QComboBox*>(control); c && c->lineEdit())
        c->lineEdit()->selectAll();
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(control))
        s->selectAll();
}

// Selects the control's text once its focus has come in: a field that
// formats its text when it takes the focus drops any selection made before.
QString TextOf(const QWidget* control)
{
    if (auto* e = qobject_cast<const QLineEdit*>(control))
        return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(control); c && c->lineEdit())
        return c->lineEdit()->text();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(control))
        return s->text();
    return QString();
}

// Keys typed before the focus came (the window became active a moment
// later) are never selected away.
class TSelectOnFocus : public QObject {
public:
    explicit TSelectOnFocus(QWidget* control) : QObject(control), FControl(control), FText(TextOf(control)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn) {
            QWidget* control = FControl;
            const bool untouched = TextOf(control) == FText;
            control->removeEventFilter(this);
            deleteLater();
            // The field's own handling first (it may format its text), then
            // the selection, before any key can come.
            static_cast<QObject*>(control)->event(e);
            if (untouched && control->hasFocus())
                SelectText(control);
            return true;
        } else if (e->type() == QEvent::FocusOut || e->type() == QEvent::Hide) {
            deleteLater();
        }
        return false;
    }

private:
    QWidget* FControl;
    QString FText;
};

class TListKeyFilter : public QObject {
public:
    TListKeyFilter(TAppGridView* view, const TAppListKeys& keys)
        : QObject(view), FView(view), FAdd(keys.Add), FOpen(keys.Open), FRemove(keys.Remove), FAddOther(keys.AddOther),
          FEnterToWindow(keys.EnterToWindow)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // A list that takes the focus with rows and none focused focuses its
        // first row: the keys then have a row to work on.
        if (e->type() == QEvent::FocusIn) {
            if (FView->FocusedRecord() < 0 && !FView->FilteredRecords().empty())
                FView->FocusRecord(FView->FilteredRecords().front());
            return false;
        }
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mods = ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (mods == Qt::ShiftModifier && ke->key() == Qt::Key_Insert)
            return PressIfAvailable(FAddOther) || FAddOther;
        if (mods != Qt::NoModifier)
            return false;
        const bool opens = ke->key() == Qt::Key_F2 || ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (opens && FView->FocusedRecord() < 0 && !FView->FilteredRecords().empty())
            FView->FocusRecord(FView->FilteredRecords().front());
        switch (ke->key()) {
        case Qt::Key_Insert:
            return PressIfAvailable(FAdd) || FAdd;
        case Qt::Key_F2:
            return PressIfAvailable(FOpen) || FOpen;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (FEnterToWindow)
                return false;
            PressIfAvailable(FOpen);
            return true;
        case Qt::Key_Delete:
            return PressIfAvailable(FRemove) || FRemove;
        default:
            return false;
        }
    }

private:
    TAppGridView* FView;
    QPointer<QAbstractButton> FAdd;
    QPointer<QAbstractButton> FOpen;
    QPointer<QAbstractButton> FRemove;
    QPointer<QAbstractButton> FAddOther;
    bool FEnterToWindow = false;
};

// After the button's own handler (connected before) has run its card and
// reloaded the list, the focus goes back to the list while the window is
// still the clerk's: not onto the button, where Enter would press it again.
void ReturnFocusAfter(QAbstractButton* button, TAppGridView* view)
{
    if (!button)
        return;
    QObject::connect(button, &QAbstractButton::clicked, view, [view] {
        QTreeView* tree = view->Tree();
        if (!tree || !tree->isEnabled() || !tree->isVisibleTo(tree->window()))
            return;
        if (QWidget* f = QApplication::focusWidget(); f && f->window() != tree->window())
            return;
        if (view->FocusedRecord() < 0 && !view->FilteredRecords().empty())
            view->FocusRecord(view->FilteredRecords().front());
        tree->setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace

QWidget* FirstInputControl(QWidget* root)
{
    if (!root)
        return nullptr;
    // The order Tab goes in; a widget never in the chain ends the walk.
    QWidget* w = root->nextInFocusChain();
    for (int guard = 0; w && w != root && guard < 10000; ++guard, w = w->nextInFocusChain())
        if (TakesTyping(w, root))
            return w;
    return nullptr;
}

QWidget* WhereTypingStarts(QWidget* root)
{
    if (!root)
        return nullptr;
    QWidget* w = root->nextInFocusChain();
    for (int guard = 0; w && w != root && guard < 10000; ++guard, w = w->nextInFocusChain())
        if (w->property(kListKeysProperty).toBool() && TakesTyping(w, root))
            return w;
    return FirstInputControl(root);
}

bool FocusForTyping(QWidget* control)
{
    if (!control || !control->isEnabled() || control->focusPolicy() == Qt::NoFocus)
        return false;
    if (QWidget* window = control->window(); !control->isVisibleTo(window))
        return false;
    // A line edit selects its text when the focus comes by Tab; a window
    // that becomes active only later gives the focus again for its own reason.
    control->installEventFilter(new TSelectOnFocus(control));
    control->setFocus(Qt::TabFocusReason);
    // Marked as a field reached by the keyboard is.
    control->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    if (control->hasFocus())
        SelectText(control);
    return true;
}

bool FocusWindowContent(QWidget* form)
{
    if (!form)
        return false;
    QWidget* last = form->focusWidget();
    if (last && form->isAncestorOf(last) && last->isEnabled() && last->isVisibleTo(form) &&
        !qobject_cast<QTabBar*>(last)) {
        last->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return FocusForTyping(WhereTypingStarts(form));
}

TAppInputState CaptureInputState(const QWidget* root)
{
    TAppInputState state;
    if (!root)
        return state;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (w->property(kNotInputProperty).toBool() || IsReadOnly(w))
            continue;
        // A field that formats its text when the focus comes or goes counts
        // by its value: only what the clerk changed counts.
        if (auto* n = qobject_cast<const TAppNumberEdit*>(w)) {
            const auto value = n->CurrencyValue();
            state << (value ? QVariant(qlonglong(value->raw())) : QVariant(n->text().trimmed()));
        } else if (auto* d = qobject_cast<const TAppDateEdit*>(w)) {
            state << (d->Date().isValid() ? QVariant(d->Date()) : QVariant(d->text().trimmed()));
        } else if (auto* c = qobject_cast<const QComboBox*>(w)) {
            state << c->currentIndex() << c->currentText();
        } else if (auto* e = qobject_cast<const QLineEdit*>(w)) {
            // A combo's own edit is the combo's text.
            if (!qobject_cast<const QComboBox*>(e->parentWidget()))
                state << e->text();
        } else if (auto* m = qobject_cast<const QPlainTextEdit*>(w)) {
            state << m->toPlainText();
        } else if (auto* t = qobject_cast<const QTextEdit*>(w)) {
            state << t->toPlainText();
        } else if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) {
            state << s->text();
        } else if (auto* b = qobject_cast<const QAbstractButton*>(w); b && b->isCheckable()
                                                                      && !qobject_cast<const QPushButton*>(w)
                                                                      && !qobject_cast<const QToolButton*>(w)) {
            state << b->isChecked();
        }
    }
    return state;
}

void AddKeyToHint(QWidget* control, const QString& keyName)
{
    if (!control || keyName.isEmpty())
        return;
    // The keys given so far, kept apart from the words of the hint, so that
    // a second key joins the first in one pair of brackets.
    static const char* const baseProperty = "_appHintBase";
    static const char* const keysProperty = "_appHintKeys";
    QString base = control->property(baseProperty).toString();
    QStringList keys = control->property(keysProperty).toStringList();
    const auto composed = [&] { return keys.isEmpty() ? base : base + QStringLiteral(" (%1)").arg(keys.join(QStringLiteral(", "))); };
    // A hint the window set anew since starts the list again.
    if (keys.isEmpty() || control->toolTip() != composed()) {
        base = control->toolTip();
        keys.clear();
        if (base.contains(QStringLiteral(" (%1)").arg(keyName)))
            return;
    }
    if (keys.contains(keyName))
        return;
    if (base.isEmpty())
        if (auto* b = qobject_cast<QAbstractButton*>(control))
            base = b->text().remove(u'&').remove(QStringLiteral("...")).remove(QChar(0x2026)).trimmed();
    keys << keyName;
    control->setProperty(baseProperty, base);
    control->setProperty(keysProperty, keys);
    control->setToolTip(composed());
}

namespace {

QChar MnemonicOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return text[i + 1].toUpper();
        ++i;
    }
    return {};
}

bool IsKeyLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// The page of page tabs the control sits on, null outside any: buttons of
// two pages are never seen together, so each page has the letters to itself.
QWidget* PageOf(QWidget* control, QWidget* window)
{
    for (QWidget* w = control; w && w != window; w = w->parentWidget())
        if (QWidget* parent = w->parentWidget(); parent && qobject_cast<QTabWidget*>(parent->parentWidget()))
            return w;
    return nullptr;
}

void GiveLetter(QPushButton* b, QSet<QChar>& used)
{
    const QString text = b->text();
    // The first letters of the words first, then the other letters.
    QList<qsizetype> order;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (IsKeyLetter(text[i]) && (i == 0 || text[i - 1] == u' '))
            order << i;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (IsKeyLetter(text[i]) && !order.contains(i))
            order << i;
    for (const qsizetype i : std::as_const(order)) {
        const QChar letter = text[i].toUpper();
        if (used.contains(letter))
            continue;
        used.insert(letter);
        QString marked = text;
        marked.insert(i, u'&');
        b->setText(marked);
        AddKeyToHint(b, QStringLiteral("Alt+") + letter);
        return;
    }
}

}  // namespace

QString& ReservedMnemonicLetters()
{
    static QString letters;
    return letters;
}

void AssignButtonMnemonics(QWidget* window)
{
    if (!window)
        return;
    // Letters taken already, by page (null: the window outside its pages).
    QHash<QWidget*, QSet<QChar>> used;
    for (const QChar c : ReservedMnemonicLetters())
        used[nullptr].insert(c.toUpper());
    const auto take = [&](QWidget* control, const QString& text, bool counts) {
        if (const QChar m = MnemonicOf(text); !m.isNull() && counts)
            used[PageOf(control, window)].insert(m);
    };
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        take(b, b->text(), true);
    for (QLabel* l : window->findChildren<QLabel*>())
        take(l, l->text(), l->buddy() != nullptr);
    for (QTabBar* bar : window->findChildren<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i)
            take(bar, bar->tabText(i), true);
    QList<QPushButton*> pending;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (!b->text().isEmpty() && !b->text().contains(u'&') && !b->property(RowCommandProperty).toBool())
            pending << b;
    // The window's own buttons first: a page's letters keep clear of them.
    for (QPushButton* b : std::as_const(pending))
        if (!PageOf(b, window))
            GiveLetter(b, used[nullptr]);
    for (QPushButton* b : std::as_const(pending))
        if (QWidget* page = PageOf(b, window)) {
            QSet<QChar>& letters = used[page];
            letters.unite(used.value(nullptr));
            GiveLetter(b, letters);
        }
}

namespace {

class TPageTabKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || !watched->isWidgetType() || QApplication::activePopupWidget())
            return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mods = ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        int step = 0;
        if (mods == Qt::ControlModifier && (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_PageDown))
            step = 1;
        else if (mods == Qt::ControlModifier && ke->key() == Qt::Key_PageUp)
            step = -1;
        else if (mods == (Qt::ControlModifier | Qt::ShiftModifier) &&
                 (ke->key() == Qt::Key_Backtab || ke->key() == Qt::Key_Tab))
            step = -1;
        if (step == 0)
            return false;
        // The key comes to the focused control first; one turn per key, not
        // one more for each parent it would pass to.
        auto* w = static_cast<QWidget*>(watched);
        if (QWidget* f = QApplication::focusWidget(); f && f != w)
            return false;
        return TurnPage(PageTabsOf(w), step);
    }
};

}  // namespace

QTabWidget* PageTabsOf(QWidget* control)
{
    for (QWidget* w = control; w; w = w->parentWidget()) {
        auto* tabs = qobject_cast<QTabWidget*>(w);
        // The main window's row of module windows switches by its own keys.
        if (tabs && tabs->objectName() != QStringLiteral("AppMdiHost") && tabs->count() > 1 && tabs->isVisible())
            return tabs;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

bool TurnPage(QTabWidget* tabs, int step)
{
    if (!tabs)
        return false;
    const int count = tabs->count();
    int index = tabs->currentIndex();
    for (int i = 1; i < count; ++i) {
        const int next = ((index + step * i) % count + count) % count;
        if (tabs->isTabEnabled(next) && tabs->isTabVisible(next)) {
            tabs->setCurrentIndex(next);
            if (!FocusForTyping(WhereTypingStarts(tabs->currentWidget())))
                tabs->tabBar()->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

void InstallPageTabKeys()
{
    static QPointer<TPageTabKeys> installed;
    if (installed || !qApp)
        return;
    installed = new TPageTabKeys(qApp);
    qApp->installEventFilter(installed);
}

bool PressIfAvailable(QAbstractButton* button)
{
    if (!button || !button->isEnabled() || !button->isVisibleTo(button->window()))
        return false;
    button->click();
    return true;
}

void BindListKeys(TAppGridView* view, const TAppListKeys& keys)
{
    if (!view || !view->Tree())
        return;
    view->Tree()->installEventFilter(new TListKeyFilter(view, keys));
    view->Tree()->setProperty(kListKeysProperty, true);
    AddKeyToHint(keys.Add, QStringLiteral("Insert"));
    AddKeyToHint(keys.AddOther, QStringLiteral("Shift+Insert"));
    AddKeyToHint(keys.Open, QStringLiteral("Enter, F2"));
    AddKeyToHint(keys.Remove, QStringLiteral("Delete"));
    for (QAbstractButton* button : {keys.Add, keys.AddOther, keys.Open, keys.Remove})
        ReturnFocusAfter(button, view);
}
