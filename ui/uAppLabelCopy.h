#pragma once
// Double-clicking a label anywhere in the program copies its text to the
// clipboard; a short hint confirms it.

class QWidget;
class QPoint;
class QString;

void InstallLabelCopy();
// True when a text was copied. Labels that handle double-clicks themselves
// set the property "_appNoLabelCopy".
bool CopyLabelText(QWidget* control);
// The hint shown after a copy; hidden 1.5 s after the last one.
void ShowLabelCopyHint(const QPoint& globalPos, const QString& text);
bool LabelCopyHintVisible();
