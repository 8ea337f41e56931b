/*
 * Prepares the lists and search boxes of a window as it is shown and keeps the automatic sums of a
 * list in step with its columns. FormShowing sets up the grids, then restores their saved layouts,
 * then attaches the search combos. The sums are ordinary summary items marked with a tag, so a
 * rebuild can tell its own items from the window's and may be repeated. The search combos stand
 * apart from this: one event filter per combo handles Enter and Tab and keeps a match highlighted
 * in the completer's list.
 */
#include "ui/uAppGridGrouping.h"

#include "ui/uAppGridLayout.h"
#include "ui/uAppLayout.h"
#include "ui/uAppScale.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QTimer>
#include <QWidget>

void TAppGridGrouping::Initialize() { FormShowingProc() = &TAppGridGrouping::FormShowing; }

void TAppGridGrouping::FormShowing(QWidget* form)
{
    // The setup comes first because RestoreGridLayouts takes the layout it finds as the default
    // one, so it has to find the grids already set up.
    SetupGrids(form);
    RestoreGridLayouts(form);
    TAppSearchCombo::AttachAll(form);
}

int SetupGrids(QWidget* control)
{
    if (!control)
        return 0;
    int n = 0;
    QList<TAppGrid*> grids;
    if (auto* g = qobject_cast<TAppGrid*>(control))
        grids << g;
    grids << control->findChildren<TAppGrid*>();
    for (TAppGrid* g : grids) {
        StretchGridItem(g);
        EnableGridGrouping(g->View());
        RebuildGridSummaries(g->View());
        ++n;
    }
    return n;
}

void EnableGridGrouping(TAppGridView* view)
{
    if (!view)
        return;
    view->GroupingAllowed = true;
    view->ColumnMovingAllowed = true;
    view->SetShowGroupPanel(true);
    if (view->Tree())
        view->Tree()->header()->setSectionsMovable(true);
}

bool StretchGridItem(QWidget* control)
{
    bool changed = false;
    if (TAppLayoutItem* item = LayoutItemOf(control)) {
        if (item->AlignVert() != TAppAlignVert::avClient) {
            item->SetAlignVert(TAppAlignVert::avClient);
            changed = true;
        }
        // The whole chain up to the outermost group is switched, since a group that keeps its own
        // height would hold back the grid inside it.
        for (TAppLayoutGroup* g = item->Group(); g; g = g->ParentGroup())
            if (g->AlignVert() != TAppAlignVert::avClient) {
                g->SetAlignVert(TAppAlignVert::avClient);
                changed = true;
            }
    }
    return changed;
}

namespace {
// Parts of captions that mark values not to be added up, such as a price, a rate or a running
// balance. They are compared with a lower-case caption, so entries must be lower case; a stem
// covers several endings, as "stawk" covers both stawka and stawki.
const QStringList& ForbiddenWords()
{
    static const QStringList words = {
        QStringLiteral("cena"), QStringLiteral("ceny"), QStringLiteral("kurs"), QStringLiteral("stawk"),
        QStringLiteral("stopa"), QStringLiteral("procent"), QStringLiteral("saldo"), QStringLiteral("narastająco"),
        QStringLiteral("licznik"), QStringLiteral("przelicznik"), QStringLiteral("limit"), QStringLiteral("próg"),
        QStringLiteral("poziom"), QStringLiteral("wymagany"), QStringLiteral("osiągnięty"), QStringLiteral("marża"),
        QStringLiteral("narzut"), QStringLiteral("udział"), QStringLiteral("wskaźnik"), QStringLiteral("nexus"),
        QStringLiteral("stan min")};
    return words;
}

const QStringList& CountWords()
{
    static const QStringList words = {
        QStringLiteral("szt"), QStringLiteral("liczba"), QStringLiteral("ilość"), QStringLiteral("osób"),
        QStringLiteral("pracowni"), QStringLiteral("dokument"), QStringLiteral("pozycji"), QStringLiteral("pozycje"),
        QStringLiteral("towarów"), QStringLiteral("kontrahen"), QStringLiteral("zadań"), QStringLiteral("zadania"),
        QStringLiteral("spisanych"), QStringLiteral("z różnicą"), QStringLiteral("do przyjęcia"),
        QStringLiteral("do realizacji"), QStringLiteral("przypisane"), QStringLiteral("składniki"),
        QStringLiteral("wydane")};
    return words;
}
}  // namespace

