#pragma once
// The keyboard of the program's windows: where the cursor goes when a window
// opens, what the clerk has typed since (so that no key throws it away
// unasked), the usual keys of a list (Insert adds, Enter and F2 open a row,
// Delete deletes) and the key names shown in the hints of the commands.

#include <QList>
#include <QString>
#include <QVariant>

class QAbstractButton;
class QWidget;
class TAppGridView;

// The first control below root a clerk types into, in the order Tab goes:
// visible, enabled, taking the focus by Tab, not a button, a page tab or a
// read-only field. Null when there is none.
QWidget* FirstInputControl(QWidget* root);
// Where a window's typing starts: the list that has the keys of a list
// (a list window opens in its list, so that Insert adds at once), else the
// first field.
QWidget* WhereTypingStarts(QWidget* root);

// Gives the control the focus with its text selected, so that what is typed
// next replaces it (also when the window takes the focus only later, when
// it becomes active). False when the control cannot take the focus.
bool FocusForTyping(QWidget* control);

// Gives the window's content the focus: the control that had it last when it
// is still there, else the first field. False when nothing took it.
bool FocusWindowContent(QWidget* form);

// What the input controls below root hold (texts, choices, ticks), to tell
// later whether the clerk changed anything. Read-only fields and controls
// marked with kNotInputProperty do not count.
inline constexpr char kNotInputProperty[] = "_appNotInput";
using TAppInputState = QList<QVariant>;
TAppInputState CaptureInputState(const QWidget* root);

// Appends the key to the control's hint: "Dodaj osobę (Insert)".
void AddKeyToHint(QWidget* control, const QString& keyName);

// The usual keys of a list, each pressing the window's own button (so that
// its rights, questions and disabled state hold as for a click): Insert adds,
// Enter and F2 open the focused row, Delete deletes. Any button may be null.
// The keys go into the buttons' hints. Enter is swallowed even without an
// open button, so that it never presses the window's default button.
struct TAppListKeys {
    QAbstractButton* Add = nullptr;
    QAbstractButton* Open = nullptr;
    QAbstractButton* Remove = nullptr;
};
void BindListKeys(TAppGridView* view, const TAppListKeys& keys);
// Presses the button when the clerk could press it now; true when pressed.
bool PressIfAvailable(QAbstractButton* button);
