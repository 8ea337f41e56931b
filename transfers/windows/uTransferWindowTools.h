#pragma once
// What the transfer windows share: a status line coloured by what it says
// (error, success or nothing), kept across theme changes, and the gestures of
// their lists (focus change, double click, keys).

#include "transfers/uWhiteList.h"
#include "ui/uAppCodeForm.h"

#include <QLabel>

#include <QObject>
#include <functional>

class TAppGridView;

// A code-built window whose status line shows non-error texts in the success
// colour, as every transfer window reports its commands.
class TTransferCodeForm : public TAppCodeForm {
    Q_OBJECT
public:
    TTransferCodeForm(QWidget* owner, const QString& title, const QString& subtitle = QString());
    void SetStatus(const QString& text, bool isError = false);
    void ClearStatus() { SetStatus(QString(), false); }
    // A list that is never grouped and shows no grouping panel, whatever the
    // program-wide preparation of lists does when the window shows.
    void KeepUngrouped(TAppGridView* view);

protected:
    void RepaintStatus();
    void showEvent(QShowEvent* e) override;

    QList<TAppGridView*> FUngrouped;
};

struct TTransferListGestures {
    std::function<void()> FocusChanged = {};
    std::function<void()> SelectionChanged = {};
    std::function<void()> DoubleClick = {};
    // A key pressed in the list without modifiers; true when it was handled
    // (the key is then consumed).
    std::function<bool(int key)> Key = {};
};
void AttachTransferListGestures(TAppGridView* view, const TTransferListGestures& gestures);

// Sets a label's text colour.
void PaintLabel(QWidget* label, const QColor& color);
