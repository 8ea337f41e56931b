#pragma once
// Over a list the mouse wheel moves the focused row one record per notch
// (the wheel always acts on the control under the pointer, not the one with
// the focus); a touch pad's small steps add up to whole notches.

class QWidget;

void InstallMouseWheelEvents();
// Moves the focused record of the list under the tree's viewport by whole
// notches of the wheel delta; true when the wheel was taken.
bool ScrollGridByWheel(QWidget* viewport, int delta);