// Refusals come first and win over the type: an integer column "Limit szt" contains the counting
// word "szt", yet "limit" has already turned it down. Currency and Float columns are summed unless
// refused, Integer ones only with a counting word, other types never.
bool IsSummableColumn(const TAppGridColumn* column)
{
    if (!column || !column->Offered || column->SummaryExcluded)
        return false;
    const QString c = QLocale(QLocale::Polish, QLocale::Poland).toLower(column->Caption);
    // A percent sign right after a digit does not count: "VAT 23%" passes this test, while "Rabat
    // %" is refused.
    static const QRegularExpression percentNotAfterDigit(QStringLiteral("(?<!\\d)%"));
    if (percentNotAfterDigit.match(c).hasMatch())
        return false;
    for (const QString& w : ForbiddenWords())
        if (c.contains(w))
            return false;
    switch (column->ValueType) {
    case TAppValueType::Currency:
    case TAppValueType::Float: return true;
    case TAppValueType::Integer:
        // Compared whole, because "dni" is also found inside words such as "średnia".
        if (c == QStringLiteral("dni"))
            return true;
        for (const QString& w : CountWords())
            if (c.contains(w))
                return true;
        return false;
    default: return false;
    }
}

// Integer columns get ",0" whatever their own display format says; Currency and Float columns use
// their own format and fall back to a default only when it is empty.
QString SummaryFormat(const TAppGridColumn* column)
{
    if (!column)
        return QStringLiteral(",0");
    if (column->ValueType == TAppValueType::Currency || column->ValueType == TAppValueType::Float) {
        if (!column->DisplayFormat.isEmpty())
            return column->DisplayFormat;
        return column->ValueType == TAppValueType::Currency ? QStringLiteral(",0.00") : QStringLiteral(",0.####");
    }
    return QStringLiteral(",0");
}

void ExcludeFromSummary(TAppGridColumn* column)
{
    if (!column || column->SummaryExcluded)
        return;
    column->SummaryExcluded = true;
    // View is null for a column of a bare store; the rebuild then returns at once and only the
    // flag remains.
    RebuildGridSummaries(column->View);
}

// Brings the automatic items in line with the columns in two passes: outdated ones are removed
// from both lists, then missing ones are added. A Currency column "Wartość" without any item or
// format of its own gets one sum in the footer list and one in the group list, both with the
// format ",0.00". Running it again finds these and adds nothing.
void RebuildGridSummaries(TAppGridView* view)
{
    if (!view)
        return;
    bool automatic = true;
    for (int i = 0; i < view->ColumnCount(); ++i) {
        const TAppGridColumn* c = view->Column(i);
        // A single text column captioned Pozycja switches automatic sums off for the whole list;
        // the pruning below then removes those made earlier.
        if (c->ValueType == TAppValueType::String && c->Caption.compare(QStringLiteral("Pozycja"), Qt::CaseInsensitive) == 0)
            automatic = false;
    }
    auto prune = [&](QList<TAppSummaryItem>& items) {
        // Backwards, so that removeAt does not shift items still to be visited.
        for (int i = items.size() - 1; i >= 0; --i) {
            const TAppSummaryItem& it = items[i];
            if (it.Tag != kAutoSummaryTag)
                continue;
            // The item's column id is used here as a column number, so the two must stay equal.
            const TAppGridColumn* col = view->Column(it.ColumnId);
            bool manualForColumn = false;
            // An item the window made itself for the same column displaces the automatic one, in
            // this list only.
            for (const TAppSummaryItem& other : items)
                if (other.Tag != kAutoSummaryTag && other.ColumnId == it.ColumnId)
                    manualForColumn = true;
            if (!automatic || !col || !IsSummableColumn(col) || manualForColumn)
                items.removeAt(i);
        }
    };
    prune(view->FooterItems());
    prune(view->GroupItems());
    if (automatic) {
        for (int i = 0; i < view->ColumnCount(); ++i) {
            const TAppGridColumn* col = view->Column(i);
            if (!IsSummableColumn(col))
                continue;
            for (auto* items : {&view->FooterItems(), &view->GroupItems()}) {
                int found = -1;
                for (int k = 0; k < items->size(); ++k)
                    if ((*items)[k].ColumnId == col->Id) {
                        found = k;
                        break;
                    }
                if (found < 0) {
                    TAppSummaryItem item;
                    item.ColumnId = col->Id;
                    item.Kind = TAppSummaryKind::skSum;
                    item.Tag = kAutoSummaryTag;
                    item.InGroupFooter = true;
                    items->append(item);
                    found = int(items->size()) - 1;
                }
                // The format is renewed at each rebuild, so a changed display format reaches
                // existing sums; the window's own items keep theirs.
                if ((*items)[found].Tag == kAutoSummaryTag)
                    (*items)[found].Format = SummaryFormat(col);
            }
        }
    }
    view->SetShowFooter(!view->FooterItems().isEmpty());
    bool anyGroupFooter = false;
    for (const TAppSummaryItem& it : view->GroupItems())
        if (it.InGroupFooter)
            anyGroupFooter = true;
    view->SetShowGroupFooters(anyGroupFooter);
    view->RecalculateSummaries();
}

