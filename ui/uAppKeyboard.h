#pragma once
// The keyboard of the program's windows: where the cursor goes when a window
// opens, what the clerk has typed since (so that no key throws it away
// unasked), the usual keys of a list (Insert adds, Enter and F2 open a row,
// Delete deletes) and the key names shown in the hints of the commands.

#include <QList>
#include <QString>
#include <QVariant>

class QAbstractButton;
class QTabWidget;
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

// Appends the key to the control's hint: "Dodaj osobę (Insert)"; a second
// key joins the first: "Nowe zlecenie (Insert, Alt+N)". A button without a
// hint gets its caption as one.
void AddKeyToHint(QWidget* control, const QString& keyName);

// Gives every button of a module window that has none a key letter of its
// own (Alt with an underlined letter of its caption): the first letter of a
// word where it is free, else another letter of the caption; letters the
// window's buttons and field captions use already are left to them. The
// key goes into the button's hint, and a button without a hint gets one.
// Again after a caption changed (the new caption gets a letter anew).
// A button repeated on every row of a list of rows (the property set true)
// gets no key letter: none could be its own.
inline constexpr char RowCommandProperty[] = "pelvoRowCommand";
void AssignButtonMnemonics(QWidget* window);
// Letters that Alt takes for itself in every window (the main window's
// ribbon: Alt and a tab's letter), never given to a button.
QString& ReservedMnemonicLetters();

// The usual keys of a list, each pressing the window's own button (so that
// its rights, questions and disabled state hold as for a click): Insert adds,
// Shift+Insert adds the second kind where a list holds two (a contract of
// mandate and one for specific work), Enter and F2 open the focused row,
// Delete deletes. Any button may be null. The keys go into the buttons'
// hints. Enter is swallowed even without an open button, so that it never
// presses the window's default button. Once one of these buttons has done
// its work (its card closed), the focus goes back to the list, on the row
// the window put it on, so that Enter opens that row and not a second card.
struct TAppListKeys {
    QAbstractButton* Add = nullptr;
    QAbstractButton* Open = nullptr;
    QAbstractButton* Remove = nullptr;
    QAbstractButton* AddOther = nullptr;
    // Enter goes on to the window's own handling (a window whose Enter
    // chooses the focused row and says why it cannot).
    bool EnterToWindow = false;
};
void BindListKeys(TAppGridView* view, const TAppListKeys& keys);
// Presses the button when the clerk could press it now; true when pressed.
bool PressIfAvailable(QAbstractButton* button);

// Ctrl+Tab and Ctrl+PgDn go to the next page of the page tabs the focus is
// in, Ctrl+Shift+Tab and Ctrl+PgUp to the previous one, in every window of
// the program: also where the focus is in a field that would take the key
// for itself (a combo box or a number box steps by PgUp and PgDn; without
// Ctrl they keep doing so). The focus goes to the new page's list or first
// field. Keys outside any page tabs go on as before (the main window's
// tabs of module windows). Installed once for the application.
void InstallPageTabKeys();
// The page tabs the key of a page switch would turn for the control: the
// nearest page tabs around it, the main window's row of module windows
// excepted. Null when there are none.
QTabWidget* PageTabsOf(QWidget* control);
// Turns the page tabs by step pages (skipping disabled pages, wrapping
// around) and puts the focus into the new page; false when no other page
// can be shown.
bool TurnPage(QTabWidget* tabs, int step);
