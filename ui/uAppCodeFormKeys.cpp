// How a code-built window answers the keys and the close box: Ctrl+S saves,
// Enter presses the focused button, Escape and the close box ask before
// typed work goes, and a window whose call waits stays until the call ends.
#include "ui/uAppCodeForm.h"

#include "ui/uAppBusyCall.h"
#include "ui/uAppFormState.h"
#include "ui/uAppKeyboard.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

QString DiscardChangesQuestion() { return QStringLiteral("Odrzucić wprowadzone zmiany?"); }

bool TAppCodeForm::HasUnsavedChanges() const
{
    if (!FStateTaken || !FSaveButton || !FSaveButton->isEnabled() || !FSaveButton->isVisibleTo(this))
        return false;
    return CaptureInputState(FBody) != FOpenedState;
}

bool TAppCodeForm::MayDiscardChanges()
{
    if (!HasUnsavedChanges())
        return true;
    return Confirm(DiscardChangesQuestion(), windowTitle(), false);
}

void TAppCodeForm::MarkUnchanged()
{
    FOpenedState = CaptureInputState(FBody);
    FStateTaken = true;
}

void TAppCodeForm::done(int result)
{
    // A window whose call waits stays until the call ends ("Przerwij").
    if (TAppBusyCall::IsBusy(this)) {
        SetStatus(TAppBusyCall::WaitText(this), true);
        return;
    }
    FStateTaken = false;
    QDialog::done(result);
}

void TAppCodeForm::BindSaveKey(QPushButton* save)
{
    FSaveButton = save;
    auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    key->setContext(Qt::WidgetWithChildrenShortcut);
    connect(key, &QShortcut::activated, this, [this] {
        if (FSaveButton)
            PressIfAvailable(FSaveButton);
    });
    AddKeyToHint(save, QStringLiteral("Ctrl+S"));
}

void TAppCodeForm::keyPressEvent(QKeyEvent* e)
{
    const bool plain = e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier;
    if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // Enter on a focused button presses that button, not the default one.
        if (auto* b = qobject_cast<QAbstractButton*>(focusWidget());
            b && (qobject_cast<QPushButton*>(b) || qobject_cast<QToolButton*>(b)) && PressIfAvailable(b)) {
            e->accept();
            return;
        }
    }
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && !MayDiscardChanges()) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TAppCodeForm::closeEvent(QCloseEvent* e)
{
    if (TAppBusyCall::IsBusy(this)) {
        e->ignore();
        SetStatus(TAppBusyCall::WaitText(this), true);
        return;
    }
    // The close box of the window (a close from the program itself has
    // decided already).
    if (e->spontaneous() && !MayDiscardChanges()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