TAppGridColumn* ColumnByNumber(TAppGridView* view, int number)
{
    if (!view || number < 0 || number >= view->ColumnCount())
        return nullptr;
    return view->Column(number);
}

int ColumnIndexOfNumber(TAppGridView* view, int number)
{
    // A number without a column comes back unchanged, so a caller's -1 stays -1.
    if (!ColumnByNumber(view, number))
        return number;
    return view->ColumnVisualIndex(number);
}

int FocusedRecordIndex(TAppGridView* view) { return view ? view->FocusedRecord() : -1; }

QList<int> SelectedRecordIndexes(TAppGridView* view) { return view ? view->SelectedRecords() : QList<int>(); }

// ---------------------------------------------------------------------------
// Search combo

namespace {
const char* const kSearchComboProp = "_appSearchCombo";

// One filter serves the completer's list, the combo and its line edit, so the watched object tells
// where the key was pressed.
class TSearchComboFilter : public QObject {
public:
    explicit TSearchComboFilter(QComboBox* combo) : QObject(combo), FCombo(combo) {}
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(e);
            const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
            if (enter || ke->key() == Qt::Key_Tab)
                TAppSearchCombo::SelectFirst(FCombo, true);
            // Tab in the open list takes the highlighted entry and goes on.
            QAbstractItemView* popup = FCombo->completer() ? FCombo->completer()->popup() : nullptr;
            if (ke->key() == Qt::Key_Tab && popup && o == popup && popup->currentIndex().isValid()) {
                // MatchFixedString compares whole texts without regard to case. Tab itself is
                // passed on, so the focus still moves.
                const int index =
                    FCombo->findText(popup->currentIndex().data().toString(), Qt::MatchFixedString);
                if (index >= 0)
                    FCombo->setCurrentIndex(index);
                return false;
            }
            // Enter in the box itself picks the entry its text names and
            // stays in the window: it never presses the default button and
            // stores a card the clerk has only begun.
            if (enter && (o == FCombo || o == FCombo->lineEdit())) {
                // Typing "kraków" picks the entry "Kraków"; a text that names no entry leaves the
                // choice alone, and Enter is swallowed either way.
                const int index = FCombo->findText(FCombo->currentText(), Qt::MatchFixedString);
                if (index >= 0 && index != FCombo->currentIndex())
                    FCombo->setCurrentIndex(index);
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }
private:
    QComboBox* FCombo;
};
}  // namespace

bool TAppSearchCombo::IsAttached(const QComboBox* combo)
{
    return combo && combo->property(kSearchComboProp).toBool();
}

void TAppSearchCombo::Attach(QComboBox* combo)
{
    if (!combo || !combo->isEditable() || IsAttached(combo))
        return;
    QCompleter* completer = combo->completer();
    if (!completer)
        return;
    combo->setProperty(kSearchComboProp, true);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // This must precede popup(), which gives no list in the inline mode a combo's completer starts
    // with.
    completer->setCompletionMode(QCompleter::PopupCompletion);
    auto* filter = new TSearchComboFilter(combo);
    completer->popup()->installEventFilter(filter);
    combo->installEventFilter(filter);
    if (combo->lineEdit()) {
        combo->lineEdit()->installEventFilter(filter);
        // After the completer has filtered and shown its list.
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [combo](const QString&) {
            // The combo is the timer's context, so a pending call is dropped when the combo is
            // destroyed. Each edit moves the highlight to the new first match.
            QTimer::singleShot(0, combo, [combo] { TAppSearchCombo::SelectFirst(combo, false); });
        });
    }
}

void TAppSearchCombo::AttachAll(QWidget* form)
{
    if (!form)
        return;
    for (QComboBox* c : form->findChildren<QComboBox*>())
        if (c->property("_appSearchComboWanted").toBool())
            Attach(c);
}

bool TAppSearchCombo::SelectFirst(QComboBox* combo, bool onlyWhenNone)
{
    if (!combo || !combo->completer())
        return false;
    QCompleter* completer = combo->completer();
    QAbstractItemView* popup = completer->popup();
    if (!popup || !popup->isVisible() || completer->completionPrefix().isEmpty())
        return false;
    QAbstractItemModel* m = completer->completionModel();
    if (!m || m->rowCount() == 0)
        return false;
    const QModelIndex current = popup->currentIndex();
    if (onlyWhenNone && current.isValid())
        return false;
    // Row 0 of the completion model is the first entry left after filtering, not the first of the
    // combo.
    const QModelIndex first = m->index(0, completer->completionColumn());
    if (current != first) {
        // Highlighted only: a selection the completer hears of is written
        // into the box, and the clerk's typed text would be lost.
        QItemSelectionModel* selection = popup->selectionModel();
        {
            const QSignalBlocker quiet(selection);
            selection->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
        }
        // The blocked signals also keep the view from repainting the highlight, so it is asked to
        // here.
        popup->viewport()->update();
    }
    return true;
}
