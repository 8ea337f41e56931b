// The status line of a code-built window kept to the state of now: what
// takes away a refusal the clerk has mended and a report of a command done
// once he goes on.
#include "ui/uAppCodeForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

void TAppCodeForm::ReportDone(const QString& text)
{
    SetStatus(text, false);
    FStatusTransient = !text.isEmpty();
}

void TAppCodeForm::ClearStaleStatus()
{
    if (!FStatus->text().isEmpty() && (FStatusIsError || FStatusTransient))
        SetStatus(QString());
}

void TAppCodeForm::ClerkEdited(QWidget* control)
{
    QWidget* f = QApplication::focusWidget();
    if (FStatus->text().isEmpty() || !control || !f ||
        !(f == control || f->isAncestorOf(control) || control->isAncestorOf(f)))
        return;
    if (FStatusTransient) {
        SetStatus(QString());
        return;
    }
    if (!FStatusIsError)
        return;
    QWidget* field = FStatusField;
    if (!field || field == control || field->isAncestorOf(control) || control->isAncestorOf(field))
        SetStatus(QString());
}

// Only what the clerk does himself counts: the signals of typing and
// choosing, from a control that has the focus (a window filling its fields
// changes none of these).
void TAppCodeForm::WatchClerkEdits()
{
    if (FEditsWatched || !FBody)
        return;
    FEditsWatched = true;
    for (QLineEdit* e : FBody->findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textEdited, this, [this, e] { ClerkEdited(e); });
    for (QComboBox* c : FBody->findChildren<QComboBox*>())
        connect(c, &QComboBox::activated, this, [this, c] { ClerkEdited(c); });
    for (QPlainTextEdit* m : FBody->findChildren<QPlainTextEdit*>())
        connect(m, &QPlainTextEdit::textChanged, this, [this, m] { ClerkEdited(m); });
    for (QAbstractButton* b : FBody->findChildren<QAbstractButton*>())
        if (b->isCheckable() && !qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b))
            connect(b, &QAbstractButton::clicked, this, [this, b] { ClerkEdited(b); });
}
