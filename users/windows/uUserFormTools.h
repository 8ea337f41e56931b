#pragma once
// What the windows of users and roles share: a status line coloured by what
// it says (an error, a success, a warning or plain information) that keeps
// its colour across theme changes, and the grid gestures their lists react
// to (a change of the focused row, a double click on a row, Enter on the
// list without reaching the window's default button).

#include "ui/uAppGridGestures.h"
#include "ui/uAppCodeForm.h"

#include <QObject>
#include <QString>
#include <functional>

class QLabel;
class TAppGridView;

enum class TStatusTone { stNormal, stError, stSuccess, stWarning };

// The colour of a tone in the current theme; an empty text always shows in
// the normal colour.
QColor StatusToneColor(TStatusTone tone, const QString& text);
// Puts the text into the label and into its hint (a hint only for a
// non-empty text) and colours it.
void PaintStatusLabel(QLabel* label, const QString& text, TStatusTone tone);

// A code-built window whose status line knows the success and warning
// colours besides the error colour of the base.
class TUserCodeForm : public TAppCodeForm {
    Q_OBJECT
public:
    TUserCodeForm(QWidget* owner, const QString& title, const QString& subtitle = QString());

    void ShowStatus(const QString& text, TStatusTone tone);
    TStatusTone StatusTone() const { return FTone; }
    // Clears the status only while it shows an error.
    void ClearErrorStatus();
    // A list that is never grouped and shows no grouping panel, whatever the
    // program-wide preparation of lists does when the window shows.
    void KeepUngrouped(TAppGridView* view);

protected:
    void showEvent(QShowEvent* e) override;

    TStatusTone FTone = TStatusTone::stNormal;
    QList<TAppGridView*> FUngrouped;

private:
    void ApplyTone();
};

// A word-wrapped label keeps room for `lines` lines of its font: a window
// fits itself to the minimum heights of its controls, and a wrapped text
// needs more than the one line a label asks for.
void ReserveLines(QLabel* label, int lines);

// Check columns of a rights grid draw no box in a cell without a value (a
// right the function does not offer).
void HideEmptyChecks(TAppGridView* view, const QList<int>& columns);

// "yyyy-mm-dd hh:nn", or `empty` for a time that is not set.
QString UserTimeText(const QDateTime& time, const QString& empty);
