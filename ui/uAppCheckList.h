#pragma once
// A list of items to tick: column 0 holds the tick, column 1 the text. A
// click on the tick, a double click on the row and Space toggle it.

#include <QStringList>
#include <functional>

class TAppGridView;

using TAppCheckListChange = std::function<void(int row, bool checked)>;

class TAppCheckList {
public:
    static void Configure(TAppGridView* view, const QString& caption);
    static bool IsConfigured(TAppGridView* view);
    static void SetItems(TAppGridView* view, const QStringList& items);
    static bool IsChecked(TAppGridView* view, int row);
    static void SetChecked(TAppGridView* view, int row, bool checked);
    // Raises EInvalidOperation when the view was not configured.
    static void SetOnChange(TAppGridView* view, TAppCheckListChange handler);
    static void SetEnabled(TAppGridView* view, bool enabled);
    static int RowCount(TAppGridView* view);
    static void Toggle(TAppGridView* view, int row);
};
