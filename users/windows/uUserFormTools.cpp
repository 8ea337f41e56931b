/*
 * Gives code-built windows a status line with four tones and holds small helpers for labels and
 * grids. ShowStatus remembers the tone, lets the base set the text and then paints the colour over
 * it; the theme listener repeats that last step from the remembered tone. Lists passed to
 * KeepUngrouped are also remembered, and their settings are applied again on every show of the
 * window. Cells without a value in chosen check columns are painted by a delegate that leaves out
 * the box.
 */
#include "users/windows/uUserFormTools.h"
#include "base/uDateTexts.h"

#include "ui/uAppGrid.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QStyledItemDelegate>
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
    // Only the text colour is changed in a copy of the label's own palette, so its other colours
    // survive.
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

// The base tells only errors from other messages, so a warning reaches it as a plain text.
// ApplyTone must therefore come last to put the real colour on.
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

// Works from the text already in the label, so the theme listener can call it without knowing the
// last message.
void TUserCodeForm::ApplyTone() { PaintStatusLabel(StatusLabel(), StatusLabel()->text(), FTone); }

// Adding the same list twice has no effect. Plain pointers are kept for showEvent, so the list
// must live as long as the window can still be shown.
void TUserCodeForm::KeepUngrouped(TAppGridView* view)
{
    if (!view || FUngrouped.contains(view))
        return;
    FUngrouped << view;
    view->GroupingAllowed = false;
    view->SetShowGroupPanel(false);
}

// The base goes first, so that these settings have the last word over whatever its handling of the
// event does to the lists.
void TUserCodeForm::showEvent(QShowEvent* e)
{
    TAppCodeForm::showEvent(e);
    for (TAppGridView* view : FUngrouped) {
        view->GroupingAllowed = false;
        view->SetShowGroupPanel(false);
    }
}

void ReserveLines(QLabel* label, int lines)
{
    // Two lines with a line spacing of 16 reserve 2 * 16 + 2 = 34 pixels. The font is read at the
    // time of the call, so a later change of font needs another call.
    if (label)
        label->setMinimumHeight(lines * label->fontMetrics().lineSpacing() + 2);
}

namespace {

class TEmptyCheckDelegate : public QStyledItemDelegate {
public:
    explicit TEmptyCheckDelegate(TAppGridView* view) : QStyledItemDelegate(view), FView(view) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int record = FView->RecordOfIndex(index);
        // Rows that are not records and cells that hold a value, false included, are painted the
        // usual way.
        if (record < 0 || !IsEmptyGridValue(FView->Value(record, index.column()))) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Must follow initStyleOption, which fills the features from the model and would set the
        // check box again.
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
    }

private:
    TAppGridView* FView;
};

}  // namespace

void HideEmptyChecks(TAppGridView* view, const QList<int>& columns)
{
    if (!view || !view->Tree())
        return;
    // One delegate serves all the columns. Qt's views do not take ownership of a delegate, so the
    // grid view, as its parent, deletes it.
    auto* delegate = new TEmptyCheckDelegate(view);
    for (int column : columns)
        view->Tree()->setItemDelegateForColumn(column, delegate);
}

// ------------------------------------------------------------------ grid gestures

QString UserTimeText(const QDateTime& time, const QString& empty)
{
    if (!time.isValid())
        return empty;
    return FormatAppDateTime(time);
}
