#pragma once
// Grouping and automatic sums for every list, and the small grid helpers of
// list windows: which columns are summed (by caption and value type), the
// footer and group-footer sums, the column number (creation order) to display
// position mapping, and the focused and selected records.

#include "ui/uAppGrid.h"

#include <QList>
#include <QString>

class QWidget;
class QComboBox;

// Tag of the summary items made here; items with another tag are the
// window's own and are never touched.
inline constexpr int kAutoSummaryTag = 5461325;

class TAppGridGrouping {
public:
    // Fills the window showing procedure: grids, saved layouts, search combos.
    static void Initialize();
    static void FormShowing(QWidget* form);
};

// Sets up every grid below the control; returns the number of views.
int SetupGrids(QWidget* control);
void EnableGridGrouping(TAppGridView* view);
// Lets the control's layout item and every group above it take free height.
bool StretchGridItem(QWidget* control);
void RebuildGridSummaries(TAppGridView* view);
bool IsSummableColumn(const TAppGridColumn* column);
void ExcludeFromSummary(TAppGridColumn* column);
QString SummaryFormat(const TAppGridColumn* column);

TAppGridColumn* ColumnByNumber(TAppGridView* view, int number);
int ColumnIndexOfNumber(TAppGridView* view, int number);
int FocusedRecordIndex(TAppGridView* view);
QList<int> SelectedRecordIndexes(TAppGridView* view);

// A combo box that filters its list while the user types and highlights the
// first match at once, so Enter picks it.
class TAppSearchCombo {
public:
    static void Attach(QComboBox* combo);
    static void AttachAll(QWidget* form);
    static bool IsAttached(const QComboBox* combo);
    // Highlights the first item of the filtered list; with onlyWhenNone it
    // keeps a highlighted item that is among the matches.
    static bool SelectFirst(QComboBox* combo, bool onlyWhenNone);
};
