#include "ui/uAppKeyboard.h"

#include "ui/uAppEditors.h"
#include "ui/uAppGridView.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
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
        : QObject(view), FView(view), FAdd(keys.Add), FOpen(keys.Open), FRemove(keys.Remove)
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
};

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
    const QString suffix = QStringLiteral(" (%1)").arg(keyName);
    QString hint = control->toolTip();
    if (hint.contains(suffix))
        return;
    if (hint.isEmpty())
        if (auto* b = qobject_cast<QAbstractButton*>(control))
            hint = b->text().remove(u'&');
    control->setToolTip(hint + suffix);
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
    AddKeyToHint(keys.Open, QStringLiteral("Enter, F2"));
    AddKeyToHint(keys.Remove, QStringLiteral("Delete"));
}
