/*
 * Gathers small helpers for the contract windows, free functions that keep no state between calls.
 * Some move dates and codes between editors and data, some tie a grid's gestures to a window's
 * actions or read its rows as text, and others find and reveal the control a message is about.
 * Null widgets are accepted and give an empty value, -1 or no action.
 */
#include "contracts/windows/uContractWindowTools.h"

#include "base/uDateTexts.h"
#include "ui/uAppEditors.h"
#include "ui/uAppGrid.h"

#include <QComboBox>
#include <QPushButton>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>

TAppDataChange BillStored(const TContractBill& bill)
{
    return TAppDataChange(TAppDataKind::adkBills, bill.Id, bill.PaymentDate, TAppDataKind::adkPayrolls);
}

QDate GetEditDate(const TAppDateEdit* edit) { return edit ? edit->Date() : QDate(); }

void SetEditDate(TAppDateEdit* edit, const QDate& date)
{
    if (!edit)
        return;
    if (date.isValid())
        edit->SetDate(date);
    else
        edit->Clear();
}

QString DateText(const QDate& date) { return date.isValid() ? FormatAppDate(date) : QString(); }

int ComboIndexOfCode(const QComboBox* combo, const QString& code)
{
    const QString prefix = code.trimmed();
    if (!combo || prefix.isEmpty())
        return -1;
    // The added space makes the match cover the whole code: "12" finds "12 Abc" but not "123 Abc".
    // An item that is a bare code with no text after it is not found.
    const QString wanted = prefix + u' ';
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(wanted, Qt::CaseSensitive))
            return i;
    return -1;
}

QString ComboCodeText(const QComboBox* combo)
{
    if (!combo)
        return QString();
    const QString text = combo->currentText().trimmed();
    const qsizetype space = text.indexOf(u' ');
    return space < 0 ? text : text.left(space);
}

namespace {

class TListKeyFilter : public QObject {
public:
    TListKeyFilter(QObject* parent, std::function<void()> open) : QObject(parent), FOpen(std::move(open)) {}
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Keypad Enter carries a keypad modifier, which is left out of the mask so that it
            // opens too. Returning true keeps the key from the tree.
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
                FOpen();
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }
private:
    std::function<void()> FOpen;
};

}  // namespace

void AttachListGestures(TAppGridView* view, const std::function<void()>& focusChanged,
                        const std::function<void()>& open)
{
    if (!view || !view->Tree())
        return;
    QTreeView* tree = view->Tree();
    if (focusChanged) {
        // The view is the context object, so the connections end with it. DataRefreshed is
        // followed as well, since new data can put another record under a focus that did not move.
        QObject::connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, view,
                         [focusChanged](const QModelIndex&, const QModelIndex&) { focusChanged(); });
        QObject::connect(view, &TAppGridView::DataRefreshed, view, [focusChanged] { focusChanged(); });
    }
    if (open) {
        QObject::connect(tree, &QAbstractItemView::doubleClicked, view, [view, open](const QModelIndex& index) {
            if (view->RecordOfIndex(index) >= 0)
                open();
        });
        // The view owns the filter. Enter, unlike the double click, is not tested for a record, so
        // open has to cope with no selection.
        tree->installEventFilter(new TListKeyFilter(view, open));
    }
}

void RevealAndFocus(QWidget* control)
{
    if (!control)
        return;
    // From the inside out: the page of every tab set the control sits in.
    QWidget* child = control;
    for (QWidget* w = control->parentWidget(); w; child = w, w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w);
        if (!stack)
            continue;
        // QTabWidget keeps its pages in an inner stack, so child is the page itself here, the
        // widget indexOf looks for.
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) {
            const int index = tabs->indexOf(child);
            if (index >= 0)
                tabs->setCurrentIndex(index);
        }
    }
    control->setFocus(Qt::OtherFocusReason);
}

QWidget* ControlOfMessage(const QString& message, const QList<QPair<QString, QWidget*>>& captions, QWidget* fallback)
{
    // The quotes keep "Kod" from matching inside "Kod pocztowy"; the first caption found wins.
    for (const auto& [caption, control] : captions)
        if (message.contains(QStringLiteral("„") + caption + QStringLiteral("”")))
            return control;
    return fallback;
}

QString MonthNameNominative(int month)
{
    static const char* const names[] = {"styczeń", "luty",     "marzec",   "kwiecień", "maj",       "czerwiec",
                                        "lipiec",  "sierpień", "wrzesień", "październik", "listopad", "grudzień"};
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

void SilenceChildren(QObject* window)
{
    if (!window)
        return;
    // Reaches children at every depth. The forms call this from their destructors, so that dying
    // controls do not signal into a half destroyed window.
    for (QObject* child : window->findChildren<QObject*>())
        child->blockSignals(true);
}

QString WholeCharacters(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A proper pair is copied whole and its second half skipped; a lone half is dropped, so A,
        // lone half, B becomes AB.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            result += c;
            result += text[++i];
        } else if (!c.isSurrogate()) {
            result += c;
        }
    }
    return result;
}

QStringList GridRecordTexts(const TAppGridView* view, int record)
{
    QStringList texts;
    if (view && record >= 0 && record < view->RecordCount())
        for (int column = 0; column < view->ColumnCount(); ++column)
            texts << view->DisplayText(record, column);
    return texts;
}

QStringList GridTexts(const TAppGridView* view)
{
    QStringList texts;
    for (int record = 0; view && record < view->RecordCount(); ++record)
        texts << GridRecordTexts(view, record);
    return texts;
}

TStoredNow ReadFocusedAgain(const TAppGridView* view, int index, const std::function<bool()>& find,
                            const std::function<int()>& reload)
{
    // Taken before reload, which may replace the rows. Only displayed texts are compared later, so
    // a change that alters none of them counts as Same.
    const QStringList shown = GridRecordTexts(view, index);
    const bool stored = find();
    const int now = reload();
    if (!stored)
        return TStoredNow::Gone;
    return now >= 0 && GridRecordTexts(view, now) == shown ? TStoredNow::Same : TStoredNow::Changed;
}

void KeepUngrouped(TAppGridView* view)
{
    if (!view)
        return;
    view->GroupingAllowed = false;
    view->SetShowGroupPanel(false);
}

void FitButtonWidth(QWidget* button)
{
    // Only ever widens: width 120 with a text of 100 gives 156, while a button already 200 wide
    // stays at 200.
    if (auto* b = qobject_cast<QPushButton*>(button))
        b->setFixedWidth(std::max(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 56));
}
