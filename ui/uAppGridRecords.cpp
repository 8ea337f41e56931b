/*
 * Sets up a view's columns from declared specs and then fills its records through a cell callback.
 * The columns must come first, as loading checks their number. Each step does its work between
 * BeginUpdate and EndUpdate.
 */
#include "ui/uAppGridRecords.h"

#include "base/uException.h"
#include "ui/uAppGridGrouping.h"

void SetGridColumnSpecs(TAppGridView* view, const QList<TAppGridColumnSpec>& specs)
{
    if (!view)
        return;
    view->BeginUpdate();
    view->ClearColumns();
    for (const TAppGridColumnSpec& spec : specs) {
        const TAppGridColumnOptions& o = spec.Options;
        TAppGridColumn* c = view->AddColumn(spec.Caption, spec.Type);
        c->FieldName = o.FieldName;
        // Without a declared kind the column keeps the one it got from AddColumn.
        if (o.Kind)
            c->Kind = *o.Kind;
        c->DisplayFormat = o.Format;
        c->SummaryExcluded = o.Summary == TAppColumnSummary::None;
        if (o.Hidden) {
            c->Offered = false;
            view->SetColumnVisibleRaw(c->Id, false);
        }
        if (o.Width > 0) {
            c->DesignWidth = o.Width;
            view->SetColumnWidth(c->Id, o.Width);
        }
        // The same item goes to both lists, giving a total for the whole list and one for each
        // group.
        if (o.Summary == TAppColumnSummary::Sum) {
            // The window's own items: the automatic rules leave them alone.
            TAppSummaryItem item;
            item.ColumnId = c->Id;
            item.Kind = TAppSummaryKind::skSum;
            item.Format = SummaryFormat(c);
            view->FooterItems().append(item);
            view->GroupItems().append(item);
        }
    }
    // Runs after the loop, when each column's exclusion flag and declared sums are already in
    // place.
    RebuildGridSummaries(view);
    view->EndUpdate();
}

void LoadGridCells(TAppGridView* view, int columnCount, int count, const TAppGridCellFunc& cell)
{
    if (!view)
        return;
    // Checked before BeginUpdate, so a throw leaves no update open and the old records untouched.
    // Only the number is compared, not the order or types.
    if (view->ColumnCount() != columnCount)
        throw EInvalidOperation(QStringLiteral("Liczba kolumn listy (%1) nie zgadza się z liczbą kolumn wczytywanych "
                                               "rekordów (%2). Kolumny listy trzeba najpierw utworzyć z tej samej "
                                               "deklaracji (SetGridColumns).")
                                    .arg(view->ColumnCount())
                                    .arg(columnCount));
    view->BeginUpdate();
    view->LoadRecords(count, cell);
    view->EndUpdate();
}
