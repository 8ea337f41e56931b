#include "users/windows/uUserFormTools.h"

#include "ui/uAppGrid.h"
#include "ui/uAppTheme.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeView>

QColor StatusToneColor(TStatusTone tone, const QString& text)
{
    if (text.isEmpty())
        return NormalTextColor();
    switch (tone) {
    case TStatusTone::stError: return ErrorTextColor();
    case TStatusTone::stSuccess: return SuccessTextColor();
    case TStatusTone::stWarning: return WarningTextColor();
    case TStatusTone::stNormal: break;
    }
    return NormalTextColor();
}

void PaintStatusLabel(QLabel* label, const QString& text, TStatusTone tone)
{
    if (!label)
        return;
    label->setText(text);
    label->setToolTip(text);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, StatusToneColor(tone, text));
    label->setPalette(p);
    label->update();
}

// ------------------------------------------------------------------ TUserCodeForm

TUserCodeForm::TUserCodeForm(QWidget* owner, const QString& title, const QString& subtitle)
    : TAppCodeForm(owner, title, subtitle)
{
    // Replaces the base's listener (one per owner, the first stays): the base
    // re-colours its labels, then the tone of the status goes back on.
    RemoveThemeListener(this);
    AddThemeListener(this, [this] {
        ThemeChanged();
        ApplyTone();
    });
}

void TUserCodeForm::ShowStatus(const QString& text, TStatusTone tone)
{
    FTone = tone;
    SetStatus(text, tone == TStatusTone::stError);
    ApplyTone();
}

void TUserCodeForm::ClearErrorStatus()
{
    if (FTone == TStatusTone::stError && !StatusText().isEmpty())
        ShowStatus(QString(), TStatusTone::stNormal);
}

void TUserCodeForm::ApplyTone() { PaintStatusLabel(StatusLabel(), StatusLabel()->text(), FTone); }

// ------------------------------------------------------------------ grid gestures

namespace {

class TGridGestureFilter : public QObject {
public:
    TGridGestureFilter(TAppGridView* view, TGridGestures gestures) : QObject(view), FGestures(std::move(gestures)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mods =
            ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (mods != Qt::NoModifier)
            return false;
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && FGestures.Enter) {
            FGestures.Enter();
            return true;
        }
        if (ke->key() == Qt::Key_Space && FGestures.Space) {
            FGestures.Space();
            return true;
        }
        return false;
    }

private:
    TGridGestures FGestures;
};

}  // namespace

void AttachGridGestures(TAppGridView* view, const TGridGestures& gestures)
{
    if (!view || !view->Tree())
        return;
    QTreeView* tree = view->Tree();
    if (gestures.FocusChanged) {
        auto handler = gestures.FocusChanged;
        QObject::connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, view,
                         [handler](const QModelIndex&, const QModelIndex&) { handler(); });
        QObject::connect(view, &TAppGridView::DataRefreshed, view, [handler] { handler(); });
    }
    if (gestures.DoubleClick) {
        auto handler = gestures.DoubleClick;
        QObject::connect(tree, &QAbstractItemView::doubleClicked, view, [view, handler](const QModelIndex& index) {
            if (view->RecordOfIndex(index) >= 0)
                handler();
        });
    }
    if (gestures.Enter || gestures.Space)
        tree->installEventFilter(new TGridGestureFilter(view, gestures));
}

QString UserTimeText(const QDateTime& time, const QString& empty)
{
    if (!time.isValid())
        return empty;
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}
