// The status line of a code-built window kept to the state of now: what
// takes away a refusal the clerk has mended and a report of a command done
// once he goes on.
#include "ui/uAppCodeForm.h"
#include "ui/uAppCodeFormParts.h"

#include "ui/uAppEditors.h"
#include "ui/uAppLayout.h"
#include "ui/uAppTheme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QScreen>
#include <QTimer>

using namespace AppCodeFormParts;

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

TStatusChangedProc& StatusChangedProc()
{
    static TStatusChangedProc proc;
    return proc;
}

void TAppCodeForm::SetStatus(const QString& text, bool isError)
{
    FStatusIsError = isError;
    FStatusTransient = false;
    // The field a refusal names is the one the window puts the cursor in,
    // now or once the refusal's handler is over.
    FStatusField = nullptr;
    if (isError && !text.isEmpty()) {
        auto inWindow = [this](QWidget* w) { return w && w != this && isAncestorOf(w) ? w : nullptr; };
        FStatusField = inWindow(QApplication::focusWidget());
        QTimer::singleShot(0, this, [this, text, inWindow] {
            if (FStatusIsError && FStatus->text() == text)
                if (QWidget* f = inWindow(QApplication::focusWidget()))
                    FStatusField = f;
        });
    }
    FStatus->setText(text);
    FStatus->setToolTip(text);
    FStatusWide->setText(text);
    Paint(FStatus, isError ? ErrorTextColor() : NormalTextColor());
    Paint(FStatusWide, isError ? ErrorTextColor() : NormalTextColor());
    FStatus->update();
    UpdateFooter();
    PlaceStatus(true);
    if (FCompactFooter && StatusChangedProc())
        StatusChangedProc()(this);
}

QString TAppCodeForm::StatusText() const { return FStatus->text(); }

void TAppCodeForm::CompactFooter(bool compact)
{
    FCompactFooter = compact;
    if (compact)
        UpdateFooter();
    else
        FFooter->setVisible(true);
}

void TAppCodeForm::UpdateFooter()
{
    if (!FCompactFooter)
        return;
    // A refusal stays in the window the clerk works in, read whole there:
    // the main window's status panel has room for a few words of it only.
    bool visible = !FStatus->text().isEmpty() && (FStatusIsError || !StatusChangedProc());
    if (!visible)
        for (TAppLayoutItem* item : FFooter->Items())
            if (item->Control() != FStatus && !item->isHidden())
                visible = true;
    if (FFooter->isHidden() == visible)
        FFooter->setVisible(visible);
}

void TAppCodeForm::ThemeChanged()
{
    for (QLabel* l : FInfoLabels)
        if (l != FStatus)
            Paint(l, NormalTextColor());
    SetStatus(FStatus->text(), FStatusIsError);
}

void TAppCodeForm::PlaceStatus(bool grow)
{
    auto* inline_ = static_cast<TElidedLabel*>(FStatus);
    const QString text = FStatus->text();
    // The room beside the buttons: the inline label's width once laid out.
    bool wide = false;
    if (!text.isEmpty() && !FFooter->isHidden() && FStatus->isVisible()) {
        // A resize has laid the children out already; a new text has not.
        if (grow && layout())
            layout()->activate();
        wide = FStatus->fontMetrics().horizontalAdvance(text) > FStatus->contentsRect().width();
    }
    if (inline_->Blank != wide) {
        inline_->Blank = wide;
        FStatus->update();
    }
    if (FStatusRow->isHidden() != wide)
        return;
    const int before = FStatusRow->isHidden() ? 0 : FStatusRow->height();
    FStatusRow->setVisible(wide);
    // The window grows by the row's lines rather than squeezing its content.
    if (grow && wide && isWindow() && layout()) {
        layout()->activate();
        const int needed = FStatusRow->heightForWidth(FStatusRow->width());
        const int extra = (needed > 0 ? needed : FStatusRow->sizeHint().height()) - before;
        if (extra > 0)
            resize(width(), std::min(height() + extra, screen()->availableGeometry().height()));
    }
}

bool TAppCodeForm::RefuseInvalidDates()
{
    TAppDateEdit* edit = TAppDateEdit::InvalidIn(this);
    if (!edit) {
        // The date has been put right: its refusal goes from the status.
        if (!FDateRefusal.isEmpty() && StatusText() == FDateRefusal)
            SetStatus(QString());
        FDateRefusal.clear();
        return false;
    }
    QString caption;
    if (const TAppLayoutItem* item = LayoutItemOf(edit))
        caption = StripAccelerator(item->Caption()).trimmed();
    if (caption.endsWith(u':'))
        caption.chop(1);
    const QString advice = TAppDateEdit::InvalidDateAdvice();
    // "Niepoprawna data. Wpisz …" names the field: "Niepoprawna data w polu „Zawarta”. Wpisz …".
    const int howTo = int(advice.indexOf(QStringLiteral(". ")));
    FDateRefusal = caption.isEmpty() || howTo < 0
                       ? advice
                       : advice.left(howTo) + QStringLiteral(" w polu „%1”").arg(caption) + advice.mid(howTo);
    SetStatus(FDateRefusal, true);
    // The refusal goes from the status as soon as the date is put right, not
    // at the next button.
    if (!edit->property("_appWatchesRefusal").toBool()) {
        edit->setProperty("_appWatchesRefusal", true);
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (FDateRefusal.isEmpty() || TAppDateEdit::InvalidIn(this))
                return;
            if (StatusText() == FDateRefusal)
                SetStatus(QString());
            FDateRefusal.clear();
        });
    }
    TAppDateEdit::RefuseInvalidIn(this);
    return true;
}
