#pragma once
// Mouse and keyboard gestures of a list grid, wired to the window's handlers.

#include "ui/uAppGridView.h"

#include <functional>

// Gestures of a list, each handler optional. Enter (and, when asked, Space)
// count only without Shift, Ctrl or Alt; the key is swallowed so that it
// never presses the window's default button.
struct TGridGestures {
    std::function<void()> FocusChanged = {};
    std::function<void()> DoubleClick = {};  // on a data row only
    std::function<void()> Enter = {};
    std::function<void()> Space = {};
};
void AttachGridGestures(TAppGridView* view, const TGridGestures& gestures);
